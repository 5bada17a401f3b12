// The routes database through its provider: the statements with bound parameters, texts
// as Windows-1251 bytes both ways, NULLs, the row format and the record loader, a
// database that is down, and units of work that are stored whole or not at all.

#include "tests/support/wemtest.h"

#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "routes/routesstatements.h"
#include "routes/uitodbtable.h"
#include "tests/routes/routesfixture.h"

// Runs the routes statements against a real database and reads the outcome back, mostly through
// loadRouteRecords into a RouteRecords list and otherwise through direct queries. Writes go
// through the provider's query with its second argument true and values bound in the order of the
// statement's placeholders; reads by query pass false and get back one column chain per row. Every
// test but databaseDownAtFirstUse builds its own RoutesFixture, and the exact row counts rely on
// it starting without routes. A RoutesWork object groups the statements executed while it is open,
// which then stand or fall together.
class TestRoutesDatabase : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { WEM_FB_INIT_TEST_CASE(); }

    // All of these names fit Windows-1251, which has the Cyrillic letters, the guillemets and the
    // number sign, so the comparison can be exact. The quotes, the semicolon and the SQL words
    // would change a statement if the name were pasted into its text instead of bound.
    void namesRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("cyrillic") << QStringLiteral("Приёмка «силос» №5");
        QTest::newRow("quotes") << QStringLiteral("Маршрут 'А' \"Б\"");
        QTest::newRow("semicolon and comment") << QStringLiteral("x'; delete from roots; --");
        QTest::newRow("sql words") << QStringLiteral("select * from devices where 1=1");
        QTest::newRow("plus and minus") << QStringLiteral("НК-1+2");
    }
    void namesRoundTrip()
    {
        QFETCH(QString, name);
        RoutesFixture f;
        // This row goes in first and is expected at index 0 throughout. The order does not follow
        // the names: "x'; delete..." sorts before "Другой" by byte value and still has to come
        // second.
        const int other = f.addRoot(QStringLiteral("Другой"));
        QList<ColumnNode *> none;
        QVERIFY(f.provider->query(QString::fromLatin1(RoutesSql::NewRoute), true, none, {name}));
        RouteRecords routes = makeRouteRecords();
        QVERIFY(loadRouteRecords(f.provider.get(), *routes, RoutesSql::RouteList));
        QCOMPARE(routes->size(), 2);
        QCOMPARE(routes->at(1)->Name, name);
        QCOMPARE(routes->at(0)->id, other);

        // A tool that attaches with WIN1251 reads the same text: the bytes are Windows-1251.
        IBPP::Database win1251 = f.db.database();
        win1251.connect();
        // A second attachment sees committed rows only, so finding the name here also shows that
        // the insert was committed by the provider without an explicit commit.
        IBPP::Transaction tr(win1251, IBPP::AccessMode::Read);
        tr.start();
        IBPP::Statement st(win1251, tr);
        // The id is an int from the loader, so it can go into the text without quoting.
        st.execute(QStringLiteral("select name from roots where id = %1").arg(routes->at(1)->id));
        QVERIFY(st.fetch());
        QString stored;
        st.get(1, stored);
        QCOMPARE(stored, name);
        tr.commit();
        win1251.disconnect();

        // Doubling makes a name that differs from both stored ones and is up to 62 characters long
        // (twice the 31 of the "sql words" case). The name is bound before the id.
        QVERIFY(f.provider->query(QString::fromLatin1(RoutesSql::Rename), true, none, {name + name, other}));
        QVERIFY(loadRouteRecords(f.provider.get(), *routes, RoutesSql::RouteList));
        QCOMPARE(routes->at(0)->Name, name + name);
    }

    void nullsGiveZeroAndEmptyText()
    {
        RoutesFixture f;
        const int route = f.addRoot(QStringLiteral("М1"));
        const int group = f.addRoot(QStringLiteral("Г1"), true);
        const int nk = f.addMechanism(QStringLiteral("НК-1"), 12);
        // Only the two keys are named, so the other columns of the row are left without a value
        // for the loader to convert.
        QVERIFY(f.run(QStringLiteral("insert into rootdevices (root_id, device_id) values (?, ?)"), {route, nk}));
        RouteRecords devices = makeRouteRecords();
        QVERIFY(loadRouteRecords(f.provider.get(), *devices, RoutesSql::ChainWithAddresses, {route}));
        QCOMPARE(devices->size(), 1);
        const StructRoots &d = *devices->first();
        QCOMPARE(d.Name, QStringLiteral("НК-1"));
        // The address was given to the mechanism, not to the chain row, so this select has to
        // bring in the device's data as well.
        QCOMPARE(d.addr, 12);
        QCOMPARE(d.root_id, route);
        QCOMPARE(d.device_id, nk);
        for (int value : {d.ordernum, d.timestart, d.timestop, d.FL_CTRLONLY, d.fl_armo, d.fl_transparent,
                          d.fl_ctrlprod, d.fl_prod, d.fl_soleowner, d.dly_prodstop})
            QCOMPARE(value, 0);

        RouteRecords groups = makeRouteRecords();
        QVERIFY(loadRouteRecords(f.provider.get(), *groups, RoutesSql::GroupList));
        QCOMPARE(groups->size(), 1);
        QCOMPARE(groups->first()->id, group);
        // A null and an empty QString compare equal, so the check accepts either.
        QCOMPARE(groups->first()->Descr, QString());
        QCOMPARE(groups->first()->rootbegin, 0);
    }

    void rowsCarryTheTableColumnNames()
    {
        RoutesFixture f;
        f.addRoot(QStringLiteral("Г"), true);
        f.run(QStringLiteral("update roots set rootend = 1"));
        QList<ColumnNode *> rows;
        // The alias is there to be ignored: the chain has to carry ROOTEND, the table's own column
        // name, and a lookup of "subroot" has to find nothing.
        QVERIFY(f.provider->query(QStringLiteral("select id, rootend as subroot from roots"), false, rows));
        QCOMPARE(rows.size(), 1);
        // A row is a linked chain: the first node holds the first column and the count, next leads
        // to the following column, and the last next is null.
        const ColumnNode *row = rows.first();
        QCOMPARE(row->count, 2);
        QCOMPARE(row->name, QStringLiteral("ID"));
        QCOMPARE(row->next->name, QStringLiteral("ROOTEND"));
        QVERIFY(!row->find(QStringLiteral("subroot")));
        // find ignores case: the node is named ROOTEND and is asked for as "RootEnd".
        QCOMPARE(row->find(QStringLiteral("RootEnd"))->value.toInt(), 1);
        QCOMPARE(row->next->next, nullptr);
        // Empties the list the caller got from query. The row pointer above leads into that chain
        // and must not be used after this.
        releaseColumnChains(rows);
        QVERIFY(rows.isEmpty());
    }

    void loaderKeepsItsListOnFailureAndEmptiesItOnNoRows()
    {
        RoutesFixture f;
        f.addRoot(QStringLiteral("М1"));
        RouteRecords routes = makeRouteRecords();
        QVERIFY(loadRouteRecords(f.provider.get(), *routes, RoutesSql::RouteList));
        QCOMPARE(routes->size(), 1);
        // A failed select returns false and leaves the one loaded route in place, so a caller has
        // to look at the result and not at the size of the list.
        QVERIFY(!loadRouteRecords(f.provider.get(), *routes, "select id, name from no_such_table"));
        QCOMPARE(routes->size(), 1);
        // The database holds a route but no group, so this select succeeds with no rows, and the
        // old content has to go.
        QVERIFY(loadRouteRecords(f.provider.get(), *routes, RoutesSql::GroupList));
        QVERIFY(routes->isEmpty());
    }

    // Every statement of the catalogue, each with its parameters bound.
    void catalogueStatementsDoWhatTheySay()
    {
        RoutesFixture f;
        const int a = f.addMechanism(QStringLiteral("Б-2"), 20);
        // Created second but named to sort first, so the list check below tells name order from
        // creation order. The third device, of type ZDVA, has to be missing from the mechanism
        // list.
        const int b = f.addMechanism(QStringLiteral("А-1"), 10);
        f.addMechanism(QStringLiteral("Задвижка"), 30, QStringLiteral("ZDVA"));
        RouteRecords list = makeRouteRecords();
        auto exec = [&](const char *sql, const QVariantList &p) {
            QList<ColumnNode *> none;
            return f.provider->query(QString::fromLatin1(sql), true, none, p);
        };

        QVERIFY(loadRouteRecords(f.provider.get(), *list, RoutesSql::MechanismList));
        QCOMPARE(list->size(), 2);
        QCOMPARE(list->at(0)->Name, QStringLiteral("А-1"));
        QCOMPARE(list->at(0)->id, b);

        QVERIFY(exec(RoutesSql::NewRoute, {QStringLiteral("М")}));
        QVERIFY(exec(RoutesSql::NewGroup, {QStringLiteral("Г")}));
        QVERIFY(loadRouteRecords(f.provider.get(), *list, RoutesSql::RouteList));
        QCOMPARE(list->size(), 1);
        const int route = list->first()->id;
        QVERIFY(loadRouteRecords(f.provider.get(), *list, RoutesSql::GroupList));
        QCOMPARE(list->size(), 1);
        const int group = list->first()->id;

        // The values differ on purpose: 2 is the seventh and is expected in fl_transparent, 7 is
        // the last and is expected in dly_prodstop, so a shifted parameter shows. No order number
        // is among them.
        QVERIFY(exec(RoutesSql::AddDevice, {group, a, 3, 5, 1, 0, 2, 0, 1, 0, 7}));
        QVERIFY(exec(RoutesSql::AddDevice, {route, b, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
        QVERIFY(loadRouteRecords(f.provider.get(), *list, RoutesSql::ChainOfGroup, {group}, group));
        QCOMPARE(list->size(), 1);
        QCOMPARE(list->first()->id, a); // the device's id
        QCOMPARE(list->first()->root_id, group);
        QCOMPARE(list->first()->fl_transparent, 2);
        QCOMPARE(list->first()->dly_prodstop, 7);

        QVERIFY(exec(RoutesSql::IncludeGroup, {route, group}));
        QVERIFY(loadRouteRecords(f.provider.get(), *list, RoutesSql::GroupsOfRoute, {route}));
        QCOMPARE(list->size(), 1);
        QCOMPARE(list->first()->Name, QStringLiteral("Г"));
        QCOMPARE(list->first()->subroot_id, group);
        // Here the record's id is that of the inclusion, while the group is in subroot_id. It is
        // saved because the list is reloaded before ExcludeGroup needs it.
        const int inclusion = list->first()->id;
        // The same values as in AddDevice, with the order number 1000 put in after the two times.
        QVERIFY(exec(RoutesSql::CopyDeviceWithOrder, {route, a, 3, 5, 1000, 1, 0, 2, 0, 1, 0, 7}));

        QVERIFY(loadRouteRecords(f.provider.get(), *list, RoutesSql::ChainWithAddresses, {route}));
        QCOMPARE(list->size(), 2);
        // The row added without an order number comes last.
        QCOMPARE(list->at(0)->addr, 20);
        QCOMPARE(list->at(0)->ordernum, 1000);
        QCOMPARE(list->at(1)->addr, 10);
        const int own = list->at(1)->id;
        // The row id is bound last. The third value, 0, is the order number, so this row now comes
        // before the copied one with 1000. The next statement also takes a device, bound just
        // before the row id.
        QVERIFY(exec(RoutesSql::UpdateDeviceRow, {9, 8, 0, 1, 1, 3, 1, 1, 1, 6, own}));
        QVERIFY(exec(RoutesSql::UpdateDeviceRowAndDevice, {9, 8, 0, 1, 1, 3, 1, 1, 1, 6, a, own}));
        QVERIFY(loadRouteRecords(f.provider.get(), *list, RoutesSql::ChainWithAddresses, {route}));
        QCOMPARE(list->at(0)->id, own);
        QCOMPARE(list->at(0)->device_id, a);
        QCOMPARE(list->at(0)->timestart, 9);
        QCOMPARE(list->at(0)->fl_soleowner, 1);

        // Both rows are device a now: the removal takes the one the inclusion copied.
        QVERIFY(exec(RoutesSql::RemoveDeviceOfOwner, {route, a, 1000}));
        // One row is left, with order 0: matching by route and device alone would have removed
        // both.
        QCOMPARE(f.orders(route), QList<int>{0});
        QVERIFY(exec(RoutesSql::ExcludeGroup, {inclusion}));
        QVERIFY(exec(RoutesSql::RemoveDeviceRow, {own}));
        QCOMPARE(f.number(QStringLiteral("select count(*) from subroots")), 0);
        QCOMPARE(f.number(QStringLiteral("select count(*) from rootdevices where root_id = ?"), {route}), 0);
        QVERIFY(exec(RoutesSql::DeleteRoot, {route}));
        // The group is still there; only the route was deleted.
        QCOMPARE(f.number(QStringLiteral("select count(*) from roots")), 1);
    }

    void databaseDownAtFirstUse()
    {
        FbTestDb::prepareEngine();
        IBPPDataProvider provider(QString(), wemtest::workDir() + QStringLiteral("/no-such-routes.fdb"),
                                  QStringLiteral("SYSDBA"), QStringLiteral("secret"));
        QVERIFY(!provider.connect());
        QVERIFY(!provider.isConnected());
        RouteRecords routes = makeRouteRecords();
        // A record put in by hand, to show that a load on a database that cannot be reached leaves
        // the list alone.
        routes->append(new StructRoots);
        QVERIFY(!loadRouteRecords(&provider, *routes, RoutesSql::RouteList));
        QCOMPARE(routes->size(), 1);
        QVERIFY(!provider.beginWork());
        // Disconnecting a provider that never connected counts as success.
        QVERIFY(provider.disconnect());
    }

    // A route set whose project leaves the login empty uses the station's, as the message
    // database does; the project's own login wins over it.
    void anEmptyLoginIsTheStations()
    {
        if (!FbTestDb::serverRun())
            QSKIP("the embedded engine checks no password");
        RoutesFixture f;
        QVERIFY(FbTestDb::writeStationLogin(f.db.user(), f.db.password()));
        {
            IBPPDataProvider station(f.db.host(), f.db.path(), QString(), QString());
            QVERIFY(station.connect());
        }
        // With a wrong password in the station's login, a connection without its own login has to
        // fail. That shows the login is really read from there.
        QVERIFY(FbTestDb::writeStationLogin(f.db.user(), f.db.password() + QStringLiteral("x")));
        // The results are kept and checked at the end, because a failing QVERIFY returns at once
        // and would leave the wrong station login behind for later tests.
        bool stationWrong = true;
        {
            IBPPDataProvider station(f.db.host(), f.db.path(), QString(), QString());
            stationWrong = !station.connect();
        }
        bool ownWins = false;
        {
            IBPPDataProvider own(f.db.host(), f.db.path(), f.db.user(), f.db.password());
            ownWins = own.connect();
        }
        QVERIFY(FbTestDb::writeStationLogin(f.db.user(), f.db.password()));
        QVERIFY(stationWrong);
        QVERIFY(ownWins);
    }

    void unitOfWorkIsStoredWholeOrNotAtAll()
    {
        RoutesFixture f;
        {
            RoutesWork work(f.provider.get());
            QVERIFY(work.isOpen());
            QVERIFY(f.run(QString::fromLatin1(RoutesSql::NewRoute), {QStringLiteral("1")}));
            // One failed statement spoils the unit: commit then returns false, and the insert
            // before it, which had succeeded, is gone too.
            QVERIFY(!f.run(QStringLiteral("insert into no_such_table values (1)")));
            QVERIFY(!work.commit());
        }
        QCOMPARE(f.number(QStringLiteral("select count(*) from roots")), 0);
        {
            RoutesWork work(f.provider.get());
            QVERIFY(f.run(QString::fromLatin1(RoutesSql::NewRoute), {QStringLiteral("2")}));
            // Ends without a commit: rolled back.
        }
        QCOMPARE(f.number(QStringLiteral("select count(*) from roots")), 0);
        {
            RoutesWork work(f.provider.get());
            QVERIFY(f.run(QString::fromLatin1(RoutesSql::NewRoute), {QStringLiteral("3")}));
            QVERIFY(work.commit());
        }
        // The names 1, 2 and 3 tell the units apart, so this shows that the committed one was
        // stored.
        QCOMPARE(f.text(QStringLiteral("select name from roots")), QStringLiteral("3"));
    }
};

// Q_OBJECT stands in a .cpp file here, so the .moc include below has to stay for the class's
// meta-object to be defined.
WEM_TEST_MAIN(TestRoutesDatabase)
#include "tst_routesdatabase.moc"
