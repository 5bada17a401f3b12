// Route start and stop and a signed mode change, journalled into a real message
// database: the operator logged in against it presses the route buttons of a screen; the
// rows land in the database with the operator and the work place. Runs embedded and, as
// visual/routejournaldb@server, through a Firebird server.

#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "providers/db/dpibppdb.h"
#include "tests/app/stationstore.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/modalscript.h"
#include "visual/visbutton.h"
#include "visual/visgroupctrl.h"
#include "visual/vispqmctrl.h"
#include "visual/visstartroutectrl.h"
#include "visual/visstoproutectrl.h"
#include "visual/vistabpage.h"
#include "visual/vistabs.h"

#include <QPushButton>

namespace {

const QString routeOperator = QStringLiteral("Петров");

using wemtest::waitUntil;

// The two database files are declared before the connection and the station, so they are destroyed
// after both. The visuals are handed to the station's tree by addChild() and are not deleted here.
struct RouteJournalSite
{
    FbTestDb messagesDb{{FbTestDb::messagesSchema()}, QStringLiteral("messages.fdb")};
    FbTestDb tagsDb{{FbTestDb::tagArchiveSchema()}, QStringLiteral("tags.fdb")};
    DpIBPPDB database;
    Station station;
    VisGroupCtrl *group = new VisGroupCtrl;
    VisStartRouteCtrl *startCtrl = new VisStartRouteCtrl;
    VisStopRouteCtrl *stopCtrl = new VisStopRouteCtrl;
    VisPQMCtrl *sign = new VisPQMCtrl;
    VisTabs *tabs = new VisTabs;
    VisTabPage *page = new VisTabPage;
    VisButton *on = new VisButton;
    VisButton *off = new VisButton;

    RouteJournalSite()
    {
        // One host serves both files, so it is taken from the messages database alone.
        database.setHost(messagesDb.host());
        database.setDbMessages(messagesDb.path());
        database.setDbTags(tagsDb.path());
        // The same database object checks the login and stores the messages, so the user id in a
        // journal row belongs to the table the operator logged in from.
        station.screens->setUserInfoProvider(&database);
        station.root->setMessageStore(WemLink(&database));
        group->setObjectName("Ctrl");
        startCtrl->setObjectName("RouteStart");
        stopCtrl->setObjectName("RouteStop");
        sign->setObjectName("Sign");
        tabs->setObjectName("Tabs");
        page->setObjectName("Page");
        on->setObjectName("On");
        off->setObjectName("Off");
        // Parents are added before their children, and the first refusal ends the run, because a
        // constructor cannot fail the test that calls it.
        if (!station.screens->addChild(group) || !group->addChild(startCtrl) || !group->addChild(stopCtrl)
            || !group->addChild(sign) || !station.screens->addChild(tabs) || !tabs->addChild(page)
            || !page->addChild(on) || !page->addChild(off))
            qFatal("RouteJournalSite: the screen does not fit together");
        // Each button drives its own controller for the same route. The control info ends up in
        // the journal as the tag description, and the unselected text as the data, here "Пуск" for
        // the start and "Стоп" for the stop.
        on->setController(WemLink(startCtrl));
        on->setCtrlInfo("Маршрут 1");
        on->setTextUnselected("Пуск");
        off->setController(WemLink(stopCtrl));
        off->setCtrlInfo("Маршрут 1");
        off->setTextUnselected("Стоп");
    }
    // Closes the connection while the station and the database files still exist.
    ~RouteJournalSite() { database.close(); }

    bool isValid() const { return messagesDb.isValid() && tagsDb.isValid(); }
    QString errorText() const { return messagesDb.errorText() + tagsDb.errorText(); }
    QList<WemJournalRecord> journalOf(const QString &ruleName)
    {
        QList<WemJournalRecord> records;
        // The journal is written off the GUI thread: what was handed over comes first.
        waitUntil([&] { return database.isJournalIdle(); });
        // The range runs from a day before to a day after the program's own clock, so it follows
        // the test clock. The rule name is matched in the loop below and not by the query.
        database.fillMessagesJournal(records, QString(), WemClock::now().addDays(-1), WemClock::now().addDays(1),
                                     QString(), QString(), QString(), QString(), QString());
        QList<WemJournalRecord> found;
        for (const WemJournalRecord &record : records)
            if (record.ruleName == ruleName)
                found << record;
        return found;
    }
};

} // namespace

class TestRouteJournalDb : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        QVERIFY(FbTestDb::writeStationLogin());
        // The path is relative to the working directory. mkpath() also succeeds when the directory
        // is already there, so a repeated run passes.
        QVERIFY(QDir().mkpath("logs"));
        initClassLogger("./logs/");
    }

    void init() { WemClock::useTestClock(); }
    void cleanup() { deletePostedObjects(); }

    void routeButtonsAndASignatureAreJournalled()
    {
        RouteJournalSite site;
        QVERIFY2(site.isValid(), qPrintable(site.errorText()));
        site.database.open();
        // The wait ends when the database opens or when it goes offline, so a refused attach does
        // not use up the whole timeout. The next check then reports the fault text.
        QVERIFY2(waitUntil([&] { return site.database.isOpen() || !site.database.isOnline(); }),
                 "the attach never ended");
        QVERIFY2(site.database.isOpen(), qPrintable(site.database.faultText() + site.database.stateText()));
        // The administrator is added first, so the operator's id has to come out above 1.
        QVERIFY(site.database.addUser("Администратор", "x", QString()));
        QVERIFY(site.database.addUser(routeOperator, "маршрут", QString()));
        site.database.createUserPriveleges();
        const int userId = site.database.getUserId(routeOperator);
        QVERIFY(userId > 1);
        // This is the one right the test gives the operator. It is stored before the login.
        QVERIFY(site.database.setUserPriveleges(userId, {int(WemUser::ZAPUSK_MARSH)}));

        site.station.start();
        // The answer has to be queued before loginNow(), because the modal dialog holds the test
        // until something answers it.
        ModalScript modals;
        modals.answer(typeLogin(routeOperator, "маршрут"));
        site.station.loginNow();
        QCOMPARE(site.station.user()->id, userId);

        site.on->button()->click();
        site.off->button()->click();
        // The login has used up the only queued answer, and the route buttons needed none of their
        // own.
        QCOMPARE(modals.pending(), 0);
        const QList<WemJournalRecord> started = site.journalOf("Включение маршрута");
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.first().tagDescription, QString("Маршрут 1"));
        QCOMPARE(started.first().data, QString("Пуск"));
        QCOMPARE(started.first().userName, routeOperator);
        QCOMPARE(started.first().placeName, QString("Весовая"));
        QCOMPARE(started.first().clf, 0xFFFFFF);
        QCOMPARE(started.first().clb, 0x404000);
        const QList<WemJournalRecord> stopped = site.journalOf("Выключение маршрута");
        QCOMPARE(stopped.size(), 1);
        QCOMPARE(stopped.first().data, QString("Стоп"));
        QCOMPARE(stopped.first().clf, 0x0000FF);

        // A signed change with its question.
        modals.answer(2);
        // The keys are positions: 0 is the rule name, 1 the tag description, 2 the data and 3 the
        // question put to the operator. The first three return in the journal row checked below.
        QVERIFY(site.sign->doAction(nullptr, {{0, "Режим загрузки"}, {1, "Силосы"}, {2, "Ручной"},
                                              {3, "Перевести силосы в ручной режим?"}}));
        // Selecting by rule name keeps the two route rows written earlier out of the count.
        const QList<WemJournalRecord> signedRows = site.journalOf("Режим загрузки");
        QCOMPARE(signedRows.size(), 1);
        QCOMPARE(signedRows.first().tagDescription, QString("Силосы"));
        QCOMPARE(signedRows.first().data, QString("Ручной"));
        QCOMPARE(signedRows.first().userName, routeOperator);
    }
};

WEM_TEST_MAIN(TestRouteJournalDb)
#include "tst_routejournaldb.moc"
