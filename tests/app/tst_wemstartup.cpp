#include "tests/support/specialfile.h"
#include "tests/support/wemtest.h"

#include "app/wemstartup.h"
#include "core/classlogger.h"
#include "core/cp1251.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// In the environment of a child of this test that runs the program's start (see main).
const char startProbeVariable[] = "WEM_TEST_START_PROBE";

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QString readLog(const QString &folder)
{
    QFile file(folder + QStringLiteral("/logs/wem_main.log"));
    return file.open(QIODevice::ReadOnly) ? fromCp1251(file.readAll()) : QString();
}

} // namespace

class TestWemStartup : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        qApp->setStyleSheet(QString());
    }

    void styleSheet_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("plain") << QByteArray("QLabel { color: red; }") << "QLabel { color: red; }";
        QTest::newRow("cut at a zero byte") << QByteArray("QLabel { color: red; }\0garbage", 31)
                                            << "QLabel { color: red; }";
        QTest::newRow("bytes as Latin-1") << QByteArray("/* \xe9 */") << QString::fromLatin1("/* \xe9 */");
        QTest::newRow("empty file") << QByteArray() << "";
    }

    void styleSheet()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, sheet);
        writeFile(QStringLiteral("style.qss"), bytes);
        QVERIFY(WemStartup::applyStyleSheet(QStringLiteral("./style.qss")));
        QCOMPARE(qApp->styleSheet(), sheet);
        QFile::remove(QStringLiteral("style.qss"));
    }

    // Qt's own buttons read in Russian once the program has started: its start loads Qt's
    // translation. Numbers keep their format. The start runs in a child of this test, the
    // program's own (see main below), which tells the texts once its event loop turns.
    void qtStandardButtonsReadInRussian_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("yes") << int(QDialogButtonBox::Yes) << QStringLiteral("Да");
        QTest::newRow("no") << int(QDialogButtonBox::No) << QStringLiteral("Нет");
        QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("Отмена");
    }
    void qtStandardButtonsReadInRussian()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        if (!QFile::exists(QLibraryInfo::location(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm")))
            QSKIP("Qt's Russian translation is not installed (qttranslations5-l10n)");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(startProbeVariable), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(folder.path());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 0);
        QStringList told;
        for (const QByteArray &line : program.readAllStandardOutput().split('\n'))
            told << QString::fromUtf8(line);
        QVERIFY2(told.contains(QStringLiteral("%1=%2").arg(button).arg(text)), qPrintable(told.join('\n')));
        QVERIFY2(told.contains(QStringLiteral("number=") + QLocale().toString(1234.5)), qPrintable(told.join('\n')));
    }

    void missingStyleSheetLeavesTheLook()
    {
        qApp->setStyleSheet(QStringLiteral("QWidget {}"));
        QVERIFY(!WemStartup::applyStyleSheet(QStringLiteral("./none.qss")));
        QCOMPARE(qApp->styleSheet(), QStringLiteral("QWidget {}"));
    }

    // A sheet that is there but cannot be read is ignored, and the log says so. What is no
    // regular file is not opened: the start would wait for ever on a pipe.
    void unreadableStyleSheetIsLogged_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("folder") << int(SpecialFile::Folder);
        QTest::newRow("pipe") << int(SpecialFile::Pipe);
    }
    void unreadableStyleSheetIsLogged()
    {
        QFETCH(int, kind);
        initClassLogger(QStringLiteral("./logs/"));
        classLogger()->addSender(QStringLiteral("WemStartup"), WarningMessage);
        QSignalSpy log(classLogger(), &ClassLogger::saveToLog);
        SpecialFile sheet(QStringLiteral("sheetdir.qss"), SpecialFile::Kind(kind));
        QVERIFY(sheet.isValid());
        qApp->setStyleSheet(QStringLiteral("QWidget {}"));
        QVERIFY(!WemStartup::applyStyleSheet(QStringLiteral("./sheetdir.qss")));
        QCOMPARE(qApp->styleSheet(), QStringLiteral("QWidget {}"));
        QCOMPARE(log.size(), 1);
        const QString entry = log.at(0).at(0).toString();
        QVERIFY2(entry.contains(QStringLiteral("./sheetdir.qss")) && entry.contains(QStringLiteral("(no regular file)")),
                 qPrintable(entry));
    }

    // The built program, end to end: Qt's own "-platform" must reach Qt (no display is
    // there otherwise) and must not be read as "-p latform", which would win over the
    // earlier -p. The run is seen in the log.
    void programRunsTheGivenProject_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("-p, then Qt's option") << QStringList{"-p", "tiny.xml", "-r", "1", "-platform", "offscreen"};
        QTest::newRow("-P with -r 0") << QStringList{"-platform", "offscreen", "-P", "tiny.xml", "-r", "0"};
    }

    void programRunsTheGivenProject()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        writeFile(folder.filePath(QStringLiteral("tiny.xml")),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<object class=\"WemProject\" name=\"Tiny\"/>\n");
        writeFile(folder.filePath(QStringLiteral("logger.ini")), "[INFO]\nMainWindow=1\n");

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(folder.path());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(WEM_BINARY), arguments);
        QVERIFY(program.waitForStarted());
        const QString expected = QStringLiteral("Проект запущен: tiny.xml");
        // Real time: the program's start-up step comes one second after its splash.
        const bool ran = QTest::qWaitFor(
            [&] { return readLog(folder.path()).contains(expected) || program.state() == QProcess::NotRunning; },
            8000);
        const QString log = readLog(folder.path());
        const bool stillRunning = program.state() == QProcess::Running;
        program.kill();
        program.waitForFinished();
        QVERIFY(ran);
        QVERIFY2(stillRunning, "the program ended by itself");
        QVERIFY2(log.contains(expected), qPrintable(log));
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("wem.ini"))));
    }
};

// The child of qtStandardButtonsReadInRussian runs the program's start, WemStartup::run,
// and once the program's event loop turns tells the texts of Qt's buttons and a number as
// the program shows them, then ends.
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(startProbeVariable)) {
        qAddPreRoutine([] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
                    QByteArray told;
                    for (const auto button : {QDialogButtonBox::Yes, QDialogButtonBox::No, QDialogButtonBox::Cancel})
                        told += QByteArray::number(int(button)) + '='
                                + box.button(button)->text().remove(QLatin1Char('&')).toUtf8() + '\n';
                    told += "number=" + QLocale().toString(1234.5).toUtf8() + '\n';
                    std::fwrite(told.constData(), 1, size_t(told.size()), stdout);
                    std::fflush(stdout);
                    std::_Exit(0);
                },
                Qt::QueuedConnection);
        });
        return WemStartup::run(argc, argv);
    }
    wemtest::initProcess();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    wemtest::initApplication();
    TestWemStartup tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_wemstartup.moc"
