// The thermometry archiver: the cycle times on the minute grid, one stored row per
// suspension and cycle into a real thermometry database, driven on the test clock, and
// how the thread starts, idles and stops.

#include "tests/support/equipmentplant.h"
#include "tests/support/classlogspy.h"
#include "tests/support/clockdrive.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/modalscript.h"
#include "tests/support/silentserver.h"
#include "tests/support/stallingproxy.h"
#include "tests/support/stallmeter.h"
#include "tests/support/wemtest.h"
#include "tests/support/windowansweredatarefresh.h"

#include "core/classregistry.h"
#include "core/dataprovidersgroup.h"
#include "core/wemclock.h"
#include "core/workerthreads.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "thermo/dptermoarc.h"
#include "thermo/dptermoarcthread.h"
#include "thermo/dptermodb.h"
#include "thermo/eqtermombst5.h"
#include "thermo/eqtermosk.h"
#include "thermo/termohistorygate.h"
#include "thermo/vistermostoreddata.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>

#include <atomic>
#include <memory>
#include <thread>

namespace {

const QDateTime clockStart(QDate(2026, 3, 2), QTime(10, 2, 30));

QDateTime at(int hour, int minute, int dayOffset = 0)
{
    return QDateTime(clockStart.date().addDays(dayOffset), QTime(hour, minute));
}

// Every archived row: suspension, time and first reading.
QStringList archivedRows(const IBPP::Database &database)
{
    IBPP::Transaction transaction(database, IBPP::AccessMode::Read);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.execute(QStringLiteral("SELECT P.NAME, T.DT, T.T1 FROM TEMPERATURE T JOIN PDV P ON P.ID = T.IDPDV "
                                     "ORDER BY T.DT, T.ID"));
    QStringList rows;
    while (statement.fetch()) {
        QString name;
        IBPP::Timestamp time;
        double t1 = 0;
        statement.get(1, name);
        statement.get(2, time);
        statement.get(3, t1);
        rows << QStringLiteral("%1 %2 %3").arg(name, time.toQDateTime().toString(QStringLiteral("d hh:mm")),
                                               QString::number(t1));
    }
    transaction.commit();
    return rows;
}

// A plant with two silos of version-5 modules (tag path "TA": suspension p reads 10 + p
// degrees), a thermometry database and an archiver on both silos.
struct ArchivePlant
{
    EquipmentPlant plant;
    FbTestDb db{{FbTestDb::thermoSchema()}, QStringLiteral("thermo.fdb")};
    // Before the providers: the held store's probe sets it.
    std::atomic_bool firstStoreHeld{false};
    DataProvidersGroup providers;
    // Null once a test has let the providers go with their group's end of work.
    QPointer<DpTermoDB> database = new DpTermoDB;
    QPointer<DpTermoArc> archiver = new DpTermoArc;
    EqTermoSK *silo1 = plant.addToFolder(new EqTermoSK, QStringLiteral("S1"));
    EqTermoSK *silo2 = plant.addToFolder(new EqTermoSK, QStringLiteral("S2"));
    IBPP::Database own;

    ArchivePlant()
    {
        addModule(silo1, {"P1", "-P2", "P3"});
        addModule(silo2, {"P3"});
        for (int p = 0; p < EqTermoMbST5::suspensionCount; ++p) {
            for (int s = 0; s < EqTermoMbST5::sensorsPerSuspension; ++s)
                plant.provider.addTag(QStringLiteral("TA.PDV%1.T%2").arg(p).arg(s), IWemCurrentTag::TagInt,
                                      100 + 10 * p);
            plant.provider.addTag(QStringLiteral("TA.PDV%1.Time").arg(p), IWemCurrentTag::TagInt, 0);
        }
        plant.provider.addTag(QStringLiteral("TA.SYSTEM.ErrorFlag"), IWemCurrentTag::TagInt, 0);
        database->setObjectName(QStringLiteral("TermoDB"));
        database->setHost(db.host());
        database->setDataBase(db.path());
        archiver->setObjectName(QStringLiteral("TermoArc"));
        providers.addChild(database);
        providers.addChild(archiver);
        archiver->setEquipment({WemLink(silo1), WemLink(), WemLink(plant.unit), WemLink(silo2)});
        archiver->setDataBase(WemLink(database));
    }
    ~ArchivePlant()
    {
        if (archiver)
            archiver->close();
        if (database)
            database->close();
        if (!own.isNull() && own.connected())
            own.disconnect();
    }
    void addModule(EqTermoSK *silo, const QStringList &names)
    {
        auto *module = new EqTermoMbST5;
        module->setObjectName(QStringLiteral("M"));
        module->setTagPath(QStringLiteral("TA"));
        module->setNames(names);
        if (!silo->addChild(module))
            qFatal("ArchivePlant: the module does not fit in the silo");
    }
    // Reads the tags once, connects the database and starts the archiver's thread. The
    // controller stops afterwards: the modules keep their readings, and hours of test
    // clock cost no refreshes.
    bool run()
    {
        plant.run();
        plant.tick();
        plant.controller.stop();
        providers.start(nullptr);
        database->open();
        if (!wemtest::waitUntil([this] { return database->isOpen() || !database->isOnline(); })
            || !database->isOpen())
            return false;
        archiver->open();
        return waitForDue();
    }
    DpTermoArcThread *thread() const { return archiver->thread(); }
    // Starts the next cycle, whose first store waits on a server that took the connection
    // and never answers, holding the thermometry database as a store to a hung remote
    // server does; held turns true once it waits.
    void holdFirstStore(const SilentServer &silent, std::atomic_bool &held)
    {
        const QString path = silent.firebirdPath();
        database->setStoreProbe([&held, path] {
            if (held.exchange(true))
                return;
            IBPP::Database peer(QString(), path, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
            try {
                peer.connect();
            } catch (const IBPP::Exception &) {
            }
        });
        WemClock::advanceTo(thread()->nextDue());
    }
    // Runs the archiver and holds its first store on the silent server; false when the
    // server does not listen, the archiver did not run or the store was not held.
    bool runWithFirstStoreHeld(const SilentServer &silent)
    {
        if (!silent.isListening() || !run()) {
            qWarning("ArchivePlant: the silent server does not listen or the archiver did not run");
            return false;
        }
        holdFirstStore(silent, firstStoreHeld);
        return wemtest::waitUntil([this] { return firstStoreHeld.load(); });
    }
    bool waitForDue()
    {
        return wemtest::waitUntil([this] { return thread()->nextDue().isValid(); });
    }
    // Moves the clock to the next due time and waits for that cycle to end.
    bool runCycle()
    {
        const int before = thread()->cycleCount();
        WemClock::advanceTo(thread()->nextDue());
        return wemtest::waitUntil([this, before] { return thread()->cycleCount() > before; });
    }
    QStringList rows()
    {
        if (own.isNull()) {
            own = db.database();
            own.connect();
        }
        return archivedRows(own);
    }
};

} // namespace

class TstDpTermoArc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        QVERIFY(FbTestDb::writeStationLogin());
    }
    void init() { WemClock::useTestClock(clockStart); }
    void cleanup() { WemClock::useRealClock(); }

    void nextCycleKeepsToItsGrid_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("next");
        QTest::newRow("1800 s: the half hours") << 1800 << at(10, 7) << at(10, 30);
        QTest::newRow("1800 s from the grid") << 1800 << at(10, 30) << at(11, 0);
        QTest::newRow("3600 s: the full hours") << 3600 << at(10, 7) << at(11, 0);
        QTest::newRow("86400 s: midnight") << 86400 << at(10, 7) << at(0, 0, 1);
        QTest::newRow("1200 s: :00, :20, :40") << 1200 << at(10, 7) << at(10, 20);
        QTest::newRow("1200 s from :40") << 1200 << at(10, 40) << at(11, 0);
        QTest::newRow("900 s: quarter hours") << 900 << at(23, 50) << at(0, 0, 1);
        QTest::newRow("7200 s: even hours") << 7200 << at(11, 7) << at(12, 0);
        QTest::newRow("5400 s: plain steps") << 5400 << at(10, 7) << at(11, 37);
        QTest::newRow("700 s: plain steps") << 700 << at(10, 7) << at(10, 18).addSecs(40);
        QTest::newRow("60 s") << 60 << at(10, 7) << at(10, 8);
        QTest::newRow("30 s counts as 60") << 30 << at(10, 7) << at(10, 8);
        QTest::newRow("0 counts as 60") << 0 << at(10, 7) << at(10, 8);
        QTest::newRow("negative counts as 60") << -100 << at(10, 7) << at(10, 8);
    }
    void nextCycleKeepsToItsGrid()
    {
        QFETCH(int, period);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, next);
        QCOMPARE(DpTermoArcThread::nextCycleTime(from, period), next);
    }

    void isAServiceWithItsDefaults()
    {
        registerComponentClasses();
        ComponentCreation outcome;
        std::unique_ptr<Component> made(createComponent("DpTermoArc", &outcome));
        QCOMPARE(int(outcome), int(ComponentCreation::Created));
        QCOMPARE(made->property("period").toInt(), 1800);
        QCOMPARE(made->property("recordCount").toInt(), 1000);
        QCOMPARE(made->property("startDelay").toInt(), 300);
        QVERIFY(made->qt_metacast("wem.processcontroller.IWemProcessServer/1.0"));
        DataProvidersGroup group;
        Component other;
        QVERIFY(made->canBeChildOf(&group, 1));
        QVERIFY(!made->canBeChildOf(&other, 1));
        // Without a thermometry database the check says so.
        const QList<ComponentProblem> problems = made->problems(2);
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems.first().message, QStringLiteral("dataBase не определён"));
        QVERIFY(made->problems(3).isEmpty());
        made->setProperty("dataBase", QVariant::fromValue(WemLink(made.get())));
        QCOMPARE(made->problems(0).size(), 1);
    }

    void storesOneRowPerSuspensionOnTheGrid_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QList<QDateTime>>("cycles");
        QTest::newRow("defaults") << 1800 << QList<QDateTime>{at(10, 7), at(10, 30), at(11, 0)};
        QTest::newRow("3600") << 3600 << QList<QDateTime>{at(10, 7), at(11, 0), at(12, 0)};
        QTest::newRow("86400") << 86400 << QList<QDateTime>{at(10, 7), at(0, 0, 1), at(0, 0, 2)};
        QTest::newRow("1200") << 1200 << QList<QDateTime>{at(10, 7), at(10, 20), at(10, 40)};
        QTest::newRow("5400") << 5400 << QList<QDateTime>{at(10, 7), at(11, 37), at(13, 7)};
    }

    void storesOneRowPerSuspensionOnTheGrid()
    {
        QFETCH(int, period);
        QFETCH(QList<QDateTime>, cycles);
        ArchivePlant p;
        QVERIFY2(p.db.isValid(), qPrintable(p.db.errorText()));
        p.archiver->setPeriod(period);
        QVERIFY(p.run());
        QVERIFY(p.archiver->isOpen());
        // The first cycle comes after the start delay, stamped to the minute.
        QCOMPARE(p.thread()->nextDue(), WemClock::now().addSecs(300));
        QStringList expected;
        for (const QDateTime &cycle : cycles) {
            QVERIFY(p.runCycle());
            const QString stamp = cycle.toString(QStringLiteral("d hh:mm"));
            // Two silos both list P3 (suspension 2 of the first, 0 of the second): two
            // rows. "-P2" is not in use.
            expected << QStringLiteral("P1 %1 10").arg(stamp) << QStringLiteral("P3 %1 12").arg(stamp)
                     << QStringLiteral("P3 %1 10").arg(stamp);
            QCOMPARE(p.rows(), expected);
        }
        p.archiver->close();
        // The close waits for the thread only a moment, which a loaded machine may not give
        // it: its end is waited for in real time.
        QVERIFY(wemtest::waitUntil([&] { return !p.archiver->isOpen(); }));
        QCOMPARE(p.thread()->state(), int(DpTermoArcThread::Ended));
    }

    void aRunTornDownWithoutCloseStopsTheThread()
    {
        ArchivePlant p;
        QVERIFY2(p.db.isValid(), qPrintable(p.db.errorText()));
        QVERIFY(p.run());
        // The project goes without its disconnect step: the thread must not outlive the
        // database it stores into.
        QPointer<DpTermoArcThread> running(p.thread());
        p.providers.workStop();
        // The end of work waits for the thread only a moment, which a loaded machine may not
        // give it: then it leaves the thread to end by itself, which is waited for here.
        QVERIFY(wemtest::waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !running || running->isFinished();
        }));
        QVERIFY(!p.archiver->isOpen());
    }

    // The project goes while a store waits on a server that never answers: the stop waits
    // a bounded time and logs why; the thread ends by itself once the store is back.
    void aRunTornDownWhileAStoreWaitsFreezesNothing()
    {
        ArchivePlant p;
        QVERIFY2(p.db.isValid(), qPrintable(p.db.errorText()));
        auto silent = std::make_unique<SilentServer>();
        QVERIFY(p.runWithFirstStoreHeld(*silent));
        QPointer<DpTermoArcThread> running(p.thread());

        ClassLogSpy log;
        const qint64 stall = StallMeter::longestStallOf([&] { p.archiver->workStop(); }, [&] { silent.reset(); });
        silent.reset();
        QVERIFY2(stall < StallMeter::silentPeerBoundMs, qPrintable(QString::number(stall)));
        QCOMPARE(log.count(DpTermoArc::stopFailedText()), 1);
        QVERIFY(!p.archiver->isOpen());
        QVERIFY(wemtest::waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !running || running->isFinished();
        }));
    }

    // The thermometry server falls silent after the attach, with the attachment idle, a
    // store of the archiver or a history read waiting for it: the end of work and the
    // providers' deletion return at once, and what still waits for the server is a counted
    // worker, which the end of the program waits for a bounded time.
    void theEndOfWorkWaitsForNoSilentServer_data()
    {
        QTest::addColumn<QString>("busy");
        QTest::newRow("attachment idle") << "idle";
        QTest::newRow("store under way") << "store";
        QTest::newRow("history read under way") << "history";
    }
    void theEndOfWorkWaitsForNoSilentServer()
    {
        QFETCH(QString, busy);
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        ArchivePlant p;
        QVERIFY2(p.db.isValid(), qPrintable(p.db.errorText()));
        auto proxy = std::make_unique<StallingProxy>(quint16(p.db.host().section(QLatin1Char('/'), 1).toUInt()));
        QVERIFY(proxy->isListening());
        p.database->setHost(proxy->firebirdHost());
        QVERIFY(p.run());
        QVERIFY(p.runCycle());
        QCOMPARE(p.rows().size(), 3);

        proxy->stall();
        std::atomic_bool waiting{false};
        std::thread reader;
        // However the test ends, the reader is let go: its server goes first.
        const auto endReader = qScopeGuard([&] {
            proxy.reset();
            if (reader.joinable())
                reader.join();
        });
        if (busy == QLatin1String("store")) {
            p.database->setStoreProbe([&waiting] { waiting = true; });
            WemClock::advanceTo(p.thread()->nextDue());
        } else if (busy == QLatin1String("history")) {
            std::shared_ptr<TermoHistoryGate> gate = p.database->historyGate();
            reader = std::thread([gate, &waiting] {
                WemTermoHistory out;
                waiting = true;
                gate->read(QStringLiteral("P1"), 1, at(0, 0), at(23, 0), out);
            });
        } else {
            waiting = true;
        }
        QVERIFY(wemtest::waitUntil([&] { return waiting.load(); }));
        // On its way to the server.
        QTest::qWait(50);

        const qint64 stall = StallMeter::longestStallOf(
            [&] {
                p.providers.workStop();
                delete p.archiver;
                delete p.database;
            },
            [&] { proxy.reset(); });
        QVERIFY2(stall < StallMeter::silentPeerBoundMs, qPrintable(QString::number(stall)));
        QVERIFY(!p.database && !p.archiver);
        QVERIFY2(WorkerThreads::running() > 0, "nothing left waiting for the silent server");

        // The server gone, what waited for it ends.
        proxy.reset();
        if (reader.joinable())
            reader.join();
        QVERIFY(WorkerThreads::waitForAll(10000));
    }

    void aNewRecordCountTrimsAtTheNextCycle()
    {
        ArchivePlant p;
        QVERIFY2(p.db.isValid(), qPrintable(p.db.errorText()));
        p.archiver->setStartDelay(30);
        p.archiver->setPeriod(60);
        p.archiver->setEquipment({WemLink(p.silo2)});
        QVERIFY(p.run());
        for (int i = 0; i < 3; ++i)
            QVERIFY(p.runCycle());
        QCOMPARE(p.rows().size(), 3);
        p.archiver->setRecordCount(2);
        QVERIFY(p.runCycle());
        QCOMPARE(p.rows(), (QStringList{"P3 2 10:05 10", "P3 2 10:06 10"}));
    }

    void withoutADatabaseTheThreadIdlesOnTheClock()
    {
        ArchivePlant p;
        QVERIFY2(p.db.isValid(), qPrintable(p.db.errorText()));
        p.archiver->setDataBase(WemLink());
        p.archiver->setPeriod(60);
        QVERIFY(p.run());
        // It keeps its times, and nothing waits for it but the clock.
        QVERIFY(p.runCycle());
        QCOMPARE(p.thread()->nextDue(), at(10, 8));
        QVERIFY(p.runCycle());
        QCOMPARE(p.thread()->nextDue(), at(10, 9));
        QVERIFY(p.rows().isEmpty());
        QElapsedTimer closing;
        closing.start();
        p.archiver->close();
        QVERIFY(closing.elapsed() < 1000);
        QVERIFY(wemtest::waitUntil([&] { return !p.archiver->isOpen(); }));
    }

    void closeWhileWaitingEndsTheThreadAndOpenStartsAnew()
    {
        ArchivePlant p;
        QVERIFY2(p.db.isValid(), qPrintable(p.db.errorText()));
        QVERIFY(p.run());
        // A run counts as a worker, which the end of the program waits for.
        QVERIFY(wemtest::waitUntil([] { return WorkerThreads::running() == 1; }));
        QElapsedTimer closing;
        closing.start();
        p.archiver->close();
        QVERIFY(closing.elapsed() < 1000);
        // The close waits for the thread only a moment, which a loaded machine may not give
        // it: its end is waited for in real time.
        QVERIFY(wemtest::waitUntil([&] { return WorkerThreads::running() == 0 && p.thread()->isFinished(); }));
        QCOMPARE(p.thread()->state(), int(DpTermoArcThread::Ended));
        QVERIFY(!p.archiver->isOpen());

        // Opened again: a new run with its own start delay, never beside the old one.
        WemClock::advance(60 * 1000);
        p.archiver->open();
        p.archiver->open();
        QVERIFY(p.waitForDue());
        QCOMPARE(p.thread()->nextDue(), WemClock::now().addSecs(300));
        QVERIFY(p.runCycle());
        QCOMPARE(p.rows().size(), 3);
    }

    void aStoreHeldUpByASilentServerFreezesNeitherCloseNorTheReport()
    {
        ArchivePlant p;
        QVERIFY2(p.db.isValid(), qPrintable(p.db.errorText()));
        auto silent = std::make_unique<SilentServer>();
        QVERIFY(p.runWithFirstStoreHeld(*silent));

        ModalScript modals;
        modals.answer(1);
        StallMeter meter;
        // The report reads over an attachment of its own: the held store keeps it from
        // nothing, and the archive it reads has no row yet.
        VisTermoStoredData report;
        report.setDataBase(WemLink(p.database));
        report.setMoment(clockStart);
        bool loaded = false;
        report.load([&loaded] { loaded = true; });
        QVERIFY(wemtest::waitUntil([&loaded] { return loaded; }));
        QString error;
        report.first(error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(report.eof(error));
        p.archiver->close();
        QVERIFY(!p.thread()->isFinished());
        const qint64 closed = WemClock::elapsedMs();
        QVERIFY(!wemtest::advanceUntil([&] { return !modals.seen().isEmpty(); }, DpTermoArc::stopTimeoutMs - 50));
        // Measured up to the alarm: the alarm is a window of its own, not a wait on the server.
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        meter.stop();
        QVERIFY(wemtest::advanceUntil([&] { return !modals.seen().isEmpty(); }, DpTermoArc::stopTimeoutMs));
        QVERIFY(WemClock::elapsedMs() - closed >= DpTermoArc::stopTimeoutMs);
        QVERIFY(modals.seen().first().text.contains(DpTermoArc::stopFailedText()));

        // Opened again while the store still waits: no wait either; the same thread starts
        // a new run once the server has gone and the store is back.
        p.archiver->open();
        silent.reset();
        QVERIFY(wemtest::waitUntil([&] { return p.thread()->state() == DpTermoArcThread::Running; }));
        QVERIFY(p.waitForDue());
        QCOMPARE(p.thread()->nextDue(), WemClock::now().addSecs(300));
        QVERIFY(p.runCycle());
        // The held store ended with its suspension once back; the new run stored all three.
        QCOMPARE(p.rows().size(), 4);
    }

    // The alarm of a thread that did not stop falls due while a refresh shows its state
    // text, whose pause lets the timer through: the alarm opens once the refresh has
    // ended, and the refreshes go on while the operator reads it.
    void theAlarmOfAThreadNotStoppedOpensOutsideTheRefresh()
    {
        ArchivePlant p;
        QVERIFY2(p.db.isValid(), qPrintable(p.db.errorText()));
        auto silent = std::make_unique<SilentServer>();
        QVERIFY(p.runWithFirstStoreHeld(*silent));

        ProcessController &controller = p.plant.controller;
        WindowAnsweredAtARefresh watch(controller);
        controller.start();
        EquipmentPlant::tick(3);
        QCOMPARE(controller.state(), int(ProcessController::Working));

        p.archiver->close();
        QVERIFY(!p.thread()->isFinished());
        const qint64 alarmDue = WemClock::elapsedMs() + DpTermoArc::stopTimeoutMs;
        // The next refresh's state text comes just before the alarm is due, as at the end
        // of a long step, so that its pause runs into it.
        bool stretchNextText = true;
        watch.station.onShowMessage = [&stretchNextText, alarmDue](const QString &) {
            if (!stretchNextText)
                return;
            stretchNextText = false;
            WemClock::advance(alarmDue - WemClock::elapsedMs() - 10);
        };
        ModalScript modals;
        modals.answer(watch.window(0));
        EquipmentPlant::tick();
        QVERIFY(!stretchNextText);
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY2(modals.seen().first().text.contains(DpTermoArc::stopFailedText()),
                 qPrintable(modals.seen().first().text));
        QVERIFY(!watch.openedInTick);
        QCOMPARE(watch.refreshesWhileOpen, 3);
        controller.stop();
    }
};

WEM_TEST_MAIN(TstDpTermoArc)
#include "tst_dptermoarc.moc"
