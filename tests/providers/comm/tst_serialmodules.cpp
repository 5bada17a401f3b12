// The framed protocol of the discrete and counter modules and the modules themselves, on
// pseudo-terminals: the bytes they send, how they take answers apart, and their readings.
// Answer waits are real and short (timeOut); the protocol's pauses run on the test clock.

#include "tests/support/wemtest.h"

#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/wemsettings.h"
#include "providers/comm/cpmdat3.h"
#include "providers/comm/cpmdio4.h"
#include "providers/comm/cpmdouttester.h"
#include "providers/comm/cpmrks3.h"
#include "providers/comm/moduleframe.h"
#include "providers/comm/serialline.h"
#include "tests/support/ptypair.h"
#include "tools/modulesim/modulesim.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSysInfo>

#include <memory>

namespace {

// Short beside the modules' second, yet long enough for an answer on a loaded machine:
// a silent module costs three of them per request.
constexpr int shortTimeOut = 300;

QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

// A group answer of 16 data bytes and its sum, escaped as a module sends it.
QByteArray escapedAnswer(quint8 address, const QByteArray &data, int sumOffset = 0)
{
    QByteArray logical = data;
    logical.append(char(ModuleFrame::sum(address, data) + sumOffset));
    QByteArray wire;
    for (char c : logical)
        ModuleFrame::appendEscaped(wire, quint8(c));
    return wire;
}

std::unique_ptr<QSerialPort> openPort(const QString &path)
{
    std::unique_ptr<QSerialPort> port(SerialLine::open(path));
    return port;
}

template<typename Module>
std::unique_ptr<Module> makeModule(int address)
{
    std::unique_ptr<Module> m(new Module);
    m->setAdress(uint(address));
    m->setTimeOut(shortTimeOut);
    return m;
}

const char *const benchConfig = "line bench\n"
                                "dout 1 drives 2 3\n"
                                "dat 2\n"
                                "rks 3\n"
                                "dio 4\n";

// Where the serial port library keeps the lock of the port: found while a port holds it.
QString lockFileOf(const QString &path)
{
    QSerialPort port(path);
    if (!port.open(QIODevice::ReadWrite))
        return QString();
    QString name = path.mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const QString &folder : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp", "/var/tmp",
                                  "/var/lock/lockdev", "/run/lock"}) {
        const QString lock = folder + QStringLiteral("/LCK..") + name;
        if (QFileInfo::exists(lock))
            return lock;
    }
    const QString lock = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/LCK..") + name;
    return QFileInfo::exists(lock) ? lock : QString();
}

// A lock file as the serial port library writes it, naming the process and its program, made
// secondsAgo seconds ago.
bool writeLock(const QString &lock, qint64 pid, const QString &program, int secondsAgo)
{
    QFile file(lock);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(QByteArray::number(pid) + '\n' + program.toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n'
               + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n');
    // Written out first: the write would make the file new again.
    return file.flush() && file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime);
}

} // namespace

class TestSerialModules : public QObject
{
    Q_OBJECT
private slots:
    void init() { WemClock::useTestClock(); }

    // A lock of the port that nobody holds (left by a program killed before it released the
    // port) no longer shuts the port once its process id has come back to a program of the
    // name it names: this one, or another that runs. A lock that this program's own port
    // holds still does, so does one of another program's making whose program has the port
    // open, and so does one taken a moment ago, whose program may be about to open it.
    void aLockLeftBehindShutsThePortNoLonger_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<int>("secondsAgo");
        QTest::addColumn<bool>("opens");
        // Ten seconds: the library itself takes a lock that nobody holds for left behind
        // only after thirty.
        QTest::newRow("left under this program's id") << "this" << 10 << true;
        QTest::newRow("left under the id of a program that runs") << "other" << 10 << true;
        QTest::newRow("held by a port of this program") << "port" << 10 << false;
        QTest::newRow("made by a program that has the port open") << "holding" << 10 << false;
        QTest::newRow("taken a moment ago") << "this" << 0 << false;
    }
    void aLockLeftBehindShutsThePortNoLonger()
    {
        QFETCH(QString, holder);
        QFETCH(int, secondsAgo);
        QFETCH(bool, opens);
        // Started before the terminal, the other program has no end of it unless it is given one.
        QProcess other;
        if (holder == QLatin1String("other")) {
            other.start(QStringLiteral("sleep"), {QStringLiteral("600")});
            QVERIFY(other.waitForStarted());
        }
        PtyPair pty;
        QVERIFY(pty.isOpen());
        const QString lock = lockFileOf(pty.path());
        QVERIFY2(!lock.isEmpty(), "the port's lock file was not found");
        QVERIFY(!QFileInfo::exists(lock));
        std::unique_ptr<QSerialPort> held;
        qint64 pid = QCoreApplication::applicationPid();
        const QString program = holder == QLatin1String("this") || holder == QLatin1String("port")
                                    ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                    : QStringLiteral("sleep");
        if (holder == QLatin1String("port")) {
            held.reset(SerialLine::open(pty.path()));
            QVERIFY(held);
            QFile file(lock);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
        } else {
            if (holder == QLatin1String("holding")) {
                other.setStandardInputFile(pty.path());
                other.start(program, {QStringLiteral("600")});
                QVERIFY(other.waitForStarted());
            }
            if (program == QLatin1String("sleep"))
                pid = other.processId();
            QVERIFY(writeLock(lock, pid, program, secondsAgo));
        }
        std::unique_ptr<QSerialPort> port(SerialLine::open(pty.path()));
        const QByteArray kept = [&] {
            QFile file(lock);
            return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed() : QByteArray();
        }();
        if (!port && !held)
            QFile::remove(lock);
        other.kill();
        other.waitForFinished();
        QCOMPARE(bool(port), opens);
        // The lock is the port's own once it opens; else the one found is left alone.
        QCOMPARE(kept, QByteArray::number(opens ? QCoreApplication::applicationPid() : pid));
        port.reset();
        held.reset();
        QVERIFY(!QFileInfo::exists(lock));
    }

    void requestGoesOutEscapedExceptForTheDioReads_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("DAT 0x35, group 0: 0x55 escaped") << "dat" << 0x35 << 0x20 << bytes({0x55, 0xAA, 0x00});
        QTest::newRow("DAT 0x8A, group 0: 0xAA escaped") << "dat" << 0x8A << 0x20 << bytes({0x55, 0xAA, 0x01});
        QTest::newRow("DAT 0x01, fault bits") << "dat" << 0x01 << 0xA0 << bytes({0x55, 0xA1});
        QTest::newRow("RKS 0x02, group 3") << "rks" << 0x02 << 0x80 << bytes({0x55, 0x82});
        QTest::newRow("DIO 0x15, inputs: not escaped") << "dio" << 0x15 << 0x40 << bytes({0x55, 0x55});
        QTest::newRow("DIO 0x4A, stable: not escaped") << "dio" << 0x4A << 0x60 << bytes({0x55, 0xAA});
    }
    void requestGoesOutEscapedExceptForTheDioReads()
    {
        QFETCH(QString, kind);
        QFETCH(int, address);
        QFETCH(int, code);
        QFETCH(QByteArray, expected);
        PtyPair pty;
        QVERIFY(pty.isOpen());
        auto port = openPort(pty.path());
        QVERIFY(port);
        QByteArray answer;
        bool failed;
        const qint64 before = WemClock::elapsedMs();
        if (kind == "dat") {
            auto m = makeModule<CpmDat3>(address);
            failed = code == 0xA0 ? m->request_A0(port.get(), answer) : m->request_20x(port.get(), quint8(code), answer);
        } else if (kind == "rks") {
            failed = makeModule<CpmRKS3>(address)->request_20x(port.get(), quint8(code), answer);
        } else {
            failed = makeModule<CpmDIO4>(address)->request_40_60(port.get(), quint8(code), answer);
        }
        QVERIFY(failed); // nobody answers
        QVERIFY(wemtest::waitUntil([&] { return pty.received().size() >= 3 * expected.size(); }, 2000));
        QCOMPARE(pty.received(), expected + expected + expected);
        // Three pauses after the three failed tries, on the test clock.
        QVERIFY(WemClock::elapsedMs() - before >= 3 * ComPortModule::failPauseMs);
    }

    void writeFramesEscapePayloadAndSum()
    {
        PtyPair pty;
        auto port = openPort(pty.path());
        QVERIFY(port);
        auto dio = makeModule<CpmDIO4>(0x15);
        const QByteArray outputs = bytes({0x55, 0xAA, 0, 1, 2, 3, 4, 0x10});
        for (int i = 0; i < 8; ++i)
            dio->setOutput(quint8(i), quint8(outputs.at(i)));
        dio->setOutput(8, 0x77); // ignored
        QCOMPARE(dio->output(8), quint8(0));
        dio->writeOutputs(port.get());
        const QByteArray expected = bytes({0x55, 0x35, 0xAA, 0x00, 0xAA, 0x01, 0, 1, 2, 3, 4, 0x10, 0x2E});
        QVERIFY(wemtest::waitUntil([&] { return pty.received().size() >= expected.size(); }, 2000));
        QCOMPARE(pty.received(), expected);
        QCOMPARE(dio->lastFrame(), expected);
    }

    void doutSendsItsOutputsInReversedBitOrder()
    {
        PtyPair pty;
        auto port = openPort(pty.path());
        QVERIFY(port);
        auto dout = makeModule<CpmDOUTTester>(1);
        dout->setOutputByte(0, 0x01);
        dout->setOutputByte(7, 0x03);
        dout->setFrequency(0x1234);
        QCOMPARE(dout->outputByte(0), quint8(0x01));
        QCOMPARE(dout->outputByte(7), quint8(0x03));
        QCOMPARE(dout->outputByte(9), quint8(0));
        QVERIFY(dout->poll(port.get(), false));
        // Output bit 0 is the eighth byte's top bit; outputs 56 and 57 the first byte's two top bits.
        const QByteArray expected = bytes({0x55, 0x21, 0xC0, 0, 0, 0, 0, 0, 0, 0x80, 0x12, 0x34,
                                           quint8(1 + 0xC0 + 0x80 + 0x12 + 0x34)});
        QVERIFY(wemtest::waitUntil([&] { return pty.received().size() >= expected.size(); }, 2000));
        QCOMPARE(pty.received(), expected);

        pty.clearReceived();
        dout->setEnable(false);
        QVERIFY(dout->poll(port.get(), false));
        QTest::qWait(20);
        QCOMPARE(pty.received(), QByteArray());
    }

    void answersAreUnescapedAndChecked_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces"); // one answer in pieces
        QTest::addColumn<int>("times");               // given to that many tries
        QTest::addColumn<QByteArray>("then");          // the answer to the next try
        QTest::addColumn<bool>("failed");
        QByteArray data;
        for (int i = 0; i < 16; ++i)
            data.append(char(i == 3 ? 0x55 : i == 7 ? 0xAA : i * 9));
        const QByteArray wire = escapedAnswer(0x02, data);
        const int cut = wire.indexOf(char(0xAA)) + 1;
        QTest::newRow("in one piece") << QList<QByteArray>{wire} << 1 << QByteArray() << false;
        QTest::newRow("escape split across two arrivals")
            << QList<QByteArray>{wire.left(cut), wire.mid(cut)} << 1 << QByteArray() << false;
        QByteArray odd = wire;
        // An escape mark before any byte but 0x00 stands for 0xAA.
        odd.replace(odd.indexOf(bytes({0xAA, 0x01})), 2, bytes({0xAA, 0x07}));
        QTest::newRow("escape of another byte reads 0xAA") << QList<QByteArray>{odd} << 1 << QByteArray() << false;
        const QByteArray badSum = escapedAnswer(0x02, data, 1);
        QTest::newRow("bad sum, then good") << QList<QByteArray>{badSum} << 1 << wire << false;
        QTest::newRow("bad sum three times") << QList<QByteArray>{badSum} << 3 << QByteArray() << true;
        QTest::newRow("short three times") << QList<QByteArray>{wire.chopped(1)} << 3 << QByteArray() << true;
        QTest::newRow("long: extra bytes dropped") << QList<QByteArray>{wire + bytes({0x01, 0x02, 0x03})} << 1
                                                   << QByteArray() << false;
    }
    void answersAreUnescapedAndChecked()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(int, times);
        QFETCH(QByteArray, then);
        QFETCH(bool, failed);
        QByteArray data;
        for (int i = 0; i < 16; ++i)
            data.append(char(i == 3 ? 0x55 : i == 7 ? 0xAA : i * 9));
        PtyPair pty;
        auto port = openPort(pty.path());
        QVERIFY(port);
        for (int i = 0; i < times; ++i)
            pty.answerNext(pieces);
        if (!then.isEmpty())
            pty.answerNext({then});
        auto m = makeModule<CpmDat3>(0x02);
        QByteArray answer;
        QCOMPARE(m->request_20x(port.get(), 0x20, answer), failed);
        QCOMPARE(answer.size(), 17);
        if (!failed)
            QCOMPARE(answer.left(16), data);
    }

    void dioReadsWithoutSumAreAccepted()
    {
        PtyPair pty;
        auto port = openPort(pty.path());
        auto dio = makeModule<CpmDIO4>(0x04);
        pty.answerNext({bytes({0x02, 9, 9, 9, 9})});
        QVERIFY(dio->readState(port.get()));
        QCOMPARE(dio->stateByte(), quint8(2));
        const QByteArray stable = bytes({1, 2, 3, 4, 5, 6, 7, 8, 0x77});
        for (int i = 0; i < 3; ++i)
            pty.answerNext({stable});
        for (int i = 0; i < 3; ++i)
            QVERIFY(dio->readStable(port.get()));
        QCOMPARE(dio->stableCount(), 2);
        QCOMPARE(dio->lastStable(), stable);
        pty.answerNext({bytes({1, 2, 3, 4, 5, 6, 7, 9, 0x77})});
        QVERIFY(dio->readStable(port.get()));
        QCOMPARE(dio->stableCount(), 0);
        QVERIFY(!dio->noLink());
        // Inputs carry a sum.
        QByteArray inputs = bytes({0x10, 0x20, 0, 0, 0, 0, 0, 0x80});
        pty.answerNext({escapedAnswer(0x04, inputs)});
        QVERIFY(dio->readInputs(port.get()));
        QCOMPARE(dio->input(0), quint8(0x10));
        QCOMPARE(dio->input(7), quint8(0x80));
        QCOMPARE(dio->input(8), quint8(0));
        QCOMPARE(dio->lastInputs().left(8), inputs);
    }

    void channelTableMapsLogicalToPhysical_data()
    {
        QTest::addColumn<int>("logical");
        QTest::addColumn<int>("physical");
        QTest::newRow("0") << 0 << 24;
        QTest::newRow("1") << 1 << 0;
        QTest::newRow("9") << 9 << 2;
        QTest::newRow("16") << 16 << 25;
        QTest::newRow("63") << 63 << 47;
        QTest::newRow("64 is none") << 64 << -1;
    }
    void channelTableMapsLogicalToPhysical()
    {
        QFETCH(int, logical);
        QFETCH(int, physical);
        QCOMPARE(CpmInputModule::physicalChannel(logical), physical);
        QSet<int> seen;
        for (int ch = 0; ch < 64; ++ch)
            seen.insert(CpmInputModule::physicalChannel(ch));
        QCOMPARE(seen.size(), 64);
    }

    void datCodesGiveFrequencies_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("value");
        QTest::newRow("0") << 0 << 1000;
        QTest::newRow("100") << 100 << 221;
        QTest::newRow("255") << 255 << 100;
        QTest::newRow("1") << 1 << 966;
        QTest::newRow("2") << 2 << 934;
    }
    void datCodesGiveFrequencies()
    {
        QFETCH(int, code);
        QFETCH(int, value);
        QCOMPARE(CpmDat3::codeValue(quint8(code)), value);
    }

    void rksScalesItsReadings_data()
    {
        QTest::addColumn<int>("d");
        QTest::addColumn<int>("value");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1 at least 1") << 1 << 1;
        QTest::newRow("6 rounds half up") << 6 << 2;
        QTest::newRow("5") << 5 << 1;
        QTest::newRow("20") << 20 << 5;
        QTest::newRow("21") << 21 << 5;
        QTest::newRow("116") << 116 << 100;
        QTest::newRow("127") << 127 << 111;
    }
    void rksScalesItsReadings()
    {
        QFETCH(int, d);
        QFETCH(int, value);
        CpmRKS3 rks;
        QCOMPARE(rks.scaledValue(d), value);
    }

    // Through the simulator: the bench's output module drives the inputs of DAT and RKS,
    // which read them back through their channel tables.
    void inputsFollowTheOutputModuleThroughTheChannelTable()
    {
        ModuleSim sim;
        QString error;
        QVERIFY2(sim.parseConfig(benchConfig, &error) && sim.start(&error), qPrintable(error));
        auto port = openPort(sim.slavePath("bench"));
        QVERIFY(port);
        auto dout = makeModule<CpmDOUTTester>(1);
        auto dat = makeModule<CpmDat3>(2);
        auto rks = makeModule<CpmRKS3>(3);
        QVERIFY(dat->noLink());
        dout->setOutputByte(0, 0x01); // logical channel 0 only
        dout->setOutputByte(2, 0x80); // and 23
        dout->setFrequency(221);
        dout->writeOutputs(port.get());
        QVERIFY(dat->poll(port.get(), false));
        QVERIFY(rks->poll(port.get(), false));
        QVERIFY(!dat->noLink());
        QCOMPARE(dat->channelValue(0), 221); // converter code 100
        QVERIFY(dat->channelValid(0));
        QCOMPARE(dat->channelValue(23), 221);
        QCOMPARE(dat->channelValue(1), 100); // off: code 255
        QVERIFY(!dat->channelValid(1));
        QVERIFY(!dat->channelValid(64));
        QCOMPARE(dat->channelValue(64), 0);
        QCOMPARE(rks->channelValue(0), 111); // 221 + 16 beyond the 7 bits: 127
        QVERIFY(rks->channelValid(0));
        QVERIFY(!rks->channelValid(1));

        dout->setFrequency(0);
        dout->writeOutputs(port.get());
        QVERIFY(dat->poll(port.get(), false));
        QCOMPARE(dat->channelValue(0), 1000); // code 0
        dout->setFrequency(100);
        dout->writeOutputs(port.get());
        QVERIFY(rks->poll(port.get(), false));
        QCOMPARE(rks->channelValue(23), 100);

        // A silent module: its readings stay, it has no link.
        QString reply;
        QVERIFY(sim.command("silent bench 2 on", &reply));
        QVERIFY(!dat->poll(port.get(), false));
        QVERIFY(dat->noLink());
        QCOMPARE(dat->channelValue(0), 1000);
        // Emulation: nothing is asked, the readings stay, the poll succeeds.
        const int asked = sim.requestCount("bench", 2);
        QVERIFY(dat->poll(nullptr, true));
        QVERIFY(rks->poll(port.get(), true));
        QCOMPARE(sim.requestCount("bench", 2), asked);
        QCOMPARE(dat->channelValue(0), 1000);
        // Disabled: nothing is asked either.
        dat->setEnable(false);
        QVERIFY(dat->poll(port.get(), false));
        QCOMPARE(sim.requestCount("bench", 2), asked);
    }

    void misbehavingModulesAreSurvived_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("ok");
        QTest::newRow("escapes split across writes") << "split bench 2 on" << true;
        QTest::newRow("long answers") << "long bench 2 on" << true;
        QTest::newRow("short answers") << "short bench 2 on" << false;
        QTest::newRow("bad sums") << "badsum bench 2 on" << false;
    }
    void misbehavingModulesAreSurvived()
    {
        QFETCH(QString, command);
        QFETCH(bool, ok);
        ModuleSim sim;
        QString error;
        QVERIFY2(sim.parseConfig(benchConfig, &error) && sim.start(&error), qPrintable(error));
        auto port = openPort(sim.slavePath("bench"));
        auto dout = makeModule<CpmDOUTTester>(1);
        auto dat = makeModule<CpmDat3>(2);
        auto dio = makeModule<CpmDIO4>(4);
        dout->setOutputByte(0, 0x55); // codes and sums with 0x55 and 0xAA in them
        dout->setFrequency(400);
        dout->writeOutputs(port.get());
        QString reply;
        QVERIFY2(sim.command(command, &reply), qPrintable(reply));
        QCOMPARE(dat->poll(port.get(), false), ok);
        QCOMPARE(dat->noLink(), !ok);
        if (ok)
            QVERIFY(qAbs(dat->channelValue(0) - 400) <= 3);
        // The next module on the line is not thrown off.
        QVERIFY(dio->poll(port.get(), false));
    }

    void failingGroupKeepsTheGroupsReadBefore()
    {
        PtyPair pty;
        auto port = openPort(pty.path());
        auto dat = makeModule<CpmDat3>(0x02);
        // Fault bits, groups 0 and 1; group 2 is never answered.
        pty.answerNext({escapedAnswer(0x02, QByteArray(8, '\0'))});
        pty.answerNext({escapedAnswer(0x02, QByteArray(16, char(255)))});
        pty.answerNext({escapedAnswer(0x02, QByteArray(16, char(255)))});
        QVERIFY(!dat->poll(port.get(), false));
        QVERIFY(dat->noLink());
        // Physical 0 .. 31 read (code 255: 100); 32 .. 63 still 0.
        QCOMPARE(dat->channelValue(1), 100);  // physical 0
        QCOMPARE(dat->channelValue(0), 100);  // physical 24
        QCOMPARE(dat->channelValue(5), 0);    // physical 32
        QCOMPARE(dat->channelValue(63), 0);   // physical 47
    }

    void rksFaultBitComesFromBit7()
    {
        PtyPair pty;
        auto port = openPort(pty.path());
        auto rks = makeModule<CpmRKS3>(0x03);
        QByteArray group(16, '\0');
        group[0] = char(0x95); // physical 0 = logical 1: fault, d = 21
        group[2] = char(0x06);
        for (int g = 0; g < 4; ++g)
            pty.answerNext({escapedAnswer(0x03, g == 0 ? group : QByteArray(16, '\0'))});
        QVERIFY(rks->poll(port.get(), false));
        QVERIFY(!rks->channelValid(1));
        QCOMPARE(rks->channelValue(1), 5);
        QVERIFY(rks->channelValid(9)); // physical 2
        QCOMPARE(rks->channelValue(9), 2);
    }

    void propertiesAndRuntimeSettings()
    {
        CpmDat3 dat;
        QSignalSpy address(&dat, &ComPortModule::adressChanged);
        dat.setAdress(0x1FF);
        QCOMPARE(dat.adress(), 0xFFu);
        dat.setAdress(0xFF);
        QCOMPARE(address.size(), 1);
        QVERIFY(dat.enable());
        QVERIFY(!dat.emulate());
        QCOMPARE(dat.timeOut(), 1000);
        dat.saveRuntimeSettings(); // not running: nothing, no crash

        dat.setObjectName("Dat");
        ProcessController controller;
        controller.setUp(wemtest::workDir() + "/modules.ini", wemtest::workDir() + "/admin.ini", nullptr);
        controller.projectSettings()->setValue(dat.fullName(), "timeOut", 300);
        QSignalSpy timeOut(&dat, &ComPortModule::timeOutChanged);
        dat.start(&controller);
        QCOMPARE(dat.timeOut(), 300);
        QCOMPARE(timeOut.size(), 1);
        QCOMPARE(dat.adress(), 0xFFu); // no NetAddress: unchanged
        dat.setAdress(7);
        dat.saveRuntimeSettings();
        QCOMPARE(controller.projectSettings()->value(dat.fullName(), "NetAddress").toInt(), 7);
        dat.workStop();
    }
};

WEM_TEST_MAIN(TestSerialModules)
#include "tst_serialmodules.moc"
