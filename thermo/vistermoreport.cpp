/*
 * Puts the report page widget on a screen as a component and passes its settings on to it. The
 * equipment, database link and query live in the widget's two data sets, so their accessors here
 * only forward; the reports path is the one setting kept in this class. A change of path or
 * database emits a signal that brings the page's folder and archive button up to date. At start
 * the path stored in the project settings replaces the one set before.
 */
#include "thermo/vistermoreport.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/wemsettings.h"
#include "thermo/vistermoreportwdg.h"
#include "visual/viscontainer.h"

namespace {

const QString termoReportPathKey = QStringLiteral("ReportsPath");

} // namespace

VisTermoReport::VisTermoReport(QObject *parent)
    : VisBase(parent)
    , m_widget(new VisTermoReportWdg)
{
    setOwnedWidget(m_widget);
    connect(this, &VisTermoReport::reportsPathChanged, this, &VisTermoReport::refreshReportPageWidget);
    connect(this, &VisTermoReport::dataBaseChanged, this, &VisTermoReport::refreshReportPageWidget);
}

VisTermoReport::VisTermoReport()
    : VisTermoReport(nullptr)
{
}

VisTermoReport::~VisTermoReport() = default;

QWidget *VisTermoReport::widget()
{
    return m_widget;
}

void VisTermoReport::setReportsPath(const QString &path)
{
    m_reportsPath = path;
    emit reportsPathChanged();
}

WemLinkList VisTermoReport::equipment() const
{
    return m_widget->currentData()->equipment();
}

void VisTermoReport::setEquipment(const WemLinkList &links)
{
    // Both data sets get the same links, since equipment() reads back only the current one.
    m_widget->currentData()->setEquipment(links);
    m_widget->storedData()->setEquipment(links);
    emit equipmentChanged();
}

WemLink VisTermoReport::dataBase() const
{
    return m_widget->storedData()->dataBase();
}

void VisTermoReport::setDataBase(const WemLink &link)
{
    m_widget->storedData()->setDataBase(link);
    emit dataBaseChanged();
}

QStringList VisTermoReport::query() const
{
    return m_widget->storedData()->query();
}

void VisTermoReport::setQuery(const QStringList &lines)
{
    if (lines == m_widget->storedData()->query())
        return;
    m_widget->storedData()->setQuery(lines);
    emit queryChanged();
}

QString VisTermoReport::reportsFolder()
{
    const QString path = m_reportsPath.trimmed();
    // A path of blanks counts as empty. The trimming affects only the folder returned here:
    // m_reportsPath keeps the text as it was set.
    if (!path.isEmpty())
        return path;
    return projectDirPath(this) + QStringLiteral("/reports");
}

void VisTermoReport::start(ProcessController *controller)
{
    // Set before loadReportsPath(), which reaches the project settings through it.
    m_controller = controller;
    VisBase::start(controller);
    loadReportsPath();
    // Needed even after loadReportsPath(): when no path is stored, no signal fires and the page
    // would not get its folder.
    refreshReportPageWidget();
}

void VisTermoReport::workStop()
{
}

bool VisTermoReport::canBeChildOf(Component *parent, int)
{
    return qobject_cast<VisContainer *>(parent) != nullptr;
}

void VisTermoReport::loadReportsPath()
{
    WemSettings *settings = m_controller ? m_controller->projectSettings() : nullptr;
    if (!settings)
        return;
    const QVariant stored = settings->value(fullName(), termoReportPathKey);
    // Without a stored entry the path set earlier stays. A stored empty string is still valid and
    // brings back the default folder.
    if (stored.isValid())
        setReportsPath(stored.toString());
}

bool VisTermoReport::saveReportsPath()
{
    WemSettings *settings = m_controller ? m_controller->projectSettings() : nullptr;
    if (!settings) {
        logWarning(QStringLiteral("%1: папка отчётов не сохранена: у проекта нет файла настроек.")
                       .arg(filetext::cut(fullName())),
                   WEM_SENDER);
        return false;
    }
    // Saves the path as set, not the resolved folder, so an empty one goes on following the
    // project's directory.
    settings->setValue(fullName(), termoReportPathKey, m_reportsPath);
    return settings->sync();
}

void VisTermoReport::refreshReportPageWidget()
{
    m_widget->setReportsFolder(reportsFolder());
    m_widget->setArchiveAvailable(m_widget->storedData()->dataBase().object() != nullptr);
}
