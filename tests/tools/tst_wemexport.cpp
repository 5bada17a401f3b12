/*
 * Calls the export command in-process through runWemExport, which takes an argument list, fills
 * two strings for output and errors and returns the exit code. Two tests export the demo project,
 * whole and from one named object, and compare the files written with golden files or expected
 * text. The third runs a table of bad calls and broken projects, which the data method first
 * writes to the work folder, and wants the exact error text and no export.
 */
#include "tests/support/wemtest.h"

#include "core/cp1251.h"
#include "tools/wemexport/wemexport.h"

#include <QDir>
#include <QFile>

namespace {

const QString demoProject = QStringLiteral(WEM_DEMO_DIR "/elevator.vpr");

QString goldenPath(const QString &name)
{
    return qEnvironmentVariable("WEM_TEST_DATA", QStringLiteral(WEM_TEST_DATA_DIR)) + QStringLiteral("/wemexport/") + name;
}

// A missing file gives an empty array, so two missing files would compare equal.
// exportsTheDemoEquipmentByteForByte therefore checks that the golden file is not empty.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Removes what an earlier run left, with everything below it, and does not create the folder
// again: the export has to make it. The name must not be empty, as the whole work folder would be
// removed.
QString freshFolder(const QString &name)
{
    const QString folder = wemtest::workDir() + QLatin1Char('/') + name;
    QDir(folder).removeRecursively();
    return folder;
}

// Returns the path for use as an argument. A failed write ends the program through qFatal, since
// QVERIFY cannot be used in a function that returns a value.
QString writeProject(const QString &name, const QByteArray &xml)
{
    const QString path = wemtest::workDir() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
        qFatal("cannot write the test project");
    return path;
}

} // namespace

class TestWemExport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test method and after each row of a table, so an unanswered
    // question is charged to the row that asked it.
    void cleanup()
    {
        // The command answers the reader's questions itself and leaves no answerer.
        wemtest::failUnansweredModals();
    }

    void exportsTheDemoEquipmentByteForByte()
    {
        const QString folder = freshFolder(QStringLiteral("demo"));
        QString output;
        QString errors;
        QCOMPARE(runWemExport({demoProject, folder, QStringLiteral("elevator")}, &output, &errors), 0);
        QCOMPARE(errors, QString());
        QCOMPARE(output, QStringLiteral("%1/tn/elevator.ams\n%1/tn/elevator.mtr\n%1/tn/elevator.flt\n").arg(folder));
        for (const QString ending : {".ams", ".mtr", ".flt"}) {
            const QByteArray written = readBytes(folder + QStringLiteral("/tn/elevator") + ending);
            const QByteArray golden = readBytes(goldenPath(QStringLiteral("elevator") + ending));
            QVERIFY(!golden.isEmpty());
            // The decoded texts are compared first, so a difference shows up as readable text; the
            // comparison of the bytes after it is the stricter one.
            QCOMPARE(fromCp1251(written), fromCp1251(golden));
            QCOMPARE(written, golden);
        }
    }

    void exportsTheNamedEquipmentObject()
    {
        const QString folder = freshFolder(QStringLiteral("priem"));
        QString output;
        QString errors;
        // The fourth argument chooses the object inside the project. The files are named after the
        // third, priem, while the names inside them are Priem.
        QCOMPARE(runWemExport({demoProject, folder, QStringLiteral("priem"), QStringLiteral("Equipment/Priem")},
                              &output, &errors),
                 0);
        const QString module = fromCp1251(readBytes(folder + QStringLiteral("/tn/priem.mtr")));
        QVERIFY(module.startsWith(QStringLiteral("//PROJNAME=Priem\r\n//MODULENAME=Priem\r\n")));
        // Нория 1 with its bearing sensor, Конвейер 1 and the aspiration fan.
        QVERIFY(module.contains(QStringLiteral("\r\n%DEVICES=0004\r\n")));
        QVERIFY(module.contains(QStringLiteral("~0001:0001 MDTA [T1]Нория 1 Подшипник\r\n<0.5>\r\n")));
        QCOMPARE(readBytes(folder + QStringLiteral("/tn/priem.ams")), QByteArray("[MesLogMain]\r\nOpcAccessPath=Priem\r\nMesCount=0\r\n"));
    }

    void refusesBadInput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("error");
        const QString out = wemtest::workDir() + QStringLiteral("/bad");
        const QString blocked = writeProject(QStringLiteral("blocked"), "a file, not a folder");
        const QString bare = writeProject(QStringLiteral("bare.vpr"),
                                          "<?xml version=\"1.0\"?>\n<object class=\"WemProject\" name=\"Bare\"/>\n");
        const QString foreign = writeProject(QStringLiteral("foreign.vpr"),
                                             "<?xml version=\"1.0\"?>\n<object class=\"WemProject\" name=\"Foreign\">\n"
                                             "<object class=\"EquipmentProject\" name=\"Equipment\"/>\n</object>\n");
        // The content of the object Equipment lies in a second file, named after the project and
        // the object. The path returned is not needed, as the command gets only the .vpr file.
        writeProject(QStringLiteral("foreign.Equipment.vpg"),
                     "<?xml version=\"1.0\"?>\n<object class=\"EquipmentProject\" name=\"Equipment\">\n"
                     "<object class=\"NoSuchMachine\" name=\"X\"/>\n</object>\n");
        // A machine's title whose line break would start a device record of its own.
        const QString forged = writeProject(QStringLiteral("forged.vpr"),
                                            "<?xml version=\"1.0\"?>\n<object class=\"WemProject\" name=\"Forged\">\n"
                                            "<object class=\"EquipmentProject\" name=\"Equipment\"/>\n</object>\n");
        // The character references for 13 and 10 reach the title as a real CR and LF; typed as
        // plain characters they would be turned into a single LF by an XML parser. Unit and
        // machine titles are joined with a space, giving "Нория Привод" before the break.
        writeProject(QStringLiteral("forged.Equipment.vpg"),
                     "<?xml version=\"1.0\"?>\n<object class=\"EquipmentProject\" name=\"Equipment\">\n"
                     "<object class=\"EquipmentUnit\" name=\"U\"><property propname=\"title\">Нория</property>\n"
                     "<object class=\"EqMCHB\" name=\"M\">"
                     "<property propname=\"title\">Привод&#13;&#10;~0009:0009 MCHB [K9]Чужой</property>"
                     "<property propname=\"tagName\">K1</property></object>\n</object>\n</object>\n");
        // A unit title "~", the filter tree's record mark, would stand as a line of its own.
        const QString marked = writeProject(QStringLiteral("marked.vpr"),
                                            "<?xml version=\"1.0\"?>\n<object class=\"WemProject\" name=\"Marked\">\n"
                                            "<object class=\"EquipmentProject\" name=\"Equipment\"/>\n</object>\n");
        // Joined with the machine's title this gives "~ Привод", in which the mark is a word of
        // its own.
        writeProject(QStringLiteral("marked.Equipment.vpg"),
                     "<?xml version=\"1.0\"?>\n<object class=\"EquipmentProject\" name=\"Equipment\">\n"
                     "<object class=\"EquipmentUnit\" name=\"U\"><property propname=\"title\">~</property>\n"
                     "<object class=\"EqMCHB\" name=\"M\"><property propname=\"title\">Привод</property>"
                     "<property propname=\"tagName\">K1</property></object>\n</object>\n</object>\n");
        // A wrong number of arguments gives code 2, everything else in the table 1. Three or four
        // are right, so the rows try two and five.
        QTest::newRow("too few arguments") << QStringList{demoProject, out} << 2
                                           << "usage: wemexport <project> <folder> <name> [<equipment path>]\n";
        QTest::newRow("too many arguments") << QStringList{demoProject, out, "n", "Equipment", "x"} << 2
                                            << "usage: wemexport <project> <folder> <name> [<equipment path>]\n";
        QTest::newRow("no project file") << QStringList{out + "/none.vpr", out, "n"} << 1
                                         << QStringLiteral("wemexport: нет файла проекта %1/none.vpr\n").arg(out);
        // The loader's question goes to the error text, followed by the command's own line, and
        // loading stops.
        QTest::newRow("unknown class stops loading")
            << QStringList{foreign, out, "n"} << 1
            << QStringLiteral("Загрузка компонента: Equipment(EquipmentProject).\n\nКласс не найден: NoSuchMachine "
                              "(копмонент - X).\n\nПрервать загрузку?\nwemexport: проект %1 не загружен\n")
                   .arg(foreign);
        QTest::newRow("no equipment") << QStringList{bare, out, "n"} << 1
                                      << "wemexport: в проекте нет оборудования (EquipmentProject)\n";
        QTest::newRow("no such object") << QStringList{demoProject, out, "n", "Equipment/Nowhere"} << 1
                                        << "wemexport: в проекте нет объекта Equipment/Nowhere\n";
        QTest::newRow("empty section") << QStringList{demoProject, out, "n", "Equipment//Priem"} << 1
                                       << "wemexport: в проекте нет объекта Equipment//Priem\n";
        // Providers exists in the demo project, as the next row shows, so the refusal comes from
        // the ".." in the path.
        QTest::newRow("up the tree") << QStringList{demoProject, out, "n", "Equipment/../Providers"} << 1
                                     << "wemexport: в проекте нет объекта Equipment/../Providers\n";
        QTest::newRow("no equipment object") << QStringList{demoProject, out, "n", "Providers"} << 1
                                             << "wemexport: Providers не объект оборудования\n";
        QTest::newRow("name with a path") << QStringList{demoProject, out, "../n"} << 1
                                          << "wemexport: Экспорт не выполнен: \"../n\" не годится в имя файла\n";
        // The break is printed as \x0D\x0A, which keeps the message on one line.
        QTest::newRow("line break in a title")
            << QStringList{forged, out, "n"} << 1
            << QStringLiteral("wemexport: Экспорт не выполнен: Forged/Equipment/U/M (EqMCHB): текст "
                              "\"Нория Привод\\x0D\\x0A~0009:0009 MCHB [K9]Чужой\" содержит управляющий символ\n");
        QTest::newRow("record mark as a word of a title")
            << QStringList{marked, out, "n"} << 1
            << QStringLiteral("wemexport: Экспорт не выполнен: Marked/Equipment/U/M (EqMCHB): текст \"~ Привод\" "
                              "содержит слово \"~\", которым в файле фильтров начинается запись\n");
        QTest::newRow("unwritable folder") << QStringList{demoProject, blocked, "n"} << 1
                                           << QStringLiteral("wemexport: Экспорт не выполнен: папка %1/tn не создана\n")
                                                  .arg(blocked);
    }

    void refusesBadInput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, error);
        QString output;
        QString errors;
        QCOMPARE(runWemExport(arguments, &output, &errors), code);
        // The whole error text is compared, so a change of wording has to be made in the table
        // too.
        QCOMPARE(errors, error);
        QCOMPARE(output, QString());
        // A refused export must not have begun to write: the folder tn, where the files go, may
        // not exist below the output folder that the rows share.
        QVERIFY(!QDir(wemtest::workDir() + QStringLiteral("/bad/tn")).exists());
    }
};

WEM_TEST_MAIN(TestWemExport)
#include "tst_wemexport.moc"
