// The serial-port provider with its thread: opening the line (or emulating it), polling
// only its modules once per cycle, the state texts and the reconnection, the tag
// interface of a line without tags, settings and copies, and how the thread is stopped
// before the modules are rebuilt or go.

#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "core/dataprovidersgroup.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/wemsettings.h"
#include "providers/comm/comport.h"
#include "providers/comm/comportthread.h"
#include "providers/comm/cpmdat3.h"
#include "providers/comm/cpmtermo5.h"
#include "providers/comm/cpmtermomln.h"
#include "tests/support/clockdrive.h"
#include "tests/support/testcomponents.h"
#include "tools/modulesim/modulesim.h"

#include <QFile>
#include <QPointer>

#include <memory>

using wemtest::advanceUntil;

namespace {

struct Line
{
    ModuleSim sim;
    DataProvidersGroup group;
    QPointer<ComPort> port = new ComPort;
    ProcessController controller;

    Line()
    {
        group.setObjectName("Providers");
        port->setObjectName("Line");
        group.addChild(port);
        controller.setUp(wemtest::workDir() + "/" + QTest::currentTestFunction() + ".ini", wemtest::workDir() + "/admin.ini", nullptr);
    }
    ~Line() { delete port; }
    template<typename Module>
    Module *add(int address, const char *name)
    {
        auto *m = new Module;
        m->setObjectName(name);
        m->setAdress(uint(address));
        m->setTimeOut(300);
        port->addChild(m);
        return m;
    }
    bool simulate(const char *config)
    {
        QString error;
        if (!sim.parseConfig(QString::fromLatin1(config), &error) || !sim.start(&error))
            return false;
        port->setPortName(sim.slavePath("line"));
        return true;
    }
    int polls() const { return port->thread()->pollCount(); }
};

} // namespace

class TestComPort : public QObject
{
    Q_OBJECT
private slots:
    void init() { WemClock::useTestClock(); }

    void pollsOnlyItsOwnModules()
    {
        Line line;
        QVERIFY(line.simulate("line line\ndat 2\ndat 3\n"));
        auto *dat = line.add<CpmDat3>(2, "Dat");
        auto *other = new TestComponent;
        other->setObjectName("NoModule");
        QVERIFY(line.port->canAddChild(other));
        line.port->addChild(other);
        line.port->start(&line.controller);
        QCOMPARE(line.port->tagIndex("x"), int(IWemCurrentTag::TagsNotLoaded));
        line.port->open();
        QVERIFY(line.port->isOpen());
        QVERIFY(line.port->isOnline());
        QVERIFY(!line.port->isFault());
        QCOMPARE(line.port->stateText(), QStringLiteral("Line(%1)\n").arg(line.port->portName()));
        QVERIFY(advanceUntil([&] { return line.polls() >= 2; }));
        QVERIFY(!dat->noLink());
        QVERIFY(line.sim.requestCount("line", 2) >= 10); // five requests a poll
        QCOMPARE(line.sim.requestCount("line", 3), 0);
        // The tags of a line without tags.
        QVERIFY(line.port->isReady());
        QCOMPARE(line.port->tagIndex("Dat"), int(IWemCurrentTag::NoSuchTag));
        QCOMPARE(line.port->tagType(0), int(IWemCurrentTag::TagInt));
        QCOMPARE(line.port->getInt(0), 0);
        QCOMPARE(line.port->getString(0), QString());
        line.port->writeValue(0, 5);
        QCOMPARE(line.port->readValue(0), 0);
        QVERIFY(qobject_cast<IWemCurrentTag *>(line.port.data()));
        QVERIFY(line.port->qt_metacast("wem.processcontroller.IWemProcessServer/1.0"));

        // A module that stops answering marks itself; the line stays up.
        QVERIFY(line.sim.setSilent("line", 2, true));
        const int before = line.polls();
        QVERIFY(advanceUntil([&] { return line.polls() > before + 1; }));
        QVERIFY(dat->noLink());
        QVERIFY(line.port->isOnline());

        line.port->close();
        QVERIFY(advanceUntil([&] { return !line.port->isOpen(); }));
        QVERIFY(!line.port->isOnline());
    }

    void missingPortIsRetriedAfterFiveSeconds()
    {
        Line line;
        line.port->setPortName("/dev/no-such-port");
        line.port->start(&line.controller);
        line.port->open();
        QCOMPARE(line.port->thread()->currentState(), int(ProviderThread::Waiting));
        QVERIFY(line.port->isFault());
        QCOMPARE(line.port->faultText(), QStringLiteral("Ошибка COM-порта!"));
        QCOMPARE(line.port->stateText(), QStringLiteral("Line(/dev/no-such-port)\nОжидание переподключения..."));
        // Just over five seconds later the next attempt is made, and fails again.
        QVERIFY(advanceUntil([&] { return WemClock::elapsedMs() > 5600; }));
        QVERIFY(line.port->isFault());
        line.port->close();
        QVERIFY(advanceUntil([&] { return !line.port->isOpen(); }));
        QVERIFY(!line.port->isFault());
    }

    // The port appears while the line waits: the next attempt, just over five seconds
    // after the failed one and not before, opens it and the modules are polled.
    void lineComesUpOnTheRetry()
    {
        Line line;
        QVERIFY(line.simulate("line line\ndat 2\n"));
        auto *dat = line.add<CpmDat3>(2, "Dat");
        const QString link = wemtest::workDir() + "/bench-line";
        QFile::remove(link);
        line.port->setPortName(link);
        line.port->start(&line.controller);
        line.port->open();
        QVERIFY(line.port->isFault());
        const qint64 failedAt = WemClock::elapsedMs();
        QVERIFY(QFile::link(line.sim.slavePath("line"), link));
        QVERIFY(!advanceUntil([&] { return line.port->isOnline(); }, 4900));
        QVERIFY(advanceUntil([&] { return line.port->isOnline(); }, 2000));
        QVERIFY(WemClock::elapsedMs() - failedAt > 5000);
        QVERIFY(!line.port->isFault());
        QVERIFY(advanceUntil([&] { return !dat->noLink(); }));
        line.port->close();
        QVERIFY(advanceUntil([&] { return !line.port->isOpen(); }));
        QFile::remove(link);
    }

    void emulationNeedsNoPort()
    {
        Line line;
        line.port->setEmulation(true);
        line.port->setPortName("/dev/no-such-port");
        auto *st5 = line.add<CpmTermo5>(1, "St5");
        auto *dat = line.add<CpmDat3>(2, "Dat");
        line.port->start(&line.controller);
        line.port->open();
        QVERIFY(line.port->isOnline());
        QVERIFY(advanceUntil([&] { return line.polls() >= 1; }));
        // The thermometry module walks its emulated temperatures; the discrete one keeps
        // its readings untouched.
        QVERIFY(!st5->noLink());
        QVERIFY(st5->temperature(0, 0) < 3000.0f);
        QVERIFY(dat->noLink());
        QCOMPARE(dat->channelValue(0), 0);
        line.port->close();
        QVERIFY(advanceUntil([&] { return !line.port->isOpen(); }));
    }

    void disabledLineIsNeverStarted()
    {
        Line line;
        line.port->setEnable(false);
        line.port->setEmulation(true);
        line.port->start(&line.controller);
        line.port->open();
        QVERIFY(!line.port->isOpen());
        QVERIFY(!line.port->isOnline());
    }

    void settingsAndCopy()
    {
        Line line;
        line.port->setPortName("/dev/ttyS7");
        line.port->saveRuntimeSettings(); // not running: nothing
        line.controller.projectSettings()->setValue(line.port->fullName(), "portName", "/dev/ttyS3");
        line.controller.projectSettings()->setValue(line.port->fullName(), "emulation", true);
        line.port->start(&line.controller);
        QCOMPARE(line.port->portName(), QStringLiteral("/dev/ttyS3"));
        QVERIFY(line.port->emulation());
        QVERIFY(line.port->enable());
        line.port->setEnable(false);
        line.port->saveRuntimeSettings();
        QCOMPARE(line.controller.projectSettings()->value(line.port->fullName(), "enable").toBool(), false);

        ComPort copy;
        line.port->copyContentTo(&copy);
        QCOMPARE(copy.portName(), QStringLiteral("/dev/ttyS3"));
        QVERIFY(copy.enable());
        QVERIFY(!copy.emulation());
        CpmDat3 dat;
        QVERIFY(dat.canBeChildOf(line.port, 0));
        QVERIFY(!dat.canBeChildOf(&line.group, 0));
    }

    // The thread has left run before a new start rebuilds the MLN sensor lists, and before
    // a module goes.
    void threadStopsBeforeModulesAreRebuiltOrGo()
    {
        Line line;
        QVERIFY(line.simulate("line line\nmln 2 sensor 0 28FF000000000001 21.5\ndat 3\n"));
        auto *mln = line.add<CpmTermoMLN>(2, "Mln");
        mln->setSens00({"28FF000000000001"});
        auto *dat = line.add<CpmDat3>(3, "Dat");
        line.port->start(&line.controller);
        line.port->open();
        const bool polled = advanceUntil([&] { return line.polls() >= 3; });
        QVERIFY2(polled, qPrintable(QStringLiteral("state %1 path %2 polls %3 mln %4 dat %5").arg(line.port->thread()->currentState()).arg(line.port->portName()).arg(line.polls()).arg(line.sim.requestCount("line", 2)).arg(line.sim.requestCount("line", 3))));
        QCOMPARE(mln->temperature(0, 0), 21.5f);

        line.port->start(&line.controller);
        QVERIFY(!line.port->isOpen());
        QCOMPARE(mln->sensorCount(0), 1);
        line.port->open();
        QVERIFY(advanceUntil([&] { return line.polls() >= 2; }));

        QPointer<CpmDat3> going(dat);
        delete dat;
        QVERIFY(!going);
        QVERIFY(!line.port->isOpen());
        QCOMPARE(line.port->modules().size(), 1);
        const int requests = line.sim.requestCount("line", 3);
        line.port->open();
        const int before = line.polls();
        QVERIFY(advanceUntil([&] { return line.polls() > before + 1; }));
        QCOMPARE(line.sim.requestCount("line", 3), requests);
    }

    // A module deleted while its line polls it: once its base is being destroyed, its
    // own members are gone and its poll is the base's pure one. The line's thread is
    // stopped before that, while the module is still whole.
    // Every module class a project can hold, so that a new one that forgets to stop the
    // poll in its own destructor fails here.
    void pollStopsWhileADeletedModuleIsWhole_data()
    {
        QTest::addColumn<QByteArray>("className");
        registerComponentClasses();
        int kinds = 0;
        for (const QMetaObject *kind : componentClasses()) {
            if (kind != &ComPortModule::staticMetaObject && kind->inherits(&ComPortModule::staticMetaObject)) {
                QTest::newRow(kind->className()) << QByteArray(kind->className());
                ++kinds;
            }
        }
        QVERIFY2(kinds >= 6, "the module classes are not registered");
    }
    void pollStopsWhileADeletedModuleIsWhole()
    {
        QFETCH(QByteArray, className);
        Line line;
        line.port->setEmulation(true);
        auto *module = qobject_cast<ComPortModule *>(createComponent(className.constData()));
        QVERIFY(module);
        module->setObjectName("Module");
        line.port->addChild(module);
        line.port->start(&line.controller);
        line.port->open();
        QVERIFY(advanceUntil([&] { return line.polls() >= 2; }));
        // The module says it goes while still whole, and by then its line polls it no more.
        QByteArray wholeAs;
        int pollsWhenGoing = -1;
        bool runningWhenGoing = true;
        connect(module, &ComPortModule::aboutToGo, this, [&] {
            wholeAs = module->metaObject()->className();
            runningWhenGoing = line.port->thread()->isRunning();
            pollsWhenGoing = line.polls();
            // Were the thread still running on a module already cut down to its base,
            // this round would call the pure poll.
            if (runningWhenGoing)
                advanceUntil([&] { return line.polls() > pollsWhenGoing; });
        });
        delete module;
        QVERIFY(pollsWhenGoing >= 2);
        QCOMPARE(wholeAs, className);
        QVERIFY(!runningWhenGoing);
        QVERIFY(line.port->modules().isEmpty());
    }
};

WEM_TEST_MAIN(TestComPort)
#include "tst_comport.moc"
