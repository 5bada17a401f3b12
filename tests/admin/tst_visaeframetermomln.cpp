// The MLN sensor tool against the module simulator on a pseudo terminal: the search lists
// the line's codes in order and stops, the configured codes follow, a code in any
// spelling is measured and its scratchpad shown, bad codes and failing lines are told.

#include "tests/support/clockdrive.h"
#include "tests/support/modalscript.h"
#include "tests/support/wemtest.h"

#include "admin/visaeframetermomln.h"
#include "core/dataprovidersgroup.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "providers/comm/comport.h"
#include "providers/comm/cpmtermomln.h"
#include "tools/modulesim/modulesim.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Works the sensor frame through its buttons and list against a simulated line, then compares the
// listed codes, scratchpad fields and message boxes. MlnBench joins simulator, port, module and
// frame. A test on the line calls simulate() first, because that points the port at the pseudo
// terminal. Searches and measurements go on after the click or row change that starts them, so
// waitIdle() paces the test clock until the frame is free. A ModalScript has to exist, with its
// answers queued, before the step that may open a message.
struct MlnBench
{
    ModuleSim sim;
    DataProvidersGroup group;
    ComPort *port = new ComPort;
    CpmTermoMLN *module = new CpmTermoMLN;
    // Declared last, so destroyed first: the frame goes while the module it was given and the
    // group above it still exist.
    VisAEFrameTermoMLN frame;

    MlnBench()
    {
        group.setObjectName("Providers");
        port->setObjectName("Bench");
        group.addChild(port);
        module->setObjectName("Mln");
        // Matches "mln 2" in the simulated line; the "silence" row moves the module to 9 to get no
        // reply.
        module->setAdress(2);
        module->setTimeOut(100);
        port->addChild(module);
        frame.setModule(module);
    }
    bool simulate()
    {
        QString error;
        // start() runs only when the configuration parsed. The port gets its name after both
        // succeeded, and "bench" must be the line name used in the configuration.
        if (!sim.parseConfig("line bench\nmln 2 sensor 0 28FF000000000001 21.5 sensor 0 28FF00000000A002 -0.5\n",
                             &error)
            || !sim.start(&error))
            return false;
        port->setPortName(sim.slavePath("bench"));
        return true;
    }
    // The bench thread's pauses run on the test clock.
    bool waitIdle()
    {
        return wemtest::paceClockUntil([this] { return !frame.isBusy(); }, 50, 2);
    }
    // Texts from top to bottom, so comparing the result checks the order as well as the codes.
    QStringList listed() const
    {
        QStringList texts;
        for (int i = 0; i < frame.sensorList()->count(); ++i)
            texts << frame.sensorList()->item(i)->text();
        return texts;
    }
};

} // namespace

class TestVisAEFrameTermoMLN : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so every case begins on the
    // test clock.
    void init() { WemClock::useTestClock(); }

    void theSearchListsTheLinesCodesThenTheConfiguredOnes()
    {
        MlnBench bench;
        QVERIFY(bench.simulate());
        ModalScript modals;
        bench.frame.searchButton()->click();
        // Must be checked before waitIdle(): the button is disabled only while the search runs.
        QVERIFY(!bench.frame.searchButton()->isEnabled());
        QVERIFY(bench.waitIdle());
        QCOMPARE(modals.seen().size(), 0);
        QCOMPARE(bench.listed(), QStringList({"28 FF 00 00 00 00 00 01", "28 FF 00 00 00 00 A0 02"}));
        QVERIFY(bench.frame.searchButton()->isEnabled());
        // The second found sensor again, in lower case with other spacing.
        bench.module->setSens00({"28ff 0000 0000 a002"});
        bench.frame.configButton()->click();
        // Configured codes are appended without merging duplicates: two found plus one configured
        // makes 3.
        QCOMPARE(bench.listed().size(), 3);
    }

    void aCodeInAnySpellingIsMeasured()
    {
        MlnBench bench;
        QVERIFY(bench.simulate());
        bench.module->setSens00({"28ff00000000 0001"});
        bench.frame.configButton()->click();
        ModalScript modals;
        // Selecting the row is what starts the measurement; row 0 is the configured code, as no
        // search filled the list.
        bench.frame.sensorList()->setCurrentRow(0);
        QVERIFY(bench.waitIdle());
        QCOMPARE(modals.seen().size(), 0);
        // 21.5 °C is 0x0158 in sixteenths.
        QCOMPARE(bench.frame.scratchField(1)->text(), QString("58"));
        // The low byte comes first: 21.5 × 16 = 344 = 0x0158, so field 1 shows 58 and field 2
        // shows 01.
        QCOMPARE(bench.frame.scratchField(2)->text(), QString("01"));
        // The edit keeps the configured spelling, not a normalized one.
        QCOMPARE(bench.frame.sensorEdit()->text(), QString("28ff00000000 0001"));
    }

    void badCodesAreRefused_data()
    {
        // One digit short of sixteen, one too many, and the right length with a character that is
        // not hexadecimal, so length and alphabet are tested apart.
        QTest::addColumn<QString>("code");
        QTest::newRow("15 digits") << "28FF00000000001";
        QTest::newRow("17 digits") << "28FF0000000000011";
        QTest::newRow("a G") << "28FF00000000000G";
    }
    void badCodesAreRefused()
    {
        QFETCH(QString, code);
        MlnBench bench;
        QVERIFY(bench.simulate());
        bench.module->setSens00({code});
        bench.frame.configButton()->click();
        ModalScript modals;
        modals.answer(1);
        bench.frame.sensorList()->setCurrentRow(0);
        // No waitIdle() here: the refusal must have been shown by the time setCurrentRow()
        // returns, with no exchange begun.
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, QString("Неверный номера датчика."));
        QVERIFY(!bench.frame.isBusy());
    }

    void failingLinesAreTold_data()
    {
        QTest::addColumn<QString>("portName");
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("message");
        // The first row fails at opening, with a correct address. In the second the empty name
        // keeps the simulator's port, which opens, but no module answers at 9.
        QTest::newRow("no port") << "/dev/wem-no-such-port" << 2 << "Ошибка открытия порта.";
        QTest::newRow("silence") << "" << 9 << "Ошибка выполнения запроса.";
    }
    void failingLinesAreTold()
    {
        QFETCH(QString, portName);
        QFETCH(int, address);
        QFETCH(QString, message);
        MlnBench bench;
        QVERIFY(bench.simulate());
        if (!portName.isEmpty())
            bench.port->setPortName(portName);
        bench.module->setAdress(uint(address));
        ModalScript modals;
        modals.answer(1);
        bench.frame.searchButton()->click();
        QVERIFY(bench.waitIdle());
        // One failed search gives exactly one message, and afterwards the button is enabled for
        // another try.
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, message);
        QVERIFY(bench.listed().isEmpty());
        QVERIFY(bench.frame.searchButton()->isEnabled());
    }

    void withoutAModuleNothingIsOpened()
    {
        VisAEFrameTermoMLN frame;
        ModalScript modals;
        modals.answer(1);
        frame.searchButton()->click();
        QCOMPARE(modals.seen().first().text, QString("Модуль не найден."));
    }

    void aPortItsRunningLineHoldsIsRefused()
    {
        MlnBench bench;
        QVERIFY(bench.simulate());
        ProcessController controller;
        controller.setUp(wemtest::workDir() + "/mln.project.ini", wemtest::workDir() + "/mln.admin.ini", nullptr);
        bench.port->start(&controller);
        bench.port->open();
        // The port is not taken as open when open() returns; the search is clicked only once the
        // line really holds it.
        QVERIFY(wemtest::waitUntil([&] { return bench.port->isOpen(); }, 10000));
        ModalScript modals;
        modals.answer(1);
        bench.frame.searchButton()->click();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text,
                 QString("Порт %1 занят линией \"Bench\".").arg(bench.port->portName()));
        QVERIFY(!bench.frame.isBusy());
        // The controller is declared after the bench and so destroyed before it; the port has to
        // be stopped while the controller still exists.
        bench.port->workStop();
    }

    void leavingCancelsASearch()
    {
        MlnBench bench;
        QVERIFY(bench.simulate());
        bench.frame.searchButton()->click();
        QVERIFY(bench.frame.isBusy());
        bench.frame.cancel();
        // Checked without waiting: cancel() itself must leave the frame idle.
        QVERIFY(!bench.frame.isBusy());
        QVERIFY(bench.frame.searchButton()->isEnabled());
    }
};

WEM_TEST_MAIN(TestVisAEFrameTermoMLN)
#include "tst_visaeframetermomln.moc"
