// The serial lines panel: the tree of lines and modules, their pages, and changes that
// reach the line or module (and its run-time settings) only when "Да" confirms them, on
// selecting another item, on leaving the panel and on closing the dialog.

#include "tests/admin/adminpanelcheck.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenfit.h"
#include "tests/support/wemtest.h"

#include "admin/visadmindialog.h"
#include "admin/visadminsettingseditor.h"
#include "admin/visaecomports.h"
#include "admin/visaecomportswdg.h"
#include "admin/visaeframetermomln.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/vismessagedialog.h"
#include "core/wemsettings.h"
#include "core/dataprovidersgroup.h"
#include "providers/comm/comport.h"
#include "providers/comm/cpmdat3.h"
#include "providers/comm/cpmtermomln.h"
#include "visual/viseditorsgroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>

#include <memory>

namespace {

// Two lines, the first with two modules, started on a settings file of their own; the
// panel links them (and a gap and a stranger between them).
struct Lines
{
    // Members are destroyed in reverse order of declaration, so the editors and the controller go
    // before the group that the lines were added to. Keep the group first when adding fields.
    DataProvidersGroup group;
    ComPort *line1 = new ComPort;
    ComPort *line2 = new ComPort;
    CpmDat3 *m1 = new CpmDat3;
    CpmDat3 *m2 = new CpmDat3;
    ProcessController controller;
    QString file;
    VisEditorsGroup editors;
    VisAdminSettingsEditor *editor = new VisAdminSettingsEditor;
    VisAEComPorts *panel = new VisAEComPorts;
    Component stranger;

    // Passing false leaves both lines without a started controller. The test of a save that misses
    // the file relies on this.
    explicit Lines(bool started = true)
    {
        group.setObjectName("Providers");
        line1->setObjectName("Line1");
        line1->setPortName("/dev/ttyWEM7");
        line2->setObjectName("Line2");
        group.addChild(line1);
        group.addChild(line2);
        m1->setObjectName("M1");
        m1->setAdress(3);
        m1->setTimeOut(300);
        m2->setObjectName("M2");
        line1->addChild(m1);
        line1->addChild(m2);
        file = wemtest::workDir() + "/" + QTest::currentTestFunction() + ".project.ini";
        // The rows of a data-driven test share one function name and so one file. Without the
        // removal, a "Нет" row would find the portName that the "Да" row before it had stored, and
        // its check that nothing was written would fail.
        QFile::remove(file);
        controller.setUp(file, wemtest::workDir() + "/admin.ini", nullptr);
        if (started) {
            line1->start(&controller);
            line2->start(&controller);
        }
        editors.addChild(editor);
        editor->addChild(panel);
        // Line2 comes last on purpose: the tree must skip the empty link and the component that is
        // not a line without ending the list there, which leaves two top-level items out of four
        // links.
        panel->setPorts({WemLink(line1), WemLink(), WemLink(&stranger), WemLink(line2)});
    }
    ~Lines()
    {
        // The destructor body runs before any member is destroyed, so the lines stop while the
        // controller they were started with still exists.
        line1->workStop();
        line2->workStop();
    }
    // The caller owns the returned widget; the tests hold it in a unique_ptr declared after Lines,
    // so the page is destroyed before the panel and the lines it shows.
    VisAEComPortsWdg *page() { return qobject_cast<VisAEComPortsWdg *>(panel->createWidget()); }
    QVariant stored(Component *c, const QString &key)
    {
        // A separate settings object is opened on the file, so the checks see what was written and
        // not what the component holds. The full name of the component selects the group of keys,
        // and a key that was never saved gives an invalid QVariant.
        WemSettings check;
        check.setFileName(file);
        return check.value(c->fullName(), key);
    }
};

// Finds a tree item by its captions joined with slashes. For "Line1/M2" the first loop finds the
// top-level item Line1 and the second looks for M2 among its children. The result is null as soon
// as one part has no match; if captions repeat, the last match wins.
QTreeWidgetItem *itemOf(VisAEComPortsWdg *page, const QString &path)
{
    const QStringList parts = path.split('/');
    QTreeWidgetItem *item = nullptr;
    for (int i = 0; i < page->tree()->topLevelItemCount(); ++i) {
        if (page->tree()->topLevelItem(i)->text(0) == parts.first())
            item = page->tree()->topLevelItem(i);
    }
    // A level without a match sets item to null, which ends the loop before childCount() could be
    // called on it.
    for (int p = 1; item && p < parts.size(); ++p) {
        QTreeWidgetItem *found = nullptr;
        for (int i = 0; i < item->childCount(); ++i) {
            if (item->child(i)->text(0) == parts.at(p))
                found = item->child(i);
        }
        item = found;
    }
    return item;
}

// Changing the current item is what makes the page ask about edits and show another item. An empty
// path clears the current item, and so does a path that matches nothing, so a misspelled path acts
// as a deselection and not as an error.
void select(VisAEComPortsWdg *page, const QString &path)
{
    page->tree()->setCurrentItem(path.isEmpty() ? nullptr : itemOf(page, path));
}

} // namespace

// The questions are modal, so a step such as select() does not return until its question is
// answered. Tests that expect a question therefore queue the answers in ModalScript before the
// step that raises it, in the order the dialogs will appear.
class TestVisAEComPorts : public QObject
{
    Q_OBJECT
private slots:
    // Component classes have to be registered before the last test can create the panel from its
    // class name.
    void initTestCase() { registerComponentClasses(); }
    void init() { WemClock::useTestClock(); }

    void theTreeListsTheLinkedLinesAndTheirModules()
    {
        Lines lines;
        std::unique_ptr<VisAEComPortsWdg> page(lines.page());
        QCOMPARE(page->tree()->topLevelItemCount(), 2);
        QCOMPARE(page->tree()->topLevelItem(0)->text(0), QString("Line1"));
        QCOMPARE(page->tree()->topLevelItem(1)->text(0), QString("Line2"));
        QTreeWidgetItem *line1 = page->tree()->topLevelItem(0);
        QCOMPARE(line1->childCount(), 2);
        QCOMPARE(line1->child(0)->text(0), QString("M1"));
        QCOMPARE(line1->child(1)->text(0), QString("M2"));
        QVERIFY(line1->isExpanded());
        // Nothing is built before it is needed, and nothing is shown.
        QVERIFY(!page->portPage() && !page->modulePage());
        // Index 0 of the page stack is the empty page, shown while no item is selected; later
        // tests check the same index after leaving the panel.
        QCOMPARE(page->pageStack()->currentIndex(), 0);

        select(page.get(), "Line1");
        QCOMPARE(page->titleLabel()->text(), QString("Line1"));
        // A name the station does not offer still shows.
        QCOMPARE(page->portCombo()->currentText(), QString("/dev/ttyWEM7"));
        QVERIFY(page->portEnable()->isChecked());
        select(page.get(), "Line1/M1");
        QCOMPARE(page->titleLabel()->text(), QString("M1"));
        QCOMPARE(page->moduleAddress()->value(), 3);
        QCOMPARE(page->moduleTimeOut()->value(), 300);
        QCOMPARE(page->moduleAddress()->maximum(), 255);
        QCOMPARE(page->lowerStack()->currentIndex(), 0);
        // The pointer is kept to show that the second module reuses the page built for the first:
        // only its contents change, so the fields must be refilled on each selection.
        QWidget *modulePage = page->modulePage();
        select(page.get(), "Line1/M2");
        QCOMPARE(page->modulePage(), modulePage);
        QCOMPARE(page->titleLabel()->text(), QString("M2"));
        QVERIFY(screenfit::fits(page.get()));
        QCOMPARE(screenfit::cutCaptions(page.get()), QStringList());
    }

    // Filling the fields must not count as an edit. The steps leave a line, a module and another
    // line in turn, the last for no item at all, and no question may appear. Line1 is the telling
    // case, because its port name is not among those offered and still has to compare equal to the
    // stored one.
    void unchangedValuesAskNothing()
    {
        Lines lines;
        std::unique_ptr<VisAEComPortsWdg> page(lines.page());
        ModalScript modals;
        select(page.get(), "Line1");
        select(page.get(), "Line1/M1");
        select(page.get(), "Line2");
        select(page.get(), "");
        QCOMPARE(modals.seen().size(), 0);
        QCOMPARE(lines.line1->portName(), QString("/dev/ttyWEM7"));
        QVERIFY(!lines.stored(lines.line1, "portName").isValid());
    }

    // Closing the question without a choice has rows of its own, because it must discard the edits
    // just as "Нет" does.
    void onlyYesApplies_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("applied");
        QTest::newRow("line, Да") << "Line1" << int(VisMessageDialog::ResultYes) << true;
        QTest::newRow("line, Нет") << "Line1" << int(VisMessageDialog::ResultNo) << false;
        QTest::newRow("line, question closed") << "Line1" << int(VisMessageDialog::ResultCancel) << false;
        QTest::newRow("module, Да") << "Line1/M1" << int(VisMessageDialog::ResultYes) << true;
        QTest::newRow("module, Нет") << "Line1/M1" << int(VisMessageDialog::ResultNo) << false;
        QTest::newRow("module, question closed") << "Line1/M1" << int(VisMessageDialog::ResultCancel) << false;
    }
    void onlyYesApplies()
    {
        QFETCH(QString, item);
        QFETCH(int, answer);
        QFETCH(bool, applied);
        Lines lines;
        std::unique_ptr<VisAEComPortsWdg> page(lines.page());
        select(page.get(), item);
        const bool isLine = item == "Line1";
        if (isLine) {
            // The name is typed as free text, since it need not be in the list of ports the
            // station offers.
            page->portCombo()->setEditText("/dev/ttyWEM9");
            page->portEnable()->setChecked(false);
            page->portEmulation()->setChecked(true);
        } else {
            // 255 is the maximum of the field, so the row also shows that the top of the range
            // reaches the module unclipped.
            page->moduleAddress()->setValue(255);
            page->moduleEnable()->setChecked(false);
            page->moduleEmulation()->setChecked(true);
            page->moduleTimeOut()->setValue(1500);
        }
        ModalScript modals;
        modals.answer(answer);
        // Another line: the left item's changes are asked about first.
        select(page.get(), "Line2");
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, QString("Сохранить изменения?"));
        // The answer decides what happens to the edits, not to the move: Line2 is shown after
        // "Да", "Нет" and a closed question alike.
        QCOMPARE(page->titleLabel()->text(), QString("Line2"));
        if (isLine) {
            QCOMPARE(lines.line1->portName(), applied ? QString("/dev/ttyWEM9") : QString("/dev/ttyWEM7"));
            // Enable starts as true and the test unchecks it, so an applied change reads false and
            // a refused one stays true. Emulation starts as false and goes the other way, hence
            // the plain flag on the next line.
            QCOMPARE(lines.line1->enable(), !applied);
            QCOMPARE(lines.line1->emulation(), applied);
            QCOMPARE(lines.stored(lines.line1, "portName").isValid(), applied);
            if (applied) {
                QCOMPARE(lines.stored(lines.line1, "portName").toString(), QString("/dev/ttyWEM9"));
                QCOMPARE(lines.stored(lines.line1, "enable").toBool(), false);
                QCOMPARE(lines.stored(lines.line1, "emulation").toBool(), true);
            }
        } else {
            // The address is unsigned and QCOMPARE wants both sides of one type, hence the u
            // suffixes.
            QCOMPARE(lines.m1->adress(), applied ? 255u : 3u);
            QCOMPARE(lines.m1->enable(), !applied);
            QCOMPARE(lines.m1->emulate(), applied);
            QCOMPARE(lines.m1->timeOut(), applied ? 1500 : 300);
            QCOMPARE(lines.stored(lines.m1, "NetAddress").isValid(), applied);
            if (applied) {
                QCOMPARE(lines.stored(lines.m1, "NetAddress").toInt(), 255);
                QCOMPARE(lines.stored(lines.m1, "timeOut").toInt(), 1500);
            }
        }
    }

    // Moving from a line to its own child must count as leaving the line, although the module lies
    // inside the same branch of the tree.
    void aLineIsAppliedBeforeItsOwnModuleIsShown()
    {
        Lines lines;
        std::unique_ptr<VisAEComPortsWdg> page(lines.page());
        select(page.get(), "Line1");
        page->portEmulation()->setChecked(true);
        ModalScript modals;
        modals.answer(int(VisMessageDialog::ResultYes));
        select(page.get(), "Line1/M1");
        QVERIFY(lines.line1->emulation());
        QCOMPARE(page->titleLabel()->text(), QString("M1"));
    }

    void leavingThePanelAppliesAndHidesThePage()
    {
        Lines lines;
        std::unique_ptr<VisAEComPortsWdg> page(lines.page());
        select(page.get(), "Line1/M2");
        page->moduleAddress()->setValue(9);
        ModalScript modals;
        modals.answer(int(VisMessageDialog::ResultYes));
        // Leaving asks about the edit first, then returns to the empty page and clears the current
        // item, so no item stays selected for the next visit.
        lines.panel->leavePanel();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(lines.m2->adress(), 9u);
        QCOMPARE(page->pageStack()->currentIndex(), 0);
        QVERIFY(!page->tree()->currentItem());
    }

    void escapeAppliesThroughTheClosePath()
    {
        Lines lines;
        ModalScript modals;
        // This callback answers the first modal, the administration dialog itself, and works
        // inside it. Escape raises the save question while the callback is still running, and that
        // second modal takes the next queued answer.
        modals.answer([&](QDialog *d) {
            auto *dialog = qobject_cast<VisAdminDialog *>(d);
            auto *page = dialog ? dialog->findChild<VisAEComPortsWdg *>() : nullptr;
            // Without the page no edit is made, so no save question follows and the count of two
            // dialogs below is not met.
            if (!page)
                return -1;
            // The editor holds a single panel, so the first item of the dialog's tree is the
            // serial lines panel; it is opened before its page is used.
            dialog->tree()->setCurrentItem(dialog->tree()->topLevelItem(0));
            select(page, "Line2");
            page->portEmulation()->setChecked(true);
            QTest::keyClick(dialog, Qt::Key_Escape);
            return int(QDialog::Rejected);
        });
        modals.answer(int(VisMessageDialog::ResultYes));
        lines.editor->showEditor();
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(modals.seen().last().text, QString("Сохранить изменения?"));
        QVERIFY(lines.line2->emulation());
        QCOMPARE(lines.stored(lines.line2, "emulation").toBool(), true);
    }

    void anMlnModuleShowsItsSensorTool()
    {
        Lines lines;
        auto *mln = new CpmTermoMLN;
        mln->setObjectName("M3");
        // The module joins the line before the page is created, so the tree already lists it when
        // M3 is selected.
        lines.line1->addChild(mln);
        std::unique_ptr<VisAEComPortsWdg> page(lines.page());
        // The sensor tool is created on demand: it is null until a module of this kind is
        // selected.
        QVERIFY(!page->termoFrame());
        select(page.get(), "Line1/M3");
        QVERIFY(page->termoFrame());
        QCOMPARE(page->lowerStack()->currentWidget(), page->termoFrame());
        // A line keeps the tool below; another module shows the empty page.
        select(page.get(), "Line1");
        QCOMPARE(page->lowerStack()->currentWidget(), page->termoFrame());
        select(page.get(), "Line1/M1");
        QCOMPARE(page->lowerStack()->currentIndex(), 0);
    }

    void aSaveThatMissesTheFileSaysSo()
    {
        Lines lines(false);
        std::unique_ptr<VisAEComPortsWdg> page(lines.page());
        select(page.get(), "Line1");
        page->portCombo()->setEditText("/dev/ttyWEM9");
        ModalScript modals;
        // Two modals are expected in a row: "Да" answers the save question, and the second answer
        // closes the message that the values of Line1 were not written.
        modals.answer(int(VisMessageDialog::ResultYes));
        modals.answer(1);
        select(page.get(), "Line2");
        QCOMPARE(modals.seen().size(), 2);
        QVERIFY(modals.seen().last().text.contains("\"Line1\" не записаны"));
        // The line takes the value for this run all the same.
        QCOMPARE(lines.line1->portName(), QString("/dev/ttyWEM9"));
    }

    void aModuleDeletedUnderThePageIsSkipped()
    {
        Lines lines;
        std::unique_ptr<VisAEComPortsWdg> page(lines.page());
        select(page.get(), "Line1/M2");
        page->moduleAddress()->setValue(9);
        // The module is deleted with an unsaved address of 9 on its page. The page must notice
        // that its object is gone: it has nothing to apply the edit to, so it may neither ask nor
        // touch the old pointer.
        delete lines.m2;
        ModalScript modals;
        select(page.get(), "Line1/M1");
        QCOMPARE(modals.seen().size(), 0);
        QCOMPARE(page->titleLabel()->text(), QString("M1"));
        // Asking for the deleted module again must end on the empty page, not on fields left over
        // from it.
        select(page.get(), "Line1/M2");
        QCOMPARE(page->pageStack()->currentIndex(), 0);
    }

    void thePanelIsMadeByNameAndKeepsItsLinks()
    {
        QCOMPARE(adminPanelFault("VisAEComPorts"), QString());
        std::unique_ptr<Component> made(createComponent("VisAEComPorts"));
        auto *panel = qobject_cast<VisAEComPorts *>(made.get());
        QSignalSpy portsChanged(panel, &VisAEComPorts::portsChanged);
        QSignalSpy groupChanged(panel, &VisAEComPorts::dataProviderGroupChanged);
        ComPort line;
        panel->setPorts({WemLink(&line)});
        // Setting an equal list again still signals, so two calls give two signals; the setter
        // does not filter out repeats. An empty group link is signalled as well.
        panel->setPorts({WemLink(&line)});
        panel->setDataProviderGroup(WemLink());
        QCOMPARE(portsChanged.count(), 2);
        QCOMPARE(groupChanged.count(), 1);
        VisAEComPorts copy;
        panel->copyContentTo(&copy);
        QCOMPARE(copy.ports().size(), 1);
        // The copy links to the same line object, so copying a panel does not duplicate the lines.
        QCOMPARE(copy.ports().first().object(), &line);
    }
};

WEM_TEST_MAIN(TestVisAEComPorts)
#include "tst_visaecomports.moc"
