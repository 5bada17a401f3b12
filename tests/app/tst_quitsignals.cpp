// The built programs end on SIGTERM, SIGINT and SIGHUP through their normal exit while
// the embedded Firebird engine is attached (it sets handlers of its own for SIGTERM and
// SIGINT that shut the engine down and leave the program running): the station with a
// logged-in operator on its message database, the demo plant with its tag archive; and
// the simulators of the plant's peers, which have no engine but serve until told. The
// export, which works outside its event loop, ends at once even while it loads a project.
// The station also ends when its message server has fallen silent after the attach, and
// with five databases silent within the end's one bound; those cases run as
// app/quitsignals@server, through a relay to the test server. And whatever holds its GUI
// thread, a program ends by force once its end bound has passed.

#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/cp1251.h"
#include "core/quitsignals.h"
#include "core/wemclock.h"
#include "core/workerthreads.h"
#include "providers/db/dpibppdb.h"
#include "tests/support/fbrows.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/silentserver.h"
#include "tests/support/stallingproxy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <memory>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

using wemtest::waitUntil;

namespace {

// Real time: the programs run on the wall clock, the station's start-up step one second
// after its splash.
const int startMs = 30000;
// What the programs are given to end.
const int endMs = 10000;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

QString readLog(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? fromCp1251(file.readAll()) : QString();
}

// Both programs run without a display and with the engine's lock folder of this test.
QProcessEnvironment programEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("WEM_FB_USE_SERVER"));
    return environment;
}

// The same on a terminal that reads UTF-8, whatever this machine's locale: what a program
// writes to standard error is read so.
QProcessEnvironment utf8TerminalEnvironment()
{
    QProcessEnvironment environment = programEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return environment;
}

// Waits for the program's own end with the code; kills it when it does not come.
bool endsWithCode(QProcess &program, int code, QString *why)
{
    if (program.waitForFinished(endMs) && program.exitStatus() == QProcess::NormalExit
        && program.exitCode() == code)
        return true;
    *why = program.state() == QProcess::NotRunning
        ? QStringLiteral("ended with status %1, code %2").arg(program.exitStatus()).arg(program.exitCode())
        : QStringLiteral("still running %1 ms after the signal").arg(endMs);
    program.kill();
    program.waitForFinished();
    return false;
}

// Starts the export with its output forwarded to the test's; its process id, 0 when it
// did not start.
pid_t startExportProgram(QProcess &program, const QStringList &arguments)
{
    program.setProcessEnvironment(programEnvironment());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(WEMEXPORT_BINARY), arguments);
    return program.waitForStarted() ? pid_t(program.processId()) : 0;
}

// A program stopped where the test did not want it: let go and killed, for another run.
void dropStoppedProgram(QProcess &program, pid_t pid)
{
    ::kill(pid, SIGCONT);
    program.kill();
    program.waitForFinished();
}

// Sends the signal to the stopped program, lets it go on, and waits for its end at once,
// with the signal's exit code.
bool stoppedProgramEndsOnSignal(QProcess &program, pid_t pid, int signalNumber, QString *why)
{
    if (::kill(pid, signalNumber) != 0 || ::kill(pid, SIGCONT) != 0) {
        *why = QStringLiteral("the signal could not be sent: %1").arg(qt_error_string(errno));
        dropStoppedProgram(program, pid);
        return false;
    }
    return endsWithCode(program, 128 + signalNumber, why);
}

// Sends the signal and waits for the program's end through its normal exit.
bool endsOnSignal(QProcess &program, int signalNumber, QString *why)
{
    ::kill(pid_t(program.processId()), signalNumber);
    return endsWithCode(program, 0, why);
}

// Starts the program with its output merged and waits until it prints the ready text;
// false, the program killed and its output in *output, when it ends or stays silent.
bool startsAndPrints(QProcess &program, const QString &path, const QStringList &arguments, const QByteArray &ready,
                     QByteArray *output)
{
    program.setProcessEnvironment(programEnvironment());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(path, arguments);
    if (!program.waitForStarted())
        return false;
    const bool printed = QTest::qWaitFor(
        [&] {
            *output += program.readAll();
            return output->contains(ready) || program.state() == QProcess::NotRunning;
        },
        startMs);
    if (printed && program.state() == QProcess::Running)
        return true;
    program.kill();
    program.waitForFinished();
    return false;
}

// A station of one provider on the two databases (and the further providers given, as
// XML) and a screen group whose operator logs in by himself; its log names the provider's
// errors and the log-ins. The station's message database goes through the provider class
// named.
void writeStation(const QString &folder, const QString &host, const FbTestDb &messages, const FbTestDb &tags,
                  const QString &provider = QStringLiteral("DpIBPPDB"), const QString &moreProviders = QString())
{
    const QDir dir(folder);
    writeFile(dir.filePath(QStringLiteral("station.vpr")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<object class=\"WemProject\" name=\"Station\">\n"
              "  <object class=\"DataProvidersGroup\" name=\"Providers\"/>\n"
              "  <object class=\"VisualProject\" name=\"Screens\"/>\n"
              "</object>\n");
    writeFile(dir.filePath(QStringLiteral("station.Providers.vpg")),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<object class=\"DataProvidersGroup\" name=\"Providers\">\n"
                             "  <object class=\"%4\" name=\"MessageDb\">\n"
                             "    <property propname=\"host\">%1</property>\n"
                             "    <property propname=\"dbMessages\">%2</property>\n"
                             "    <property propname=\"dbTags\">%3</property>\n"
                             "  </object>\n"
                             "%5"
                             "</object>\n")
                  .arg(host, messages.path(), tags.path(), provider, moreProviders)
                  .toUtf8());
    writeFile(dir.filePath(QStringLiteral("station.Screens.vpg")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<object class=\"VisualProject\" name=\"Screens\">\n"
              "  <property propname=\"userInfoProvider\">/../Providers/MessageDb</property>\n"
              "</object>\n");
    {
        QSettings project(dir.filePath(QStringLiteral("station.project.ini")), QSettings::IniFormat);
        project.setValue(QStringLiteral("Station_Screens/AutoLoginUserName"), QStringLiteral("Оператор"));
    }
    writeFile(dir.filePath(QStringLiteral("logger.ini")),
              "[INFO]\nVisualProject=1\nWemProject=1\n[ERR]\nDpIBPPDB=1\nDpFirebirdDB=1\n");
    QSettings station(dir.filePath(QStringLiteral("wem.ini")), QSettings::IniFormat);
    station.setValue(QStringLiteral("Firebird/User"), messages.user());
    station.setValue(QStringLiteral("Firebird/Password"), messages.password());
}

// Enters the operator who logs in by himself in the message database. The store attaches
// on the test clock, which stands meanwhile: the set-up waits as long as the server
// answers, where the attacher's seconds of the real clock run out on a loaded machine.
void addStationOperator(const FbTestDb &messages, const FbTestDb &tags)
{
    WemClock::useTestClock();
    const auto realClockAgain = qScopeGuard([] { WemClock::useRealClock(); });
    DpIBPPDB store;
    store.setHost(messages.host());
    store.setDbMessages(messages.path());
    store.setDbTags(tags.path());
    store.open();
    QVERIFY(waitUntil([&] { return store.isOpen() || !store.isOnline(); }));
    QVERIFY2(store.isOpen(), qPrintable(store.faultText()));
    QVERIFY(store.addUser(QStringLiteral("Оператор"), QString(), QString()));
    store.close();
}

QString stationLog(const QTemporaryDir &folder)
{
    return folder.filePath(QStringLiteral("logs/wem_main.log"));
}

// Starts the station written in the folder (its environment and channels set by the
// caller) and waits until `ready` holds; the station killed and the test failed with
// `notReady` and the station's log, when it ends first or `ready` never holds.
template <typename Ready>
void runStationUntil(QProcess &program, const QTemporaryDir &folder, Ready ready, const QString &notReady)
{
    program.setWorkingDirectory(folder.path());
    program.start(QStringLiteral(WEM_BINARY), {"-p", "station.vpr", "-r", "1"});
    QVERIFY(program.waitForStarted());
    const bool done = QTest::qWaitFor([&] { return ready() || program.state() == QProcess::NotRunning; }, startMs);
    if (!done || program.state() != QProcess::Running) {
        program.kill();
        program.waitForFinished();
        QFAIL(qPrintable(notReady + QStringLiteral(":\n") + readLog(stationLog(folder))));
    }
}

struct SilentServerEnd
{
    bool ended = false;
    qint64 tookMs = 0;
    QString why;
};

// The relay to the station's server falls silent, then the signal: whether the station
// ended through its normal exit, and how long after the signal.
SilentServerEnd endStationOnSignalWhileSilent(StallingProxy &proxy, QProcess &program, int signalNumber)
{
    proxy.stall();
    QElapsedTimer ending;
    ending.start();
    SilentServerEnd end;
    end.ended = endsOnSignal(program, signalNumber, &end.why);
    end.tookMs = ending.elapsed();
    return end;
}

// Starts the station's end in small in the folder (its log and logger.ini made there),
// with a terminal that reads UTF-8, and waits until it prints "ready"; the test fails
// with its standard error when it ends first or stays silent.
void startHeldStation(QProcess &program, const QTemporaryDir &folder, const QStringList &arguments)
{
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("logs")));
    writeFile(folder.filePath(QStringLiteral("logger.ini")), "[ERR]\n(=1\nheldstation=1\n");
    program.setProcessEnvironment(utf8TerminalEnvironment());
    program.setWorkingDirectory(folder.path());
    program.start(QStringLiteral(HELDSTATION_BINARY), arguments);
    QVERIFY(program.waitForStarted());
    QByteArray output;
    QVERIFY(QTest::qWaitFor(
        [&] {
            output += program.readAllStandardOutput();
            return output.contains("ready") || program.state() == QProcess::NotRunning;
        },
        startMs));
    QVERIFY2(program.state() == QProcess::Running, program.readAllStandardError().constData());
}

// The journal's record that the silent server never took is told with its text.
bool tellsUnwrittenLogout(const QString &text)
{
    return text.contains(QStringLiteral("Сообщение не записано в журнал"))
        && text.contains(QStringLiteral("Правило: Выход из системы\nТег: Оператор"));
}

// An equipment page that takes the export's Debug build a second or more to read: 30000
// machines in 300 units.
QByteArray largeEquipment()
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<object class=\"EquipmentProject\" name=\"Equipment\">\n";
    for (int unit = 0; unit < 300; ++unit) {
        xml += "<object class=\"EquipmentUnit\" name=\"U" + QByteArray::number(unit) + "\">\n";
        for (int machine = 0; machine < 100; ++machine) {
            const QByteArray number = QByteArray::number(machine);
            xml += "<object class=\"EqMCHB\" name=\"M" + number + "\"><property propname=\"title\">Machine " + number
                   + "</property><property propname=\"tagName\">K" + QByteArray::number(unit) + '_' + number
                   + "</property></object>\n";
        }
        xml += "</object>\n";
    }
    return xml + "</object>\n";
}

// The names of the files opened in the watched folder since the last call.
QStringList openedFiles(int watch)
{
    QStringList names;
    alignas(inotify_event) char events[4096];
    ssize_t got = 0;
    while ((got = ::read(watch, events, sizeof events)) > 0) {
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + at);
            if (event->len > 0)
                names << QFile::decodeName(event->name);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return names;
}

// The state letter of the process's main thread ('T' when stopped), '?' when it is gone.
char threadState(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    // The command name before the state is in parentheses and may hold any of them.
    const QByteArray line = stat.readAll();
    const int end = line.lastIndexOf(')');
    return end >= 0 && end + 2 < line.size() ? line.at(end + 2) : '?';
}

void quitSignalRows()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

} // namespace

class TestQuitSignals : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        WemClock::useRealClock();
        // The test's own provider takes its login from the station's file, as the program does.
        QVERIFY(FbTestDb::writeStationLogin());
        QVERIFY(QDir().mkpath("logs"));
        writeFile("logger.ini", "[ERR]\nDpIBPPDB=1\n");
        initClassLogger("./logs/");
    }

    // The operator logs in by himself on the message database; the signal ends the run as
    // the exit button does: the logout is journalled and the screens' settings are saved.
    void stationEndsThroughItsNormalExit_data() { quitSignalRows(); }
    void stationEndsThroughItsNormalExit()
    {
        QFETCH(int, signalNumber);
        FbTestDb messages({FbTestDb::messagesSchema()}, QStringLiteral("messages.fdb"));
        FbTestDb tags({FbTestDb::tagArchiveSchema()}, QStringLiteral("tags.fdb"));
        QVERIFY2(messages.isValid() && tags.isValid(), qPrintable(messages.errorText() + tags.errorText()));
        DpIBPPDB store;
        store.setHost(messages.host());
        store.setDbMessages(messages.path());
        store.setDbTags(tags.path());
        store.open();
        QVERIFY(waitUntil([&] { return store.isOpen() || !store.isOnline(); }));
        QVERIFY2(store.isOpen(), qPrintable(store.faultText() + readLog("logs/wem_main.log")));
        QVERIFY(store.addUser(QStringLiteral("Администратор"), QStringLiteral("x"), QString()));
        QVERIFY(store.addUser(QStringLiteral("Оператор"), QString(), QString()));
        store.close();

        QTemporaryDir folder(wemtest::workDir() + QStringLiteral("/station-XXXXXX"));
        QVERIFY(folder.isValid());
        writeStation(folder.path(), messages.host(), messages, tags);

        QProcess program;
        program.setProcessEnvironment(programEnvironment());
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        const QString log = stationLog(folder);
        runStationUntil(
            program, folder, [&] { return readLog(log).contains(QStringLiteral("Вход пользователя")); },
            QStringLiteral("the operator was not logged in"));
        if (QTest::currentTestFailed())
            return;

        QString why;
        QVERIFY2(endsOnSignal(program, signalNumber, &why), qPrintable(why));
        // The run stopped, and with it its providers closed.
        QVERIFY2(readLog(log).contains(QStringLiteral("Проект остановлен")), qPrintable(readLog(log)));

        store.open();
        QVERIFY(waitUntil([&] { return store.isOpen() || !store.isOnline(); }));
        QVERIFY2(store.isOpen(), qPrintable(store.faultText()));
        QList<WemJournalRecord> journal;
        store.fillMessagesJournal(journal, QString(), WemClock::now().addDays(-1), WemClock::now().addDays(1),
                                  QString(), QString(), QString(), QString(), QString());
        store.close();
        QStringList kinds;
        for (const WemJournalRecord &record : qAsConst(journal))
            kinds << record.ruleName + QLatin1Char('/') + record.userName;
        kinds.sort();
        QCOMPARE(kinds, QStringList({QStringLiteral("Вход в систему/Оператор"),
                                     QStringLiteral("Выход из системы/Оператор")}));
        QSettings project(folder.filePath(QStringLiteral("station.project.ini")), QSettings::IniFormat);
        QCOMPARE(project.value(QStringLiteral("Station_Screens/LastUser")).toString(), QStringLiteral("Оператор"));
    }

    // The message server falls silent after the operator logged in: the signal still ends
    // the station within the time given, and the logout it could not journal is in the
    // log and on standard error with its text. What was journalled before is there. The
    // message database goes through either provider.
    void stationEndsWithItsMessageServerSilent_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("provider");
        QTest::newRow("SIGTERM") << int(SIGTERM) << "DpIBPPDB";
        QTest::newRow("SIGINT") << int(SIGINT) << "DpIBPPDB";
        QTest::newRow("SIGHUP") << int(SIGHUP) << "DpIBPPDB";
        QTest::newRow("SIGTERM, over Qt's driver") << int(SIGTERM) << "DpFirebirdDB";
    }
    void stationEndsWithItsMessageServerSilent()
    {
        QFETCH(int, signalNumber);
        QFETCH(QString, provider);
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        FbTestDb messages({FbTestDb::messagesSchema()}, QStringLiteral("messages.fdb"));
        FbTestDb tags({FbTestDb::tagArchiveSchema()}, QStringLiteral("tags.fdb"));
        QVERIFY2(messages.isValid() && tags.isValid(), qPrintable(messages.errorText() + tags.errorText()));
        StallingProxy proxy(quint16(messages.host().section(QLatin1Char('/'), 1).toUInt()));
        QVERIFY(proxy.isListening());
        addStationOperator(messages, tags);
        if (QTest::currentTestFailed())
            return;
        IBPP::Database own = messages.database();
        try {
            own.connect();
        }
        FB_CATCH_DRIVER

        QTemporaryDir folder(wemtest::workDir() + QStringLiteral("/station-XXXXXX"));
        QVERIFY(folder.isValid());
        writeStation(folder.path(), proxy.firebirdHost(), messages, tags, provider);
        QProcess program;
        program.setProcessEnvironment(utf8TerminalEnvironment());
        const QString log = stationLog(folder);
        // Logged in, and the login journalled through the relay.
        runStationUntil(
            program, folder,
            [&] { return FbRows::one(own, QStringLiteral("SELECT COUNT(*) FROM MESSAGES")) == QLatin1String("1"); },
            QStringLiteral("the login was not journalled"));
        if (QTest::currentTestFailed())
            return;

        const SilentServerEnd end = endStationOnSignalWhileSilent(proxy, program, signalNumber);
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(end.ended, qPrintable(end.why + QLatin1Char('\n') + readLog(log)));
        QVERIFY(end.tookMs < endMs);
        const QString unwritten = QStringLiteral("Сообщение не записано в журнал");
        const QString logout = QStringLiteral("Правило: Выход из системы\nТег: Оператор");
        QVERIFY2(readLog(log).contains(unwritten) && readLog(log).contains(logout), qPrintable(readLog(log)));
        QVERIFY2(errors.contains(unwritten) && errors.contains(logout), qPrintable(errors));

        proxy.resume();
        try {
            QCOMPARE(FbRows::rows(own, QStringLiteral("SELECT L.NAME FROM MESSAGES M JOIN MESLIST L ON L.IDMSG = M.IDMSG")),
                     QStringList{QStringLiteral("Вход в систему")});
            own.disconnect();
        }
        FB_CATCH_DRIVER
    }

    // The thermometry server falls silent while the station is attached to it: the signal
    // still ends the station within the time given, its detach left to a worker that the
    // end waits for a bounded time.
    void stationEndsWithItsThermometryServerSilent()
    {
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        FbTestDb messages({FbTestDb::messagesSchema()}, QStringLiteral("messages.fdb"));
        FbTestDb tags({FbTestDb::tagArchiveSchema()}, QStringLiteral("tags.fdb"));
        FbTestDb thermo({FbTestDb::thermoSchema()}, QStringLiteral("thermo.fdb"));
        QVERIFY2(messages.isValid() && tags.isValid() && thermo.isValid(),
                 qPrintable(messages.errorText() + tags.errorText() + thermo.errorText()));
        addStationOperator(messages, tags);
        if (QTest::currentTestFailed())
            return;
        StallingProxy proxy(quint16(thermo.host().section(QLatin1Char('/'), 1).toUInt()));
        QVERIFY(proxy.isListening());
        IBPP::Database own = thermo.database();
        try {
            own.connect();
        }
        FB_CATCH_DRIVER

        QTemporaryDir folder(wemtest::workDir() + QStringLiteral("/station-XXXXXX"));
        QVERIFY(folder.isValid());
        writeStation(folder.path(), messages.host(), messages, tags, QStringLiteral("DpIBPPDB"),
                     QStringLiteral("  <object class=\"DpTermoDB\" name=\"ThermoDb\">\n"
                                    "    <property propname=\"host\">%1</property>\n"
                                    "    <property propname=\"dataBase\">%2</property>\n"
                                    "  </object>\n")
                         .arg(proxy.firebirdHost(), thermo.path()));
        QProcess program;
        program.setProcessEnvironment(programEnvironment());
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        const QString log = stationLog(folder);
        // Logged in, with the thermometry database attached through the relay.
        const QString attachments = QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS "
                                                   "WHERE MON$SYSTEM_FLAG = 0 AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
        runStationUntil(
            program, folder,
            [&] {
                return readLog(log).contains(QStringLiteral("Вход пользователя"))
                    && FbRows::one(own, attachments) != QLatin1String("0");
            },
            QStringLiteral("the station did not log in and attach"));
        if (QTest::currentTestFailed())
            return;

        const SilentServerEnd end = endStationOnSignalWhileSilent(proxy, program, SIGTERM);
        QVERIFY2(end.ended, qPrintable(end.why + QLatin1Char('\n') + readLog(log)));
        QVERIFY(end.tookMs < endMs);
        QVERIFY2(readLog(log).contains(QStringLiteral("Проект остановлен")), qPrintable(readLog(log)));
        try {
            own.disconnect();
        }
        FB_CATCH_DRIVER
    }

    // Five databases fall silent at once, the station attached to each through the relay:
    // the message and tag databases of both message-database providers and the
    // thermometry database. The end's waits, for the logout's journal record and then for
    // the workers hung on the silent servers, share one bound of a few seconds: one after
    // the other, each with a bound of its own, they took twice that, which a loaded machine
    // pushed past the end bound.
    void stationEndsWithFiveDatabasesSilentWithinTheEndsOneBound()
    {
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        FbTestDb messages({FbTestDb::messagesSchema()}, QStringLiteral("messages.fdb"));
        FbTestDb tags({FbTestDb::tagArchiveSchema()}, QStringLiteral("tags.fdb"));
        FbTestDb thermo({FbTestDb::thermoSchema()}, QStringLiteral("thermo.fdb"));
        QVERIFY2(messages.isValid() && tags.isValid() && thermo.isValid(),
                 qPrintable(messages.errorText() + tags.errorText() + thermo.errorText()));
        StallingProxy proxy(quint16(messages.host().section(QLatin1Char('/'), 1).toUInt()));
        QVERIFY(proxy.isListening());
        addStationOperator(messages, tags);
        if (QTest::currentTestFailed())
            return;
        IBPP::Database ownMessages = messages.database();
        IBPP::Database ownThermo = thermo.database();
        try {
            ownMessages.connect();
            ownThermo.connect();
        }
        FB_CATCH_DRIVER

        QTemporaryDir folder(wemtest::workDir() + QStringLiteral("/station-XXXXXX"));
        QVERIFY(folder.isValid());
        writeStation(folder.path(), proxy.firebirdHost(), messages, tags, QStringLiteral("DpIBPPDB"),
                     QStringLiteral("  <object class=\"DpFirebirdDB\" name=\"QtMessageDb\">\n"
                                    "    <property propname=\"host\">%1</property>\n"
                                    "    <property propname=\"dbMessages\">%2</property>\n"
                                    "    <property propname=\"dbTags\">%3</property>\n"
                                    "  </object>\n"
                                    "  <object class=\"DpTermoDB\" name=\"ThermoDb\">\n"
                                    "    <property propname=\"host\">%1</property>\n"
                                    "    <property propname=\"dataBase\">%4</property>\n"
                                    "  </object>\n")
                         .arg(proxy.firebirdHost(), messages.path(), tags.path(), thermo.path()));
        QProcess program;
        program.setProcessEnvironment(programEnvironment());
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        const QString log = stationLog(folder);
        // Logged in, the login journalled, and the thermometry database attached, all
        // through the relay.
        const QString attachments = QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS "
                                                   "WHERE MON$SYSTEM_FLAG = 0 AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
        runStationUntil(
            program, folder,
            [&] {
                return FbRows::one(ownMessages, QStringLiteral("SELECT COUNT(*) FROM MESSAGES")) == QLatin1String("1")
                    && FbRows::one(ownThermo, attachments) != QLatin1String("0");
            },
            QStringLiteral("the station did not log in and attach"));
        if (QTest::currentTestFailed())
            return;

        const SilentServerEnd end = endStationOnSignalWhileSilent(proxy, program, SIGTERM);
        QVERIFY2(end.ended, qPrintable(end.why + QLatin1Char('\n') + readLog(log)));
        QVERIFY2(end.tookMs < WorkerThreads::exitWaitMs * 11 / 6, qPrintable(QString::number(end.tookMs)));
        QVERIFY2(readLog(log).contains(QStringLiteral("Проект остановлен")), qPrintable(readLog(log)));
        proxy.resume();
        try {
            ownMessages.disconnect();
            ownThermo.disconnect();
        }
        FB_CATCH_DRIVER
    }

    // The net under the normal end, on the station's end in small (heldstation) with an
    // end bound of the test's, shorter than the station's: held in a call that never
    // returns, it is ended once the bound has passed since the signal, with 128 plus the
    // signal's number, after the journal's record that its silent server never took went
    // to the log and to standard error; running its event loop, it ends by itself, within
    // the bound and with status 0, and tells the record the same way. Held with its log
    // too, for every thread but the GUI thread (its last words, which write the log
    // first, never get to speak), its end by force still tells standard error its own
    // line and the record before the program ends. The record is told once.
    void aHeldStationIsEndedByForceAfterItsBound_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("mode");
        // The normal end waits a few seconds for the journal's worker, which hangs on its
        // silent server: the bound of the running station leaves room for that.
        QTest::addColumn<int>("boundMs");
        const QString hold = QStringLiteral("hold");
        const QString holdLog = QStringLiteral("holdlog");
        QTest::newRow("held, SIGTERM") << int(SIGTERM) << hold << 2000;
        QTest::newRow("held, SIGINT") << int(SIGINT) << hold << 2000;
        QTest::newRow("held, SIGHUP") << int(SIGHUP) << hold << 2000;
        QTest::newRow("held with its log, SIGTERM") << int(SIGTERM) << holdLog << 2000;
        QTest::newRow("held with its log, SIGINT") << int(SIGINT) << holdLog << 2000;
        QTest::newRow("held with its log, SIGHUP") << int(SIGHUP) << holdLog << 2000;
        QTest::newRow("running, SIGTERM") << int(SIGTERM) << QStringLiteral("run") << 8000;
    }
    void aHeldStationIsEndedByForceAfterItsBound()
    {
        QFETCH(int, signalNumber);
        QFETCH(QString, mode);
        QFETCH(int, boundMs);
        const bool held = mode != QStringLiteral("run");
        const bool logHeld = mode == QStringLiteral("holdlog");
        SilentServer silent;
        QVERIFY(silent.isListening());
        QTemporaryDir folder(wemtest::workDir() + QStringLiteral("/held-XXXXXX"));
        QVERIFY(folder.isValid());
        QProcess program;
        startHeldStation(program, folder,
                         {QString::number(boundMs), QStringLiteral("127.0.0.1/%1").arg(silent.port()), mode});
        if (QTest::currentTestFailed())
            return;

        QElapsedTimer ending;
        ending.start();
        QCOMPARE(::kill(pid_t(program.processId()), signalNumber), 0);
        const bool ended = program.waitForFinished(boundMs + 5000);
        const qint64 took = ending.elapsed();
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY2(ended, "still running well after its end bound");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), held ? 128 + signalNumber : 0);
        if (held)
            QVERIFY2(took >= boundMs * 3 / 4 && took < boundMs + 500, qPrintable(QString::number(took)));
        else
            QVERIFY2(took < boundMs, qPrintable(QString::number(took)));

        const QString errors = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(tellsUnwrittenLogout(errors), qPrintable(errors));
        QCOMPARE(errors.count(QStringLiteral("Сообщение не записано в журнал")), 1);
        QCOMPARE(errors.contains(QStringLiteral("ended by force")), held);
        if (logHeld)
            return;
        const QString log = readLog(folder.filePath(QStringLiteral("logs/wem_main.log")));
        QVERIFY2(tellsUnwrittenLogout(log), qPrintable(log));
        QCOMPARE(log.contains(QStringLiteral("программа завершается принудительно")), held);
    }

    // A worker of Qt's Firebird driver that a silent server still holds at the end of the
    // station's end in small (heldstation) is left behind: the program ends through its
    // normal exit all the same, within its bound and with status 0, the journal's record
    // told. Its exit must not shut the client library down under the worker, which hangs
    // in an attach not timed out yet, or wakes from a query into Qt's SQL objects already
    // destroyed.
    void aStationEndsWithAWorkerLeftInsideQtsDriver_data()
    {
        QTest::addColumn<QString>("held");
        QTest::newRow("in its attach") << "attach";
        QTest::newRow("in a query") << "query";
    }
    void aStationEndsWithAWorkerLeftInsideQtsDriver()
    {
        QFETCH(QString, held);
        const bool query = held == QLatin1String("query");
        if (query && !FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        // As the running station's in the test above: the workers' bound fits inside.
        const int boundMs = 8000;
        SilentServer silent;
        QVERIFY(silent.isListening());
        std::unique_ptr<FbTestDb> database;
        std::unique_ptr<StallingProxy> proxy;
        QStringList arguments{QString::number(boundMs), QStringLiteral("127.0.0.1/%1").arg(silent.port()), held};
        if (query) {
            database = std::make_unique<FbTestDb>(QStringList{FbTestDb::messagesSchema()});
            QVERIFY2(database->isValid(), qPrintable(database->errorText()));
            proxy = std::make_unique<StallingProxy>(quint16(database->host().section(QLatin1Char('/'), 1).toUInt()));
            QVERIFY(proxy->isListening());
            arguments << proxy->firebirdHost() << database->path();
        }
        QTemporaryDir folder(wemtest::workDir() + QStringLiteral("/held-XXXXXX"));
        QVERIFY(folder.isValid());
        QProcess program;
        // "ready" once the query has been answered through the relay.
        startHeldStation(program, folder, arguments);
        if (QTest::currentTestFailed())
            return;
        if (proxy)
            proxy->stall();

        QElapsedTimer ending;
        ending.start();
        QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
        const bool ended = program.waitForFinished(boundMs + 5000);
        const qint64 took = ending.elapsed();
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        const QString log = readLog(folder.filePath(QStringLiteral("logs/wem_main.log")));
        QVERIFY2(ended, "still running well after its end bound");
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
                 qPrintable(QStringLiteral("ended with status %1, code %2\n%3")
                                .arg(program.exitStatus())
                                .arg(program.exitCode())
                                .arg(log)));
        QVERIFY2(took < boundMs, qPrintable(QString::number(took)));
        QVERIFY2(tellsUnwrittenLogout(errors), qPrintable(errors));
        QVERIFY2(tellsUnwrittenLogout(log), qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("программа завершается принудительно")), qPrintable(log));
    }

    // The plant with its archive attached ends as on "quit": the archive closed, the
    // server stopped.
    void plantEndsThroughItsNormalExit_data() { quitSignalRows(); }
    void plantEndsThroughItsNormalExit()
    {
        QFETCH(int, signalNumber);
        FbTestDb archive({FbTestDb::tagArchiveSchema()}, QStringLiteral("tags.fdb"));
        QVERIFY2(archive.isValid(), qPrintable(archive.errorText()));
        const QString table = wemtest::workDir() + QStringLiteral("/plant.tags");
        writeFile(table, "Line.MCHB_N1_Sost int 1\nLine.MCHB_N1_Plata int 1\nLine.MCHB_N1_Control int 0\n"
                         "Line.MDTA_T1_Sost int 1\nLine.MDTA_T1_Value int 200\n");

        QProcess plant;
        QByteArray output;
        const QStringList arguments{"--tags", table, "--archive", archive.path()};
        QVERIFY2(startsAndPrints(plant, QStringLiteral(DEMOPLANT_BINARY), arguments, "wemdemoplant: archive of",
                                 &output),
                 output.constData());

        QString why;
        const bool ended = endsOnSignal(plant, signalNumber, &why);
        output += plant.readAll();
        QVERIFY2(ended, qPrintable(why + QLatin1Char('\n') + QString::fromUtf8(output)));
        QVERIFY2(output.contains("wemdemoplant: ended"), output.constData());
    }

    // The simulators the demo and a test bench start beside the station: each serves
    // until told, and a signal ends it as "quit" on its standard input does.
    void simulatorsEndThroughTheirNormalExit_data()
    {
        writeFile(QStringLiteral("modules.cfg"), "line line\ndat 2\n");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("ready");
        QTest::addColumn<int>("signalNumber");
        const struct
        {
            const char *name;
            QString program;
            QStringList arguments;
            QByteArray ready;
        } simulators[] = {
            {"kvbussim", QStringLiteral(KVBUSSIM_BINARY), {"--port", "0"}, "kvbussim: listening on"},
            {"tnsvrsim", QStringLiteral(TNSVRSIM_BINARY), {"--port", "0"}, "tnsvrsim listening on"},
            {"modulesim", QStringLiteral(MODULESIM_BINARY), {QDir::current().absoluteFilePath("modules.cfg")},
             "line line "},
        };
        for (const auto &simulator : simulators) {
            for (const auto &quit : {std::make_pair("SIGTERM", SIGTERM), std::make_pair("SIGINT", SIGINT),
                                     std::make_pair("SIGHUP", SIGHUP)})
                QTest::addRow("%s %s", simulator.name, quit.first)
                    << simulator.program << simulator.arguments << simulator.ready << quit.second;
        }
    }
    void simulatorsEndThroughTheirNormalExit()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, ready);
        QFETCH(int, signalNumber);
        QProcess simulator;
        QByteArray output;
        QVERIFY2(startsAndPrints(simulator, program, arguments, ready, &output), output.constData());
        QString why;
        QVERIFY2(endsOnSignal(simulator, signalNumber, &why), qPrintable(why));
    }

    // The export reads and exports the project outside its event loop, for seconds with a
    // large one. A signal during the load ends it at once, with nothing written; a program
    // that acted on the signals only in its event loop would write the files first. The
    // program is stopped once it has opened its large page and before it opens the last
    // one, so the signal comes during the load however loaded the machine is: the signal
    // waits while it is stopped, and it ends the program before the program goes on.
    void exportEndsAtOnceWhileItLoads_data() { quitSignalRows(); }
    void exportEndsAtOnceWhileItLoads()
    {
        QFETCH(int, signalNumber);
        QTemporaryDir folder(wemtest::workDir() + QStringLiteral("/export-XXXXXX"));
        QVERIFY(folder.isValid());
        const QString large = QStringLiteral("p.Equipment.vpg");
        const QString last = QStringLiteral("p.Providers.vpg");
        writeFile(folder.filePath(QStringLiteral("p.vpr")),
                  "<?xml version=\"1.0\"?>\n<object class=\"WemProject\" name=\"P\">\n"
                  "<object class=\"EquipmentProject\" name=\"Equipment\"/>\n"
                  "<object class=\"DataProvidersGroup\" name=\"Providers\"/>\n</object>\n");
        writeFile(folder.filePath(large), largeEquipment());
        writeFile(folder.filePath(last),
                  "<?xml version=\"1.0\"?>\n<object class=\"DataProvidersGroup\" name=\"Providers\"/>\n");
        const QString out = folder.filePath(QStringLiteral("out"));

        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(folder.path()).constData(), IN_OPEN) >= 0);

        // A machine so loaded that the program ends its load before the test stops it
        // gets another run.
        bool caught = false;
        for (int run = 0; run < 3 && !caught; ++run) {
            openedFiles(watch);
            QProcess program;
            const pid_t pid = startExportProgram(program, {folder.filePath(QStringLiteral("p.vpr")), out, "p"});
            QVERIFY(pid > 0);
            QStringList opened;
            QVERIFY(QTest::qWaitFor(
                [&] {
                    opened += openedFiles(watch);
                    return opened.contains(large) || program.state() == QProcess::NotRunning;
                },
                startMs));
            QVERIFY2(program.state() == QProcess::Running && ::kill(pid, SIGSTOP) == 0,
                     "the export ended before it read its large page");
            const bool stopped = QTest::qWaitFor([&] { return threadState(pid) == 'T'; }, endMs);
            opened += openedFiles(watch);
            if (!stopped || opened.contains(last)) {
                dropStoppedProgram(program, pid);
                QVERIFY(QDir(out).removeRecursively());
                continue;
            }
            caught = true;
            QString why;
            QVERIFY2(stoppedProgramEndsOnSignal(program, pid, signalNumber, &why), qPrintable(why));
        }
        QVERIFY2(caught, "the export always ended its load before the test could stop it");
        QVERIFY(!QFileInfo::exists(out));
    }

    // After the load the export composes and writes its files, for seconds with a large
    // project. A signal meanwhile ends it at once, the old files left as they were: only
    // while the three files are put in place does a signal wait. The program is stopped
    // once it has begun to write the new files beside the old ones, and before the last
    // of them is ready to go in place, so the signal comes during the export's work.
    void exportEndsAtOnceWhileItExports_data() { quitSignalRows(); }
    void exportEndsAtOnceWhileItExports()
    {
        QFETCH(int, signalNumber);
        QTemporaryDir folder(wemtest::workDir() + QStringLiteral("/exporting-XXXXXX"));
        QVERIFY(folder.isValid());
        writeFile(folder.filePath(QStringLiteral("p.vpr")),
                  "<?xml version=\"1.0\"?>\n<object class=\"WemProject\" name=\"P\">\n"
                  "<object class=\"EquipmentProject\" name=\"Equipment\"/>\n</object>\n");
        writeFile(folder.filePath(QStringLiteral("p.Equipment.vpg")), largeEquipment());
        const QDir tn(folder.filePath(QStringLiteral("out/tn")));
        QVERIFY(tn.mkpath(QStringLiteral(".")));
        const QStringList targets{tn.filePath(QStringLiteral("p.ams")), tn.filePath(QStringLiteral("p.mtr")),
                                  tn.filePath(QStringLiteral("p.flt"))};
        auto oldFilesStay = [&targets] {
            for (const QString &target : targets) {
                QFile file(target);
                if (!file.open(QIODevice::ReadOnly) || file.readAll() != "old")
                    return false;
            }
            return true;
        };

        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(tn.path()).constData(), IN_CREATE) >= 0);

        // A machine so loaded that the program writes all its files before the test stops
        // it gets another run.
        bool caught = false;
        for (int run = 0; run < 3 && !caught; ++run) {
            for (const QString &name : tn.entryList(QDir::Files | QDir::Hidden))
                QVERIFY(QFile::remove(tn.filePath(name)));
            for (const QString &target : targets)
                writeFile(target, "old");
            openedFiles(watch);
            QProcess program;
            const pid_t pid = startExportProgram(
                program, {folder.filePath(QStringLiteral("p.vpr")), folder.filePath(QStringLiteral("out")), "p"});
            QVERIFY(pid > 0);
            // The first file made beside the old ones; waited for without the event loop,
            // so that the program is stopped as soon as it can be.
            pollfd created{watch, POLLIN, 0};
            QVERIFY2(::poll(&created, 1, startMs) == 1, "the export wrote no file");
            QVERIFY2(::kill(pid, SIGSTOP) == 0, "the export ended before the test could stop it");
            const bool stopped = QTest::qWaitFor([&] { return threadState(pid) == 'T'; }, endMs);
            if (!stopped || QFileInfo::exists(targets.last() + QStringLiteral(".saving")) || !oldFilesStay()) {
                dropStoppedProgram(program, pid);
                continue;
            }
            caught = true;
            QString why;
            QVERIFY2(stoppedProgramEndsOnSignal(program, pid, signalNumber, &why), qPrintable(why));
            QVERIFY2(oldFilesStay(), "the export put its files in place after the signal");
        }
        QVERIFY2(caught, "the export always wrote all its files before the test could stop it");
    }

    // What a hold guards runs to its end; the signal that came meanwhile ends the program
    // when the hold goes. In a child process, which the signal ends.
    void aHeldSignalEndsTheProgramWhenTheHoldGoes_data() { quitSignalRows(); }
    void aHeldSignalEndsTheProgramWhenTheHoldGoes()
    {
        QFETCH(int, signalNumber);
        int marks[2];
        QCOMPARE(::pipe(marks), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Only calls that are safe after a fork of a process with threads.
            ::close(marks[0]);
            QuitSignals::endAtOnce();
            {
                QuitSignals::Hold hold;
                ::raise(signalNumber);
                if (::write(marks[1], "held,", 5) != 5)
                    ::_exit(1);
            }
            if (::write(marks[1], "after", 5) != 5)
                ::_exit(1);
            ::_exit(0);
        }
        ::close(marks[1]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QByteArray written(64, '\0');
        const ssize_t got = ::read(marks[0], written.data(), size_t(written.size()));
        ::close(marks[0]);
        written.resize(int(qMax<ssize_t>(got, 0)));
        QCOMPARE(written, QByteArray("held,"));
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 128 + signalNumber);
    }
};

WEM_TEST_MAIN(TestQuitSignals)
#include "tst_quitsignals.moc"
