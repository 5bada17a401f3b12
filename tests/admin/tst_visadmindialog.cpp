// The project's administration dialog and the base of its settings panels: pages built
// per opening in the panels' order, leaving a page, the stored geometry, and placement.

#include "tests/support/modalscript.h"
#include "tests/support/screenfit.h"
#include "tests/support/wemtest.h"

#include "admin/visadmindialog.h"
#include "admin/visadminsettingseditor.h"
#include "admin/visaepanel.h"
#include "core/classregistry.h"
#include "core/wemsettings.h"
#include "visual/viseditorsgroup.h"

#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTreeWidget>

#include <memory>

namespace {

// A panel that records what the dialog asks of it into a shared log.
class RecordingPanel : public VisAEPanel
{
    Q_OBJECT
public:
    // The log is not owned and has to be alive whenever the panel is asked for a page or left. A
    // null log will do where neither happens, as in titleChangesAreSignalledOnce().
    RecordingPanel(const QString &title, QStringList *log, bool givesPage = true)
        : m_log(log)
        , m_givesPage(givesPage)
    {
        setTitle(title);
    }

    // The base panel refuses even the administration editor, so without this override addChild()
    // in AdminSetup::addPanel() would turn the panel away.
    bool canBeChildOf(Component *parent, int mode) override
    {
        Q_UNUSED(mode)
        return qobject_cast<VisAdminSettingsEditor *>(parent) != nullptr;
    }
    QWidget *createWidget() override
    {
        *m_log << QStringLiteral("page %1").arg(title());
        // Stands after the log entry, so a panel without a page still shows that it was asked for
        // one.
        if (!m_givesPage)
            return nullptr;
        auto *page = new QLabel(title());
        // The QPointer turns null when the label is destroyed, so a test can see, with the dialog
        // gone, that its page went too. Entries are not removed: the list grows with each page
        // given.
        pages << page;
        return page;
    }
    void leavePanel() override { *m_log << QStringLiteral("leave %1").arg(title()); }

    QList<QPointer<QWidget>> pages;

private:
    QStringList *m_log;
    bool m_givesPage;
};

// An administration component with the given panels, in a group of panels.
struct AdminSetup
{
    VisEditorsGroup group;
    VisAdminSettingsEditor *editor = new VisAdminSettingsEditor;
    // One log for all panels of a setup gives the order of calls across them. The panels hold its
    // address, so a setup must not be copied or moved.
    QStringList log;

    AdminSetup() { group.addChild(editor); }
    RecordingPanel *addPanel(const QString &title, bool givesPage = true)
    {
        auto *panel = new RecordingPanel(title, &log, givesPage);
        editor->addChild(panel);
        return panel;
    }
};

QStringList treeTexts(VisAdminDialog *dialog)
{
    QStringList texts;
    for (int i = 0; i < dialog->tree()->topLevelItemCount(); ++i)
        texts << dialog->tree()->topLevelItem(i)->text(0);
    return texts;
}

} // namespace

// The tests reach the dialog in two ways: through showEditor(), where it is modal and a
// ModalScript answers it, or built directly and filled with addPanel(). In the second way the
// setup is declared before the dialog, so the panels outlive it.
class TestVisAdminDialog : public QObject
{
    Q_OBJECT
private slots:
    // Has to run before createComponent() and findComponentClass() look classes up by name in the
    // last test.
    void initTestCase() { registerComponentClasses(); }

    void anEditorWithoutPanelsOpensAnEmptyDialog()
    {
        AdminSetup setup;
        ModalScript modals;
        // The answer is given first: showEditor() comes back once the modal dialog has ended, too
        // late to look at its tree and pages.
        modals.answer([](QDialog *d) {
            auto *dialog = qobject_cast<VisAdminDialog *>(d);
            if (!dialog || dialog->tree()->topLevelItemCount() != 0 || dialog->pages()->count() != 0)
                return -1;
            return int(QDialog::Rejected);
        });
        setup.editor->showEditor();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().title, QString("Настройки проекта"));
        QCOMPARE(modals.seen().first().className, QString("VisAdminDialog"));
    }

    void pagesFollowThePanelsAndGoWithTheDialog()
    {
        AdminSetup setup;
        RecordingPanel *first = setup.addPanel("Пользователи");
        // The editor takes any child that accepts it: a component that refuses stays out.
        auto *stranger = new Component;
        QVERIFY(setup.editor->canAddChild(stranger));
        QVERIFY(!setup.editor->addChild(stranger));
        // A refused child stays with the caller, who has to delete it.
        delete stranger;
        RecordingPanel *second = setup.addPanel("Пользователи");
        RecordingPanel *third = setup.addPanel("База", false);
        QStringList texts;
        QList<int> indexes;
        int pageCount = -1;
        ModalScript modals;
        // Runs while the dialog is open and copies what it shows into locals, since the dialog no
        // longer exists when they are compared.
        modals.answer([&](QDialog *d) {
            auto *dialog = qobject_cast<VisAdminDialog *>(d);
            texts = treeTexts(dialog);
            for (int i = 0; i < dialog->tree()->topLevelItemCount(); ++i)
                indexes << dialog->tree()->topLevelItem(i)->data(0, Qt::UserRole).toInt();
            pageCount = dialog->pages()->count();
            return int(QDialog::Rejected);
        });
        setup.editor->showEditor();
        // Two panels of one title are told apart by their index; a panel without a page
        // still holds its place in the stack.
        QCOMPARE(texts, QStringList({"Пользователи", "Пользователи", "База"}));
        QCOMPARE(indexes, QList<int>({0, 1, 2}));
        QCOMPARE(pageCount, 3);
        // The whole log is compared, so this also holds that each panel was asked once and that
        // none was left.
        QCOMPARE(setup.log, QStringList({"page Пользователи", "page Пользователи", "page База"}));
        // The dialog is gone with its pages.
        QVERIFY(first->pages.first().isNull() && second->pages.first().isNull());
        Q_UNUSED(third)

        // Every opening builds new pages.
        modals.answer(int(QDialog::Rejected));
        setup.editor->showEditor();
        // The list went from 1 to 2: the null pointer of the first opening stays in it beside the
        // new label.
        QCOMPARE(first->pages.size(), 2);
    }

    void switchingLeavesThePreviousPanelFirst()
    {
        AdminSetup setup;
        setup.addPanel("A");
        setup.addPanel("B");
        VisAdminDialog dialog;
        dialog.addPanel(qobject_cast<VisAEPanel *>(setup.editor->child(0)));
        dialog.addPanel(qobject_cast<VisAEPanel *>(setup.editor->child(1)));
        // Drops what adding the panels logged, so the list compared below holds just what the
        // selections caused.
        setup.log.clear();
        dialog.tree()->setCurrentItem(dialog.tree()->topLevelItem(0));
        QCOMPARE(dialog.pages()->currentIndex(), 0);
        dialog.tree()->setCurrentItem(dialog.tree()->topLevelItem(1));
        QCOMPARE(dialog.pages()->currentIndex(), 1);
        QCOMPARE(setup.log, QStringList({"leave A"}));
    }

    void anItemOutsideThePanelsLeavesNothing()
    {
        AdminSetup setup;
        setup.addPanel("A");
        VisAdminDialog dialog;
        dialog.addPanel(qobject_cast<VisAEPanel *>(setup.editor->child(0)));
        auto *stray = new QTreeWidgetItem;
        // With one panel the valid index is 0, so 5 lies past the end: on the move from this item
        // to "A" the dialog must not look for a panel to leave.
        stray->setData(0, Qt::UserRole, 5);
        dialog.tree()->addTopLevelItem(stray);
        dialog.tree()->setCurrentItem(stray);
        // Cleared once the stray item is current, so that the move away from it is judged alone.
        setup.log.clear();
        dialog.tree()->setCurrentItem(dialog.tree()->topLevelItem(0));
        QCOMPARE(setup.log, QStringList());
    }

    void closingLeavesTheShownPanelAndStoresTheGeometry()
    {
        const QString file = QDir(wemtest::workDir()).filePath("admin.project.ini");
        QFile::remove(file);
        WemSettings settings;
        settings.setFileName(file);
        AdminSetup setup;
        setup.addPanel("A");
        setup.addPanel("B");
        {
            VisAdminDialog dialog;
            dialog.setSettings(&settings);
            dialog.addPanel(qobject_cast<VisAEPanel *>(setup.editor->child(0)));
            dialog.addPanel(qobject_cast<VisAEPanel *>(setup.editor->child(1)));
            dialog.tree()->setCurrentItem(dialog.tree()->topLevelItem(1));
            // Comes after setSettings(), which places the dialog itself and could override this
            // rectangle.
            dialog.setGeometry(QRect(40, 50, 700, 500));
            setup.log.clear();
            // close() sends its close event even to a dialog that was never shown, so the test
            // needs no open window.
            dialog.close();
            QCOMPARE(setup.log, QStringList({"leave B"}));
        }
        QCOMPARE(QSettings(file, QSettings::IniFormat).value("AdminDialog/Geometry").toRect(), QRect(40, 50, 700, 500));

        // The next dialog opens where the last one was closed, whatever its parent.
        QWidget parent;
        // Far from the stored size: a dialog placed by this parent would not come out at 40,50
        // with 700 by 500.
        parent.resize(300, 200);
        VisAdminDialog reopened(&parent);
        reopened.setSettings(&settings);
        QCOMPARE(reopened.geometry(), QRect(40, 50, 700, 500));
    }

    void escapeTakesTheClosePath()
    {
        const QString file = QDir(wemtest::workDir()).filePath("escape.project.ini");
        QFile::remove(file);
        WemSettings settings;
        settings.setFileName(file);
        AdminSetup setup;
        setup.addPanel("A");
        VisAdminDialog dialog;
        dialog.setSettings(&settings);
        dialog.addPanel(qobject_cast<VisAEPanel *>(setup.editor->child(0)));
        dialog.tree()->setCurrentItem(dialog.tree()->topLevelItem(0));
        dialog.setGeometry(QRect(30, 40, 600, 450));
        setup.log.clear();
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Rejected is 0, also the result a dialog starts with; that it was shown and is now hidden
        // proves that Escape closed it.
        QVERIFY(!dialog.isVisible());
        // Left once, not again through the reject that the close handling runs.
        QCOMPARE(setup.log, QStringList({"leave A"}));
        QCOMPARE(QSettings(file, QSettings::IniFormat).value("AdminDialog/Geometry").toRect(), QRect(30, 40, 600, 450));
    }

    void withoutSettingsTheDialogSitsOverItsParent()
    {
        QWidget parent;
        parent.setGeometry(100, 100, 1000, 800);
        VisAdminDialog dialog(&parent);
        dialog.setSettings(nullptr);
        QCOMPARE(dialog.size(), QSize(800, 640));
        // The parent at 100,100 with 1000 by 800 has its centre at 599,499. A dialog of 800 by 640
        // at 200,180 has the same centre, an offset of 0. The limit of 2 is for both axes together
        // and leaves room for rounding.
        const QPoint offset = dialog.geometry().center() - parent.frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QString("%1,%2").arg(offset.x()).arg(offset.y())));
        // Nothing stored, nothing written.
        dialog.writeGeometry();
    }

    void theEmptyDialogFitsTheScreen()
    {
        VisAdminDialog dialog;
        QVERIFY(screenfit::fits(&dialog));
        QCOMPARE(screenfit::cutCaptions(&dialog), QStringList());
    }

    void titleChangesAreSignalledOnce()
    {
        RecordingPanel panel("A", nullptr);
        // Attached after construction, so the title set there is not counted: "A" to "A" then
        // gives 0 signals, "A" to "B" gives 1.
        QSignalSpy changed(&panel, &VisAEPanel::titleChanged);
        panel.setTitle("A");
        QCOMPARE(changed.count(), 0);
        panel.setTitle("B");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(panel.property("title").toString(), QString("B"));
    }

    void theEditorIsCreatedByNameAndLivesInTheEditorsGroup()
    {
        // The created component belongs to the caller. It is only asked about parents below and
        // never added to one, so the unique_ptr stays its sole owner.
        std::unique_ptr<Component> editor(createComponent("VisAdminSettingsEditor"));
        QVERIFY(qobject_cast<VisAdminSettingsEditor *>(editor.get()));
        VisEditorsGroup group;
        Component other;
        QVERIFY(editor->canBeChildOf(&group, 1));
        QVERIFY(!editor->canBeChildOf(&other, 1));
        // The base panel is no creatable class.
        QVERIFY(!findComponentClass("VisAEPanel"));
        // A panel class has to override canBeChildOf() to enter the editor and createWidget() to
        // give a page, as RecordingPanel does; the base refuses the one and returns null for the
        // other.
        VisAEPanel bare;
        QVERIFY(!bare.canBeChildOf(editor.get(), 1));
        QVERIFY(!bare.createWidget());
    }
};

WEM_TEST_MAIN(TestVisAdminDialog)
#include "tst_visadmindialog.moc"
