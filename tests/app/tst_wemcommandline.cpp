/*
 * Checks how WemCommandLine turns program arguments into a project path and switches.
 * parseArguments() builds an argv from a QStringList and hands it to WemCommandLine::parse(), so
 * that a test can call the parser as main() would. The table in options_data() feeds options(),
 * and the other tests cover repeated parsing and the two separately kept paths.
 */
#include "tests/support/wemtest.h"

#include "app/wemcommandline.h"

#include <vector>

namespace {

// getopt wants writable strings and may reorder them.
WemCommandLine parseArguments(const QStringList &arguments)
{
    std::vector<QByteArray> storage;
    // getopt begins with argv[1], so without a program name here the first real argument would be
    // skipped.
    storage.push_back("wem");
    for (const QString &argument : arguments)
        storage.push_back(argument.toUtf8());
    // The pointers are taken in a second pass, once storage has stopped growing. The non-const
    // data() also gives each array writable bytes of its own.
    std::vector<char *> argv;
    for (QByteArray &bytes : storage)
        argv.push_back(bytes.data());
    // The closing null pointer is not counted: {"-p", "a.xml"} makes four entries and an argument
    // count of 3.
    argv.push_back(nullptr);
    return WemCommandLine::parse(int(argv.size()) - 1, argv.data());
}

} // namespace

class TestWemCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("projectFile");
        QTest::addColumn<bool>("autorun");
        QTest::addColumn<bool>("reportEditorOnly");
        QTest::newRow("nothing") << QStringList{} << "" << false << false;
        QTest::newRow("-p") << QStringList{"-p", "a.xml"} << "a.xml" << false << false;
        QTest::newRow("-p glued") << QStringList{"-pa.xml"} << "a.xml" << false << false;
        QTest::newRow("-P alone") << QStringList{"-P", "b.xml"} << "b.xml" << false << false;
        // projectFile() prefers the -p path whatever the order and turns to -P only when the -p
        // path is empty or absent.
        QTest::newRow("-p before -P") << QStringList{"-p", "a.xml", "-P", "b.xml"} << "a.xml" << false << false;
        QTest::newRow("-P before -p") << QStringList{"-P", "b.xml", "-p", "a.xml"} << "a.xml" << false << false;
        QTest::newRow("empty -p gives -P") << QStringList{"-p", "", "-P", "b.xml"} << "b.xml" << false << false;
        QTest::newRow("later -p wins") << QStringList{"-p", "a.xml", "-p", "c.xml"} << "c.xml" << false << false;
        QTest::newRow("-r 1") << QStringList{"-r", "1"} << "" << true << false;
        QTest::newRow("-r 0 switches on too") << QStringList{"-r", "0"} << "" << true << false;
        QTest::newRow("-e any") << QStringList{"-e", "no"} << "" << false << true;
        QTest::newRow("-S is accepted") << QStringList{"-S", "x", "-p", "a.xml"} << "a.xml" << false << false;
        QTest::newRow("all") << QStringList{"-r", "1", "-e", "1", "-P", "b.xml"} << "b.xml" << true << true;
        QTest::newRow("UTF-8 path") << QStringList{"-p", "/проекты/элеватор.xml"} << "/проекты/элеватор.xml"
                                    << false << false;
        QTest::newRow("unknown option ignored") << QStringList{"-x", "-p", "a.xml"} << "a.xml" << false << false;
        QTest::newRow("missing argument ignored") << QStringList{"-p", "a.xml", "-r"} << "a.xml" << false << false;
        // A plain word is not taken as the project file, nor does it end the scan: the -r after it
        // still counts.
        QTest::newRow("words that are no options") << QStringList{"plant.xml", "-r", "1"} << "" << true << false;
    }

    void options()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, projectFile);
        QFETCH(bool, autorun);
        QFETCH(bool, reportEditorOnly);
        const WemCommandLine options = parseArguments(arguments);
        QCOMPARE(options.projectFile(), projectFile);
        QCOMPARE(options.autorun, autorun);
        QCOMPARE(options.reportEditorOnly, reportEditorOnly);
    }

    // Parsing twice in one process must not carry getopt's position over.
    void parsesAgainFromTheStart()
    {
        // Both calls pass an argument count of 3. If getopt's index stayed at 3 after the first,
        // the second would read no option and give an empty path.
        QCOMPARE(parseArguments({"-p", "one.xml"}).projectFile(), QStringLiteral("one.xml"));
        QCOMPARE(parseArguments({"-p", "two.xml"}).projectFile(), QStringLiteral("two.xml"));
    }

    void keepsBothPaths()
    {
        const WemCommandLine options = parseArguments({"-p", "a.xml", "-P", "b.xml", "-S", "1"});
        QCOMPARE(options.primaryProject, QStringLiteral("a.xml"));
        QCOMPARE(options.secondaryProject, QStringLiteral("b.xml"));
        QVERIFY(options.unusedS);
    }
};

WEM_TEST_MAIN(TestWemCommandLine)
#include "tst_wemcommandline.moc"
