/*
 * Drives the controller's connection cycle with fake clients, servers and a service, and checks
 * what each tick causes and in what order. A client's wish moves the state from 0 (idle) through 1
 * (connection requested) and 2 (connecting) to 3 (working), and its withdrawal leads through 4
 * (disconnect requested) back to 0, with 5 seen inside the disconnect step. Some tests call tick()
 * by hand, others start the controller and advance the test clock, which brings one tick a second.
 * State texts pause the tick and let events in, so several tests hook the fake client's
 * onShowMessage to act in the middle of a step. Such a hook has to be set before the tick that
 * shows the text.
 */
#include "tests/support/wemtest.h"

#include "core/iwemprocessclient.h"
#include "core/iwemprocessserver.h"
#include "core/processcontroller.h"
#include "core/signalreorderer.h"
#include "core/wemclock.h"
#include "core/wemmodal.h"
#include "core/wemsettings.h"
#include "tests/support/fakemessagestore.h"
#include "tests/support/fakeprocessclient.h"
#include "tests/support/fakeprocessserver.h"
#include "tests/support/modalscript.h"
#include "tests/support/platformclick.h"
#include "tests/support/refreshprobe.h"
#include "tests/support/stallmeter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <memory>

namespace {

// These are lines as the fake client logs them: "show ", the title, a bar, the text. The titles
// end with a space, hence the space before the bar, and an empty title with an empty text hides
// the box.
const QString serviceTexts = QStringLiteral("show Выполнение служебных... |");
const QString connectingText = QStringLiteral("show Подключение... |");
const QString disconnectingText = QStringLiteral("show Отключение... |");
const QString hiddenBox = QStringLiteral("show |");

// A controller with one client, two servers (S1, S2) and one service (Svc). Everything
// that happens lands in one log, in order: the client's texts, the servers' open and
// close, and the controller's own signals.
struct Rig
{
    // Declared first and so destroyed last: the fakes go while the controller still exists.
    ProcessController controller;
    FakeProcessClient client;
    FakeProcessServer s1;
    FakeProcessServer s2;
    FakeProcessServer service;
    QStringList log;

    Rig()
    {
        s1.setObjectName("S1");
        s2.setObjectName("S2");
        service.setObjectName("Svc");
        s1.scriptedFaultText = "S1 fault";
        s1.scriptedStateText = "S1 state";
        s2.scriptedFaultText = "S2 fault";
        s2.scriptedStateText = "S2 state";
        // One list for all the fakes, so the order between different objects can be compared and
        // not just the calls of each.
        for (FakeProcessServer *server : {&s1, &s2, &service})
            server->sharedLog = &log;
        client.sharedLog = &log;
        // The loop needs four signals of one type, without arguments. A signal added here needs
        // its own branch in signalName, which would otherwise log it as beforeDisconnect.
        for (auto signal : {&ProcessController::refresh, &ProcessController::allServersConnected,
                            &ProcessController::afterConnect, &ProcessController::beforeDisconnect}) {
            QObject::connect(&controller, signal, &controller, [this, signal] { log << signalName(signal); });
        }
        // S1 is registered before S2, and the expected logs rely on that order for opening, for
        // closing and for which fault is shown.
        controller.addServer(&s1);
        controller.addServer(&s2);
        controller.addService(&service);
        controller.addClient(&client);
    }

    static QString signalName(void (ProcessController::*signal)())
    {
        if (signal == &ProcessController::refresh)
            return "refresh";
        if (signal == &ProcessController::allServersConnected)
            return "allServersConnected";
        if (signal == &ProcessController::afterConnect)
            return "afterConnect";
        return "beforeDisconnect";
    }

    // One tick per letter: a = the client asks for work, i = it does not; an upper-case
    // letter makes S1 faulty for that tick. Returns the log of the last tick.
    QStringList run(const QString &ticks)
    {
        // For "aaA" the first two ticks run clean and the third has S1 faulty. Each letter sets
        // both flags afresh, so a fault lasts for its own letter only. The controller keeps its
        // state between calls, so run("aaa") followed by run("aA") makes five ticks in a row.
        for (const QChar c : ticks) {
            client.active = c.toLower() == QLatin1Char('a');
            s1.fault = c.isUpper();
            log.clear();
            controller.tick();
        }
        return log;
    }
};

} // namespace

class TestProcessController : public QObject
{
    Q_OBJECT
private slots:
    void stateTable_data()
    {
        QTest::addColumn<QString>("ticks");
        QTest::addColumn<QStringList>("lastTick");
        QTest::addColumn<int>("state");

        // The service isn't in this step: it is opened a tick later at the earliest, once no
        // server reports a fault.
        const QStringList opening = {serviceTexts, connectingText, "S1 open", "S2 open"};
        // The service is closed before the servers, the reverse of opening, and the box is hidden
        // after the last close.
        const QStringList closing = {disconnectingText, "Svc close", "S1 close", "S2 close", hiddenBox, "refresh"};

        QTest::newRow("idle, inactive: only refresh") << "i" << QStringList{"refresh"} << 0;
        QTest::newRow("idle, active: connection requested") << "a" << QStringList{"refresh"} << 1;
        QTest::newRow("connect, active: texts and servers opened") << "aa" << opening << 2;
        // State 1 carries the request through: the servers are opened though the client no longer
        // asks, and the withdrawal takes effect in state 2.
        QTest::newRow("connect, inactive: the same") << "ai" << opening << 2;
        QTest::newRow("connecting without fault: services opened, connected")
            << "aaa" << QStringList{hiddenBox, "Svc open", "refresh", "allServersConnected", "afterConnect"} << 3;
        // While a fault lasts, the connecting state sends no refresh and opens no service, so no
        // component is refreshed on a half-made connection.
        QTest::newRow("connecting with a fault: its texts, no refresh")
            << "aaA" << QStringList{"show S1 fault|S1 state"} << 2;
        QTest::newRow("connecting stays while the fault lasts") << "aaAA" << QStringList{"show S1 fault|S1 state"} << 2;
        QTest::newRow("connecting after the fault ends")
            << "aaAa" << QStringList{hiddenBox, "Svc open", "refresh", "allServersConnected", "afterConnect"} << 3;
        // The stop refresh arms the service programs again for the next login.
        QTest::newRow("connecting, inactive: disconnect requested, stop refresh")
            << "aai" << QStringList{"refresh"} << 4;
        QTest::newRow("working, active: refresh, box hidden") << "aaaa" << QStringList{"refresh", hiddenBox} << 3;
        QTest::newRow("working, fault arises: only shown")
            << "aaaA" << QStringList{"refresh", "show S1 fault|S1 state"} << 3;
        // beforeDisconnect comes ahead of the refresh and a whole tick before anything is closed,
        // so its receivers still find the servers open.
        QTest::newRow("working, inactive: before disconnect, refresh, fault display")
            << "aaai" << QStringList{"beforeDisconnect", "refresh", hiddenBox} << 4;
        // The five ticks give the states 1, 2, 3, 4 and 0.
        QTest::newRow("disconnect after working") << "aaaii" << closing << 0;
        // A requested disconnect is completed first. The client's new wish counts from the next
        // idle tick.
        QTest::newRow("disconnect goes on though the client asks again") << "aaaia" << closing << 0;
        QTest::newRow("disconnect after connecting") << "aaii" << closing << 0;
        QTest::newRow("idle again after disconnecting") << "aaaiii" << QStringList{"refresh"} << 0;
        // The states run 1, 2, 3, 4, 0, 1, 2: the connection is requested anew before the servers
        // are opened again.
        QTest::newRow("back to work goes through the whole sequence") << "aaaiiaa" << opening << 2;
        QTest::newRow("connected again")
            << "aaaiiaaa" << QStringList{hiddenBox, "Svc open", "refresh", "allServersConnected", "afterConnect"}
            << 3;
    }
    void stateTable()
    {
        QFETCH(QString, ticks);
        QFETCH(QStringList, lastTick);
        QFETCH(int, state);

        // A new rig for each row, so the first letter meets state 0.
        Rig rig;
        QCOMPARE(rig.run(ticks), lastTick);
        QCOMPARE(rig.controller.state(), state);
    }

    void withoutAnActiveClientItStaysIdleAndRefreshesEverySecond_data()
    {
        QTest::addColumn<bool>("withClient");
        QTest::newRow("no clients") << false;
        QTest::newRow("a client that never asks") << true;
    }
    void withoutAnActiveClientItStaysIdleAndRefreshesEverySecond()
    {
        QFETCH(bool, withClient);
        ProcessController controller;
        FakeProcessClient client;
        FakeProcessServer server;
        controller.addServer(&server);
        if (withClient)
            controller.addClient(&client);
        int refreshes = 0;
        connect(&controller, &ProcessController::refresh, this, [&] { ++refreshes; });

        // start() doesn't tick at once: the first refresh comes after a full second, as the 999
        // and 1 millisecond steps show.
        controller.start();
        WemClock::advance(999);
        QCOMPARE(refreshes, 0);
        WemClock::advance(1);
        QCOMPARE(refreshes, 1);
        // Four more seconds bring four more ticks, 1 + 4 = 5: the test clock delivers each due
        // tick of a long step.
        WemClock::advance(4000);
        QCOMPARE(refreshes, 5);
        QCOMPARE(controller.state(), 0);
        QVERIFY(server.calls.isEmpty());
        QVERIFY(client.messages.isEmpty());
        // The client is asked once in each idle tick.
        QCOMPARE(client.isActiveCalls, withClient ? 5 : 0);
        controller.stop();
    }

    void anActiveClientGetsTheServersConnectedInThreeSeconds()
    {
        Rig rig;
        rig.client.active = true;
        rig.controller.start();

        WemClock::advance(1000);
        QCOMPARE(rig.log, QStringList{"refresh"});
        QCOMPARE(rig.controller.state(), 1);

        rig.log.clear();
        WemClock::advance(1000);
        QCOMPARE(rig.log, (QStringList{serviceTexts, connectingText, "S1 open", "S2 open"}));
        QCOMPARE(rig.controller.state(), 2);
        // The service has to wait for the tick that finds both servers without a fault.
        QCOMPARE(rig.service.openCount(), 0);

        rig.log.clear();
        WemClock::advance(1000);
        QCOMPARE(rig.log,
                 (QStringList{hiddenBox, "Svc open", "refresh", "allServersConnected", "afterConnect"}));
        QCOMPARE(rig.controller.state(), 3);

        using Texts = QList<QPair<QString, QString>>;
        // The client's own record keeps title and text apart, which the joined log lines don't.
        QCOMPARE(rig.client.messages, (Texts{{"Выполнение служебных... ", ""}, {"Подключение... ", ""}, {"", ""}}));
        rig.controller.stop();
    }

    void twoFaultyServersShowOnlyTheFirstUntilItRecovers()
    {
        Rig rig;
        rig.run("aa");
        // From here the ticks are made by hand: run() would overwrite the fault of S1 at each
        // letter and has no letter for S2.
        rig.s1.fault = true;
        rig.s2.fault = true;
        rig.client.active = true;

        rig.log.clear();
        rig.controller.tick();
        QCOMPARE(rig.log, QStringList{"show S1 fault|S1 state"});
        rig.log.clear();
        rig.controller.tick();
        QCOMPARE(rig.log, QStringList{"show S1 fault|S1 state"});

        // With S1 well again, the fault of S2 comes up and still holds the controller in state 2.
        rig.s1.fault = false;
        rig.log.clear();
        rig.controller.tick();
        QCOMPARE(rig.log, QStringList{"show S2 fault|S2 state"});
        QCOMPARE(rig.controller.state(), 2);

        rig.s2.fault = false;
        rig.log.clear();
        rig.controller.tick();
        QCOMPARE(rig.controller.state(), 3);
        // The servers were opened once; a faulty one reconnects by itself.
        QCOMPARE(rig.s1.openCount(), 1);
        QCOMPARE(rig.s2.openCount(), 1);
    }

    void aFaultWhileWorkingIsShownAndHiddenAgainWithoutLeavingWork()
    {
        Rig rig;
        rig.run("aaa");
        // A fault in state 3 changes the box alone: the refresh goes on and no server is closed or
        // opened again.
        QCOMPARE(rig.run("aA"), (QStringList{"refresh", "show S1 fault|S1 state"}));
        QCOMPARE(rig.run("a"), (QStringList{"refresh", hiddenBox}));
        QCOMPARE(rig.controller.state(), 3);
        QCOMPARE(rig.s1.closeCount(), 0);
        QCOMPARE(rig.s1.openCount(), 1);
    }

    void aClientThatStopsAskingWhileConnectingGetsTheServersClosedTwoTicksLater()
    {
        Rig rig;
        rig.run("a");
        QCOMPARE(rig.controller.state(), 1);

        // This tick runs in state 1, which opens the servers without asking the client again.
        rig.run("i");
        QCOMPARE(rig.s1.calls, QStringList{"open"});
        QCOMPARE(rig.s2.calls, QStringList{"open"});

        // State 2 notices the withdrawal but just requests the disconnect. The closing is left to
        // the next tick.
        rig.run("i");
        QCOMPARE(rig.s1.calls, QStringList{"open"});
        QCOMPARE(rig.controller.state(), 4);

        rig.run("i");
        QCOMPARE(rig.s1.calls, (QStringList{"open", "close"}));
        QCOMPARE(rig.s2.calls, (QStringList{"open", "close"}));
        // Services were never opened, but the disconnect step closes them all the same.
        QCOMPARE(rig.service.calls, QStringList{"close"});
        QCOMPARE(rig.controller.state(), 0);
    }

    void aTickInsideTheDisconnectStepDoesNothing()
    {
        Rig rig;
        // Leaves the controller in state 4, so the next tick is the disconnect step.
        rig.run("aaai");
        int stateInside = -1;
        // The hook runs inside the step's first text, before anything is closed. If the nested
        // tick did the work too, S1 would be closed twice. The -1 is replaced only if the hook has
        // run.
        rig.client.onShowMessage = [&](const QString &title) {
            if (title == QStringLiteral("Отключение... ")) {
                stateInside = rig.controller.state();
                rig.controller.tick();
            }
        };
        rig.run("i");
        QCOMPARE(stateInside, 5);
        QCOMPARE(rig.s1.closeCount(), 1);
        QCOMPARE(rig.controller.state(), 0);
    }

    void stopWhileWorkingEndsTheCycleWithoutBeforeDisconnect()
    {
        Rig rig;
        rig.client.active = true;
        rig.controller.start();
        QVERIFY(rig.controller.isRunning());
        WemClock::advance(3000);
        QCOMPARE(rig.controller.state(), 3);

        rig.log.clear();
        // stop() returns to state 0 at once and sends no signal. The five seconds after it show
        // that no tick is left over.
        rig.controller.stop();
        QVERIFY(!rig.controller.isRunning());
        QCOMPARE(rig.controller.state(), 0);
        WemClock::advance(5000);
        QVERIFY(!rig.log.contains("beforeDisconnect"));
        QVERIFY(rig.log.isEmpty());
        // Closing is the providers' own business in their workStop.
        QCOMPARE(rig.s1.closeCount(), 0);
    }

    void stopInsideAStateTextEndsTheTick()
    {
        Rig rig;
        // One tick to reach state 1, so that the next one shows the texts and then opens the
        // servers.
        rig.run("a");
        // The operator's exit processed while the controller waits in its text.
        rig.client.onShowMessage = [&](const QString &title) {
            if (title == QStringLiteral("Подключение... "))
                rig.controller.stop();
        };
        rig.run("a");
        // After a text returns, the tick has to look whether it was stopped meanwhile. Going on
        // would open servers that no later tick would close.
        QCOMPARE(rig.s1.openCount(), 0);
        QCOMPARE(rig.s2.openCount(), 0);
        QCOMPARE(rig.controller.state(), 0);
    }

    void deletingTheControllerInsideAStateTextEndsTheTick()
    {
        // On the heap, because the hook deletes it in the middle of its own tick.
        auto *controller = new ProcessController;
        QPointer<ProcessController> guard(controller);
        FakeProcessClient client;
        FakeProcessServer server;
        controller->addClient(&client);
        controller->addServer(&server);
        client.active = true;
        controller->tick();
        // The controller goes while its tick and its showMessage are still on the stack, so
        // neither may touch a member once the client's call has returned. The QPointer becomes
        // null by itself, which the test checks afterwards.
        client.onShowMessage = [&](const QString &) { delete guard.data(); };
        controller->tick();
        QVERIFY(guard.isNull());
        QCOMPARE(server.openCount(), 0);
        // Just the first of the step's two texts was shown: the tick ended there.
        QCOMPARE(client.messages.size(), 1);
    }

    void theFirstActiveClientEndsTheAskingAndEveryClientSeesTheTexts()
    {
        ProcessController controller;
        FakeProcessClient first;
        FakeProcessClient second;
        controller.addClient(&first);
        controller.addClient(&second);
        first.active = true;
        controller.tick();
        // One wish is enough, so the second client isn't asked in this tick. The texts of the next
        // tick go to both.
        QCOMPARE(first.isActiveCalls, 1);
        QCOMPARE(second.isActiveCalls, 0);
        QCOMPARE(controller.state(), 1);

        controller.tick();
        QCOMPARE(first.messages, second.messages);
        QCOMPARE(first.messages.size(), 2);
    }

    void showMessagePausesFiftyMillisecondsAndProcessesPendingEvents()
    {
        ProcessController controller;
        FakeProcessClient client;
        controller.addClient(&client);
        bool delivered = false;
        // A queued call runs only when the event loop turns, so it shows that showMessage
        // processes events before it returns.
        QMetaObject::invokeMethod(this, [&] { delivered = true; }, Qt::QueuedConnection);
        const qint64 before = WemClock::elapsedMs();

        controller.showMessage("Title", "Text");

        // Exactly 50, since the test clock moves by the length of the pause and not by the time
        // the code takes.
        QCOMPARE(WemClock::elapsedMs() - before, qint64(50));
        QVERIFY(delivered);
        QCOMPARE(client.messages, (QList<QPair<QString, QString>>{{"Title", "Text"}}));
    }

    // A click that comes while a tick pauses for a state text is handled once the tick has
    // ended, not inside it: the window it opens (the exit's question) then runs while the
    // cycle goes on, a tick a second, where a window opened inside the tick would hold every
    // later tick (the clock, the values, the alarms) until the operator closed it. The
    // click is not lost on the way. The pause turns the loop one way on the test clock and
    // another on the real one, where it sleeps until something comes: both leave the click
    // waiting.
    void aClickDuringAStateTextOpensItsWindowAfterTheTickAndTheCycleGoesOn_data()
    {
        QTest::addColumn<bool>("realClock");
        QTest::newRow("test clock") << false;
        QTest::newRow("real clock") << true;
    }
    void aClickDuringAStateTextOpensItsWindowAfterTheTickAndTheCycleGoesOn()
    {
        QFETCH(bool, realClock);
        if (realClock)
            WemClock::useRealClock();
        // Puts the test clock back on every way out, including a failed check that returns early.
        // Otherwise the tests after this one would run on real time.
        const auto testClock = qScopeGuard([] { WemClock::useTestClock(); });
        ProcessController controller;
        FakeProcessClient client;
        client.active = true;
        controller.addClient(&client);
        int refreshes = 0;
        connect(&controller, &ProcessController::refresh, this, [&] { ++refreshes; });

        QWidget screen;
        screen.resize(300, 200);
        QPushButton exit(QStringLiteral("Выход"), &screen);
        exit.setGeometry(20, 20, 120, 30);
        screen.show();
        connect(&exit, &QPushButton::clicked, this, [&] {
            WemModal::messageBox(&screen, QMessageBox::Question, QStringLiteral("WEM"),
                                 QStringLiteral("Завершить работу?"), QMessageBox::Yes | QMessageBox::No);
        });
        // Both start with failing values, so a window that never opens can't pass for a good one.
        bool openedInTick = true;
        int refreshesWhileOpen = -1;
        ModalScript modals;
        // The script runs this in place of the operator while the window is open, and the returned
        // button closes it.
        modals.answer([&](QDialog *) {
            openedInTick = controller.isInTick();
            const int before = refreshes;
            // The operator reads the question for three seconds. On the real clock, three
            // ticks; a window opened inside the tick holds them, no use waiting then.
            if (!realClock)
                WemClock::advance(3000);
            else if (!openedInTick)
                // Short of three when it gives up: the count below fails the test.
                (void)QTest::qWaitFor([&] { return refreshes - before >= 3; }, 20000);
            refreshesWhileOpen = refreshes - before;
            return int(QMessageBox::No);
        });
        bool clicked = false;
        // The click is queued from inside the text, so it reaches the loop during the pause that
        // follows. The flag keeps it to one click.
        client.onShowMessage = [&](const QString &title) {
            if (title == QStringLiteral("Подключение... ") && !clicked) {
                clicked = true;
                wemtest::queuePlatformClick(&exit);
            }
        };

        controller.start();
        // The first tick asks for the connection, the second makes it, with its texts.
        if (realClock) {
            QTRY_VERIFY_WITH_TIMEOUT(clicked, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(modals.seen().size(), 1, 30000);
        } else {
            // Two ticks: the second shows the text and queues the click, which is still waiting
            // when advance returns.
            WemClock::advance(2000);
            QVERIFY(clicked);
            QCoreApplication::processEvents();
        }
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).text, QStringLiteral("Завершить работу?"));
        // The window opens after the second tick, and three seconds bring ticks three to five,
        // each with a refresh. If it had opened inside a tick, the nested ticks would do nothing
        // and the count would stay 0.
        QCOMPARE(refreshesWhileOpen, 3);
        QVERIFY(!openedInTick);
        // The third tick, run while the question was open, completed the connection.
        QCOMPARE(controller.state(), int(ProcessController::Working));
        controller.stop();
    }

    // An answer that a step's state text lets through (a worker's answer, a timer) and
    // that opens a window waits for the step's end when it goes through outsideTick: the
    // window opens outside the tick, the cycle goes on while it is open, and a call whose
    // context went is dropped. Outside a step it runs at once.
    void whatWaitsForTheTickOpensItsWindowAfterItAndTheCycleGoesOn()
    {
        ProcessController controller;
        FakeProcessClient client;
        client.active = true;
        controller.addClient(&client);
        int refreshes = 0;
        connect(&controller, &ProcessController::refresh, this, [&] { ++refreshes; });
        bool ranAtOnce = false;
        // No tick is under way yet, so the call runs before outsideTick returns.
        ProcessController::outsideTick(this, [&] { ranAtOnce = true; });
        QVERIFY(ranAtOnce);

        QStringList order;
        bool openedInTick = true;
        int refreshesWhileOpen = -1;
        ModalScript modals;
        modals.answer([&](QDialog *) {
            // Asks about ticks of any controller, as outsideTick does: it takes a context object
            // and no controller.
            openedInTick = ProcessController::isAnyTickUnderWay();
            const int before = refreshes;
            // The operator reads the alarm for three seconds.
            WemClock::advance(3000);
            refreshesWhileOpen = refreshes - before;
            return int(QMessageBox::Ok);
        });
        auto gone = std::make_unique<QObject>();
        bool posted = false;
        client.onShowMessage = [&](const QString &title) {
            if (title != QStringLiteral("Подключение... ") || posted)
                return;
            posted = true;
            // Answers queued now are delivered by the state text's pause, inside the tick.
            QMetaObject::invokeMethod(
                this,
                [&] {
                    // Three calls are handed over in one go. "asked" comes first in the list
                    // because none of them has run by the time the queued answer ends.
                    ProcessController::outsideTick(this, [&] {
                        order << "alarm";
                        WemModal::messageBox(nullptr, QMessageBox::Warning, QStringLiteral("WEM"),
                                             QStringLiteral("База данных не отвечает."), QMessageBox::Ok);
                    });
                    // Waits behind the alarm, so it runs after the operator has closed that window
                    // and not while it is open.
                    ProcessController::outsideTick(this, [&] { order << "after the alarm"; });
                    ProcessController::outsideTick(gone.get(), [&] { order << "of a context gone"; });
                    // The context dies after its call was accepted and before the tick ends, so
                    // the call has to be dropped at delivery.
                    gone.reset();
                    order << "asked";
                },
                Qt::QueuedConnection);
        };

        controller.start();
        // The first tick asks for the connection, the second makes it, with its texts.
        WemClock::advance(2000);
        QVERIFY(posted);
        QCoreApplication::processEvents();
        // The calls kept their order, and the one whose context went is missing.
        QCOMPARE(order, QStringList({"asked", "alarm", "after the alarm"}));
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(!openedInTick);
        QCOMPARE(refreshesWhileOpen, 3);
        controller.stop();
    }

    // The pause of a state text turns the event loop: the GUI thread never sleeps in it.
    // On the real clock, where the pause takes its time.
    void theStateTextPauseKeepsTheGuiThreadTurning()
    {
        WemClock::useRealClock();
        const auto testClock = qScopeGuard([] { WemClock::useTestClock(); });
        ProcessController controller;
        FakeProcessClient client;
        controller.addClient(&client);
        // The counter runs through the whole program, so just the difference over the four texts
        // counts.
        const int sleepsBefore = WemClock::eventLoopSleeps();
        QElapsedTimer took;
        took.start();
        for (int i = 0; i < 4; ++i)
            controller.showMessage(QStringLiteral("Подключение... "), QString());
        const int sleeps = WemClock::eventLoopSleeps() - sleepsBefore;
        // Four pauses of 50 milliseconds take at least 200. This rules out a pause that passes the
        // sleep check by not waiting at all.
        QVERIFY2(took.elapsed() >= 4 * 50, qPrintable(QString::number(took.elapsed())));
        QVERIFY2(sleeps == 0, qPrintable(QStringLiteral("the GUI thread was put to sleep %1 times").arg(sleeps)));
    }

    void refreshReachesTheGroupsInOrderEachInRegistrationOrder()
    {
        ProcessController controller;
        QStringList log;
        // The number is the group given to the probe. Group 0 comes first and 1 second, while 2, 5
        // and -1 share the last place, where v1, v2 and v3 keep their order of registration. The
        // mixed list would show up a plain registration order.
        const QList<QPair<QString, int>> probes = {{"v1", 2}, {"e1", 0}, {"m1", 1}, {"e2", 0},
                                                   {"v2", 5}, {"m2", 1}, {"v3", -1}};
        std::vector<std::unique_ptr<RefreshProbe>> owned;
        for (const auto &p : probes) {
            owned.emplace_back(new RefreshProbe(p.second));
            owned.back()->setObjectName(p.first);
            owned.back()->sharedLog = &log;
            owned.back()->start(&controller);
        }
        controller.start();
        WemClock::advance(1000);
        QCOMPARE(log, (QStringList{"e1", "e2", "m1", "m2", "v1", "v2", "v3"}));
        controller.stop();
    }

    void componentsRegisteredAfterStartAreNotRefreshed()
    {
        ProcessController controller;
        RefreshProbe early(0);
        RefreshProbe late(0);
        early.start(&controller);
        controller.start();
        // The components to refresh are settled by start(), so one registered later gets nothing
        // from the two ticks below.
        late.start(&controller);
        WemClock::advance(2000);
        QCOMPARE(early.refreshCount, 2);
        QCOMPARE(late.refreshCount, 0);
        controller.stop();
    }

    void setUpEmptiesTheListsOpensTheSettingsAndKeepsTheStore()
    {
        // The rig comes with its client, servers and service registered, so there is something for
        // setUp to empty.
        Rig rig;
        FakeMessageStore store;
        // The folder is made first, and the relative paths given to setUp are expected under the
        // test's work folder.
        QDir(wemtest::workDir()).mkpath("plant.d");
        rig.controller.setUp("plant.d/main.project.ini", "wemadmin.ini", &store);

        QCOMPARE(rig.controller.messageStore(), static_cast<IWemMessageStore *>(&store));
        QCOMPARE(rig.controller.projectFolder(), QDir(wemtest::workDir()).absoluteFilePath("plant.d"));

        rig.controller.projectSettings()->setValue("Project/Port", "Speed", 9600);
        // sync() writes the value to disk, so the file is there for the checks below.
        rig.controller.projectSettings()->sync();
        rig.controller.adminSettings()->setValue("Admin", "Key", 1);
        rig.controller.adminSettings()->sync();
        QVERIFY(QFile::exists(QDir(wemtest::workDir()).filePath("plant.d/main.project.ini")));
        QVERIFY(QFile::exists(QDir(wemtest::workDir()).filePath("wemadmin.ini")));

        // The old server, service and client are gone: nobody asks, nothing is opened.
        rig.client.active = true;
        // Two ticks, because with the old lists the first would request the connection and the
        // second would open S1.
        rig.controller.tick();
        rig.controller.tick();
        QCOMPARE(rig.client.isActiveCalls, 0);
        QCOMPARE(rig.s1.openCount(), 0);
        QCOMPARE(rig.controller.state(), 0);
    }

    void withoutSetUpTheSettingsHaveNoFile()
    {
        ProcessController controller;
        // Both settings objects are there before setUp, but with no file behind them a read gives
        // an invalid value.
        QVERIFY(controller.projectSettings());
        QVERIFY(controller.adminSettings());
        QVERIFY(!controller.projectSettings()->value("A", "B", 1).isValid());
        QVERIFY(controller.messageStore() == nullptr);
        QCOMPARE(controller.state(), 0);
        QVERIFY(!controller.isRunning());
    }
};

WEM_TEST_MAIN(TestProcessController)
#include "tst_processcontroller.moc"
