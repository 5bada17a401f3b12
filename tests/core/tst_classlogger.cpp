/*
 * Checks three loggers: one that writes entries of listed senders to a file, one that passes every
 * entry on as a signal, and one that indents steps by level. For the first, a test writes a filter
 * file, starts the program-wide logger, logs through the free functions and reads the log back.
 * That logger, the filter file and the log folder are shared by the tests, so startLogger() clears
 * the files before each use, and the test for the time before the first start has to run first.
 * Other tests make a logger of their own and watch its signal.
 */
#include "tests/support/stdoutcapture.h"
#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/cp1251.h"
#include "core/steplogger.h"
#include "core/wemclock.h"
#include "core/wemsystemlogger.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {

// A sender is the full signature of a function, so class and function name both occur in it and
// either can serve as a filter key.
const QString doUpdate = QStringLiteral("bool DpBaseDB::doUpdate(QString, QObject*, bool)");
const QString logFile = QStringLiteral("logs/wem_main.log");

void writeFile(const QString &name, const QByteArray &content)
{
    // QSettings keeps a parsed file while its size and time stamp stay the same; files
    // rewritten within one millisecond would be taken for the old ones.
    static QDateTime stamp = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    // Each file gets a time one second later than the one before, beginning at 00:00:01, so a
    // rewritten logger.ini of equal size still looks new to QSettings.
    stamp = stamp.addSecs(1);
    QFile file(name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(content);
        // The data has to reach the file before the time is set, because a later write would put
        // the current time back.
        file.flush();
        file.setFileTime(stamp, QFileDevice::FileModificationTime);
    }
}

// A log that is absent or cannot be opened gives a null string, so to the callers it looks like a
// log without entries.
QString readLog(const QString &name = logFile)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? fromCp1251(file.readAll()) : QString();
}

// A fresh program-wide logger in "./logs/" with the given filter file (none when null).
void startLogger(const QByteArray &ini)
{
    QDir("logs").removeRecursively();
    // A test may leave logger.ini as a file or as a folder. QFile::remove() does not delete a
    // folder, so both forms are cleared.
    QFile::remove("logger.ini");
    QDir("logger.ini").removeRecursively();
    if (!ini.isNull())
        writeFile("logger.ini", ini);
    // Has to come last: the filter file must be in place by the time the logger starts, and the
    // old log folder must be gone.
    initClassLogger("./logs/");
}

} // namespace

// QTest runs the slots in the order they are declared, which the first one depends on: no call
// made here takes the program-wide logger away again.
class TestClassLogger : public QObject
{
    Q_OBJECT
private slots:
    // Must stay first: the program-wide logger does not exist yet.
    void logFunctionsDoNothingBeforeInit()
    {
        QVERIFY(!classLogger());
        // This filter would let all four entries through, so the silence comes from the missing
        // logger and not from the filter.
        writeFile("logger.ini", "[ALL]\nDpBaseDB=1\n");
        logError("ошибка", doUpdate);
        logWarning("предупреждение", doUpdate);
        logInfo("сведения", doUpdate);
        logMessage("сообщение", 2, doUpdate);
        QVERIFY(!QFile::exists(logFile));
        QVERIFY(!QDir("logs").exists());
    }

    void initCreatesTheLogFolder()
    {
        QDir("deep").removeRecursively();
        // Three folders are missing at this point, and the parents are made along with the last
        // one. The log path keeps the relative form it was given.
        initClassLogger("./deep/er/logs/");
        QVERIFY(QDir("deep/er/logs").exists());
        QCOMPARE(classLogger()->logFilePath(), QString("./deep/er/logs/wem_main.log"));
    }

    void withoutFilterFileNothingIsWritten()
    {
        // The null array leaves no logger.ini behind, and an empty filter lets nothing through,
        // not even errors.
        startLogger(QByteArray());
        QVERIFY(classLogger()->filter().isEmpty());
        logError("ошибка", doUpdate);
        logInfo("сведения", "void WemUser::login()");
        QVERIFY(!QFile::exists(logFile));
    }

    void filterDecidesWhatIsWritten_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("written");

        // The type numbers are 0 for information, 1 for a warning and 2 for an error. A section
        // stands for one of them, except ALL, which stands for the three together.
        const QByteArray err = "[ERR]\nDpBaseDB=1\n";
        QTest::newRow("error of a listed class") << err << 2 << doUpdate << true;
        QTest::newRow("warning of a class listed for errors") << err << 1 << doUpdate << false;
        QTest::newRow("error of another class") << err << 2 << "void WemUser::login()" << false;
        // Case is ignored between key and sender, as this row and the next show, but not in
        // section names: "[err]" is an unknown section and its keys are dropped.
        QTest::newRow("key in lower case") << QByteArray("[ERR]\ndpbasedb=1\n") << 2 << doUpdate << true;
        QTest::newRow("sender in upper case") << err << 2 << doUpdate.toUpper() << true;
        QTest::newRow("section name in lower case") << QByteArray("[err]\nDpBaseDB=1\n") << 2 << doUpdate << false;
        QTest::newRow("unknown section") << QByteArray("[DEBUG]\nDpBaseDB=1\n") << 2 << doUpdate << false;
        QTest::newRow("function name as key") << QByteArray("[INFO]\ndoUpdate=1\n") << 0 << doUpdate << true;
        QTest::newRow("INFO is type 0 only") << QByteArray("[INFO]\nDpBaseDB=1\n") << 1 << doUpdate << false;
        QTest::newRow("WARN is type 1") << QByteArray("[WARN]\nDpBaseDB=1\n") << 1 << doUpdate << true;
        QTest::newRow("WARN is not type 2") << QByteArray("[WARN]\nDpBaseDB=1\n") << 2 << doUpdate << false;
        QTest::newRow("ALL with info") << QByteArray("[ALL]\nDpBaseDB=1\n") << 0 << doUpdate << true;
        QTest::newRow("ALL with warning") << QByteArray("[ALL]\nDpBaseDB=1\n") << 1 << doUpdate << true;
        QTest::newRow("ALL with error") << QByteArray("[ALL]\nDpBaseDB=1\n") << 2 << doUpdate << true;
        // The key "DpBase" is only a part of "DpBaseDB" and still matches, so keys are searched
        // for within the sender. "WemUser" does not occur there, and the first section is for
        // another type, so the last key has to be reached.
        QTest::newRow("second key decides")
            << QByteArray("[INFO]\nDpBaseDB=1\n[ERR]\nWemUser=1\nDpBase=1\n") << 2 << doUpdate << true;
        // The presence of a key switches a sender on. Writing 0 does not switch it off; the line
        // has to be taken out.
        QTest::newRow("value is not read") << QByteArray("[ERR]\nDpBaseDB=0\n") << 2 << doUpdate << true;
        QTest::newRow("key outside any section") << QByteArray("DpBaseDB=1\n") << 2 << doUpdate << false;
    }
    void filterDecidesWhatIsWritten()
    {
        QFETCH(QByteArray, ini);
        QFETCH(int, type);
        QFETCH(QString, sender);
        QFETCH(bool, written);
        startLogger(ini);
        logMessage("Запись", type, sender);
        // startLogger() removed the earlier log, so whatever is found comes from this one call.
        QCOMPARE(readLog().contains("Запись"), written);
    }

    void freeFunctionsLogTheirType_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("expected");
        QTest::newRow("INFO") << QByteArray("[INFO]\nDpBaseDB=1\n") << "info";
        QTest::newRow("WARN") << QByteArray("[WARN]\nDpBaseDB=1\n") << "warning";
        QTest::newRow("ERR") << QByteArray("[ERR]\nDpBaseDB=1\n") << "error";
    }
    void freeFunctionsLogTheirType()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, expected);
        startLogger(ini);
        logInfo("info", doUpdate);
        logWarning("warning", doUpdate);
        logError("error", doUpdate);
        const QString log = readLog();
        // The text "<< " opens the sender line, once per entry, so a count of 1 means that two of
        // the three calls were filtered out. The line breaks in the next check make the message a
        // whole line of its own.
        QCOMPARE(log.count("<< "), 1);
        QVERIFY2(log.contains("\n" + expected + "\n"), qPrintable(log));
    }

    void allSectionEnablesEveryType()
    {
        startLogger("[ALL]\nWemUser=1\n[ERR]\nDpBaseDB=1\n");
        QMap<QString, QList<int>> expected;
        // ALL is stored as the three types in rising order, not as a mark of its own, and the key
        // keeps the case it has in the file.
        expected["WemUser"] = {0, 1, 2};
        expected["DpBaseDB"] = {2};
        QCOMPARE(classLogger()->filter(), expected);
    }

    void addSenderKeepsDuplicates()
    {
        ClassLogger logger;
        logger.addSender("DpBaseDB", 2);
        logger.addSender("DpBaseDB", 2);
        logger.addSender("DpBaseDB", 0);
        // Types are appended in the order of the calls and repeats are kept, so code that reads
        // the list must not count on unique or sorted entries.
        QCOMPARE(logger.filter().value("DpBaseDB"), QList<int>({2, 2, 0}));
    }

    void entryHasTheExactLayout()
    {
        startLogger("[ERR]\nDpBaseDB=1\n");
        // A fixed clock makes the time stamps exact, so the whole text of an entry can be
        // compared.
        WemClock::useTestClock(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)));
        QSignalSpy spy(classLogger(), &ClassLogger::saveToLog);
        logError("Ошибка записи", doUpdate);
        // 61000 ms are one minute and one second: 07:08:09 becomes 07:09:10 in the second entry.
        WemClock::advance(61000);
        logError("Вторая", doUpdate);

        const QString first = "05.03.2026 07:08:09: \n<< " + doUpdate + " >>\nОшибка записи\n\n";
        const QString second = "05.03.2026 07:09:10: \n<< " + doUpdate + " >>\nВторая\n\n";
        QCOMPARE(spy.count(), 2);
        // The signal carries the same text that goes to the file, including the empty line at the
        // end.
        QCOMPARE(spy.at(0).at(0).toString(), first);
        QFile file(logFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Appended, in the local 8-bit encoding.
        QCOMPARE(file.readAll(), toCp1251(first + second));
    }

    void entryWithoutSenderHasNoSenderLine()
    {
        QDir("solo").removeRecursively();
        ClassLogger logger;
        logger.setLogFolder("solo/");
        // An empty key is listed for type 0, because the filter applies to an entry without a
        // sender too.
        logger.addSender("", 0);
        logger.toLog("Без отправителя", QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), InfoMessage, "");
        QCOMPARE(readLog("solo/wem_main.log"), QString("02.01.2026 03:04:05: \nБез отправителя\n\n"));
    }

    void emptyLogFolderWritesNoFile()
    {
        ClassLogger logger;
        logger.setLogFolder("");
        logger.addSender("X", 2);
        QSignalSpy spy(&logger, &ClassLogger::saveToLog);
        logger.toLog("m", WemClock::now(), ErrorMessage, "X::f()");
        // The entry passes the filter and is sent as a signal; only the file is left out. The next
        // line looks in the current folder, where an empty folder name joined with the file name
        // would lead.
        QCOMPARE(spy.count(), 1);
        QVERIFY(!QFile::exists("wem_main.log"));
    }

    // A log that cannot be written loses every entry: whoever starts the program reads
    // on standard error, as the folder is given, that no log is kept and why.
    void logFileThatCannotBeOpenedIsSkippedAndSaid_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("said");
        // The two rows fail at different steps. In the first the folder can be made but its log
        // name is taken by a folder; in the second a plain file stands where the parent folder is
        // needed, so the folder cannot be made.
        QTest::newRow("a folder where the file should be")
            << "blocked/" << "Журнал blocked/wem_main.log не ведётся: файл не открыт: ";
        QTest::newRow("a file where the folder should be")
            << "plain/logs/" << "Журнал plain/logs/wem_main.log не ведётся: папка не создана: ";
    }
    void logFileThatCannotBeOpenedIsSkippedAndSaid()
    {
        QFETCH(QString, folder);
        QFETCH(QString, said);
        QDir("blocked").removeRecursively();
        QVERIFY(QDir().mkpath("blocked/wem_main.log"));
        QFile::remove("plain");
        writeFile("plain", "not a folder");
        ClassLogger logger;
        // The capture has to begin before the folder is set, since the complaint is written at
        // that moment and not at the first entry.
        StdoutCapture standardError(STDERR_FILENO);
        logger.setLogFolder(folder);
        const QString told = standardError.text();
        QVERIFY2(told.startsWith(said), qPrintable(told));
        // The system's reason follows, on the one line.
        QVERIFY2(told.size() > said.size() + 1 && told.count('\n') == 1, qPrintable(told));
        logger.addSender("X", 2);
        QSignalSpy spy(&logger, &ClassLogger::saveToLog);
        logger.toLog("m", WemClock::now(), ErrorMessage, "X::f()");
        // Listeners still get the entry although no file takes it, and the checks below show that
        // the obstacles were left as they were.
        QCOMPARE(spy.count(), 1);
        QVERIFY(QFileInfo("blocked/wem_main.log").isDir());
        QVERIFY(QFileInfo("plain").isFile());
        QFile::remove("plain");
    }

    // A log that can be written is not said, nor made before its first entry.
    void aWritableLogIsNotSaid()
    {
        QDir("quiet").removeRecursively();
        ClassLogger logger;
        StdoutCapture standardError(STDERR_FILENO);
        // Setting the folder makes the folder itself, while the file waits for the first entry.
        logger.setLogFolder("quiet/");
        QCOMPARE(standardError.text(), QString());
        QVERIFY(QDir("quiet").exists());
        QVERIFY(!QFile::exists("quiet/wem_main.log"));
    }

    // The refusal of the filter file cannot go to the log it filters: standard error
    // hears of it.
    void unreadableFilterFileLogsNothing_data()
    {
        QTest::addColumn<bool>("asFolder");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("said");
        QTest::newRow("folder named logger.ini") << true << QByteArray() << "Файл настроек logger.ini не открыт: ";
        // The bracket after ALL is missing, which QSettings reports as a format error. The ERR
        // section before it is well formed, so this row also shows that no part of a broken file
        // is used.
        QTest::newRow("unclosed section") << false << QByteArray("[ERR]\nDpBaseDB=1\n[ALL\nWemUser=1\n")
                                          << "Файл настроек logger.ini не прочитан: ошибка формата";
    }
    void unreadableFilterFileLogsNothing()
    {
        QFETCH(bool, asFolder);
        QFETCH(QByteArray, content);
        QFETCH(QString, said);
        // The program-wide logger has to exist before the filter is loaded again, and it starts
        // here with an empty one.
        startLogger(QByteArray());
        QFile::remove("logger.ini");
        if (asFolder)
            QVERIFY(QDir().mkpath("logger.ini"));
        else
            writeFile("logger.ini", content);
        {
            StdoutCapture standardError(STDERR_FILENO);
            // Loads the filter into the running logger. The capture lives only in this block, so
            // standard error is back to normal for the checks that follow.
            loadLoggerFilter();
            const QString told = standardError.text();
            QVERIFY2(told.startsWith(said) && told.endsWith('\n') && told.count('\n') == 1, qPrintable(told));
        }
        QVERIFY(classLogger()->filter().isEmpty());
        logError("ошибка", doUpdate);
        logInfo("сведения", "void WemUser::login()");
        QVERIFY(!QFile::exists(logFile));
        // Both forms are cleared, as the next row or test may need the name for the other one.
        QDir("logger.ini").removeRecursively();
        QFile::remove("logger.ini");
    }

    void systemLogEntryPassesEveryType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("expected");
        // The type leaves no trace in the text: this row and the warning expect the same string.
        // An empty sender drops its name together with the colon and blank after it.
        QTest::newRow("information") << 0 << "Загрузчик" << "Загрузчик: Thu Mar 5 07:08:09 2026: \n    Проект загружен";
        QTest::newRow("warning") << 1 << "Загрузчик" << "Загрузчик: Thu Mar 5 07:08:09 2026: \n    Проект загружен";
        QTest::newRow("error without sender") << 2 << "" << "Thu Mar 5 07:08:09 2026: \n    Проект загружен";
    }
    void systemLogEntryPassesEveryType()
    {
        QFETCH(int, type);
        QFETCH(QString, sender);
        QFETCH(QString, expected);
        QDir("logs").removeRecursively();
        WemSystemLogger logger;
        QSignalSpy spy(&logger, &WemSystemLogger::saveToLog);
        logger.toLog("Проект загружен", QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)),
                     static_cast<MessageType>(type), sender);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), expected);
        // This logger only emits its signal, without filter or file, so no log folder may appear.
        QVERIFY(!QDir("logs").exists());
    }

    void stepLogIndentsByLevel_data()
    {
        QTest::addColumn<QString>("moves");  // u = up, d = down, i = init
        QTest::addColumn<QString>("indent");
        QTest::addColumn<int>("level");
        // A level is worth four blanks. Below zero the indent stays empty but the count goes on:
        // "ddu" runs 0, -1, -2, -1, so one step up from -2 still gives no indent.
        QTest::newRow("level 0") << "" << "" << 0;
        QTest::newRow("one up") << "u" << "    " << 1;
        QTest::newRow("two ups") << "uu" << "        " << 2;
        QTest::newRow("up and down") << "uud" << "    " << 1;
        QTest::newRow("below zero") << "d" << "" << -1;
        QTest::newRow("further below zero") << "dd" << "" << -2;
        QTest::newRow("init resets") << "uuui" << "" << 0;
        QTest::newRow("back from below zero") << "ddu" << "" << -1;
    }
    void stepLogIndentsByLevel()
    {
        QFETCH(QString, moves);
        QFETCH(QString, indent);
        QFETCH(int, level);
        StepLogger logger;
        for (QChar move : moves) {
            if (move == 'u')
                logger.up();
            else if (move == 'd')
                logger.down();
            else
                logger.init();
        }
        // The spies are attached after the moves, so they record nothing but the one entry.
        QSignalSpy parts(&logger, &StepLogger::saveToLog);
        QSignalSpy full(&logger, &StepLogger::saveFullString);
        logger.toLog("Шаг");
        QCOMPARE(parts.count(), 1);
        QCOMPARE(parts.at(0).at(0).toString(), QString("Шаг"));
        // Each entry goes out twice: once in parts, with text, indent and level apart, and once as
        // a single string with the indent in front.
        QCOMPARE(parts.at(0).at(1).toString(), indent);
        QCOMPARE(parts.at(0).at(2).toInt(), level);
        QCOMPARE(full.count(), 1);
        QCOMPARE(full.at(0).at(0).toString(), indent + "Шаг");
    }

    // Runs once after the last test, so that no filter file stays in the working folder.
    void cleanupTestCase()
    {
        QFile::remove("logger.ini");
    }
};

WEM_TEST_MAIN(TestClassLogger)
#include "tst_classlogger.moc"
