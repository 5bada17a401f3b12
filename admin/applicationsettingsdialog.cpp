/*
 * Builds an options dialog with a tree of titles beside a stack of pages, paired by position.
 * setSettings must come first: it keeps the settings pointer and creates the page widgets that the
 * save reads. Edits stay in the widgets until saveOptions copies them to the program's folder
 * variables and the settings, then syncs and closes the dialog.
 */
#include "admin/applicationsettingsdialog.h"

#include "app/mainwindow.h"
#include "app/wemimagebox.h"
#include "core/classlogger.h"
#include "core/wemmodal.h"
#include "editor/objectinspectoroptionswdg.h"
#include "editor/visualeditoroptionswdg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The read in buildEnvironmentPage and the write in saveOptions must use the same group.
const char *const group = "MainWindow";

} // namespace

ApplicationSettingsDialog::ApplicationSettingsDialog(QWidget *parent)
    : QDialog(parent)
    , m_tree(new QTreeWidget)
    , m_pages(new QStackedWidget)
{
    setWindowTitle(QStringLiteral("Параметры"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setMinimumWidth(150);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_pages);
    // The numbers act as weights, 1 to 8. At a width of 900 the tree's share would be about 100,
    // so its minimum of 150 wins.
    splitter->setSizes({50, 400});
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    connect(ok, &QPushButton::clicked, this, &ApplicationSettingsDialog::saveOptions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    layout->addLayout(buttons);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &ApplicationSettingsDialog::currentPanelChanged);
}

// Call once per dialog: each call with settings adds its pages to those already there. The
// settings are not owned and must outlive the dialog's use of them.
void ApplicationSettingsDialog::setSettings(QSettings *settings)
{
    m_settings = settings;
    if (!settings)
        return;
    addPage(QStringLiteral("Среда"), buildEnvironmentPage());
    m_visualEditorPage = new VisualEditorOptionsWdg;
    m_visualEditorPage->setSettings(settings);
    addPage(QStringLiteral("Визуальный редактор"), m_visualEditorPage);
    m_objectInspectorPage = new ObjectInspectorOptionsWdg;
    m_objectInspectorPage->setSettings(settings);
    addPage(QStringLiteral("Инспектор объекта"), m_objectInspectorPage);
}

// Row and page get the same index because both are appended here; the stack takes ownership of the
// page.
void ApplicationSettingsDialog::addPage(const QString &title, QWidget *page)
{
    auto *item = new QTreeWidgetItem(m_tree);
    item->setText(0, title);
    m_pages->addWidget(page);
}

QWidget *ApplicationSettingsDialog::buildEnvironmentPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    m_autorun = new QCheckBox(QStringLiteral("Автозапуск"), page);
    grid->addWidget(m_autorun, 0, 0);
    auto row = [page, grid](int r, const QString &caption) {
        grid->addWidget(new QLabel(caption, page), r, 0);
        auto *edit = new QLineEdit(page);
        grid->addWidget(edit, r, 1);
        return edit;
    };
    m_images = row(1, QStringLiteral("Картинки"));
    m_help = row(2, QStringLiteral("Справка"));
    m_templates = row(3, QStringLiteral("Шаблоны"));
    // Rows 0 to 3 are filled; the empty row 4 takes the spare height and keeps them at the top.
    grid->setRowStretch(4, 1);

    m_settings->beginGroup(QLatin1String(group));
    // A missing key reads as 0, so the box starts unchecked.
    m_autorun->setChecked(m_settings->value(QStringLiteral("Autorun"), 0).toInt() != 0);
    m_settings->endGroup();
    // The folders come from the variables in use now, not from the settings.
    m_images->setText(imagesPath);
    m_help->setText(helpPath);
    m_templates->setText(templatesPath);
    return page;
}

bool ApplicationSettingsDialog::autorun() const
{
    return m_autorun && m_autorun->isChecked();
}

void ApplicationSettingsDialog::setAutorun(bool on)
{
    if (m_autorun)
        m_autorun->setChecked(on);
}

void ApplicationSettingsDialog::currentPanelChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    Q_UNUSED(previous)
    const int index = current ? m_tree->indexOfTopLevelItem(current) : -1;
    // No current item gives -1, which leaves the shown page as it is.
    if (index >= 0 && index < m_pages->count())
        m_pages->setCurrentIndex(index);
}

void ApplicationSettingsDialog::saveOptions()
{
    if (!m_settings)
        return;
    imagesPath = m_images->text();
    helpPath = m_help->text();
    templatesPath = m_templates->text();
    m_settings->beginGroup(QLatin1String(group));
    m_settings->setValue(QStringLiteral("Autorun"), m_autorun->isChecked() ? 1 : 0);
    m_settings->setValue(QStringLiteral("ImagesPath"), m_images->text());
    m_settings->setValue(QStringLiteral("HelpPath"), m_help->text());
    m_settings->setValue(QStringLiteral("TemplatesPath"), m_templates->text());
    m_settings->endGroup();
    // Must follow endGroup: both pages were given this same settings object, and an open group
    // would prefix their keys.
    m_visualEditorPage->save();
    m_objectInspectorPage->save();
    // Forces the write now, so that status can report a failure before the dialog closes.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        const QString text = QStringLiteral("Параметры не записаны в файл %1").arg(m_settings->fileName());
        logWarning(text, WEM_SENDER);
        // The dialog may be deleted while the message box is open; accept would then touch a dead
        // object.
        QPointer<ApplicationSettingsDialog> self(this);
        WemModal::messageBox(this, QMessageBox::Warning, QStringLiteral("Параметры"), text);
        if (!self)
            return;
    }
    // Reached after a failed write too: the new folders already apply to the running program.
    accept();
}
