// The route editor page on a routes database made from routes.sql: three tabs on one
// connection, attached off the GUI thread with the station's login, the routes reloaded
// on showing and each tab on its change; a silent or missing server leaves empty tabs
// and a status line, and the screen never waits. Runs embedded and as
// admin/visaeseqceditor@server.

#include "tests/admin/adminpanelcheck.h"
#include "tests/routes/routesfixture.h"
#include "tests/support/clockdrive.h"
#include "tests/support/silentserver.h"
#include "tests/support/stallingproxy.h"
#include "tests/support/stallmeter.h"
#include "tests/support/wemtest.h"

#include "admin/visaeseqceditor.h"
#include "admin/visaeseqcedtwdg.h"
#include "core/classregistry.h"
#include "core/wemclock.h"
#include "providers/db/fbattacher.h"
#include "routes/routeconf.h"
#include "routes/routesall.h"
#include "routes/routesui.h"
#include "routes/subrouteconf.h"

#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>

#include <memory>

namespace {

std::unique_ptr<VisAESEQCEdtWdg> openPage(const QString &host, const QString &path, const QString &user = QString(),
                                          const QString &password = QString())
{
    VisAESEQCEditor panel;
    panel.setGetHost(host);
    panel.setGetPath(path);
    panel.setGetUser(user);
    panel.setGetPassword(password);
    return std::unique_ptr<VisAESEQCEdtWdg>(qobject_cast<VisAESEQCEdtWdg *>(panel.createWidget()));
}

bool waitAttached(VisAESEQCEdtWdg *page)
{
    return wemtest::waitUntil([page] { return page->isAttached(); }, 30000);
}

int routeRows(VisAESEQCEdtWdg *page)
{
    return page->routesTable()->routesTable()->rowCount();
}

int groupRows(VisAESEQCEdtWdg *page)
{
    return page->groupTable()->groupsTable()->rowCount();
}

// Lets the tables' statements, which run off the GUI thread, come back.
bool settled(VisAESEQCEdtWdg *page)
{
    return wemtest::waitUntil([page] {
        return !page->routesTable()->isBusy() && !page->compositionTable()->isBusy() && !page->groupTable()->isBusy();
    });
}

} // namespace

class TstVisAESEQCEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        registerComponentClasses();
    }

    // Each tab at the page's default size shows its buttons whole (the route tables'
    // button rows once got no room from their hosts).
    void everyTabShowsItsCaptionsWhole()
    {
        std::unique_ptr<VisAESEQCEdtWdg> page = openPage(QString(), QStringLiteral("/nowhere/routes.fdb"));
        for (int t = 0; t < 3; ++t) {
            page->shell()->tabWidget->setCurrentIndex(t);
            const QStringList cut = screenfit::cutCaptions(page.get());
            QVERIFY2(cut.isEmpty(), qPrintable(QString::number(t) + ": " + cut.join(", ")));
        }
    }

    void panelIsMadeByNameAndItsPageFits() { QCOMPARE(adminPanelFault("VisAESEQCEditor"), QString()); }

    // Empty user and password take the station's login; the routes load when the page is
    // shown, the groups when their tab is chosen, each again at every showing and change.
    void tabsLoadOnShowingAndOnEachChange()
    {
        RoutesFixture routes;
        QVERIFY(FbTestDb::writeStationLogin(routes.db.user(), routes.db.password()));
        routes.addRoot(QStringLiteral("Приёмка — силос 1"));
        routes.addRoot(QStringLiteral("Группа норий"), true);
        std::unique_ptr<VisAESEQCEdtWdg> page = openPage(routes.db.host(), routes.db.path());
        QTabWidget *tabs = page->shell()->tabWidget;
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Маршруты"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Редактор Маршрутов"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("Редактор групп"));
        QVERIFY(waitAttached(page.get()));
        page->show();
        QVERIFY(settled(page.get()));
        QCOMPARE(routeRows(page.get()), 1);
        QCOMPARE(groupRows(page.get()), 0);

        tabs->setCurrentIndex(2);
        QVERIFY(settled(page.get()));
        QCOMPARE(groupRows(page.get()), 1);
        routes.addRoot(QStringLiteral("Группа 2"), true);
        tabs->setCurrentIndex(1);
        tabs->setCurrentIndex(2);
        QVERIFY(settled(page.get()));
        QCOMPARE(groupRows(page.get()), 2);

        routes.addRoot(QStringLiteral("Маршрут 2"));
        QCOMPARE(routeRows(page.get()), 1);
        page->hide();
        page->show();
        QVERIFY(settled(page.get()));
        QCOMPARE(routeRows(page.get()), 2);
        QVERIFY(page->statusText().contains(QStringLiteral("подключена")));
    }

    // The tab widget fills the page above the status line, also after a resize.
    void theTabsFillThePage()
    {
        std::unique_ptr<VisAESEQCEdtWdg> page = openPage(QString(), QStringLiteral("/nowhere/routes.fdb"));
        page->resize(1000, 700);
        page->show();
        const QRect tabs = page->shell()->tabWidget->geometry();
        QCOMPARE(tabs.width(), 1000);
        QCOMPARE(tabs.height() + page->shell()->statusbar->height(), 700);
    }

    // A server that takes the connection and never answers: past the attach's timeout the
    // tabs are empty and the status line says why; the screen never stalls.
    void aSilentServerLeavesEmptyTabsAndAStatusLine()
    {
        SilentServer silent;
        QVERIFY(silent.isListening());
        std::unique_ptr<VisAESEQCEdtWdg> page =
            openPage(QString(), silent.firebirdPath(QStringLiteral("routes.fdb")), "SYSDBA", "secret");
        page->show();
        // Measured from here: building a window and showing each tab the first time lays
        // out and paints, which is no wait on the server.
        for (int t : {2, 1, 0})
            page->shell()->tabWidget->setCurrentIndex(t);
        QCoreApplication::processEvents();
        StallMeter meter;
        QVERIFY(page->statusText().contains(QStringLiteral("Подключение")));
        QVERIFY(wemtest::waitUntil([&] { return silent.connectionCount() >= 1; }, 5000));
        WemClock::advance(FbAttacher::connectTimeoutMs + 100);
        QVERIFY(wemtest::waitUntil([&] { return page->statusText().contains(QStringLiteral("не подключена")); }, 5000));
        page->shell()->tabWidget->setCurrentIndex(2);
        page->shell()->tabWidget->setCurrentIndex(1);
        QCoreApplication::processEvents();
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        meter.stop();
        QVERIFY(!page->isAttached());
        QCOMPARE(routeRows(page.get()), 0);
        QCOMPARE(groupRows(page.get()), 0);
        QVERIFY(!page->statusText().contains(QStringLiteral("secret")));
    }

    // The server falls silent after the page attached and read its tables (a relay stops
    // passing anything): showing the tabs and the page again never holds the screen, the
    // tables keep what they showed, and the status line says the database does not answer.
    void aServerFallingSilentAfterTheAttachNeverHoldsThePage()
    {
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        RoutesFixture routes;
        routes.addRoot(QStringLiteral("Приёмка — силос 1"));
        routes.addRoot(QStringLiteral("Группа норий"), true);
        auto proxy = std::make_unique<StallingProxy>(quint16(routes.db.host().section(QLatin1Char('/'), 1).toUInt()));
        QVERIFY(proxy->isListening());
        std::unique_ptr<VisAESEQCEdtWdg> page =
            openPage(proxy->firebirdHost(), routes.db.path(), routes.db.user(), routes.db.password());
        QVERIFY(waitAttached(page.get()));
        page->show();
        for (int t : {2, 1, 0}) {
            page->shell()->tabWidget->setCurrentIndex(t);
            QVERIFY(settled(page.get()));
        }
        QCOMPARE(routeRows(page.get()), 1);
        QCOMPARE(groupRows(page.get()), 1);

        StallingProxyRescue rescue(proxy);
        proxy->stall();
        StallMeter meter;
        page->shell()->tabWidget->setCurrentIndex(2);
        QVERIFY(wemtest::advanceUntil([&] { return !page->groupTable()->isBusy(); }, FbAttacher::connectTimeoutMs * 2));
        page->shell()->tabWidget->setCurrentIndex(1);
        page->shell()->tabWidget->setCurrentIndex(0);
        page->hide();
        page->show();
        QVERIFY(wemtest::advanceUntil([&] { return !page->routesTable()->isBusy() && !page->compositionTable()->isBusy(); },
                                      FbAttacher::connectTimeoutMs * 2));
        QVERIFY2(page->statusText().contains(QStringLiteral("База маршрутов не отвечает")), qPrintable(page->statusText()));
        QCOMPARE(routeRows(page.get()), 1);
        QCOMPARE(groupRows(page.get()), 1);
        // Closing the page lets its attachments go without waiting on the server either.
        page.reset();
        QCoreApplication::processEvents();
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        meter.stop();
    }

    // No server at all, or no database: the attach is refused and said so.
    void noRoutesServerIsSaid_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("path");
        QTest::newRow("empty settings") << "" << "";
        QTest::newRow("no such database") << "" << "/nowhere/routes.fdb";
        QTest::newRow("nothing listens") << "127.0.0.1/1" << "routes.fdb";
    }

    void noRoutesServerIsSaid()
    {
        QFETCH(QString, host);
        QFETCH(QString, path);
        std::unique_ptr<VisAESEQCEdtWdg> page = openPage(host, path, "SYSDBA", "secret");
        page->show();
        QVERIFY(wemtest::waitUntil([&] { return page->statusText().contains(QStringLiteral("не подключена")); }, 30000));
        QCOMPARE(routeRows(page.get()), 0);
        page->shell()->tabWidget->setCurrentIndex(2);
        QCOMPARE(groupRows(page.get()), 0);
    }
};

WEM_TEST_MAIN(TstVisAESEQCEditor)
#include "tst_visaeseqceditor.moc"
