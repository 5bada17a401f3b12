// The Modbus thermometry modules: their requests, the temperatures they compute or read,
// and what IDPTermoMB answers, against the simulator on a pseudo-terminal.

#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "providers/comm/cpmtermo5.h"
#include "providers/comm/cpmtermomln.h"
#include "providers/comm/serialline.h"
#include "tools/modulesim/modulesim.h"

#include <QSerialPort>

#include <memory>

namespace {

// Checks two thermometry modules at three depths: bare conversion and code parsing, request bytes
// built without a port, and whole polls through a serial port opened on the simulator. In the
// polling tests a simulator command sets a condition, poll() fetches it, and the getters are
// compared with a reading or an IDPTermoMB marker, so a simulator change needs another poll before
// it is checked. Expected frames are written with hex(), where blanks may separate groups because
// QByteArray::fromHex skips characters that are not hex digits.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// port is declared after sim and so destroyed before it: the serial port closes while the
// simulator still exists.
struct ThermoLine
{
    ModuleSim sim;
    std::unique_ptr<QSerialPort> port;
    bool open(const char *config)
    {
        QString error;
        // The || stops at the first failure, so start() is not called for a configuration that did
        // not parse.
        if (!sim.parseConfig(QString::fromLatin1(config), &error) || !sim.start(&error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        // port owns the opened QSerialPort; a null result makes open() return false, which fails
        // the QVERIFY around it.
        port.reset(SerialLine::open(sim.slavePath("thermo")));
        return port != nullptr;
    }
};

} // namespace

class TestCpmThermo : public QObject
{
    Q_OBJECT
private slots:
    void init() { WemClock::useTestClock(); }

    void st5TemperatureFromCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("low");
        QTest::addColumn<float>("temperature");
        QTest::addColumn<float>("resistance");
        // The conversion is not a straight line between the references: halfway between the 41.0
        // and 80.4 of the end rows would be 60.7, while code 1500 must give 59.98.
        QTest::newRow("1500 between 2000 and 1000") << 1500 << 2000 << 1000 << 30.6f << 59.98f;
        QTest::newRow("1800") << 1800 << 2000 << 1000 << 83.6f << 72.05f;
        QTest::newRow("at the high reference: above 120") << 2000 << 2000 << 1000 << 3011.0f << 80.4f;
        QTest::newRow("at the low reference: below -50") << 1000 << 2000 << 1000 << 3010.0f << 41.0f;
        QTest::newRow("equal references") << 1200 << 1000 << 1000 << 3010.0f << -475.2f;
        // A resistance of 0.0 in this row means that none is expected; the test then skips that
        // comparison.
        QTest::newRow("all equal: no number, a line fault") << 0 << 0 << 0 << 3012.0f << 0.0f;
    }
    void st5TemperatureFromCodes()
    {
        QFETCH(int, code);
        QFETCH(int, high);
        QFETCH(int, low);
        QFETCH(float, temperature);
        QFETCH(float, resistance);
        float r = 0;
        const float t = CpmTermo5::sensorTemperature(CpmTermo5::Calibration(), 0, quint16(code), quint16(high),
                                                     quint16(low), &r);
        QVERIFY2(!std::isnan(t), "never NaN");
        QVERIFY2(qAbs(t - temperature) < 0.06f, qPrintable(QString::number(t)));
        // The resistance may be NaN when the codes give no number, but the temperature may not: it
        // has to come back as a marker.
        if (!std::isnan(r) && resistance != 0.0f)
            QVERIFY2(qAbs(r - resistance) < 0.01f, qPrintable(QString::number(r)));
    }

    void st5ReadsTheLinesOverModbus()
    {
        ThermoLine line;
        QVERIFY(line.open("line thermo\nst5 1 temp 20.0\n"));
        CpmTermo5 st5;
        st5.setAdress(1);
        st5.setTimeOut(300);
        QCOMPARE(st5.temperature(0, 0), IDPTermoMB::NoLink);
        QCOMPARE(st5.temperature(0, 6), IDPTermoMB::BadSensor); // even without a link
        QCOMPARE(st5.temperature(12, 0), IDPTermoMB::LineOutOfRange);
        QVERIFY(line.sim.setTemperature("thermo", 1, 3, 2, -12.5));
        QVERIFY(line.sim.setTemperature("thermo", 1, 11, 5, 130.0));
        QVERIFY(st5.poll(line.port.get(), false));
        QVERIFY(qAbs(st5.temperature(0, 0) - 20.0f) < 0.2f);
        QVERIFY(qAbs(st5.temperature(3, 2) + 12.5f) < 0.2f);
        QCOMPARE(st5.temperature(11, 5), IDPTermoMB::AboveRange);
        // A negative sensor index gives 0.0 here, whereas the MLN module answers BadSensor.
        QCOMPARE(st5.temperature(0, -1), 0.0f);
        QCOMPARE(st5.sensorCount(4), 6);
        QCOMPARE(st5.temperatures(3).size(), 6);
        QVERIFY(st5.temperatures(12).isEmpty());
        QCOMPARE(st5.maxTemperature(11), IDPTermoMB::AboveRange);
        QCOMPARE(st5.maxTemperature(12), IDPTermoMB::LineOutOfRange);

        // The Part of the wire: raw codes of a line, and the line state words.
        QString reply;
        QVERIFY(line.sim.command("codes thermo 1 2 1500 1800 2000 1000 1500 1500 1000 2000", &reply));
        QVERIFY(line.sim.command("state thermo 1 600", &reply));
        QVERIFY(st5.poll(line.port.get(), false));
        QVERIFY(qAbs(st5.temperature(2, 0) - 30.6f) < 0.06f);
        QVERIFY(qAbs(st5.temperature(2, 1) - 83.6f) < 0.06f);
        QCOMPARE(st5.temperature(2, 2), IDPTermoMB::AboveRange);
        QCOMPARE(st5.temperature(2, 3), IDPTermoMB::BelowRange);
        QVERIFY(line.sim.command("state thermo 1 601", &reply));
        QVERIFY(st5.poll(line.port.get(), false));
        QCOMPARE(st5.temperature(0, 0), IDPTermoMB::LineFault);
        QCOMPARE(st5.temperatures(5), QVector<float>(6, IDPTermoMB::LineFault));

        // Silent: the readers get "no link".
        QVERIFY(line.sim.setSilent("thermo", 1, true));
        QVERIFY(!st5.poll(line.port.get(), false));
        QCOMPARE(st5.temperature(0, 0), IDPTermoMB::NoLink);
        QCOMPARE(st5.temperatures(0), QVector<float>(6, IDPTermoMB::NoLink));
        QCOMPARE(st5.maxTemperature(0), IDPTermoMB::NoLink);
    }

    void st5BadCrcFailsThePoll()
    {
        ThermoLine line;
        QVERIFY(line.open("line thermo\nst5 1 temp 20.0\n"));
        CpmTermo5 st5;
        st5.setAdress(1);
        st5.setTimeOut(300);
        QString reply;
        QVERIFY(line.sim.command("badsum thermo 1 on", &reply));
        QVERIFY(!st5.poll(line.port.get(), false));
        QVERIFY(st5.noLink());
    }

    void st5EmulationWalksWithinItsSteps()
    {
        CpmTermo5 st5;
        // Emulation needs no port, hence the nullptr. This first poll clears noLink, so the loop
        // compares steps between readings and not a jump from the NoLink marker.
        QVERIFY(st5.poll(nullptr, true));
        QVERIFY(!st5.noLink());
        for (int i = 0; i < 20; ++i) {
            const QVector<float> before = st5.temperatures(0);
            QVERIFY(st5.poll(nullptr, true));
            // before is a copy taken ahead of the poll; 1e-4 leaves room for float rounding on the
            // 1.3 step.
            for (int j = 0; j < 6; ++j)
                QVERIFY(qAbs(st5.temperature(0, j) - before.at(j)) <= 1.3f + 1e-4f);
        }
    }

    void mlnRequestsAsTheModuleWantsThem()
    {
        CpmTermoMLN mln;
        mln.setAdress(1);
        QByteArray request;
        mln.makeStatusRequest(request, 0);
        QCOMPARE(request, hex("0103100000 02C0CB"));
        mln.makeStatusRequest(request, 1);
        QCOMPARE(request.left(6), hex("0103100B0002"));
        mln.makeResultRequest(request, 0);
        QCOMPARE(request.left(6), hex("010310060005"));
        mln.makeRomRequest(request, 0);
        QCOMPARE(request.left(6), hex("010310020004"));
        // Function 10 writes one register, 0x1001, with value 3 for true and 4 for false. Nine
        // bytes and a two-byte CRC make the 11 checked below.
        mln.makeLineCommandRequest(request, 0, true);
        QCOMPARE(request.left(9), hex("011010010001020003"));
        mln.makeLineCommandRequest(request, 0, false);
        QCOMPARE(request.left(9), hex("011010010001020004"));
        QCOMPARE(request.size(), 11);
        // A configured code G1 G2 G3 G4 goes out as the registers G4, G3, G2, G1.
        mln.setSens00({"28FF 1234 5678 9ABC"});
        mln.start(nullptr);
        mln.makeMeasureRequest(request, 0, 0);
        QCOMPARE(request.size(), 19);
        // Five registers from 0x1001 take ten data bytes (0A): the command word 2 and the four
        // code words. That makes 17 bytes, 19 with the CRC.
        QCOMPARE(request.left(17), hex("0110100100050A00029ABC5678123428FF"));
    }

    void mlnCodeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QByteArray>("code"); // bytes 7 .. 0
        QTest::newRow("plain") << "28FF000000000001" << true << hex("28FF000000000001");
        QTest::newRow("blanks anywhere") << " 28 ff 0000\t0000 00 01 " << true << hex("28FF000000000001");
        QTest::newRow("longer: the rest is ignored") << "28FF000000000001AB" << true << hex("28FF000000000001");
        QTest::newRow("too short") << "12 34" << false << QByteArray();
        QTest::newRow("not hex") << "28FG000000000001" << false << QByteArray();
        // A leading plus is listed because number parsers commonly accept one, yet it is not a hex
        // digit.
        QTest::newRow("sign") << "+8FF000000000001" << false << QByteArray();
        QTest::newRow("empty") << "" << false << QByteArray();
    }
    void mlnCodeTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QByteArray, code);
        MlnSensor sensor;
        CpmTermoMLN::parseSensorCode(sensor, text);
        QCOMPARE(sensor.valid, valid);
        if (valid) {
            for (int k = 0; k < 8; ++k)
                QCOMPARE(sensor.code[7 - k], quint8(code.at(k)));
        }
    }

    void mlnMeasuresOneSensorPerCycleRoundRobin()
    {
        ThermoLine line;
        QVERIFY(line.open("line thermo\n"
                          "mln 2 sensor 0 28FF000000000001 21.5 sensor 0 28FF000000000002 -0.5\n"));
        CpmTermoMLN mln;
        mln.setAdress(2);
        mln.setTimeOut(300);
        // The middle text is too short to be a code, but it keeps its slot: the count is 3 and the
        // third text stays sensor 2.
        mln.setSens00({"28FF 0000 0000 0001", "12 34", "28FF000000000002"});
        mln.start(nullptr);
        QCOMPARE(mln.sensorCount(0), 3);
        QCOMPARE(mln.sensorCount(1), 0);
        QCOMPARE(mln.sensorCount(12), -1);
        QCOMPARE(mln.maxTemperature(3), 0.0f);
        QCOMPARE(mln.maxTemperature(12), IDPTermoMB::LineOutOfRange);
        QCOMPARE(mln.temperature(0, 3), IDPTermoMB::BadSensor);
        QCOMPARE(mln.temperature(0, -1), IDPTermoMB::BadSensor);
        QCOMPARE(mln.temperature(0, 0), IDPTermoMB::NoLink);

        QVERIFY(mln.poll(line.port.get(), false)); // starts sensor 0
        QVERIFY(!mln.noLink());
        // The link is up but no result has been read yet, so the reading is 0.0 and no longer
        // NoLink.
        QCOMPARE(mln.temperature(0, 0), 0.0f);
        QVERIFY(mln.poll(line.port.get(), false)); // reads sensor 0; sensor 1's code is no code
        QCOMPARE(mln.temperature(0, 0), 21.5f);
        QCOMPARE(mln.temperature(0, 1), IDPTermoMB::BadSensor);
        // A measurement takes two polls, one to start and one to read. The invalid sensor 1 costs
        // no poll of its own, so the third poll already starts sensor 2.
        QVERIFY(mln.poll(line.port.get(), false)); // starts sensor 2
        QVERIFY(mln.poll(line.port.get(), false)); // reads it: a signed word
        QCOMPARE(mln.temperature(0, 2), -0.5f);
        QCOMPARE(mln.temperatures(0), QVector<float>({21.5f, IDPTermoMB::BadSensor, -0.5f}));

        // A busy line is asked again next cycle and moves nothing.
        QString reply;
        QVERIFY(line.sim.setTemperature("thermo", 2, 0, 0, 30.0));
        QVERIFY(line.sim.command("busy thermo 2 0 on", &reply));
        for (int i = 0; i < 3; ++i)
            QVERIFY(mln.poll(line.port.get(), false));
        QCOMPARE(mln.temperature(0, 0), 21.5f);
        QVERIFY(line.sim.command("busy thermo 2 0 off", &reply));
        // The turn is back at sensor 0 after sensor 2 was read, so a start and a read, two of
        // these three polls, bring in the 30.0.
        for (int i = 0; i < 3; ++i)
            QVERIFY(mln.poll(line.port.get(), false));
        QCOMPARE(mln.temperature(0, 0), 30.0f);

        // Emulation asks nothing and changes nothing.
        const int asked = line.sim.requestCount("thermo", 2);
        // Emulation can come from the poll argument or from the module's own setting; both ways
        // must leave the request count as it was.
        QVERIFY(mln.poll(line.port.get(), true));
        mln.setEmulate(true);
        QVERIFY(mln.poll(line.port.get(), false));
        QCOMPARE(line.sim.requestCount("thermo", 2), asked);
        // Left on, the next poll would succeed without asking anything, and the silence would go
        // unnoticed.
        mln.setEmulate(false);

        QVERIFY(line.sim.setSilent("thermo", 2, true));
        QVERIFY(!mln.poll(line.port.get(), false));
        QCOMPARE(mln.temperature(0, 0), IDPTermoMB::NoLink);
        // Without a link the whole list reads NoLink, including slot 1, which showed BadSensor
        // while the link was up.
        QCOMPARE(mln.temperatures(0), QVector<float>(3, IDPTermoMB::NoLink));
    }

    // The interface must be reachable by its versioned id, by its plain class name and through
    // qobject_cast, which asks by the declared id.
    void interfaceIsFoundById()
    {
        CpmTermo5 st5;
        CpmTermoMLN mln;
        QVERIFY(st5.qt_metacast("wem.dataprov.IDPTermoMB/1.0"));
        QVERIFY(mln.qt_metacast("IDPTermoMB"));
        QVERIFY(qobject_cast<IDPTermoMB *>(&mln));
    }
};

// The moc include has to stay in this .cpp file, because the Q_OBJECT class is defined here and
// not in a header.
WEM_TEST_MAIN(TestCpmThermo)
#include "tst_cpmthermo.moc"
