/*
 * Makes the pages of two administration panels, works their controls as a user would, and checks
 * the outcome both in the running project and in its settings file read back from disk. Most tests
 * build a Site, which starts a project whose tree holds both panels, then ask a panel for its page
 * and reach the controls through helpers that look up buttons and check boxes by caption and edits
 * by position. Sites share one settings file name in the work directory, so a new Site deletes the
 * file first. The remaining tests run a panel with no project behind it.
 */
#include "tests/support/wemtest.h"

#include "admin/visadminsettingseditor.h"
#include "admin/visaeapplication.h"
#include "admin/visaevisualproject.h"
#include "app/visualproject.h"
#include "core/processcontroller.h"
#include "core/wemsettings.h"
#include "core/wemuser.h"
#include "tests/support/screenfit.h"
#include "tests/support/shellprograms.h"
#include "visual/viseditorsgroup.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <memory>

namespace {

// A running project with the administration component and both settings panels.
struct Site
{
    // Declared before the project, so it is destroyed after it: the project is started with a
    // pointer to this controller.
    ProcessController controller;
    VisualProject project;
    // Site never deletes the editor or the two panels; the constructor hands them to the component
    // tree with addChild.
    VisAdminSettingsEditor *editor = new VisAdminSettingsEditor;
    VisAEApplication *application = new VisAEApplication;
    VisAEVisualProject *linked = new VisAEVisualProject;

    // The old file goes before setUp is given its name, or keys saved by an earlier test would
    // show up in stored(). The tree is complete before start(), so the panels are in place when
    // the project starts.
    Site()
    {
        const QDir dir(wemtest::workDir());
        QFile::remove(dir.filePath("site.project.ini"));
        controller.setUp(dir.filePath("site.project.ini"), dir.filePath("wemadmin.ini"), nullptr);
        project.setObjectName("Elevator");
        auto *group = new VisEditorsGroup;
        project.addChild(group);
        group->addChild(editor);
        editor->addChild(application);
        editor->addChild(linked);
        // The second panel reaches its project through this link, here the very project that
        // contains it, so stored() serves the tests of both panels.
        linked->setVisualProject(WemLink(&project));
        project.start(&controller);
    }
    ~Site() { project.workStop(); }

    // Reads through a fresh WemSettings, so the answer comes from the file and not from the
    // project's memory. The default is an invalid QVariant, which tells a key that was never
    // written from one saved as 0 or as empty text.
    QVariant stored(const char *key)
    {
        WemSettings reread;
        reread.setFileName(QDir(wemtest::workDir()).filePath("site.project.ini"));
        return reread.value(project.fullName(), QString::fromLatin1(key), QVariant());
    }
};

// Returns the first button with exactly this caption, or null. The tests use the result unchecked,
// so a caption changed on the page has to be changed here as well.
QPushButton *button(QWidget *page, const QString &text)
{
    for (QPushButton *b : page->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

QCheckBox *box(QWidget *page, const QString &text)
{
    for (QCheckBox *b : page->findChildren<QCheckBox *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// The edits in their order on the page: place, then the two scroll sizes.
QLineEdit *edit(QWidget *page, int index)
{
    // The index counts every QLineEdit below the page, so an edit added ahead of these shifts the
    // numbers. QList::value gives null for an index out of range.
    return page->findChildren<QLineEdit *>().value(index);
}

const QString saveText = QStringLiteral("Сохранить настройки");

} // namespace

class TstVisAEApplication : public QObject
{
    Q_OBJECT

private slots:
    void placement()
    {
        // A plain Component plays the wrong parent: each panel must accept the settings editor and
        // refuse this one.
        VisAdminSettingsEditor editor;
        Component other;
        VisAEApplication application;
        VisAEVisualProject linked;
        QVERIFY(application.canBeChildOf(&editor, 0));
        QVERIFY(!application.canBeChildOf(&other, 0));
        QVERIFY(linked.canBeChildOf(&editor, 0));
        QVERIFY(!linked.canBeChildOf(&other, 0));
    }

    void pagesFitTheSmallestScreenWithCaptionsWhole()
    {
        Site site;
        // The casts give both pointers one type, without which the braced list would not compile.
        for (VisAEPanel *panel : {static_cast<VisAEPanel *>(site.application), static_cast<VisAEPanel *>(site.linked)}) {
            std::unique_ptr<QWidget> page(panel->createWidget());
            QVERIFY(screenfit::fits(page.get()));
            QCOMPARE(screenfit::cutCaptions(page.get()), QStringList());
        }
    }

    // The controls change nothing until saved; saving writes the seven keys through the
    // project's own save.
    void saveWritesTheProjectAndItsSettings()
    {
        Site site;
        // Set before the page is made, because the page is expected to open with this text in its
        // first edit.
        site.project.setPlace("Диспетчерская");
        std::unique_ptr<QWidget> page(site.application->createWidget());
        QCOMPARE(edit(page.get(), 0)->text(), QStringLiteral("Диспетчерская"));
        edit(page.get(), 0)->setText("Лаборатория");
        box(page.get(), QStringLiteral("Расширенный контроль доступа (UserEx)"))->setChecked(true);
        box(page.get(), QStringLiteral("Логирование действий (UserExLog)"))->setChecked(true);
        box(page.get(), QStringLiteral("Полноэкранный режим"))->setChecked(true);
        box(page.get(), QStringLiteral("ScrollArea режим"))->setChecked(true);
        // Width and height differ, so a save that swapped the two would fail.
        edit(page.get(), 1)->setText("1600");
        edit(page.get(), 2)->setText("900");
        // The project still has the old place and the file has no such key at all: editing alone
        // must reach neither.
        QCOMPARE(site.project.place(), QStringLiteral("Диспетчерская"));
        QVERIFY(!site.project.useUserEx());
        QVERIFY(!site.stored("CurrentPlace").isValid());

        button(page.get(), saveText)->click();
        QCOMPARE(site.project.place(), QStringLiteral("Лаборатория"));
        QVERIFY(site.project.useUserEx());
        QVERIFY(site.project.logUserEx());
        QVERIFY(site.project.runInFullScreen());
        QVERIFY(site.project.useScrollArea());
        QCOMPARE(site.project.scrollAreaSize(), QSize(1600, 900));
        QCOMPARE(site.stored("CurrentPlace").toString(), QStringLiteral("Лаборатория"));
        QCOMPARE(site.stored("UseUserEx").toBool(), true);
        QCOMPARE(site.stored("LogUserEx").toBool(), true);
        QCOMPARE(site.stored("FullScreen").toBool(), true);
        QCOMPARE(site.stored("UseScrollArea").toBool(), true);
        QCOMPARE(site.stored("ScrollAreaSizeX").toInt(), 1600);
        QCOMPARE(site.stored("ScrollAreaSizeY").toInt(), 900);
    }

    void scrollSizesTakeDigitsOnly_data()
    {
        // The non-digits are dropped one by one while the rest stays: "12a8x0" loses a and x and
        // leaves 1280, "-640" loses its sign. With no digit at all the edit stays empty and 0 is
        // saved.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("saved");
        QTest::newRow("digits") << "1280" << 1280;
        QTest::newRow("letters between") << "12a8x0" << 1280;
        QTest::newRow("sign") << "-640" << 640;
        QTest::newRow("no digit") << "abc" << 0;
    }

    void scrollSizesTakeDigitsOnly()
    {
        QFETCH(QString, typed);
        QFETCH(int, saved);
        Site site;
        std::unique_ptr<QWidget> page(site.application->createWidget());
        QLineEdit *x = edit(page.get(), 1);
        // The edit opens with the project's present width, and the typed digits would be added to
        // it.
        x->clear();
        // Real key events, because QLineEdit::setText would pass by a validator and the refused
        // letters would get in.
        QTest::keyClicks(x, typed);
        button(page.get(), saveText)->click();
        QCOMPARE(site.project.scrollAreaSize().width(), saved);
        QCOMPARE(site.stored("ScrollAreaSizeX").toInt(), saved);
    }

    // A change of the access control or its log is logged with the logged-in user.
    void accessControlChangeIsLoggedWithTheUser()
    {
        shellprograms::ProgramLog log;
        classLogger()->addSender(QStringLiteral("VisAEApplicationWdg"), WarningMessage);
        Site site;
        // The user is set before any save, since the log entry must carry this name.
        site.project.user()->setClassic(QStringLiteral("Петров"), 7, {});
        std::unique_ptr<QWidget> page(site.application->createWidget());
        // A save with nothing changed comes first and must log nothing; only the second save,
        // after the box is ticked, makes the entry with the old and new value, 0 -> 1.
        button(page.get(), saveText)->click();
        QVERIFY(log.entries.isEmpty());
        box(page.get(), QStringLiteral("Логирование действий (UserExLog)"))->setChecked(true);
        button(page.get(), saveText)->click();
        QVERIFY2(log.has(QStringLiteral("Петров")), qPrintable(log.entries.join('\n')));
        QVERIFY(log.has("LogUserEx 0 -> 1"));
    }

    void buttonsMakeTheControllerEmitItsRelays()
    {
        Site site;
        // Both signals are counted after each click, so a button that emitted the other's signal,
        // or both, would be caught.
        QSignalSpy editor(&site.controller, &ProcessController::runEditor);
        QSignalSpy options(&site.controller, &ProcessController::showApplicationSettings);
        std::unique_ptr<QWidget> page(site.application->createWidget());
        button(page.get(), QStringLiteral("Запустить редактор"))->click();
        QCOMPARE(editor.count(), 1);
        QCOMPARE(options.count(), 0);
        button(page.get(), QStringLiteral("Настройки приложения"))->click();
        QCOMPARE(options.count(), 1);
        QCOMPARE(editor.count(), 1);
    }

    void outsideAProjectThePageIsEmptyAndSavesNothing()
    {
        // The panel has its usual parent but no project above it. Nothing is checked after the
        // last click: the test holds when the save simply returns.
        VisAdminSettingsEditor editor;
        auto *panel = new VisAEApplication;
        editor.addChild(panel);
        std::unique_ptr<QWidget> page(panel->createWidget());
        QVERIFY(edit(page.get(), 0)->text().isEmpty());
        edit(page.get(), 0)->setText("x");
        button(page.get(), saveText)->click();
    }

    void linkedPanelSavesPlaceAndFullScreen()
    {
        Site site;
        // Full screen starts switched on, so the box must open ticked and the save has a real
        // change to make when it is cleared.
        site.project.setRunInFullScreen(true);
        std::unique_ptr<QWidget> page(site.linked->createWidget());
        QCOMPARE(page->findChildren<QCheckBox *>().value(0)->isChecked(), true);
        edit(page.get(), 0)->setText("Весовая");
        page->findChildren<QCheckBox *>().value(0)->setChecked(false);
        button(page.get(), saveText)->click();
        QCOMPARE(site.project.place(), QStringLiteral("Весовая"));
        QVERIFY(!site.project.runInFullScreen());
        QCOMPARE(site.stored("CurrentPlace").toString(), QStringLiteral("Весовая"));
        QCOMPARE(site.stored("FullScreen").toBool(), false);
    }

    void linkedPanelWithoutAProjectIsEmpty()
    {
        // Neither a parent nor a linked project is set; the save must leave the place empty.
        VisAEVisualProject panel;
        std::unique_ptr<QWidget> page(panel.createWidget());
        QVERIFY(edit(page.get(), 0)->text().isEmpty());
        button(page.get(), saveText)->click();
        QVERIFY(edit(page.get(), 0)->text().isEmpty());
    }
};

WEM_TEST_MAIN(TstVisAEApplication)
#include "tst_visaeapplication.moc"
