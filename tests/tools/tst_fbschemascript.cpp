// Splitting schema files into statements, and creating a database from them: a failing
// statement, and a disk that fills as the database is made, leave no half-made database
// behind; an existing file is left alone.

#include "tests/support/fbtestdb.h"
#include "tests/support/specialfile.h"
#include "tests/support/wemtest.h"

#include "providers/db/fb/database.h"
#include "tools/fbcreatedb/fbschemascript.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

// Tests FbSchemaScript first as a plain text splitter and then with real database files. The split
// tests are driven by data rows and compare statements, start lines and error texts exactly. The
// createDatabase tests each write their scripts into a temporary folder of their own, and all but
// one expect a failure, after which they look at the error text and at what is left on disk.
// FileSizeLimit imitates a full disk for one of them by lowering a limit of the whole process, so
// it must live no longer than the call under test.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// While it lives, no file of this process grows past the limit: a write past it fails
// ("File too large") as a write on a full disk does, rather than ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The signal comes first: with the limit set and the default action still in place, a
        // write past it would end the process.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit limit = m_before;
        // Only the soft limit is lowered. The hard one stays as it was, so the destructor can
        // raise the soft one again without special rights.
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        // Undone in reverse order, so that at no moment the limit holds while the signal has its
        // earlier action back.
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    // A copy would lift the limit at its own end while the original still counts on it.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool isSet() const { return m_set; }

private:
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
    // Stays false when setrlimit refuses. The test has to ask, since without the limit nothing
    // would fail.
    bool m_set = false;
};

} // namespace

class TstFbSchemaScript : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void splitsStatementsWithTheirLines_data();
    void splitsStatementsWithTheirLines();
    void refusesWhatItCannotSplit_data();
    void refusesWhatItCannotSplit();
    void createsTheDatabaseFromTheFiles();
    void failingStatementDropsTheNewDatabase();
    void aDiskThatFillsLeavesNoDatabase_data();
    void aDiskThatFillsLeavesNoDatabase();
    void existingDatabaseIsLeftAlone();
    void scriptThatIsAPipeIsRefused();
};

void TstFbSchemaScript::initTestCase()
{
    FbTestDb::prepareEngine();
}

void TstFbSchemaScript::splitsStatementsWithTheirLines_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QList<int>>("lines");
    QTest::newRow("two statements") << "CREATE TABLE A (X INTEGER);\n\nINSERT INTO A VALUES (1);\n"
                                    << QStringList{"CREATE TABLE A (X INTEGER)", "INSERT INTO A VALUES (1)"}
                                    << QList<int>{1, 3};
    QTest::newRow("comments go") << "/* head\n of file */\nCREATE TABLE A ( -- the key\n X INTEGER);\n-- end\n"
                                 << QStringList{"CREATE TABLE A ( \n X INTEGER)"} << QList<int>{3};
    // A doubled apostrophe does not end the literal, so the semicolon and the comment marks inside
    // are plain text and must come through unchanged.
    QTest::newRow("semicolon and apostrophes in a literal")
        << "INSERT INTO A VALUES ('a;b''c -- d /* e */');" << QStringList{"INSERT INTO A VALUES ('a;b''c -- d /* e */')"}
        << QList<int>{1};
    QTest::newRow("semicolon in a quoted name") << "CREATE TABLE \"A;B\" (X INTEGER);"
                                                << QStringList{"CREATE TABLE \"A;B\" (X INTEGER)"} << QList<int>{1};
    // COMMIT is dropped in either case of letters, with or without WORK and with a space before
    // the semicolon.
    QTest::newRow("commit is left out") << "CREATE TABLE A (X INTEGER);\nCOMMIT;\ncommit work ;\n"
                                        << QStringList{"CREATE TABLE A (X INTEGER)"} << QList<int>{1};
    // While ^ is the terminator, the semicolons in the trigger body split nothing. The SET TERM
    // lines yield no command but still count as lines, hence 1, 3 and 5.
    QTest::newRow("SET TERM carries trigger bodies")
        << "CREATE TABLE A (X INTEGER);\nSET TERM ^ ;\nCREATE TRIGGER T FOR A AS BEGIN X = 1; END^\nSET TERM ; ^\n"
           "CREATE TABLE B (Y INTEGER);\n"
        << QStringList{"CREATE TABLE A (X INTEGER)", "CREATE TRIGGER T FOR A AS BEGIN X = 1; END",
                       "CREATE TABLE B (Y INTEGER)"}
        << QList<int>{1, 3, 5};
    // Only blanks between semicolons: the split succeeds and gives empty lists, rather than empty
    // commands or an error.
    QTest::newRow("empty statements are none") << " ; ;\n" << QStringList() << QList<int>();
}

void TstFbSchemaScript::splitsStatementsWithTheirLines()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QFETCH(QList<int>, lines);
    QList<FbSchemaScript::Command> commands;
    QString error;
    QVERIFY2(FbSchemaScript::split(script, commands, error), qUtf8Printable(error));
    QStringList sql;
    QList<int> starts;
    for (const FbSchemaScript::Command &command : commands) {
        sql << command.sql;
        starts << command.line;
    }
    // The lists are compared whole, so a surplus or missing command fails as well as a differing
    // one.
    QCOMPARE(sql, statements);
    QCOMPARE(starts, lines);
}

void TstFbSchemaScript::refusesWhatItCannotSplit_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("error");
    QTest::newRow("SET TERM without a terminator") << "CREATE TABLE A (X INTEGER);\nSET TERM ;\n"
                                                   << "2: SET TERM without a terminator";
    // The line given is where the unclosed statement begins, not where the script ends, and the
    // message names the terminator in force, here ^ and not the semicolon.
    QTest::newRow("block left open after SET TERM") << "SET TERM ^ ;\nCREATE TRIGGER T AS BEGIN X = 1; END;\n"
                                                    << "2: statement without its closing ^";
    QTest::newRow("comment without its end") << "\n/* open\n" << "2: comment without its end";
    QTest::newRow("literal without its end") << "INSERT INTO A VALUES ('x);\n" << "1: quoted text without its end";
    QTest::newRow("statement without ;") << "CREATE TABLE A (X INTEGER);\n\nDROP TABLE A\n"
                                         << "3: statement without its closing ;";
}

void TstFbSchemaScript::refusesWhatItCannotSplit()
{
    QFETCH(QString, script);
    QFETCH(QString, error);
    QList<FbSchemaScript::Command> commands;
    QString actual;
    QVERIFY(!FbSchemaScript::split(script, commands, actual));
    // split() knows no file, so its message starts with the line; the messages of createDatabase
    // have the script's path in front of that.
    QCOMPARE(actual, error);
}

void TstFbSchemaScript::createsTheDatabaseFromTheFiles()
{
    QTemporaryDir folder(wemtest::workDir() + QStringLiteral("/script-XXXXXX"));
    writeFile(folder.filePath("one.sql"), "CREATE TABLE A (X INTEGER);\n");
    // The semicolon inside the literal must not cut the INSERT when the script really runs, and
    // table B comes from a second file of the list.
    writeFile(folder.filePath("two.sql"), "CREATE TABLE B (Y VARCHAR(10));\nINSERT INTO B VALUES ('b;');\n");
    const QString path = folder.filePath("made.fdb");
    QString error;
    QVERIFY2(FbSchemaScript::createDatabase(IBPP::Database(QString(), path, QStringLiteral("SYSDBA"), QString(),
                                                           QString(), QStringLiteral("WIN1251")),
                                            {folder.filePath("one.sql"), folder.filePath("two.sql")}, error),
             qUtf8Printable(error));
    QVERIFY(QFile::exists(path));
}

void TstFbSchemaScript::failingStatementDropsTheNewDatabase()
{
    QTemporaryDir folder(wemtest::workDir() + QStringLiteral("/script-XXXXXX"));
    const QString script = folder.filePath("bad.sql");
    writeFile(script, "CREATE TABLE A (X INTEGER);\n\nCREATE TABLE A (X INTEGER);\n");
    const QString path = folder.filePath("bad.fdb");
    QString error;
    QVERIFY(!FbSchemaScript::createDatabase(IBPP::Database(QString(), path, QStringLiteral("SYSDBA"), QString(),
                                                           QString(), QStringLiteral("WIN1251")),
                                            {script}, error));
    QVERIFY2(error.startsWith(script + QStringLiteral(":3: ")), qUtf8Printable(error));
    QVERIFY2(error.contains(QStringLiteral("A")), qUtf8Printable(error));
    QVERIFY(!QFile::exists(path));
}

// The disk fills as the database is made, or as a statement fills it. The limit lies above
// what the engine's lock table takes (1 MiB), which it needs whole, and below a new
// database (1.5 MiB): the creation itself fails where the database is made so near it.
void TstFbSchemaScript::aDiskThatFillsLeavesNoDatabase_data()
{
    QTest::addColumn<QByteArray>("script");
    // 2500 KiB is 2,560,000 bytes, enough for a new database but not for the 400 rows of 8000
    // characters, about 3,200,000 bytes, so the second row fails in its INSERT.
    QTest::addColumn<int>("limitKiB");
    QTest::addColumn<QString>("failingLine");
    // 1200 KiB is 1,228,800 bytes, between the 1,048,576 of the lock table and the 1,572,864 of a
    // new database. The empty last column means that no script line is to blame.
    QTest::newRow("as the database is made") << QByteArray("CREATE TABLE A (X INTEGER);\n") << 1200 << QString();
    // Rows of a text that no compression shortens.
    QTest::newRow("as a statement runs")
        << QByteArray("CREATE TABLE A (X VARCHAR(8000));\n"
                      "INSERT INTO A SELECT LPAD('', 8000, UUID_TO_CHAR(GEN_UUID())) FROM RDB$TYPES a, RDB$TYPES b "
                      "ROWS 400;\n")
        << 2500 << QStringLiteral(":2: ");
}

void TstFbSchemaScript::aDiskThatFillsLeavesNoDatabase()
{
    QFETCH(QByteArray, script);
    QFETCH(int, limitKiB);
    QFETCH(QString, failingLine);
    QTemporaryDir folder(wemtest::workDir() + QStringLiteral("/script-XXXXXX"));
    const QString scriptFile = folder.filePath("fill.sql");
    writeFile(scriptFile, script);
    const QString path = folder.filePath("full.fdb");
    QString error;
    // Starts as true, so that only a failure reported by createDatabase lets the test pass.
    bool made = true;
    {
        // The script is written before the limit begins, and the braces end it before the checks,
        // so only createDatabase runs under it. The cast makes the multiplication run in rlim_t
        // rather than int.
        FileSizeLimit limit(rlim_t(limitKiB) * 1024);
        QVERIFY(limit.isSet());
        made = FbSchemaScript::createDatabase(IBPP::Database(QString(), path, QStringLiteral("SYSDBA"), QString(),
                                                             QString(), QStringLiteral("WIN1251")),
                                              {scriptFile}, error);
    }
    QVERIFY(!made);
    // The engine's write error names the database's file.
    QVERIFY2(error.contains(path), qUtf8Printable(error));
    // A failure while the database is made belongs to no script, so the message must not begin
    // with the script's path; one from a statement must give path and line.
    if (failingLine.isEmpty())
        QVERIFY2(!error.startsWith(scriptFile), qUtf8Printable(error));
    else
        QVERIFY2(error.startsWith(scriptFile + failingLine), qUtf8Printable(error));
    QVERIFY2(!QFile::exists(path), qUtf8Printable(QStringLiteral("%1 bytes left").arg(QFileInfo(path).size())));
}

void TstFbSchemaScript::existingDatabaseIsLeftAlone()
{
    QTemporaryDir folder(wemtest::workDir() + QStringLiteral("/script-XXXXXX"));
    const QString script = folder.filePath("one.sql");
    writeFile(script, "CREATE TABLE A (X INTEGER);\n");
    const QString path = folder.filePath("taken.fdb");
    // Content that is no database shows by comparison whether the file was overwritten, and its
    // absence whether the clean-up after a failure took it away.
    writeFile(path, "not a database");
    QString error;
    QVERIFY(!FbSchemaScript::createDatabase(IBPP::Database(QString(), path, QStringLiteral("SYSDBA"), QString(),
                                                           QString(), QStringLiteral("WIN1251")),
                                            {script}, error));
    QVERIFY(!error.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("not a database"));
}

// A script that is a pipe is refused before it is opened, which would wait for ever, and
// before the database is made.
void TstFbSchemaScript::scriptThatIsAPipeIsRefused()
{
    QTemporaryDir folder(wemtest::workDir() + QStringLiteral("/script-XXXXXX"));
    // The good script stands first in the list, so the second must be looked at before the first
    // one is run into a new database.
    writeFile(folder.filePath("one.sql"), "CREATE TABLE A (X INTEGER);\n");
    const QString script = folder.filePath("piped.sql");
    SpecialFile pipe(script, SpecialFile::Pipe);
    QVERIFY(pipe.isValid());
    const QString path = folder.filePath("piped.fdb");
    QString error;
    QVERIFY(!FbSchemaScript::createDatabase(IBPP::Database(QString(), path, QStringLiteral("SYSDBA"), QString(),
                                                           QString(), QStringLiteral("WIN1251")),
                                            {folder.filePath("one.sql"), script}, error));
    // Nothing was read from the pipe, so the message names the file without a line.
    QCOMPARE(error, script + QStringLiteral(": no regular file"));
    QVERIFY(!QFile::exists(path));
}

WEM_TEST_MAIN(TstFbSchemaScript)
#include "tst_fbschemascript.moc"
