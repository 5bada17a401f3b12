#include "tests/support/wemtest.h"

#include "core/dataprovidersgroup.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "providers/comm/providerthread.h"
#include "providers/comm/threadedprovider.h"
#include "tests/support/classlogspy.h"
#include "tests/support/fakeprocessclient.h"
#include "tests/support/longnamequote.h"
#include "tests/support/modalscript.h"
#include "tests/support/platformclick.h"
#include "tests/support/testcomponents.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// What the scripted steps did, as "step@virtual ms", in order. Outlives the thread.
class StepLog
{
public:
    void add(const QString &step)
    {
        QMutexLocker lock(&m_mutex);
        m_entries << QStringLiteral("%1@%2").arg(step).arg(WemClock::elapsedMs());
    }
    QStringList entries() const
    {
        QMutexLocker lock(&m_mutex);
        return m_entries;
    }
    int size() const { return entries().size(); }
    QString last() const
    {
        const QStringList all = entries();
        return all.isEmpty() ? QString() : all.last();
    }

private:
    mutable QMutex m_mutex;
    QStringList m_entries;
};

// Holds the thread inside a step until the test lets it go on.
struct StepGate
{
    QSemaphore entered;
    QSemaphore proceed;
};

// A protocol thread whose steps only log; the test decides whether connecting and
// working succeed, and may run something inside the next step.
class ScriptedThread : public ProviderThread
{
public:
    explicit ScriptedThread(StepLog *log)
        : m_log(log)
    {
    }
    ~ScriptedThread() override { stopAndWait(); }

    void connectTo() { requestConnect(); }
    using ProviderThread::changeState;

    std::atomic_bool connectSucceeds{true};
    std::atomic_bool workSucceeds{true};

    // Runs inside the next connecting or working step, on the thread; its answer
    // replaces the scripted result.
    void duringNextStep(std::function<bool()> hook)
    {
        QMutexLocker lock(&m_hookMutex);
        m_hook = std::move(hook);
    }
    // Runs inside runFinished, on the thread.
    std::function<void()> whileFinishing;

protected:
    void runStarted() override { m_log->add(QStringLiteral("started")); }
    bool connectStep() override
    {
        m_log->add(QStringLiteral("connect"));
        const bool ok = runHook(connectSucceeds);
        if (ok)
            setReady(true);
        return ok;
    }
    bool workStep() override
    {
        m_log->add(QStringLiteral("work"));
        const bool ok = runHook(workSucceeds);
        if (ok)
            emit dataChanged();
        return ok;
    }
    void waitStep() override { m_log->add(QStringLiteral("wait")); }
    void disconnectStep() override { m_log->add(QStringLiteral("disconnect")); }
    void runFinished() override
    {
        if (whileFinishing)
            whileFinishing();
        m_log->add(QStringLiteral("finished"));
    }

private:
    bool runHook(bool scripted)
    {
        std::function<bool()> hook;
        {
            QMutexLocker lock(&m_hookMutex);
            hook.swap(m_hook);
        }
        return hook ? hook() : scripted;
    }

    StepLog *m_log;
    QMutex m_hookMutex;
    std::function<bool()> m_hook;
};

// A provider over the scripted thread, with TCP-like texts.
class ScriptedProvider : public ThreadedProvider
{
    Q_OBJECT
public:
    explicit ScriptedProvider(StepLog *log, QObject *parent = nullptr)
        : ThreadedProvider(new ScriptedThread(log), parent)
    {
        setObjectName(QStringLiteral("Plc"));
    }

    ScriptedThread *scripted() const { return static_cast<ScriptedThread *>(protocolThread()); }

    bool enabled = true;
    int loadedSettings = 0;

    QString faultText() override { return QStringLiteral("Нет связи с сервером данных!"); }

protected:
    bool configureThread() override
    {
        if (!enabled)
            return false;
        scripted()->connectTo();
        return true;
    }
    QString connectingText() const override { return QStringLiteral("Подключение к серверу..."); }
    QString disconnectingText() const override { return QStringLiteral("Отключение от сервера..."); }
    QString linkText() const override { return QStringLiteral("10.0.0.7:502"); }
    void loadRuntimeSettings() override { ++loadedSettings; }
};

const QString linkLine = QStringLiteral("Plc(10.0.0.7:502)\n");

} // namespace

// The helpers below verify with QTRY; a failure there ends the calling test too.
#define CYCLE(thread, state)                 \
    do {                                     \
        cycle(thread, state);                \
        if (QTest::currentTestFailed())      \
            return;                          \
    } while (false)
#define BEGIN(thread, state)                 \
    do {                                     \
        begin(thread, state);                \
        if (QTest::currentTestFailed())      \
            return;                          \
    } while (false)

class TestProviderThread : public QObject
{
    Q_OBJECT

    StepLog *log = nullptr;

    // One cycle of virtual time: the thread runs exactly one step, and the test goes on
    // once that step is logged and the thread is in the state it should have reached,
    // so that the next move of the clock cannot overtake the change of state.
    void cycle(ProviderThread &thread, int expectedState)
    {
        const int before = log->size();
        WemClock::advance(ProviderThread::cycleMs);
        QTRY_COMPARE(log->size(), before + 1);
        QTRY_COMPARE(thread.currentState(), expectedState);
    }
    void begin(ScriptedThread &thread, int expectedState)
    {
        thread.connectTo();
        thread.startWork();
        QTRY_COMPARE(log->size(), 2); // started, connect
        QTRY_COMPARE(thread.currentState(), expectedState);
    }
    static QStringList expected(std::initializer_list<const char *> steps)
    {
        QStringList list;
        for (const char *step : steps)
            list << QString::fromLatin1(step);
        return list;
    }

private slots:
    void init()
    {
        WemClock::useTestClock();
        log = new StepLog;
    }
    void cleanup()
    {
        delete log;
        log = nullptr;
    }

    // --- the thread ---

    void newThreadIsStoppedAndNotReady()
    {
        ScriptedThread thread(log);
        QCOMPARE(thread.currentState(), int(ProviderThread::Stopped));
        QVERIFY(!thread.isReady());
        QVERIFY(!thread.isRunning());
    }

    void connectsThenWorksOncePerCycle()
    {
        ScriptedThread thread(log);
        QSignalSpy changes(&thread, &ProviderThread::dataChanged);
        BEGIN(thread, ProviderThread::Working);
        QVERIFY(thread.isReady());
        CYCLE(thread, ProviderThread::Working);
        CYCLE(thread, ProviderThread::Working);
        QCOMPARE(log->entries(), expected({"started@0", "connect@0", "work@500", "work@1000"}));
        QTRY_COMPARE(changes.count(), 2);
    }

    void cycleIsNotShortenedByMovingTheClockInSmallSteps()
    {
        ScriptedThread thread(log);
        BEGIN(thread, ProviderThread::Working);
        WemClock::advance(250);
        WemClock::advance(249);
        WemClock::advance(1);
        QTRY_COMPARE(log->size(), 3);
        QCOMPARE(log->last(), QStringLiteral("work@500"));
    }

    void longStepDelaysOnlyTheNextCycle()
    {
        // The wait is measured from the start of the cycle: a step that outlasts the
        // cycle is followed by the next one at once.
        ScriptedThread thread(log);
        BEGIN(thread, ProviderThread::Working);
        StepGate gate;
        thread.duringNextStep([&gate] {
            gate.entered.release();
            gate.proceed.acquire();
            return true;
        });
        WemClock::advance(500);
        QVERIFY(gate.entered.tryAcquire(1, 5000));
        WemClock::advance(700); // the step takes 700 ms
        gate.proceed.release();
        QTRY_COMPARE(log->size(), 4);
        CYCLE(thread, ProviderThread::Working);
        QCOMPARE(log->entries().mid(2), expected({"work@500", "work@1200", "work@1700"}));
    }

    void failedConnectionIsRetriedJustOverFiveSecondsLater()
    {
        ScriptedThread thread(log);
        thread.connectSucceeds = false;
        BEGIN(thread, ProviderThread::Waiting);
        QVERIFY(!thread.isReady());
        // At 5000 ms the wait has lasted exactly 5 s: not yet.
        for (int i = 0; i < 10; ++i)
            CYCLE(thread, ProviderThread::Waiting);
        thread.connectSucceeds = true;
        CYCLE(thread, ProviderThread::Connecting);
        CYCLE(thread, ProviderThread::Working);
        QVERIFY(thread.isReady());
        QCOMPARE(log->entries(),
                 expected({"started@0", "connect@0", "wait@500", "wait@1000", "wait@1500", "wait@2000",
                           "wait@2500", "wait@3000", "wait@3500", "wait@4000", "wait@4500", "wait@5000",
                           "wait@5500", "connect@6000"}));
    }

    void failedWorkLosesReadinessAndReconnects()
    {
        ScriptedThread thread(log);
        BEGIN(thread, ProviderThread::Working);
        QVERIFY(thread.isReady());
        thread.workSucceeds = false;
        CYCLE(thread, ProviderThread::Waiting);
        CYCLE(thread, ProviderThread::Waiting);
        QVERIFY(!thread.isReady());
        thread.workSucceeds = true;
        for (int i = 0; i < 9; ++i)
            CYCLE(thread, ProviderThread::Waiting);
        CYCLE(thread, ProviderThread::Connecting);
        CYCLE(thread, ProviderThread::Working);
        QVERIFY(thread.isReady());
        QCOMPARE(log->entries().mid(2, 3), expected({"work@500", "wait@1000", "wait@1500"}));
        QCOMPARE(log->entries().mid(13), expected({"wait@6000", "connect@6500"}));
    }

    void disconnectEndsTheRunAndAConnectStartsANewOne()
    {
        ScriptedThread thread(log);
        BEGIN(thread, ProviderThread::Working);
        thread.requestDisconnect();
        WemClock::advance(500);
        QTRY_VERIFY(thread.isFinished());
        QCOMPARE(thread.currentState(), int(ProviderThread::Stopped));
        QVERIFY(!thread.isReady());
        QCOMPARE(log->entries().mid(2), expected({"disconnect@500", "finished@500"}));

        thread.connectTo();
        thread.startWork();
        QTRY_COMPARE(thread.currentState(), int(ProviderThread::Working));
        QCOMPARE(log->entries().mid(4), expected({"started@500", "connect@500"}));
    }

    void requestDuringAStepOutlivesTheStepsOwnChange_data()
    {
        QTest::addColumn<bool>("whileConnecting");
        QTest::addColumn<int>("outcome"); // 0 succeeds, 1 fails, 2 the step sets state 3 itself
        QTest::addColumn<bool>("reconnect"); // the GUI asks to disconnect and then to connect
        QTest::newRow("close while connecting, step succeeds") << true << 0 << false;
        QTest::newRow("close while connecting, step fails") << true << 1 << false;
        QTest::newRow("close while connecting, step sets waiting") << true << 2 << false;
        QTest::newRow("close while working, step succeeds") << false << 0 << false;
        QTest::newRow("close while working, step fails") << false << 1 << false;
        QTest::newRow("close while working, step sets waiting") << false << 2 << false;
        QTest::newRow("reconnect while connecting, step succeeds") << true << 0 << true;
        QTest::newRow("reconnect while connecting, step fails") << true << 1 << true;
        QTest::newRow("reconnect while working, step fails") << false << 1 << true;
    }
    void requestDuringAStepOutlivesTheStepsOwnChange()
    {
        QFETCH(bool, whileConnecting);
        QFETCH(int, outcome);
        QFETCH(bool, reconnect);

        ScriptedThread thread(log);
        StepGate gate;
        std::atomic_bool ownChangeMade{true};
        const auto heldStep = [&] {
            gate.entered.release();
            gate.proceed.acquire();
            if (outcome == 2) {
                ownChangeMade = thread.changeState(ProviderThread::Waiting);
                return true;
            }
            return outcome == 0;
        };
        if (whileConnecting) {
            thread.duringNextStep(heldStep);
            thread.connectTo();
            thread.startWork();
        } else {
            BEGIN(thread, ProviderThread::Working);
            thread.duringNextStep(heldStep);
            WemClock::advance(500);
        }
        QVERIFY(gate.entered.tryAcquire(1, 5000));
        thread.requestDisconnect();
        if (reconnect)
            thread.connectTo();
        gate.proceed.release();
        const int stepped = log->size(); // the held step logged itself before it was held

        // The step's outcome is applied before the next cycle can start; whatever it
        // was, the next cycle acts on the request.
        WemClock::advance(500);
        QTRY_VERIFY(log->size() > stepped);
        const QString step = reconnect ? QStringLiteral("connect") : QStringLiteral("disconnect");
        QCOMPARE(log->entries().at(stepped), QStringLiteral("%1@%2").arg(step).arg(WemClock::elapsedMs()));
        if (outcome == 2)
            QVERIFY(!ownChangeMade);
        if (reconnect) {
            QTRY_COMPARE(thread.currentState(), int(ProviderThread::Working));
        } else {
            QTRY_VERIFY(thread.isFinished());
            QCOMPARE(thread.currentState(), int(ProviderThread::Stopped));
        }
    }

    void stepMayChangeStateWhenNothingWasRequested()
    {
        ScriptedThread thread(log);
        BEGIN(thread, ProviderThread::Working);
        std::atomic_bool made{false};
        thread.duringNextStep([&] {
            made = thread.changeState(ProviderThread::Waiting);
            return true;
        });
        CYCLE(thread, ProviderThread::Waiting);
        QVERIFY(made);
    }

    void connectWhileTheRunIsEndingStartsANewRun()
    {
        // The old run has seen state 0 and is on its way out when the GUI asks to connect:
        // the request must not fall between the ending run and a start that finds the
        // thread still running.
        ScriptedThread thread(log);
        BEGIN(thread, ProviderThread::Working);
        std::atomic_bool finishing{false};
        thread.whileFinishing = [&] {
            finishing = true;
            // Hold the old run until the GUI has asked for the new connection.
            QElapsedTimer held;
            held.start();
            while (thread.currentState() != ProviderThread::Connecting && held.elapsed() < 30000)
                QThread::msleep(1);
        };
        thread.requestDisconnect();
        WemClock::advance(500);
        QTRY_VERIFY(finishing.load());
        thread.whileFinishing = nullptr; // read again only by a later run's end
        thread.connectTo();
        thread.startWork();
        QTRY_COMPARE(thread.currentState(), int(ProviderThread::Working));
        QCOMPARE(log->entries().mid(2),
                 expected({"disconnect@500", "finished@500", "started@500", "connect@500"}));
    }

    void destroyingAWorkingThreadEndsItsRunFirst()
    {
        auto thread = std::make_unique<ScriptedThread>(log);
        BEGIN(*thread, ProviderThread::Working);
        thread.reset(); // no clock move: stopping cuts the cycle wait short
        QCOMPARE(log->entries().mid(2), expected({"disconnect@0", "finished@0"}));
    }

    void destroyingAWaitingThreadEndsItsRunFirst()
    {
        auto thread = std::make_unique<ScriptedThread>(log);
        thread->connectSucceeds = false;
        BEGIN(*thread, ProviderThread::Waiting);
        thread.reset();
        QCOMPARE(log->entries().mid(2), expected({"disconnect@0", "finished@0"}));
    }

    // --- the provider on top of it ---

    void openReturnsOnceTheThreadHasLeftConnecting_data()
    {
        QTest::addColumn<bool>("connects");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("fault");
        QTest::addColumn<QString>("stateText");
        QTest::newRow("peer answers") << true << true << false << linkLine;
        QTest::newRow("peer is down") << false << false << true
                                      << linkLine + QStringLiteral("Ожидание переподключения...");
    }
    void openReturnsOnceTheThreadHasLeftConnecting()
    {
        QFETCH(bool, connects);
        QFETCH(bool, online);
        QFETCH(bool, fault);
        QFETCH(QString, stateText);

        ScriptedProvider provider(log);
        provider.scripted()->connectSucceeds = connects;
        QVERIFY(!provider.isOpen());
        QVERIFY(!provider.isFault());
        QCOMPARE(provider.stateText(), linkLine);

        provider.open();
        QVERIFY(provider.scripted()->currentState() != ProviderThread::Connecting);
        QVERIFY(provider.isOpen());
        QCOMPARE(provider.isOnline(), online);
        QCOMPARE(provider.isFault(), fault);
        QCOMPARE(provider.stateText(), stateText);
        QCOMPARE(provider.faultText(), QStringLiteral("Нет связи с сервером данных!"));
    }

    void reconnectionShowsAsFaultUntilConnected()
    {
        ScriptedProvider provider(log);
        ScriptedThread &thread = *provider.scripted();
        thread.connectSucceeds = false;
        provider.open();
        for (int i = 0; i < 10; ++i)
            CYCLE(thread, ProviderThread::Waiting);
        QCOMPARE(provider.stateText(), linkLine + QStringLiteral("Ожидание переподключения..."));
        CYCLE(thread, ProviderThread::Connecting);
        QVERIFY(provider.isFault());
        QCOMPARE(provider.stateText(), linkLine + QStringLiteral("Переподключение..."));
        thread.connectSucceeds = true;
        CYCLE(thread, ProviderThread::Working);
        QVERIFY(!provider.isFault());
        QVERIFY(provider.isOnline());
        QCOMPARE(provider.stateText(), linkLine);
    }

    void closeEndsTheThreadWithinOneCycle()
    {
        ScriptedProvider provider(log);
        provider.open();
        provider.close();
        QVERIFY(!provider.isFault());
        WemClock::advance(500);
        QTRY_VERIFY(!provider.isOpen());
        QVERIFY(!provider.isOnline());
        QVERIFY(!provider.isFault());
    }

    // A logout and a login within one cycle: the thread still runs, waiting for its next
    // cycle on the clock. The open must not wait for that cycle (the clock may stand, as
    // it does in a test, while the GUI thread waits); the thread connects in it.
    void reopenWithinOneCycleReturnsAtOnceAndConnectsNextCycle()
    {
        ScriptedProvider provider(log);
        ScriptedThread &thread = *provider.scripted();
        provider.open();
        QCOMPARE(thread.currentState(), int(ProviderThread::Working));
        provider.close();
        bool clockMovedInsideOpen = false;
        QTimer::singleShot(0, &provider, [&] {
            clockMovedInsideOpen = true;
            WemClock::advance(500);
        });
        provider.open();
        QVERIFY(!clockMovedInsideOpen);
        QCOMPARE(thread.currentState(), int(ProviderThread::Connecting));
        QTRY_VERIFY(clockMovedInsideOpen);
        QTRY_COMPARE(thread.currentState(), int(ProviderThread::Working));
        QVERIFY(provider.isOnline());
    }

    void closeDuringTheReconnectionWaitEndsTheThread()
    {
        ScriptedProvider provider(log);
        provider.scripted()->connectSucceeds = false;
        provider.open();
        CYCLE(*provider.scripted(), ProviderThread::Waiting);
        provider.close();
        WemClock::advance(500);
        QTRY_VERIFY(!provider.isOpen());
        QVERIFY(!provider.isFault());
    }

    void providerThatMayNotConnectStartsNoThread()
    {
        ScriptedProvider provider(log);
        provider.enabled = false;
        provider.open();
        QVERIFY(!provider.isOpen());
        QCOMPARE(log->size(), 0);
    }

    void controllerOpensAStartedProviderWithItsTexts()
    {
        ProcessController controller;
        controller.setUp(wemtest::workDir() + "/p.project.ini", wemtest::workDir() + "/wemadmin.ini", nullptr);
        FakeProcessClient client;
        client.active = true;
        controller.addClient(&client);
        ScriptedProvider provider(log);
        provider.start(&controller);
        QCOMPARE(provider.loadedSettings, 1);
        QSignalSpy served(&controller, &ProcessController::allServersConnected);
        controller.start();
        WemClock::advance(2000); // idle -> connect -> servers opened
        QVERIFY(provider.isOpen());
        QVERIFY(provider.isOnline());
        QVERIFY(client.messages.contains(qMakePair(QStringLiteral("Подключение к серверу..."), QString())));
        WemClock::advance(1000);
        QCOMPARE(served.count(), 1);

        client.active = false;
        WemClock::advance(2000); // working -> disconnect -> servers closed
        QVERIFY(client.messages.contains(qMakePair(QStringLiteral("Отключение от сервера..."), QString())));
        // Asked to disconnect; it may have done so already, since the clock moved on.
        const int state = provider.scripted()->currentState();
        QVERIFY2(state == ProviderThread::Disconnecting || state == ProviderThread::Stopped,
                 qPrintable(QString::number(state)));
        controller.stop();
    }

    void startAsksAThreadStillRunningToDisconnect()
    {
        ScriptedProvider provider(log);
        provider.open();
        QCOMPARE(provider.scripted()->currentState(), int(ProviderThread::Working));
        ProcessController controller;
        provider.start(&controller);
        QCOMPARE(provider.scripted()->currentState(), int(ProviderThread::Disconnecting));
        WemClock::advance(500);
        QTRY_VERIFY(!provider.isOpen());
    }

    void workStopAsksTheThreadToDisconnect()
    {
        ScriptedProvider provider(log);
        provider.open();
        provider.workStop();
        WemClock::advance(500);
        QTRY_VERIFY(!provider.isOpen());
    }

    void threadReportsReachTheController()
    {
        ProcessController controller;
        ScriptedProvider provider(log);
        provider.start(&controller);
        provider.start(&controller); // a second run must not connect twice
        int reached = 0;
        // serverDataChange does nothing; what it is connected to is what counts.
        QObject::connect(provider.scripted(), &ProviderThread::dataChanged, &controller, [&] { ++reached; });
        provider.open();
        WemClock::advance(500);
        QTRY_COMPARE(reached, 1);
        QVERIFY(QObject::disconnect(provider.scripted(), &ProviderThread::dataChanged, &controller,
                                    &ProcessController::serverDataChange));
        QVERIFY(!QObject::disconnect(provider.scripted(), &ProviderThread::dataChanged, &controller,
                                     &ProcessController::serverDataChange));
    }

    void destroyingAnOpenProviderWaitsForItsThread()
    {
        auto *provider = new ScriptedProvider(log);
        provider->open();
        QPointer<QThread> thread = provider->scripted();
        delete provider;
        QVERIFY(!thread);
        QCOMPARE(log->last(), QStringLiteral("finished@0"));
    }

    void providerDeletedWhileItWaitsEndsTheCall_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("in the connecting text") << "connecting text";
        QTest::newRow("in the connection wait") << "connection wait";
        QTest::newRow("in the disconnecting text") << "disconnecting text";
    }
    void providerDeletedWhileItWaitsEndsTheCall()
    {
        // The operator's stop, confirmed while the provider lets events through, deletes
        // the project and the provider with it.
        QFETCH(QString, when);
        ProcessController controller;
        FakeProcessClient client;
        controller.addClient(&client);
        QPointer<ScriptedProvider> provider = new ScriptedProvider(log);
        provider->start(&controller);
        const auto deleteIn = [&](const QString &title) {
            client.onShowMessage = [&, title](const QString &shown) {
                if (shown == title)
                    delete provider.data();
            };
        };
        if (when == "connecting text") {
            deleteIn(QStringLiteral("Подключение к серверу..."));
            provider->open();
            QCOMPARE(log->size(), 0);
        } else if (when == "connection wait") {
            QSemaphore release;
            // From inside the connecting step: the deletion waits in the GUI thread's
            // queue until the provider's wait loop lets it through.
            provider->scripted()->duringNextStep([&] {
                QMetaObject::invokeMethod(
                    &controller,
                    [&] {
                        release.release();
                        delete provider.data();
                    },
                    Qt::QueuedConnection);
                release.acquire();
                return true;
            });
            provider->open();
        } else {
            provider->open();
            deleteIn(QStringLiteral("Отключение от сервера..."));
            provider->close();
        }
        QVERIFY(provider.isNull());
        client.onShowMessage = nullptr;
    }

    // The refresh tick opens the provider: a click that comes while the open waits for the
    // thread to connect is handled once the open has returned, not lost.
    void aClickDuringTheConnectionWaitIsHandledAfterIt()
    {
        QWidget screen;
        screen.resize(300, 200);
        QPushButton button(QStringLiteral("Пуск"), &screen);
        button.setGeometry(20, 20, 120, 30);
        screen.show();
        bool opening = true;
        std::atomic_int clicks{0};
        int clicksWhileOpening = 0;
        connect(&button, &QPushButton::clicked, this, [&] {
            ++clicks;
            if (opening)
                ++clicksWhileOpening;
        });
        ScriptedProvider provider(log);
        const auto click = wemtest::platformClickOn(&button);
        // The connection takes a while after the click, or until a turn of the event loop
        // has let the click through.
        provider.scripted()->duringNextStep([&] {
            click();
            QElapsedTimer connecting;
            connecting.start();
            while (clicks == 0 && connecting.elapsed() < 200)
                QThread::msleep(1);
            return true;
        });
        provider.open();
        opening = false;
        QVERIFY(provider.isOnline());
        QCOMPARE(clicksWhileOpening, 0);
        QCoreApplication::processEvents();
        QCOMPARE(int(clicks), 1);
    }

    // The thread's report of commands left unconfirmed may come while the refresh tick
    // pauses for a state text: the window that tells the operator waits for the tick's
    // end, and the ticks go on while it is open.
    void unconfirmedCommandsAreToldAfterTheTick()
    {
        ProcessController controller;
        FakeProcessClient client;
        client.active = true;
        controller.addClient(&client);
        ScriptedProvider provider(log);
        provider.start(&controller);
        int refreshes = 0;
        connect(&controller, &ProcessController::refresh, this, [&] { ++refreshes; });
        bool toldInTick = true;
        int refreshesWhileOpen = -1;
        ModalScript modals;
        modals.answer([&](QDialog *) {
            toldInTick = controller.isInTick();
            const int before = refreshes;
            WemClock::advance(3000);
            refreshesWhileOpen = refreshes - before;
            return 0;
        });
        bool reported = false;
        client.onShowMessage = [&](const QString &title) {
            if (title == QStringLiteral("Подключение... ") && !reported) {
                reported = true;
                emit provider.scripted()->commandsUnconfirmed({QStringLiteral("K1.Cmd")});
            }
        };
        controller.start();
        WemClock::advance(2000);
        QVERIFY(reported);
        QCoreApplication::processEvents();
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY2(modals.seen().at(0).text.contains(QStringLiteral("K1.Cmd")), qPrintable(modals.seen().at(0).text));
        QCOMPARE(refreshesWhileOpen, 3);
        QVERIFY(!toldInTick);
        client.onShowMessage = nullptr;
        controller.stop();
        provider.workStop();
    }

    // Names of the project in the provider's texts are quoted cut: in its state text, and
    // in the log line and the window that tell of commands left unconfirmed.
    void longNamesAreQuotedCut_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("provider's name in its state text") << "state";
        QTest::newRow("provider's name, commands unconfirmed") << "provider";
        QTest::newRow("tag name, commands unconfirmed") << "tag";
    }

    void longNamesAreQuotedCut()
    {
        QFETCH(QString, what);
        const QString longName(100000, QLatin1Char('n'));
        ScriptedProvider provider(log);
        if (what != "tag")
            provider.setObjectName(longName);
        if (what == "state") {
            const QString fault = wemtest::longNameQuoteFault({provider.stateText()});
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            return;
        }
        ClassLogSpy logged;
        ModalScript modals;
        modals.answer(0);
        emit provider.scripted()->commandsUnconfirmed({what == "tag" ? longName : QStringLiteral("K1.Cmd")});
        QTRY_COMPARE_WITH_TIMEOUT(modals.seen().size(), 1, 5000);
        QCOMPARE(logged.count(QStringLiteral("не подтверждены")), 1);
        QStringList texts = logged.entries();
        texts << modals.seen().at(0).text;
        const QString fault = wemtest::longNameQuoteFault(texts);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void acceptsOnlyAProvidersGroupAsParent()
    {
        ScriptedProvider provider(log);
        TestComponent other;
        QVERIFY(!provider.canBeChildOf(&other, 1));
        QVERIFY(!provider.canBeChildOf(nullptr, 1));
        DataProvidersGroup group;
        QVERIFY(provider.canBeChildOf(&group, 1));
        QVERIFY(provider.parent() == nullptr); // only asked
        QVERIFY(provider.canBeChildOf(&group, 0));
        QVERIFY(provider.parent() == &group);
        provider.setParent(nullptr);
    }

    void answersForTheProcessServerInterface()
    {
        ScriptedProvider provider(log);
        QVERIFY(qobject_cast<IWemProcessServer *>(&provider) == static_cast<IWemProcessServer *>(&provider));
        QVERIFY(provider.qt_metacast("wem.processcontroller.IWemProcessServer/1.0"));
    }
};

WEM_TEST_MAIN(TestProviderThread)
#include "tst_providerthread.moc"
