// What the station writes on standard error reaches it in the encoding of the locale the
// station runs in, which Qt's own codec for the locale does not tell: a child program
// writes the lines in a real locale of each encoding.

#include "tests/support/testlocale.h"
#include "tests/support/wemtest.h"

#include <QDir>
#include <QProcess>
#include <QTextCodec>

class TestStandardError : public QObject
{
    Q_OBJECT

private slots:
    void linesReachStandardErrorInTheLocalesEncoding_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QString>("what");
        const QList<QPair<QString, QByteArray>> locales{
            {QStringLiteral("C.UTF-8"), "UTF-8"},
            {QStringLiteral("ru_RU.KOI8-R"), "KOI8-R"},
            {QStringLiteral("ru_RU.CP1251"), "windows-1251"},
            // ASCII cannot carry the texts at all: UTF-8 there.
            {QStringLiteral("C"), "UTF-8"},
        };
        for (const auto &locale : locales) {
            for (const char *what : {"line", "qt", "projectfile"})
                QTest::addRow("%s, %s", qPrintable(locale.first), what) << locale.first << locale.second << what;
        }
    }
    void linesReachStandardErrorInTheLocalesEncoding()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, encoding);
        QFETCH(QString, what);
        QProcessEnvironment environment;
        QString why;
        if (!wemtest::localeEnvironment(locale, &environment, &why))
            QSKIP(qPrintable(why));
        QTextCodec *terminal = QTextCodec::codecForName(encoding);
        QVERIFY(terminal);

        const QString folder = QDir::currentPath();
        // The project file's place is taken by a folder.
        const QString projectFile = folder + QStringLiteral("/проект.vpr");
        QVERIFY(QDir().mkpath(projectFile));
        QProcess child;
        child.setProcessEnvironment(environment);
        QStringList arguments{what};
        if (what == QLatin1String("projectfile"))
            arguments << folder;
        child.start(QStringLiteral(TERMINALLINES_BINARY), arguments);
        QVERIFY(child.waitForFinished(30000));
        const QByteArray written = child.readAllStandardError();
        QCOMPARE(child.exitCode(), 0);

        if (what == QLatin1String("projectfile")) {
            // The reason is Qt's own text, in no locale's words.
            const QByteArray start = terminal->fromUnicode(QStringLiteral("Error: Cannot write file ") + projectFile
                                                           + QStringLiteral(": "));
            QVERIFY2(written.startsWith(start) && written.endsWith('\n'), written.toHex(' ').constData());
        } else {
            // A sign that the code page lacks comes as "?".
            const QString line = QStringLiteral("Связь с базой: ошибка ✓\n");
            QCOMPARE(written, terminal->fromUnicode(line));
        }
    }
};

WEM_TEST_MAIN(TestStandardError)
#include "tst_standarderror.moc"
