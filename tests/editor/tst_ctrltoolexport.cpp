/*
 * Tests the export of an equipment project to three files in the subfolder "tn": a message log
 * (.ams), a module file (.mtr) and a filter tree (.flt). Projects are built from short strings by
 * ExportProject. Tests of content call composeCtrlToolFiles(), which works in memory, and reduce
 * the result with recordSummary() or groupLines(); tests of folders, encoding and refusals call
 * exportToCtrlTool() and look at the disk and at the message it gives. Refusals are checked from
 * both sides: what the message names, and that no new file is left behind.
 */
#include "tests/support/filesizelimit.h"
#include "tests/support/wemtest.h"

#include "core/cp1251.h"
#include "editor/export/ctrltoolexport.h"
#include "equipment/eqmchb.h"
#include "equipment/eqmdta.h"
#include "equipment/equipmentproject.h"
#include "equipment/equipmentunit.h"

#include <QDir>
#include <QFile>

namespace {

// A machine of a class of its own: the export takes machines of exactly EqMCHB only.
class DerivedMachine : public EqMCHB
{
    Q_OBJECT
public:
    using EqMCHB::EqMCHB;
};

// An equipment project (tag path "Plant", tag root "G") of units written as
// "title|tagRoot|devices", the devices "kind:title:tag" separated by ",": kind M a
// machine, S a sensor, m a machine of a derived class.
struct ExportProject
{
    EquipmentProject root;

    explicit ExportProject(const QStringList &units)
    {
        // This name begins the object paths that refusal messages show, such as "Equipment/U1/D2".
        root.setObjectName(QStringLiteral("Equipment"));
        root.setTagPath(QStringLiteral("Plant"));
        root.setTagRoot(QStringLiteral("G"));
        // One counter serves units and devices, so names run on through the whole project: a first
        // unit U1 with two devices D2 and D3 is followed by U4. Expected messages rely on these
        // names.
        int count = 0;
        for (const QString &text : units) {
            // The text needs both bars, even around empty parts, because at() requires the index
            // to exist. Titles and tags therefore cannot contain "|", "," or ":".
            const QStringList parts = text.split(QLatin1Char('|'));
            auto *unit = new EquipmentUnit;
            unit->setObjectName(QStringLiteral("U%1").arg(++count));
            unit->setTitle(parts.at(0));
            unit->setTagRoot(parts.at(1));
            // qFatal() ends the whole run: with a unit or device missing, the comparisons that
            // follow would say nothing about the export.
            if (!root.addChild(unit))
                qFatal("ExportProject: the unit does not fit");
            // Skipping empty parts lets a unit have no devices and allows a comma at the end of
            // the list.
            for (const QString &device : parts.at(2).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QStringList fields = device.split(QLatin1Char(':'));
                // The casts give the branches of the conditional one common type. A kind other
                // than M or m makes a sensor.
                EqBase *object = fields.at(0) == QLatin1String("M")   ? static_cast<EqBase *>(new EqMCHB)
                                 : fields.at(0) == QLatin1String("m") ? static_cast<EqBase *>(new DerivedMachine)
                                                                      : static_cast<EqBase *>(new EqMDTA);
                object->setObjectName(QStringLiteral("D%1").arg(++count));
                // Set by property name through the base pointer, so the same two lines serve
                // machines and sensors.
                object->setProperty("title", fields.at(1));
                object->setProperty("tagName", fields.at(2));
                if (!unit->addChild(object))
                    qFatal("ExportProject: the device does not fit");
            }
        }
    }
};

QString dataPath(const QString &name)
{
    // The environment variable overrides the folder compiled in, so the test can run where the
    // source tree is elsewhere.
    return qEnvironmentVariable("WEM_TEST_DATA", QStringLiteral(WEM_TEST_DATA_DIR)) + QStringLiteral("/ctrltool/") + name;
}

// A file that cannot be opened reads as empty, just like an empty file. Callers for whom the
// difference matters have to check for it themselves.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList linesOf(const QString &text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The device records of a module file in short: "M0[tag]{1,2}" for machine 0 with the
// sensors 1 and 2, "S1[tag]<0.5>" for sensor 1 and its first parent line.
QStringList recordSummary(const QString &module)
{
    const QStringList lines = linesOf(module);
    // A missing heading gives -1 + 1 = 0 here, and a missing end heading gives -1 below, in which
    // case the loop does not run and the summary is empty.
    const int from = lines.indexOf(QStringLiteral("// Устройства")) + 1;
    const int to = lines.indexOf(QStringLiteral("//Таблица внешнего доступа"));
    QStringList summary;
    for (int i = from; i < to; ++i) {
        const QString &line = lines.at(i);
        if (!line.startsWith(QLatin1Char('~')))
            continue;
        // Takes the hexadecimal digits between "~" and ":" and shows them in decimal: "~1B59:1B59"
        // gives 7001.
        const QString number = QString::number(line.mid(1, line.indexOf(QLatin1Char(':')) - 1).toInt(nullptr, 16));
        // Keeps the brackets: from the first "[" up to and including the first "]".
        const QString tag = line.mid(line.indexOf(QLatin1Char('[')), line.indexOf(QLatin1Char(']')) - line.indexOf(QLatin1Char('[')) + 1);
        if (line.contains(QLatin1String(" MCHB "))) {
            QStringList sensors;
            // The record ends at the line "."; going further would count the sensors of the next
            // machine as well.
            for (int j = i + 1; j < to && lines.at(j) != QLatin1String("."); ++j) {
                // The closing line "0{7000.0}" starts with 0 and not with a brace, so it is not
                // taken for a sensor.
                if (lines.at(j).startsWith(QLatin1Char('{')))
                    sensors << QString::number(lines.at(j).mid(1, lines.at(j).indexOf(QLatin1Char('.')) - 1).toInt(nullptr, 16));
            }
            summary << QStringLiteral("M%1%2{%3}").arg(number, tag, sensors.join(QLatin1Char(',')));
        } else {
            // The line after the head is the sensor's first parent line; value() gives an empty
            // string if the text stops there.
            summary << QStringLiteral("S%1%2%3").arg(number, tag, lines.value(i + 1));
        }
    }
    return summary;
}

// The filter file's lines after its four fixed records.
QStringList groupLines(const QString &filterTree)
{
    // Each fixed record has five lines, so the groups start at line index 20.
    return linesOf(filterTree).mid(4 * 5);
}

// Clears what an earlier run left but does not create the folder. Tests that need it beforehand
// make it themselves, and others check that a refused export did not create it.
QString exportFolder(const QString &name)
{
    const QString folder = wemtest::workDir() + QLatin1Char('/') + name;
    QDir(folder).removeRecursively();
    return folder;
}

// The project that the stored files under oneunit describe. The machine's tag "^M" takes the
// unit's tag root N1 and comes out as N1M.
const QStringList oneUnit{QStringLiteral("Нория|N1|M:Привод:^M,S:Подпор:S1,S:Скорость:S2")};

} // namespace

class TestCtrlToolExport : public QObject
{
    Q_OBJECT

private slots:
    void writesTheOneUnitProjectByteForByte()
    {
        ExportProject project(oneUnit);
        const QString folder = exportFolder(QStringLiteral("golden"));
        QString why;
        QVERIFY2(exportToCtrlTool(folder, QStringLiteral("plant"), &project.root, &why), qPrintable(why));
        for (const QString ending : {".ams", ".mtr", ".flt"}) {
            const QByteArray written = readBytes(folder + QStringLiteral("/tn/plant") + ending);
            const QByteArray golden = readBytes(dataPath(QStringLiteral("oneunit/plant") + ending));
            // Without this check a stored file that is missing would read as empty and could match
            // an export that wrote nothing.
            QVERIFY(!golden.isEmpty());
            QCOMPARE(fromCp1251(written), fromCp1251(golden)); // a readable difference first
            QCOMPARE(written, golden);
        }
    }

    void attachesSensorsToTheMachineOfTheirUnit_data()
    {
        QTest::addColumn<QStringList>("units");
        QTest::addColumn<QStringList>("records");
        // Numbers follow the order of devices: the machine gets 0, the sensors 1 and 2, and both
        // sensors name machine 0 in their parent line.
        QTest::newRow("sensors after their machine")
            << oneUnit << QStringList{"M0[N1M]{1,2}", "S1[S1]<0.5>", "S2[S2]<0.5>"};
        // The sensors are numbered 0 and 1 before the machine gets 2. The machine lists them last
        // found first and their records follow it in that order, while their own parent lines
        // still say "no machine".
        QTest::newRow("sensors before their machine, last found first")
            << QStringList{"Нория||S:a:S1,S:b:S2,M:c:M"}
            << QStringList{"M2[M]{1,0}", "S1[S2]<7000.0>", "S0[S1]<7000.0>"};
        // A sensor in a unit without a machine has a record of its own, placed by its number: L1
        // with 0 comes before machine 1.
        QTest::newRow("a unit without a machine, free in number order")
            << QStringList{"Силос||S:c:L1", "Нория||M:a:M1,S:b:S1"}
            << QStringList{"S0[L1]<7000.0>", "M1[M1]{2}", "S2[S1]<1.5>"};
        // The machine's list stays empty, yet the sensor's parent line does name machine 0: the
        // two directions of the link are worked out apart.
        QTest::newRow("a unit without a title attaches nothing")
            << QStringList{"||M:a:M1,S:b:S1"} << QStringList{"M0[M1]{}", "S1[S1]<0.5>"};
        // The last machine is forgotten at the start of a new unit, so L1 does not end up on M1.
        QTest::newRow("the next unit does not take the machine before")
            << QStringList{"Нория||M:a:M1", "Силос||S:b:L1"} << QStringList{"M0[M1]{}", "S1[L1]<7000.0>"};
        // The derived machine takes no number either: M, second in the unit, gets 0.
        QTest::newRow("machines of a derived class are left out")
            << QStringList{"Нория||m:a:X,M:b:M,S:c:S"} << QStringList{"M0[M]{1}", "S1[S]<0.5>"};
        // An empty tag root in the unit does not fall back on the project's root "G": "^2" becomes
        // plain 2, while "^1" under root A becomes A1.
        QTest::newRow("the tag root is the unit's own")
            << QStringList{"A|A|M:a:^1", "B||M:b:^2"} << QStringList{"M0[A1]{}", "M1[2]{}"};
        QTest::newRow("tags and titles trimmed")
            << QStringList{"Нория||M: Привод : K1 "} << QStringList{"M0[K1]{}"};
    }

    void attachesSensorsToTheMachineOfTheirUnit()
    {
        QFETCH(QStringList, units);
        QFETCH(QStringList, records);
        ExportProject project(units);
        CtrlToolFiles files;
        QVERIFY(composeCtrlToolFiles(&project.root, files));
        QCOMPARE(recordSummary(files.module), records);
    }

    void sensorOfMachine7000NamesItsMachine()
    {
        // 7000 is the tool's mark for "no machine"; machine number 7000 is still a machine.
        QString devices;
        // The bounds are inclusive, which makes 7001 machines numbered 0 to 7000. The sensor after
        // them is 7001 (1B59), its machine is the last one, 7000 (1B58), and the device count is
        // 7002 (1B5A).
        for (int k = 0; k <= 7000; ++k)
            devices += QStringLiteral("M:a:K,");
        ExportProject project({QStringLiteral("Нория||") + devices + QStringLiteral("S:b:S")});
        CtrlToolFiles files;
        QVERIFY(composeCtrlToolFiles(&project.root, files));
        QVERIFY(files.module.contains(QStringLiteral("\r\n%DEVICES=1B5A\r\n")));
        QVERIFY(files.module.contains(QStringLiteral("\r\n{1B59.0}\r\n0{7000.0}\r\n.\r\n")));
        QVERIFY(files.module.contains(QStringLiteral("~1B59:1B59 MDTA [S]Нория b\r\n<1B58.5>\r\n<1B58.1>\r\n")));
    }

    void groupsMachinesByTheSecondWordOfTheirTitle_data()
    {
        QTest::addColumn<QStringList>("units");
        QTest::addColumn<QStringList>("lines");
        // The fixed records use numbers 1 to 4, so the first group is 5. The third line of a
        // record is the number of the one above it: group 5 hangs under 3 and entry 6 under 5.
        // With a single word, that word serves as key and as entry.
        QTest::newRow("one word")
            << QStringList{"Нория||M::K1"} << QStringList{"~", "5", "3", "Нория", "----", "~", "6", "5", "Нория", "Нория *"};
        // The unit title, a blank and the device title " 1" join to a text with two blanks in a
        // row, and the second word is the empty one between them.
        QTest::newRow("two blanks in a row give an empty key")
            << QStringList{"Нория||M: 1:K1"} << QStringList{"~", "5", "3", "", "----", "~", "6", "5", "Нория", "Нория *"};
        // The two machines share one group but keep an entry each, 6 and 7, even though the
        // entries read the same.
        QTest::newRow("the same words twice")
            << QStringList{"Нория||M:Привод:K1", "Нория||M:Привод:K2"}
            << QStringList{"~", "5", "3", "Привод", "----", "~", "6", "5", "Нория", "Нория *",
                           "~", "7", "5", "Нория", "Нория *"};
        // Groups are written in the order of their keys, not of the devices: key 1 with two
        // entries comes first, although the machine with key 2 stands first in the project.
        // Numbers are given in the order of writing, so key 2 gets 8.
        QTest::newRow("keys in order, numbers running on")
            << QStringList{"Конвейер||M:2:K2", "Нория||M:1:N1", "Сепаратор||M:1:S1"}
            << QStringList{"~", "5", "3", "1", "----", "~", "6", "5", "Нория", "Нория *",
                           "~", "7", "5", "Сепаратор", "Сепаратор *", "~", "8", "3", "2", "----",
                           "~", "9", "8", "Конвейер", "Конвейер *"};
        QTest::newRow("sensors make no groups") << QStringList{"Силос||S:Уровень:L1"} << QStringList{};
        // Only a word that is exactly "~" is refused, as refusesATitleWordThatIsTheRecordMark()
        // shows; "Нория~" and "~1" pass unchanged.
        QTest::newRow("a record mark within a word is a character")
            << QStringList{"Нория~||M:~1:K1"} << QStringList{"~", "5", "3", "~1", "----", "~", "6", "5", "Нория~", "Нория~ *"};
    }

    void groupsMachinesByTheSecondWordOfTheirTitle()
    {
        QFETCH(QStringList, units);
        QFETCH(QStringList, lines);
        ExportProject project(units);
        CtrlToolFiles files;
        QVERIFY(composeCtrlToolFiles(&project.root, files));
        QCOMPARE(groupLines(files.filterTree), lines);
        QCOMPARE(linesOf(files.filterTree).mid(0, 10),
                 (QStringList{"~", "1", "0", "Маршруты", "----", "~", "2", "0", "Модули ввода-вывода", "----"}));
    }

    // A null root is not an error: the export succeeds and writes the three files with their
    // headings, fixed records and zero counts.
    void writesTheSkeletonWithoutARoot()
    {
        const QString folder = exportFolder(QStringLiteral("noroot"));
        QString why;
        QVERIFY2(exportToCtrlTool(folder, QStringLiteral("empty"), nullptr, &why), qPrintable(why));
        QCOMPARE(readBytes(folder + QStringLiteral("/tn/empty.ams")), QByteArray("[MesLogMain]\r\nMesCount=0\r\n"));
        const QStringList module = linesOf(fromCp1251(readBytes(folder + QStringLiteral("/tn/empty.mtr"))));
        QCOMPARE(module.mid(0, 2), (QStringList{"//PROJNAME=", "//MODULENAME="}));
        QCOMPARE(module.mid(15, 6), (QStringList{"%DEVICES=0000", "%EXTERNAL=0000", "%EXTMAIN=0000", "%EXTREQ=0000",
                                                 "%EXTIRR=0000", "%SAVETBL=0000"}));
        // The section headings and the blank lines around them stay although the sections are
        // empty.
        QCOMPARE(module.mid(23), (QStringList{"", "// Устройства", "", "//Таблица внешнего доступа", "",
                                              "// Таблица SaveTbl"}));
        QCOMPARE(linesOf(fromCp1251(readBytes(folder + QStringLiteral("/tn/empty.flt")))).size(), 4 * 5);
    }

    void writesIntoTnOfTheGivenFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("nested absolute folder") << wemtest::workDir() + QStringLiteral("/out/a/b");
        QTest::newRow("relative folder") << QStringLiteral("relative/out");
    }

    void writesIntoTnOfTheGivenFolder()
    {
        QFETCH(QString, folder);
        // The row's folder is not made through exportFolder(), so results of an earlier run are
        // removed here; the export then has to create the whole path itself.
        QDir(folder).removeRecursively();
        ExportProject project(oneUnit);
        QString why;
        QVERIFY2(exportToCtrlTool(folder, QStringLiteral("plant"), &project.root, &why), qPrintable(why));
        QCOMPARE(QDir(folder + QStringLiteral("/tn")).entryList(QDir::Files, QDir::Name),
                 (QStringList{"plant.ams", "plant.flt", "plant.mtr"}));
    }

    void replacesEarlierFilesWhole()
    {
        const QString folder = exportFolder(QStringLiteral("replace"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/tn")));
        QFile old(folder + QStringLiteral("/tn/plant.mtr"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old file is made far longer than the new one, so that writing over it without
        // cutting it off would leave a tail of x and fail the comparison.
        old.write(QByteArray(100000, 'x'));
        old.close();
        ExportProject project(oneUnit);
        QVERIFY(exportToCtrlTool(folder, QStringLiteral("plant"), &project.root));
        QCOMPARE(readBytes(folder + QStringLiteral("/tn/plant.mtr")), readBytes(dataPath(QStringLiteral("oneunit/plant.mtr"))));
    }

    // The three files are replaced together or not at all: the module file cannot be
    // written whole (1000 bytes hold the message log and the filter tree, not the module
    // file), so the old message log stays as well.
    void aFileThatCannotBeWrittenLeavesEveryOldOne()
    {
        const QString folder = exportFolder(QStringLiteral("partial"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/tn")));
        const QStringList endings{QStringLiteral(".ams"), QStringLiteral(".mtr"), QStringLiteral(".flt")};
        for (const QString &ending : endings) {
            QFile old(folder + QStringLiteral("/tn/plant") + ending);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // Each old file holds its own ending, "old.ams" for example, so the check below also
            // notices contents that were swapped between files.
            old.write("old" + ending.toLatin1());
        }
        ExportProject project(oneUnit);
        QString why;
        // Starts as true so that the check after the block passes only if the export itself
        // reported failure.
        bool exported = true;
        {
            // The limit lives in a block of its own and ends before the checks, which may need to
            // write output themselves.
            FileSizeLimit limit(1000);
            exported = exportToCtrlTool(folder, QStringLiteral("plant"), &project.root, &why);
        }
        QVERIFY(!exported);
        QVERIFY2(why.contains(QStringLiteral("plant.mtr")), qPrintable(why));
        // The system's reason, as the disk gave it.
        QVERIFY2(why.contains(qt_error_string(EFBIG)), qPrintable(why));
        for (const QString &ending : endings)
            QCOMPARE(readBytes(folder + QStringLiteral("/tn/plant") + ending), "old" + ending.toLatin1());
        // Hidden files are listed too, so a temporary file left behind under a dotted name would
        // be found.
        QCOMPARE(QDir(folder + QStringLiteral("/tn")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"plant.ams", "plant.flt", "plant.mtr"}));
    }

    void refusesWhatItCannotWrite_data()
    {
        QTest::addColumn<QString>("name");
        // A blocker ending in "/" is made as a folder, any other text as a file, and an empty one
        // means nothing is in the way.
        QTest::addColumn<QString>("blocker"); // made in the folder before the export
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty name") << "" << "" << "Экспорт не выполнен: \"\" не годится в имя файла";
        QTest::newRow("slash") << "/" << "" << "Экспорт не выполнен: \"/\" не годится в имя файла";
        QTest::newRow("backslash") << "\\" << "" << "Экспорт не выполнен: \"\\\" не годится в имя файла";
        QTest::newRow("parent folder") << ".." << "" << "Экспорт не выполнен: \"..\" не годится в имя файла";
        QTest::newRow("path in the name") << "sub/plant" << "" << "Экспорт не выполнен: \"sub/plant\" не годится в имя файла";
        QTest::newRow("a file where the folder goes") << "plant" << "tn" << "Экспорт не выполнен: папка %1/tn не создана";
        // Only one of the three names is blocked here, yet the other two files must not appear
        // either. In the expected text %1 stands for the export folder.
        QTest::newRow("a folder where a file goes") << "plant" << "tn/plant.flt/" << "Экспорт не выполнен: файл %1/tn/plant.flt не записан";
    }

    void refusesWhatItCannotWrite()
    {
        QFETCH(QString, name);
        QFETCH(QString, blocker);
        QFETCH(QString, reason);
        const QString folder = exportFolder(QStringLiteral("refused"));
        QVERIFY(QDir().mkpath(folder));
        if (blocker.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(folder + QLatin1Char('/') + blocker));
        } else if (!blocker.isEmpty()) {
            QFile file(folder + QLatin1Char('/') + blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        ExportProject project(oneUnit);
        QString why;
        QVERIFY(!exportToCtrlTool(folder, name, &project.root, &why));
        // Only the start is compared, which leaves room for a reason of the system's after the
        // fixed part.
        QVERIFY2(why.startsWith(reason.arg(folder)), qPrintable(why));
        // Nothing half written: no file of the export beside the blocker.
        QStringList written = QDir(folder + QStringLiteral("/tn")).entryList(QDir::Files | QDir::Hidden);
        // The list takes files only, so a blocking folder named plant.flt does not count. Where
        // "tn" does not exist or is itself a file, the list is empty as well.
        QCOMPARE(written, QStringList());
    }

    void refusesTextsWindows1251CannotHold_data()
    {
        QTest::addColumn<QStringList>("units");
        QTest::addColumn<QString>("device");
        QTest::newRow("machine title") << QStringList{"Нория||M:Привод ✓:K1"} << "Equipment/U1/D2 (EqMCHB)";
        QTest::newRow("sensor tag") << QStringList{"Нория||M:Привод:K1,S:Подпор:Ω1"} << "Equipment/U1/D3 (EqMDTA)";
        // The fault lies in the unit's title, but the message names device D2, because the unit's
        // title is part of the device's title in the export.
        QTest::newRow("unit title in a device's title") << QStringList{"Нория 中||M:Привод:K1"} << "Equipment/U1/D2 (EqMCHB)";
    }

    void refusesTextsWindows1251CannotHold()
    {
        QFETCH(QStringList, units);
        QFETCH(QString, device);
        const QString folder = exportFolder(QStringLiteral("cp1251"));
        ExportProject project(units);
        QString why;
        QVERIFY(!exportToCtrlTool(folder, QStringLiteral("plant"), &project.root, &why));
        QVERIFY2(why.startsWith(QStringLiteral("Экспорт не выполнен: ") + device), qPrintable(why));
        QVERIFY(why.contains(QStringLiteral("Windows-1251")));
        // The texts are checked before anything is created, so a refusal leaves not even the
        // folder.
        QVERIFY(!QDir(folder).exists());
    }

    // A line break in a title would end the device's record line, and what follows it
    // would stand as a record of its own.
    void refusesControlCharactersNamingTheObject_data()
    {
        QTest::addColumn<QStringList>("units");
        QTest::addColumn<QString>("tagPath");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("shown");
        // In the message each control character appears as \x and two hexadecimal digits, CR LF as
        // \x0D\x0A, which keeps the message itself on one line.
        QTest::newRow("line break in a machine title")
            << QStringList{"Нория||M:Привод\r\n~0002 MCHB [K9]Чужой:K1"} << "Plant" << "Equipment/U1/D2 (EqMCHB)"
            << "Нория Привод\\x0D\\x0A~0002 MCHB [K9]Чужой";
        // The check has to see the text before it is trimmed; afterwards the break would be gone
        // and the title accepted.
        QTest::newRow("line break at a title's end, which trimming would drop")
            << QStringList{"Нория||M:Привод\n:K1"} << "Plant" << "Equipment/U1/D2 (EqMCHB)" << "Нория Привод\\x0A";
        // The shown text is "T", then \x09 for the tab, then the digit 1 of the tag itself.
        QTest::newRow("tab in a sensor tag")
            << QStringList{"Нория||M:Привод:K1,S:Подпор:T\t1"} << "Plant" << "Equipment/U1/D3 (EqMDTA)" << "T\\x091";
        QTest::newRow("line break in the unit title, in its device's title")
            << QStringList{"Нория\n1||S:Подпор:T1"} << "Plant" << "Equipment/U1/D2 (EqMDTA)" << "Нория\\x0A1 Подпор";
        // The tag "^1" takes the root "N" plus line break, so the break ends up inside the
        // device's tag, and the device is the object named.
        QTest::newRow("line break in the unit's tag root, in its device's tag")
            << QStringList{"Нория|N\n|M:Привод:^1"} << "Plant" << "Equipment/U1/D2 (EqMCHB)" << "N\\x0A1";
        QTest::newRow("delete") << QStringList{"Нория||M:При\x7fвод:K1"} << "Plant" << "Equipment/U1/D2 (EqMCHB)"
                                << "Нория При\\x7Fвод";
        QTest::newRow("control character of the upper half")
            << QStringList{"Нория||M:При\u0085вод:K1"} << "Plant" << "Equipment/U1/D2 (EqMCHB)" << "Нория При\\x85вод";
        // Here the root itself is named, since the tag path belongs to no device. Written out as
        // it is, the text would add a second %DEVICES line to the module file.
        QTest::newRow("line break in the root's tag path")
            << QStringList{"Нория||M:Привод:K1"} << "Plant\r\n%DEVICES=0000" << "Equipment (EquipmentProject)"
            << "Plant\\x0D\\x0A%DEVICES=0000";
    }

    // The first two words of a title become lines of the filter tree, whose records each
    // start with a line "~": a word that is only "~" would start a record of its own, and
    // every record after it would be read shifted.
    void refusesATitleWordThatIsTheRecordMark_data()
    {
        QTest::addColumn<QStringList>("units");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("title");
        QTest::newRow("unit title") << QStringList{"~||M:Привод:K1"} << "Equipment/U1/D2 (EqMCHB)" << "~ Привод";
        QTest::newRow("machine title as the second word")
            << QStringList{"Нория||M:~:K1"} << "Equipment/U1/D2 (EqMCHB)" << "Нория ~";
        // An empty unit title leaves the joining blank in front, so the message shows " ~ Привод":
        // the text is quoted untrimmed.
        QTest::newRow("first word without a unit title")
            << QStringList{"||M:~ Привод:K1"} << "Equipment/U1/D2 (EqMCHB)" << " ~ Привод";
        // Refused in any position, although only the first two words become lines of the filter
        // tree.
        QTest::newRow("a later word") << QStringList{"Нория||M:Привод ~ 2:K1"} << "Equipment/U1/D2 (EqMCHB)"
                                      << "Нория Привод ~ 2";
        // Sensors make no groups, but their titles are held to the same rule as those of machines.
        QTest::newRow("sensor title") << QStringList{"Нория||M:Привод:K1,S:~:S1"} << "Equipment/U1/D3 (EqMDTA)"
                                      << "Нория ~";
    }

    void refusesATitleWordThatIsTheRecordMark()
    {
        QFETCH(QStringList, units);
        QFETCH(QString, object);
        QFETCH(QString, title);
        const QString folder = exportFolder(QStringLiteral("mark"));
        ExportProject project(units);
        QString why;
        QVERIFY(!exportToCtrlTool(folder, QStringLiteral("plant"), &project.root, &why));
        QCOMPARE(why, QStringLiteral("Экспорт не выполнен: %1: текст \"%2\" содержит слово \"~\", которым в файле "
                                     "фильтров начинается запись")
                          .arg(object, title));
        QVERIFY(!QDir(folder).exists());
    }

    void refusesControlCharactersNamingTheObject()
    {
        QFETCH(QStringList, units);
        QFETCH(QString, tagPath);
        QFETCH(QString, object);
        QFETCH(QString, shown);
        const QString folder = exportFolder(QStringLiteral("control"));
        ExportProject project(units);
        // Replaces the "Plant" set by the constructor; only the last row gives something else.
        project.root.setTagPath(tagPath);
        QString why;
        QVERIFY(!exportToCtrlTool(folder, QStringLiteral("plant"), &project.root, &why));
        // arg() with both texts fills the places in one pass, so a percent sign within the object
        // or the shown text is not taken for another place.
        QCOMPARE(why, QStringLiteral("Экспорт не выполнен: %1: текст \"%2\" содержит управляющий символ").arg(object, shown));
        QVERIFY(!QDir(folder).exists());
        CtrlToolFiles files;
        // Composing in memory refuses as well, so the check does not depend on the step that
        // writes to disk.
        QVERIFY(!composeCtrlToolFiles(&project.root, files));
    }
};

WEM_TEST_MAIN(TestCtrlToolExport)
#include "tst_ctrltoolexport.moc"
