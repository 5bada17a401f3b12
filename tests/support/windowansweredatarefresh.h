#pragma once

#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/workerthreads.h"
#include "tests/support/fakeprocessclient.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <functional>

// A controller at work, somebody logged in, each of its steps ending with a state text
// that lets events through. From holdEachRefresh() on, each refresh waits until the
// workers have answered, so that their answers are there when the step's state text lets
// events through. window() answers the window such an answer opens: it notes whether the
// window opened inside a step, and counts the refreshes made while it is open.
//
//     WindowAnsweredAtARefresh watch(controller);   // a working one, or:
//     QVERIFY(watch.startWorking());                 // a controller of the test's own
//     watch.holdEachRefresh();
//     modals.answer(watch.window(QDialog::Accepted));
//     ... the click; WindowAnsweredAtARefresh::tick();
//     QVERIFY(!watch.openedInTick);
//     QCOMPARE(watch.refreshesWhileOpen, 3);
struct WindowAnsweredAtARefresh
{
    ProcessController &controller;
    FakeProcessClient station;
    // The connections go with the fixture.
    QObject connections;
    QMetaObject::Connection held;
    int refreshes = 0;
    bool openedInTick = true;
    int refreshesWhileOpen = -1;

    explicit WindowAnsweredAtARefresh(ProcessController &working)
        : controller(working)
    {
        station.active = true;
        controller.addClient(&station);
        QObject::connect(&controller, &ProcessController::refresh, &connections, [this] { ++refreshes; });
    }
    // Steps of the controller's cycle on the virtual clock.
    static void tick(int cycles = 1)
    {
        for (int i = 0; i < cycles; ++i)
            WemClock::advance(1000);
    }
    // Starts a controller of the test's own, which has no server, and steps it until it works.
    bool startWorking()
    {
        controller.start();
        tick(3);
        return controller.state() == ProcessController::Working;
    }
    void holdEachRefresh()
    {
        held = QObject::connect(&controller, &ProcessController::refresh, &connections, [] {
            QElapsedTimer waited;
            waited.start();
            while (WorkerThreads::running() > 0 && waited.elapsed() < 5000)
                QThread::msleep(1);
        });
    }
    std::function<int(QDialog *)> window(int result)
    {
        return [this, result](QDialog *) {
            openedInTick = controller.isInTick();
            QObject::disconnect(held);
            const int before = refreshes;
            tick(3);
            refreshesWhileOpen = refreshes - before;
            return result;
        };
    }
};
