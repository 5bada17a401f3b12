// The three route tables on a routes database: the routes table (routes added, renamed
// and deleted; devices edited through the device editor; Apply), the composition table
// (groups included and excluded) and the groups table, the editor shell, and their
// edits of several statements stored whole or not at all.

#include "tests/support/wemtest.h"

#include "tests/routes/routestyping.h"

#include "routes/buttonpanel.h"
#include "routes/devaddui.h"
#include "routes/routeconf.h"
#include "routes/routedevicetable.h"
#include "routes/routesall.h"
#include "routes/routesstatements.h"
#include "routes/routesui.h"
#include "routes/subrouteconf.h"
#include "tests/routes/failingprovider.h"
#include "tests/routes/routesfixture.h"
#include "tests/support/modalscript.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// Makes an answer for ModalScript that types a name into an input dialog and accepts it. Any other
// kind of dialog is rejected. If prefilled is given, it receives the text the dialog opened with,
// so the variable must live until the dialog has been answered.
std::function<int(QDialog *)> typeName(const QString &name, QString *prefilled = nullptr)
{
    return [name, prefilled](QDialog *d) {
        auto *input = qobject_cast<QInputDialog *>(d);
        if (!input)
            return int(QDialog::Rejected);
        // Read before setTextValue, which replaces the text.
        if (prefilled)
            *prefilled = input->textValue();
        input->setTextValue(name);
        return int(QDialog::Accepted);
    };
}

QStringList columnTexts(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r)
        texts << RouteDeviceTable::rowName(table, r).prepend(column == 1 ? "" : "");
    return texts;
}

// A cell without an item gives an empty string, so the list has one entry per row and positions in
// it match row numbers.
QStringList itemTexts(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r)
        texts << (table->item(r, column) ? table->item(r, column)->text() : QString());
    return texts;
}

// Lets the table's statements, which run off the GUI thread, come back.
bool settled(const UIToDBTable &table)
{
    // The tests call this after an action and before they look at its effect. Without it they
    // could read the widgets or the database while the statements are still running.
    return wemtest::waitUntil([&table] { return !table.isBusy(); }, 30000);
}

// Three mechanisms and a route "М1" of them with stored order numbers 5, 7 and 9.
struct RouteWithDevices : RoutesFixture
{
    // Members are initialised in the order they are declared, after the RoutesFixture base. The
    // mechanisms and the route must therefore stay above the chain rows, which use their ids.
    int a = addMechanism(QStringLiteral("А-1"), 11);
    int b = addMechanism(QStringLiteral("Б-2"), 12);
    int c = addMechanism(QStringLiteral("НК-1"), 13);
    int route = addRoot(QStringLiteral("М1"));
    // The numbers have gaps on purpose: an Apply that renumbers gives 0, 1, 2, while an untouched
    // chain still reads 5, 7, 9. Several tests below tell the two apart this way.
    int rowA = addChainRow(route, a, 5);
    int rowB = addChainRow(route, b, 7);
    int rowC = addChainRow(route, c, 9);
};

} // namespace

// Drives the tables through their slots as an operator's clicks would, without showing them. The
// usual course is to build a fixture, put a table on its provider, call loadData, wait with
// settled, call a slot, wait again, and then compare both the widgets and the stored rows. Modal
// dialogs are answered by a ModalScript whose answers are queued before the slot that opens the
// dialog. Tests of failures put a FailingProvider between the table and the real provider.
class TestRouteTables : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { WEM_FB_INIT_TEST_CASE(); }

    void shellBuildsIntoItsHost()
    {
        QMainWindow named;
        named.setObjectName(QStringLiteral("routesPage"));
        RoutesUI shell(&named);
        // A name the host already has is kept. The shell built without a host, below, makes its
        // own, names it "MainWindow" and leaves it hidden.
        QCOMPARE(named.objectName(), QStringLiteral("routesPage"));
        QCOMPARE(named.size(), QSize(890, 600));
        QCOMPARE(shell.tabWidget->parentWidget(), shell.centralwidget);
        QCOMPARE(shell.statusbar->parentWidget(), shell.centralwidget);
        RoutesUI own;
        QCOMPARE(own.host()->objectName(), QStringLiteral("MainWindow"));
        QVERIFY(!own.host()->isVisible());
    }

    void buttonPanelsBuildIntoTheirParents()
    {
        QWidget one;
        QWidget two;
        ButtonPanel a(&one);
        ButtonPanel b(&two);
        // Only the first panel's text changes; the second has to keep its default, so the two
        // share no buttons.
        a.btnAccept->setText(QStringLiteral("Изменить"));
        QCOMPARE(a.btnAdd->parentWidget(), &one);
        QCOMPARE(one.layout(), a.horizontalLayout);
        QCOMPARE(b.btnAccept->text(), QStringLiteral("Применить"));
        QCOMPARE(one.findChildren<QPushButton *>().size(), 4);
    }

    void askRouteNameGivesTheTextOrNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("expected");
        QTest::newRow("accepted") << "М2" << int(QDialog::Accepted) << "М2";
        // An accepted empty text and a cancelled dialog both come back as an empty string, so a
        // caller of askRouteName cannot tell them apart.
        QTest::newRow("accepted empty") << "" << int(QDialog::Accepted) << "";
        QTest::newRow("cancelled") << "М2" << int(QDialog::Rejected) << "";
    }
    void askRouteNameGivesTheTextOrNothing()
    {
        QFETCH(QString, typed);
        QFETCH(int, result);
        QFETCH(QString, expected);
        ModalScript modals;
        QString prefilled;
        modals.answer([&](QDialog *d) {
            // The handler's own result is dropped in favour of the one from the data row. In the
            // cancelled case the text is thus really typed in, and askRouteName has to throw it
            // away.
            typeName(typed, &prefilled)(d);
            return result;
        });
        QCOMPARE(UIToDBTable::askRouteName(QStringLiteral("Новый")), expected);
        QCOMPARE(prefilled, QStringLiteral("Новый"));
        // The title is this literal text, although it looks like a call.
        QCOMPARE(modals.seen().first().title, QStringLiteral("QInputDialog::getText()"));
    }

    void routesAreAddedRenamedAndDeleted()
    {
        RoutesFixture f;
        RoutesAll table(f.provider);
        QVERIFY(table.loadData());
        QVERIFY(settled(table));
        ModalScript modals;
        // Answers are used in the order they are queued, one per dialog. The three route_add calls
        // open three dialogs but give two routes, because names are compared without regard to
        // case.
        modals.answer(typeName(QStringLiteral("Маршрут А")));
        modals.answer(typeName(QStringLiteral("маршрут а"))); // only the case differs: refused
        modals.answer(typeName(QStringLiteral("Б")));
        table.route_add();
        // Each addition is waited for before the next, so that the duplicate check has the earlier
        // route to compare with.
        QVERIFY(settled(table));
        table.route_add();
        QVERIFY(settled(table));
        table.route_add();
        QVERIFY(settled(table));
        QCOMPARE(itemTexts(table.routesTable(), 1), (QStringList{"Маршрут А", "Б"}));

        table.routesTable()->selectRow(1);
        modals.answer(typeName(QStringLiteral("МАРШРУТ А"))); // another route's name
        table.route_update();
        QVERIFY(settled(table));
        QString prefilled;
        // The dialog opening with "Б" shows that the refused rename changed nothing in the table.
        modals.answer(typeName(QStringLiteral("В"), &prefilled));
        table.route_update();
        QVERIFY(settled(table));
        QCOMPARE(prefilled, QStringLiteral("Б"));
        QCOMPARE(itemTexts(table.routesTable(), 1), (QStringList{"Маршрут А", "В"}));

        // clearSelection leaves the current cell where it is, so the deletion has to go by the
        // selection and not by the current row.
        table.routesTable()->clearSelection();
        table.route_del(); // nothing selected
        QVERIFY(settled(table));
        QCOMPARE(table.routes().size(), 2);
        table.routesTable()->selectRow(1);
        table.route_del();
        QVERIFY(settled(table));
        QCOMPARE(itemTexts(table.routesTable(), 1), QStringList{"Маршрут А"});
        // The last row was deleted, so the current row moves up from 1 to 0.
        QCOMPARE(table.routesTable()->currentRow(), 0);
        // All five queued answers were used, so the refused names did open their dialogs.
        QCOMPARE(modals.pending(), 0);
    }

    void applyStoresTheOrderAndOnlyWhatTheOperatorChanged()
    {
        RouteWithDevices f;
        // Values the table cannot show as they are: the start box stops at 99, as checked below,
        // so reading the widgets back would store 99 in place of 150.
        f.run(QStringLiteral("update rootdevices set timestart = 150, fl_armo = 2 where id = ?"), {f.rowA});
        RoutesAll table(f.provider);
        QVERIFY(table.loadData());
        QVERIFY(settled(table));
        table.routes_cellClicked(0, 1);
        QVERIFY(settled(table));
        QCOMPARE(columnTexts(table.devicesTable(), 1), (QStringList{"А-1", "Б-2", "НК-1"}));
        auto *start = qobject_cast<QSpinBox *>(table.devicesTable()->cellWidget(0, RouteDeviceTable::StartColumn));
        QCOMPARE(start->value(), 99);
        // The operator has changed nothing, so this Apply replaces the order numbers 5, 7, 9 by
        // the row positions 0, 1, 2 and must keep 150 and 2.
        table.devs_fromUI_update();
        QVERIFY(settled(table));
        QCOMPARE(f.orders(f.route), (QList<int>{0, 1, 2}));
        QCOMPARE(f.number(QStringLiteral("select timestart from rootdevices where id = ?"), {f.rowA}), 150);
        QCOMPARE(f.number(QStringLiteral("select fl_armo from rootdevices where id = ?"), {f.rowA}), 2);

        // A second Apply without changes writes nothing, not even over a change made elsewhere.
        f.run(QStringLiteral("update rootdevices set timestop = 33 where id = ?"), {f.rowB});
        table.devs_fromUI_update();
        QVERIFY(settled(table));
        QCOMPARE(f.number(QStringLiteral("select timestop from rootdevices where id = ?"), {f.rowB}), 33);

        // One change in each of two rows. The first row is then written for its check box, yet its
        // start time has to stay 150 and not become the 99 in the untouched box.
        qobject_cast<QSpinBox *>(table.devicesTable()->cellWidget(1, RouteDeviceTable::StartColumn))->setValue(4);
        qobject_cast<QCheckBox *>(table.devicesTable()->cellWidget(0, RouteDeviceTable::CtrlOnlyColumn))->setChecked(true);
        table.devs_fromUI_update();
        QVERIFY(settled(table));
        QCOMPARE(f.number(QStringLiteral("select timestart from rootdevices where id = ?"), {f.rowB}), 4);
        QCOMPARE(f.number(QStringLiteral("select fl_ctrlonly from rootdevices where id = ?"), {f.rowA}), 1);
        QCOMPARE(f.number(QStringLiteral("select timestart from rootdevices where id = ?"), {f.rowA}), 150);
    }

    void aFailureInTheMiddleOfApplyStoresNothing()
    {
        RouteWithDevices f;
        auto failing = std::make_shared<FailingProvider>(f.provider);
        RoutesAll table(failing);
        QVERIFY(table.loadData());
        QVERIFY(settled(table));
        table.routes_cellClicked(0, 1);
        QVERIFY(settled(table));
        // The second matching update fails, after one row has already been given its new number.
        // Without a unit of work, and with rows written from the top, the chain would be left as
        // 0, 7, 9.
        failing->failOn(QStringLiteral("update rootdevices"), 2);
        table.devs_fromUI_update();
        QVERIFY(settled(table));
        QCOMPARE(f.orders(f.route), (QList<int>{5, 7, 9}));
    }

    void aFailedDeviceSelectEmptiesTheShownDevices()
    {
        RouteWithDevices f;
        f.addRoot(QStringLiteral("М2"));
        auto failing = std::make_shared<FailingProvider>(f.provider);
        RoutesAll table(failing);
        QVERIFY(table.loadData());
        QVERIFY(settled(table));
        table.routes_cellClicked(0, 1);
        QVERIFY(settled(table));
        QCOMPARE(table.devicesTable()->rowCount(), 3);
        // Set only after the first route's devices are shown, so it hits the select for the second
        // route.
        failing->failOn(QStringLiteral("from rootdevices rd"));
        table.routes_cellClicked(1, 1);
        QVERIFY(settled(table));
        // The old rows have to go, or the devices of "М1" would stand under "М2".
        QCOMPARE(table.devicesTable()->rowCount(), 0);
        QString name;
        // The name follows the click even though the select failed, but no device list comes with
        // it, so a caller must test the result before using it.
        QVERIFY(!table.currentRoute(name));
        QCOMPARE(name, QStringLiteral("М2"));
    }

    void theDeviceEditorAddsRenamesSwapsAndDeletes()
    {
        RouteWithDevices f;
        RoutesAll table(f.provider);
        QVERIFY(table.loadData());
        QVERIFY(settled(table));
        table.routes_cellClicked(0, 1);
        QVERIFY(settled(table));
        // The editor opens on the current device row, so the row is set first.
        table.all_devs_cur_cell(0, 1);
        table.add_devs_init();
        DevAddUI *editor = table.deviceEditor();
        QVERIFY(editor);
        // The mechanisms' names come after the editor opened.
        QVERIFY(settled(table));

        // The first device becomes "НК-1".
        editor->nameField()->clear();
        // Typed in lower case and still matched to the mechanism "НК-1".
        routesType(editor->nameField(), QStringLiteral("нк-1"));
        // QLineEdit emits this signal on Return or when it loses focus. Neither happens here, so
        // the test raises it itself.
        QMetaObject::invokeMethod(editor->nameField(), "editingFinished");
        QVERIFY(settled(table));
        QCOMPARE(f.number(QStringLiteral("select device_id from rootdevices where id = ?"), {f.rowA}), f.c);
        // The name pending for that row changes no other row updated later.
        editor->next_dev();
        editor->startBox()->setValue(6);
        QVERIFY(settled(table));
        QCOMPARE(f.number(QStringLiteral("select device_id from rootdevices where id = ?"), {f.rowB}), f.b);

        // A new device, named, is stored when the editor moves on.
        QTest::mouseClick(editor->addButton(), Qt::LeftButton);
        // The new row is in the table at once, while the database gets it only when the editor
        // moves on.
        QCOMPARE(table.devicesTable()->rowCount(), 4);
        editor->nameField()->clear();
        routesType(editor->nameField(), QStringLiteral("Б-2"));
        QMetaObject::invokeMethod(editor->nameField(), "editingFinished");
        editor->first_dev();
        QVERIFY(settled(table));
        // Two rows: the route's original one for "Б-2" and the new one.
        QCOMPARE(f.number(QStringLiteral("select count(*) from rootdevices where root_id = ? and device_id = ?"),
                          {f.route, f.b}),
                 2);
        QCOMPARE(table.devicesTable()->rowCount(), 4);

        // A swap moves the rows' ids with them; Apply stores the new order.
        editor->first_dev();
        QMetaObject::invokeMethod(editor, "swap_withNext");
        QCOMPARE(RouteDeviceTable::rowId(table.devicesTable(), 0), f.rowB);
        QCOMPARE(RouteDeviceTable::rowId(table.devicesTable(), 1), f.rowA);
        table.devs_fromUI_update();
        QVERIFY(settled(table));
        // The row that was second is now stored as 0 and the former first as 1, so the order
        // follows the rows' ids and not their former places.
        QCOMPARE(f.number(QStringLiteral("select ordernum from rootdevices where id = ?"), {f.rowB}), 0);
        QCOMPARE(f.number(QStringLiteral("select ordernum from rootdevices where id = ?"), {f.rowA}), 1);

        // Deleting through the editor.
        editor->first_dev();
        QTest::mouseClick(editor->deleteButton(), Qt::LeftButton);
        QVERIFY(settled(table));
        QCOMPARE(f.number(QStringLiteral("select count(*) from rootdevices where id = ?"), {f.rowB}), 0);
        QCOMPARE(table.devicesTable()->rowCount(), 3);
        editor->close();
        // A deferred delete waits for the event loop, which does not run here. Sending it now
        // destroys the closed editor, and deviceEditor then has to give null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!table.deviceEditor());
    }

    void deletingTheLastDeviceMovesTheCurrentRowUp()
    {
        RouteWithDevices f;
        RoutesAll table(f.provider);
        QVERIFY(table.loadData());
        QVERIFY(settled(table));
        table.routes_cellClicked(0, 1);
        QVERIFY(settled(table));
        // Row 2 is the last of three. Once it is deleted the index would point past the end, so
        // the current row has to become 1.
        table.all_devs_cur_cell(2, 1);
        table.dev_del();
        QVERIFY(settled(table));
        QCOMPARE(table.currentDeviceRow(), 1);
        QCOMPARE(table.devicesTable()->rowCount(), 2);
        table.all_devs_cur_cell(-1, 1);
        table.dev_del(); // no current row: nothing
        QVERIFY(settled(table));
        QCOMPARE(table.devicesTable()->rowCount(), 2);
    }

    void aChooserWithoutTheEditRightOnlyChooses()
    {
        RouteWithDevices f;
        RoutesAll table(f.provider);
        // Set before loadData, so the rows are built with the right already taken away.
        table.setEditable(false);
        QVERIFY(table.loadData());
        QVERIFY(settled(table));
        table.routes_cellClicked(0, 1);
        QVERIFY(settled(table));
        table.routesTable()->selectRow(0);
        // No modal window is expected: one would fail the test.
        table.route_add();
        QVERIFY(settled(table));
        table.route_update();
        QVERIFY(settled(table));
        table.route_del();
        QVERIFY(settled(table));
        table.add_devs_init();
        QVERIFY(!table.deviceEditor());
        // The widget is never shown, so isVisible would be false in any case. isVisibleTo tells
        // whether the button itself was hidden.
        QVERIFY(!table.routeButtons()->btnAdd->isVisibleTo(table.widget()));
        QVERIFY(!table.devicesTable()->cellWidget(0, RouteDeviceTable::ArmoColumn)->isEnabled());
        table.all_devs_cur_cell(0, 1);
        table.dev_del();
        QVERIFY(settled(table));
        table.devs_fromUI_update();
        QVERIFY(settled(table));
        // Neither the deletion nor Apply got through: the first would have shortened the list, the
        // second would have made it 0, 1, 2.
        QCOMPARE(f.orders(f.route), (QList<int>{5, 7, 9}));
        QString name;
        // Choosing still works: the route's name and its three devices are handed out.
        QCOMPARE(table.currentRoute(name)->size(), 3);
        QCOMPARE(name, QStringLiteral("М1"));
    }

    void flagsText_data()
    {
        QTest::addColumn<int>("ctrlOnly");
        QTest::addColumn<int>("armo");
        QTest::addColumn<int>("transparent");
        QTest::addColumn<int>("prod");
        QTest::addColumn<int>("prodStop");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << 0 << 0 << 0 << 0 << "|";
        // The delay is written only along with fl_prod: 5 gives "|Пд5" here, while the next case
        // also has a delay of 5 but fl_prod 0 and shows no number.
        QTest::newRow("production with its delay") << 0 << 0 << 0 << 1 << 5 << "|Пд5";
        QTest::newRow("control, armo, transparent 2") << 1 << 1 << 2 << 0 << 5 << "|KHПрР";
        // A transparency of 4 has no text of its own and adds nothing, leaving the bare "|".
        QTest::newRow("transparency out of range") << 0 << 0 << 4 << 0 << 0 << "|";
    }
    void flagsText()
    {
        QFETCH(int, ctrlOnly);
        QFETCH(int, armo);
        QFETCH(int, transparent);
        QFETCH(int, prod);
        QFETCH(int, prodStop);
        StructRoots d;
        d.FL_CTRLONLY = ctrlOnly;
        d.fl_armo = armo;
        d.fl_transparent = transparent;
        d.fl_prod = prod;
        d.dly_prodstop = prodStop;
        QTEST(RouteConf::flagsText(d), "text");
    }

    void groupsAreIncludedAndExcludedWithTheirDevices()
    {
        RouteWithDevices f;
        const int x = f.addMechanism(QStringLiteral("Х-9"), 19);
        const int y = f.addMechanism(QStringLiteral("У-8"), 18);
        const int group = f.addRoot(QStringLiteral("Г1"), true);
        f.addChainRow(group, x, 0);
        f.addChainRow(group, y, 1);
        const int other = f.addRoot(QStringLiteral("М2"));
        RouteConf conf(f.provider);
        QVERIFY(conf.loadData());
        QVERIFY(settled(conf));
        // Typed in lower case: the route is found without regard to case.
        conf.routeEdit()->setText(QStringLiteral("м1"));
        conf.showRoute();
        QVERIFY(settled(conf));
        QCOMPARE(conf.shownRouteId(), f.route);
        // Including goes to the route shown, whatever the line edit says meanwhile.
        conf.routeEdit()->setText(QStringLiteral("М2"));
        conf.availableGroupsTable()->selectRow(0);
        conf.subs_cellDblClicked();
        QVERIFY(settled(conf));
        // Copied devices are numbered from 1000 in the group's order, 0 and 1 becoming 1000 and
        // 1001, which puts them behind the route's own 5, 7, 9.
        QCOMPARE(f.orders(f.route), (QList<int>{5, 7, 9, 1000, 1001}));
        QCOMPARE(f.orders(other), QList<int>{});
        QCOMPARE(conf.routeGroups().size(), 1);
        QCOMPARE(itemTexts(conf.routeDevicesTable(), 1), (QStringList{"А-1", "Б-2", "НК-1", "Х-9", "У-8"}));

        // Twice: the devices are there already; the group is marked and nothing stored.
        conf.subs_cellDblClicked();
        QVERIFY(settled(conf));
        QCOMPARE(f.number(QStringLiteral("select count(*) from subroots")), 1);
        QCOMPARE(conf.availableGroupsTable()->item(0, 1)->background().color(), QColor(QStringLiteral("#F4FA58")));

        // A row of the same device from elsewhere stays when the group goes.
        f.addChainRow(f.route, x, 20);
        conf.routeGroupsTable()->selectRow(0);
        conf.route_subs_cellDblClicked();
        QVERIFY(settled(conf));
        QCOMPARE(f.number(QStringLiteral("select count(*) from subroots")), 0);
        QCOMPARE(f.orders(f.route), (QList<int>{5, 7, 9, 20}));
        QCOMPARE(conf.routeDevicesTable()->rowCount(), 4);
    }

    void aFailureInTheMiddleOfAnInclusionStoresNothing()
    {
        RouteWithDevices f;
        const int group = f.addRoot(QStringLiteral("Г1"), true);
        f.addChainRow(group, f.addMechanism(QStringLiteral("Х-9"), 19), 0);
        f.addChainRow(group, f.addMechanism(QStringLiteral("У-8"), 18), 1);
        auto failing = std::make_shared<FailingProvider>(f.provider);
        RouteConf conf(failing);
        QVERIFY(conf.loadData());
        QVERIFY(settled(conf));
        conf.routeEdit()->setText(QStringLiteral("М1"));
        conf.showRoute();
        QVERIFY(settled(conf));
        // The fixture's own inserts are done by now and went to the real provider, so the count
        // starts with the inclusion: the first device is copied and the second fails.
        failing->failOn(QStringLiteral("insert into rootdevices"), 2);
        int id = group;
        conf.add_subroute(id);
        QVERIFY(settled(conf));
        // The inclusion row has to be undone along with the copied device; otherwise the route
        // would list a group whose devices it lacks.
        QCOMPARE(f.number(QStringLiteral("select count(*) from subroots")), 0);
        QCOMPARE(f.orders(f.route), (QList<int>{5, 7, 9}));
    }

    void groupsAreAddedDeletedAndTheirChainsWrittenBack()
    {
        RouteWithDevices f;
        SubRouteConf groups(f.provider);
        QVERIFY(groups.loadData());
        QVERIFY(settled(groups));
        QCOMPARE(groups.catalogueNames(), (QStringList{"А-1", "Б-2", "НК-1"}));
        ModalScript modals;
        modals.answer(typeName(QStringLiteral("Г1")));
        // Differs from the existing group only in case, so it is refused and one group remains.
        modals.answer(typeName(QStringLiteral("г1")));
        groups.add_subroute();
        QVERIFY(settled(groups));
        groups.add_subroute();
        QVERIFY(settled(groups));
        QCOMPARE(groups.groups().size(), 1);
        QCOMPARE(groups.currentGroupRow(), 0);
        const int group = groups.groups().first()->id;
        QVERIFY(!groups.groupsTable()->cellWidget(0, 2)->isEnabled());

        // Device a is in the chain twice and all four rows have order 50, so neither the device
        // nor the number identifies a row.
        for (int device : {f.a, f.b, f.c, f.a})
            f.addChainRow(group, device, 50);
        groups.subs_cellClicked(0, 1);
        QVERIFY(settled(groups));
        QCOMPARE(groups.devicesTable()->rowCount(), 4);
        // The third row's id is no device of the group: skipped, but it keeps its place.
        groups.devicesTable()->item(2, 0)->setText(QStringLiteral("999999"));
        groups.devs_fromUI_update();
        QVERIFY(settled(groups));
        // Rows get their position as the order number: 0, 1 and 3. The skipped third row keeps its
        // 50, and the fourth does not move up to 2.
        QCOMPARE(f.orders(group), (QList<int>{0, 1, 50, 3}));

        // The deletion takes the group of the current cell. With the only group gone there is no
        // current row, and its devices leave the table as well.
        groups.groupsTable()->setCurrentCell(0, 1);
        groups.del_subroute();
        QVERIFY(settled(groups));
        QCOMPARE(groups.groups().size(), 0);
        QCOMPARE(groups.currentGroupRow(), -1);
        QCOMPARE(groups.devicesTable()->rowCount(), 0);
    }

    void tablesFitTheScreen()
    {
        RoutesFixture f;
        RoutesAll routes(f.provider);
        RouteConf conf(f.provider);
        SubRouteConf groups(f.provider);
        // The tables are measured as constructed, with no data loaded. A minimum size above 1280
        // by 1024 would keep a window from shrinking to a screen of that size.
        for (QWidget *w : {routes.widget(), conf.widget(), groups.widget()}) {
            QVERIFY(w->minimumSizeHint().width() <= 1280);
            QVERIFY(w->minimumSizeHint().height() <= 1024);
        }
    }
};

WEM_TEST_MAIN(TestRouteTables)
#include "tst_routetables.moc"
