/*
 * Turns a reports folder and its "reports.ini" into the list of reports that the widget shows.
 * Setting the folder, by hand or from the project settings, emits a signal that rebuilds the whole
 * list. The controller has to be stored by start() first, since the settings are reached through
 * it; until then loading and saving the folder return false. An entry that points out of the
 * folder is still listed, but with the reason of the refusal in place of a path.
 */
#include "reports/page/visreportpage.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/settingsfile.h"
#include "core/wemsettings.h"
#include "reports/page/visreportpagewdg.h"
#include "visual/viscontainer.h"

#include <QDir>
#include <QSettings>

namespace {

const QString reportPageKey = QStringLiteral("ReportsPath");

// Whether a template file named in "reports.ini" stays inside the reports folder: no
// absolute name, no way out with "..".
bool reportPageInsideFolder(const QString &file)
{
    QString name = file;
    // Backslashes count as separators, so "..\x" is judged as "../x". The test of the second
    // character refuses drive names such as "C:x" on every platform.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char('/'))
        || (name.size() > 1 && name.at(1) == QLatin1Char(':')))
        return false;
    // Inner steps are resolved before the test: "a/../b" becomes "b" and passes, "a/../../b"
    // becomes "../b" and is refused.
    const QString clean = QDir::cleanPath(name);
    return clean != QLatin1String("..") && !clean.startsWith(QLatin1String("../"));
}

// The INI reader hands over the bytes of a plain UTF-8 key as Latin-1 characters.
QString reportPageKeyText(const QString &key)
{
    for (const QChar c : key) {
        // A character above 0xff cannot stand for one byte, so such a key is text already.
        // Otherwise the bytes are joined again: U+00D0 and U+009E become the one letter U+041E.
        if (c.unicode() > 0xff)
            return key;
    }
    return QString::fromUtf8(key.toLatin1());
}

} // namespace

VisReportPage::VisReportPage(QObject *parent) : VisBase(parent), m_widget(new VisReportPageWdg)
{
    setOwnedWidget(m_widget);
    connect(this, &VisReportPage::reportsPathChanged, this, &VisReportPage::refreshReportPageWidget);
    connect(this, &VisReportPage::reportsChanged, this, &VisReportPage::refreshReportPageWidget);
}

VisReportPage::~VisReportPage() = default;

QWidget *VisReportPage::widget()
{
    return m_widget;
}

void VisReportPage::setReportsPath(const QString &path)
{
    m_reportsPath = path;
    emit reportsPathChanged();
}

QString VisReportPage::reportsFolder()
{
    const QString path = m_reportsPath.trimmed();
    if (!path.isEmpty())
        return path;
    return projectDirPath(this) + QStringLiteral("/reports");
}

void VisReportPage::start(ProcessController *controller)
{
    // loadReportsPath() below reads the settings through this pointer, which turns null when the
    // controller is destroyed.
    m_controller = controller;
    VisBase::start(controller);
    // The list read while the project file was loading had no project folder yet: the
    // default folder is known only now.
    if (!loadReportsPath())
        refreshReportPageWidget();
}

bool VisReportPage::canBeChildOf(Component *parent, int)
{
    return qobject_cast<VisContainer *>(parent) != nullptr;
}

bool VisReportPage::loadReportsPath()
{
    WemSettings *settings = m_controller ? m_controller->projectSettings() : nullptr;
    if (!settings)
        return false;
    const QVariant stored = settings->value(fullName(), reportPageKey);
    if (!stored.isValid())
        return false;
    // The setter's signal already rebuilds the list, so start() refreshes by itself only when this
    // method returns false.
    setReportsPath(stored.toString());
    return true;
}

bool VisReportPage::saveReportsPath()
{
    WemSettings *settings = m_controller ? m_controller->projectSettings() : nullptr;
    if (!settings)
        return false;
    settings->setValue(fullName(), reportPageKey, m_reportsPath);
    return settings->sync();
}

void VisReportPage::refreshReportPageWidget()
{
    const QString folder = reportsFolder();
    // Cleared before the file is opened, so a folder whose list cannot be opened leaves an empty
    // tree and not the previous folder's reports.
    m_widget->clearReports();
    const std::unique_ptr<QSettings> ini = settingsfile::open(folder + QStringLiteral("/reports.ini"), WEM_SENDER);
    if (!ini)
        return;
    ini->setIniCodec("UTF-8");
    ini->beginGroup(QStringLiteral("reports"));
    QStringList keys = ini->childKeys();
    keys.sort();
    for (const QString &key : qAsConst(keys)) {
        // The value is looked up by the raw key; the decoded title is only for display and
        // messages.
        const QString file = ini->value(key).toString();
        const QString title = reportPageKeyText(key);
        if (!reportPageInsideFolder(file)) {
            const QString reason = QStringLiteral("Файл шаблона \"%1\" отчёта \"%2\" лежит вне папки отчётов \"%3\".")
                                       .arg(filetext::cut(file), filetext::cut(title), filetext::cut(folder));
            logWarning(reason, WEM_SENDER);
            m_widget->addRefusedReport(title, reason);
            continue;
        }
        m_widget->addReport(title + QLatin1Char('=') + folder + QLatin1Char('/') + file);
    }
}
