// The process manager's table: rows added from a file choice (also a cancelled one), the
// current row removed, and the rows kept in "wemadmin.ini" under the panel's name, read
// back by "Обновить" and by every opening.

#include "tests/admin/adminpanelcheck.h"
#include "tests/support/modalscript.h"
#include "tests/support/wemtest.h"

#include "admin/visadminsettingseditor.h"
#include "admin/visaemanagerprc.h"
#include "admin/visaemanagerprcwdg.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "core/wemsettings.h"
#include "visual/viseditorsgroup.h"

#include <QMessageBox>
#include <QComboBox>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>

#include <memory>

namespace {

// Clicks the buttons of the process table and compares its rows with what was chosen, saved and
// read back. ManagerSite builds the tree from editors group to panel and starts it under a
// controller whose admin settings are "wemadmin.ini"; open() then makes pages on that one panel.
// Edits stay in a page's table until "Сохранить" stores them, which is how a second page can show
// the rows of the first. File choices are answered by a ModalScript, queued in click order before
// the clicks.
struct ManagerSite
{
    ProcessController controller;
    VisEditorsGroup editors;
    VisAdminSettingsEditor *admin = new VisAdminSettingsEditor;
    VisAEManagerPrc *panel = new VisAEManagerPrc;

    ManagerSite()
    {
        const QDir dir(wemtest::workDir());
        // The tests share one work folder, so rows saved by an earlier test would otherwise appear
        // in the next one's first page.
        QFile::remove(dir.filePath("wemadmin.ini"));
        controller.setUp(dir.filePath("plant.project.ini"), dir.filePath("wemadmin.ini"), nullptr);
        editors.setObjectName("Editors");
        admin->setObjectName("Admin");
        panel->setObjectName("Processes");
        editors.addChild(admin);
        admin->addChild(panel);
        // Started last, when the panel is already in the tree and named.
        editors.start(&controller);
    }
    // Makes a new page on each call, which the caller owns; null if the widget is of another
    // class.
    VisaeManagerPrcwdg *open() { return qobject_cast<VisaeManagerPrcwdg *>(panel->createWidget()); }
};

// Gives each row as "path|parameters", so an empty row reads "|". Both cells need an item, since
// neither is checked for null. The schedule is a cell widget and is left out.
QStringList rows(QTableWidget *table)
{
    QStringList shown;
    for (int r = 0; r < table->rowCount(); ++r)
        shown << table->item(r, 0)->text() + "|" + table->item(r, 1)->text();
    return shown;
}

// Creates the file empty, or empties an existing one, and returns its path. Repeating a name gives
// the same path, so tests call it again to build expected rows.
QString program(const QString &name)
{
    const QString path = QDir(wemtest::workDir()).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    return path;
}

} // namespace

class TstVisAEManagerPrc : public QObject
{
    Q_OBJECT

private slots:
    // The class registry must be filled before the next test makes the panel by its class name.
    void initTestCase() { registerComponentClasses(); }

    void panelIsMadeByNameAndItsPageFits() { QCOMPARE(adminPanelFault("VisAEManagerPrc"), QString()); }

    // Each "Добавить" asks for a file and adds a row with it, an empty editable
    // parameters cell and an empty schedule choice; a cancelled choice adds an empty row.
    void addingAsksForAFileAndACancelStillAddsARow()
    {
        ManagerSite site;
        std::unique_ptr<VisaeManagerPrcwdg> page(site.open());
        const QString path = program("Программа.sh");
        ModalScript modals;
        // Answers are used in order: the first click gets the file, the second the cancel.
        modals.answerFile(path).answer(QDialog::Rejected);
        clickButton(page.get(), QStringLiteral("Добавить"));
        clickButton(page.get(), QStringLiteral("Добавить"));
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(modals.seen().at(0).title, QStringLiteral("Select file"));
        QCOMPARE(rows(page->table()), QStringList({path + "|", "|"}));
        QVERIFY(page->table()->item(0, 1)->flags() & Qt::ItemIsEditable);
        for (int r = 0; r < 2; ++r) {
            auto *schedule = qobject_cast<QComboBox *>(page->table()->cellWidget(r, 2));
            QVERIFY(schedule);
            // The choice is present in both rows but offers nothing to pick.
            QCOMPARE(schedule->count(), 0);
        }
        QCOMPARE(page->table()->horizontalHeaderItem(0)->text(), QStringLiteral("Путь до приложения"));
        QCOMPARE(page->table()->horizontalHeaderItem(1)->text(), QStringLiteral("Параметры запуска"));
        QCOMPARE(page->table()->horizontalHeaderItem(2)->text(), QStringLiteral("Расписание запуска"));
    }

    void removeTakesTheCurrentRow()
    {
        ManagerSite site;
        std::unique_ptr<VisaeManagerPrcwdg> page(site.open());
        ModalScript modals;
        modals.answerFile(program("a.sh")).answerFile(program("b.sh")).answerFile(program("c.sh"));
        for (int i = 0; i < 3; ++i)
            clickButton(page.get(), QStringLiteral("Добавить"));
        // Set explicitly, so the result doesn't depend on which row adding left current. Row 1 is
        // b.sh, leaving a.sh and c.sh.
        page->table()->setCurrentCell(1, 0);
        clickButton(page.get(), QStringLiteral("Удалить"));
        QCOMPARE(rows(page->table()), QStringList({program("a.sh") + "|", program("c.sh") + "|"}));
        // Clears the current cell; removing with no current row must leave both rows in place.
        page->table()->setCurrentCell(-1, -1);
        clickButton(page.get(), QStringLiteral("Удалить"));
        QCOMPARE(page->table()->rowCount(), 2);
    }

    // "Сохранить" keeps the rows under the panel's full name; "Обновить" reads them back
    // over unsaved edits, and a new opening shows them.
    void savedRowsComeBackOnRefreshAndOnOpening()
    {
        ManagerSite site;
        std::unique_ptr<VisaeManagerPrcwdg> page(site.open());
        QCOMPARE(page->table()->rowCount(), 0);
        ModalScript modals;
        modals.answerFile(program("a.sh")).answerFile(program("b.sh"));
        clickButton(page.get(), QStringLiteral("Добавить"));
        clickButton(page.get(), QStringLiteral("Добавить"));
        // Cyrillic text with a space, so the comparison also shows that such parameters survive
        // saving and reading.
        page->table()->item(1, 1)->setText("--режим ночь");
        clickButton(page.get(), QStringLiteral("Сохранить"));
        // Taken before the unsaved removal below. Refresh must give exactly these two rows: the
        // removed one returns and nothing is appended twice.
        const QStringList saved = rows(page->table());
        page->table()->setCurrentCell(0, 0);
        clickButton(page.get(), QStringLiteral("Удалить"));
        clickButton(page.get(), QStringLiteral("Обновить"));
        QCOMPARE(rows(page->table()), saved);
        // Rows read back need their schedule widget made again, as rows() would not notice it
        // missing.
        QVERIFY(qobject_cast<QComboBox *>(page->table()->cellWidget(1, 2)));
        std::unique_ptr<VisaeManagerPrcwdg> again(site.open());
        QCOMPARE(rows(again->table()), saved);
        // Opens the file separately from the panel, to show that the group really reached the
        // disk.
        QSettings file(QDir(wemtest::workDir()).filePath("wemadmin.ini"), QSettings::IniFormat);
        QVERIFY(file.childGroups().contains(WemSettings::groupName(site.panel->fullName())));
    }

    // Outside a running project nothing can keep the rows: saving says so.
    void withoutAProjectSavingIsTold()
    {
        // No controller and no start(), so the panel has no project settings to write to.
        VisAdminSettingsEditor admin;
        auto *panel = new VisAEManagerPrc;
        QVERIFY(admin.addChild(panel));
        std::unique_ptr<QWidget> page(panel->createWidget());
        ModalScript modals;
        modals.answer(QMessageBox::Ok);
        clickButton(page.get(), QStringLiteral("Сохранить"));
        QCOMPARE(modals.seen().size(), 1);
        // Comes after the message count, so it only checks that refreshing without a project
        // returns.
        clickButton(page.get(), QStringLiteral("Обновить"));
    }
};

WEM_TEST_MAIN(TstVisAEManagerPrc)
#include "tst_visaemanagerprc.moc"
