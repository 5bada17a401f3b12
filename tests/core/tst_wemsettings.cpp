/*
 * Exercises a settings store kept in an ini file: how group names become sections, when written
 * values can be read, and what a failed write leaves in the log. init() gives each test a fresh
 * temporary folder and cleanup() removes it, so files named through path() do not carry over. The
 * log test also uses state outside that folder, a logger.ini in the working folder and the class
 * logger, which makes the order of its steps matter.
 */
#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/cp1251.h"
#include "core/wemsettings.h"

#include <QFile>
#include <QTemporaryDir>

class TestWemSettings : public QObject
{
    Q_OBJECT
private:
    // Allocated by init() and deleted by cleanup(), which also removes the folder with its files;
    // path() may be called only between the two.
    QTemporaryDir *m_dir = nullptr;
    QString path(const QString &name) const { return m_dir->filePath(name); }

    static QByteArray readFile(const QString &fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir(wemtest::workDir() + "/settings-XXXXXX");
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        delete m_dir;
        m_dir = nullptr;
    }

    void withoutFileEveryReadIsNotSet()
    {
        WemSettings settings;
        settings.setValue("Project/Com1", "Port", 3);
        settings.sync();
        // Without a file even the explicit default 7 is not returned: the result is an invalid
        // QVariant, unlike a missing key in a named file.
        QVERIFY(!settings.value("Project/Com1", "Port", 7).isValid());
        QVERIFY(!settings.value("Project/Com1", "Port").isValid());
    }

    void groupNameTurnsSlashesIntoUnderscores_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("expected");
        QTest::newRow("full name") << "Project/Providers/Com1" << "Project_Providers_Com1";
        QTest::newRow("no slash") << "Project" << "Project";
        QTest::newRow("empty") << "" << "";
        // Slashes are replaced one by one, neither merged nor trimmed: the two in the middle give
        // two underscores and the last gives one.
        QTest::newRow("double and trailing") << "A//B/" << "A__B_";
        QTest::newRow("backslash kept") << "A\\B" << "A\\B";
    }
    void groupNameTurnsSlashesIntoUnderscores()
    {
        QFETCH(QString, group);
        QFETCH(QString, expected);
        QCOMPARE(WemSettings::groupName(group), expected);
    }

    void valuesLandInTheSectionOfTheFullName()
    {
        WemSettings settings;
        settings.setFileName(path("project.ini"));
        settings.setValue("Project/Providers/Com1", "Port", 3);
        settings.sync();
        const QByteArray text = readFile(path("project.ini"));
        QVERIFY2(text.contains("[Project_Providers_Com1]\nPort=3"), text.constData());
        // QSettings splits a name at its first slash, which would give a section [Project] and
        // push the rest into the key.
        QVERIFY(!text.contains("[Project]"));
    }

    void namesDifferingOnlyBySlashOrUnderscoreShareAGroup()
    {
        WemSettings settings;
        settings.setFileName(path("shared.ini"));
        settings.setValue("A/B", "Key", "one");
        // Both spellings map to A_B, so the stored "one" wins over the default, and the write
        // below replaces it for both.
        QCOMPARE(settings.value("A_B", "Key", "default").toString(), QString("one"));
        settings.setValue("A_B", "Key", "two");
        QCOMPARE(settings.value("A/B", "Key").toString(), QString("two"));
    }

    void writtenValueIsReadBackBeforeSync()
    {
        WemSettings settings;
        settings.setFileName(path("unsynced.ini"));
        settings.setValue("Project/Screen", "FullScreen", true);
        QCOMPARE(settings.value("Project/Screen", "FullScreen", false).toBool(), true);
    }

    void missingKeyGivesTheDefault()
    {
        WemSettings settings;
        settings.setFileName(path("empty.ini"));
        QCOMPARE(settings.value("Project/Com1", "Baud", 9600).toInt(), 9600);
        QVERIFY(!settings.value("Project/Com1", "Baud").isValid());
    }

    void syncedValuesSurviveARestart()
    {
        {
            // The inner scope destroys this object before another opens the same file, as a
            // restart would. The Cyrillic host also checks that non-Latin text survives the round
            // trip.
            WemSettings settings;
            settings.setFileName(path("restart.ini"));
            settings.setValue("Project/Com1", "Host", "Элеватор-1");
            settings.setValue("Project/Com1", "Port", 502);
            settings.sync();
        }
        WemSettings settings;
        settings.setFileName(path("restart.ini"));
        QCOMPARE(settings.value("Project/Com1", "Host").toString(), QString("Элеватор-1"));
        QCOMPARE(settings.value("Project/Com1", "Port").toInt(), 502);
    }

    void newFileNameReplacesTheStore()
    {
        WemSettings settings;
        settings.setFileName(path("first.ini"));
        settings.setValue("G", "Key", 1);
        settings.setFileName(path("second.ini"));
        QCOMPARE(settings.value("G", "Key", 0).toInt(), 0);
        // The first store kept its change when it was released.
        WemSettings first;
        first.setFileName(path("first.ini"));
        QCOMPARE(first.value("G", "Key", 0).toInt(), 1);
    }

    void failedWriteIsLogged()
    {
        QFile ini("logger.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[ERR]\nWemSettings=1\n");
        ini.close();
        initClassLogger(m_dir->path() + "/logs/");
        const QString logFile = m_dir->path() + "/logs/wem_main.log";

        // A plain file where the settings' folder should be: the file cannot be created.
        QFile blocker(path("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        WemSettings good;
        good.setFileName(path("good.ini"));
        good.setValue("G", "Key", 1);
        good.sync();
        // A successful sync() must log nothing; the file's absence here also shows that the text
        // found later comes from the bad store.
        QVERIFY(!QFile::exists(logFile));

        WemSettings bad;
        bad.setFileName(path("blocker/bad.ini"));
        bad.setValue("G", "Key", 1);
        bad.sync();
        // The log is written in CP1251, so it is decoded before the search.
        const QString logged = fromCp1251(readFile(logFile));
        QVERIFY2(logged.contains("bad.ini"), qPrintable(logged));
        QVERIFY(logged.contains("WemSettings::sync"));

        // logger.ini lies outside the temporary folder, so cleanup() would leave it behind. The
        // logger is initialised again because the folder it was given is about to be deleted.
        QFile::remove("logger.ini");
        initClassLogger(QString());
    }
};

WEM_TEST_MAIN(TestWemSettings)
#include "tst_wemsettings.moc"
