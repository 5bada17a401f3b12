/*
 * Checks the text that the two converters build for machine and sensor records and for their
 * external access tables. The tests fill the converters' public fields directly, call text() or
 * externalTable() and compare line by line, so order and blank lines count. externalTable() also
 * fills saveLines and moves on two counters passed by reference, an address and a save offset; a
 * caller hands the same pair from one device to the next to get tables without gaps or overlaps.
 */
#include "tests/support/wemtest.h"

#include "editor/export/mchb_to_tn.h"
#include "editor/export/mdta_to_tn.h"

namespace {

// Drops one empty piece at most, so a blank line inside or at the end of a record still counts.
// split() returns at least one piece, even for an empty text, which makes last() valid.
QStringList linesOf(const QString &text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // Every line ends in CR LF, so the last piece is empty.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TestCtrlToolConverters : public QObject
{
    Q_OBJECT

private slots:
    void machineRecordListsItsSensors_data()
    {
        QTest::addColumn<int>("sensorCount");
        QTest::addColumn<QString>("suspendLine");
        QTest::newRow("none") << 0 << "suspendnum=0";
        QTest::newRow("two") << 2 << "suspendnum=2";
        // The count is hexadecimal without padding: 11 is written as B, not 0B or 11.
        QTest::newRow("eleven, in hexadecimal") << 11 << "suspendnum=B";
    }

    void machineRecordListsItsSensors()
    {
        QFETCH(int, sensorCount);
        QFETCH(QString, suspendLine);
        Init::MCHB_to_TN machine;
        machine.deviceTitle = QStringLiteral("Нория 1 Привод");
        machine.deviceTag = QStringLiteral("N1");
        machine.number = 3;
        machine.secondNumber = 3;
        QStringList sensorLines;
        for (int k = 0; k < sensorCount; ++k) {
            auto *sensor = new Init::MDTA_to_TN;
            // The machine has number 3 and its sensors follow from 4; with eleven of them the last
            // is 14, written {E.0}, so the list reaches the hexadecimal letters too.
            sensor->number = 4 + k;
            machine.sensors.append(sensor);
            sensorLines << QStringLiteral("{%1.0}").arg(QString::number(4 + k, 16).toUpper());
        }
        // The sensor lines stand between the fixed lines and the closing "0{7000.0}", which is
        // present even with no sensors. The numbers in the head line are padded to four digits.
        const QStringList expected = QStringList{"~0003:0003 MCHB [N1]Нория 1 Привод", "trigresnum=0", suspendLine,
                                                 "inputnum=1", "1", "1", "3", "0", "0", "81"}
                                     + sensorLines + QStringList{"0{7000.0}", "."};
        // Checked apart, because linesOf() would accept a text whose last line lacks its CR LF.
        QVERIFY(machine.text().endsWith(QStringLiteral("\r\n")));
        QCOMPARE(linesOf(machine.text()), expected);
    }

    void sensorRecordNamesItsMachine_data()
    {
        QTest::addColumn<int>("parentNumber");
        QTest::addColumn<QString>("stateLine");
        QTest::addColumn<QString>("inputLine");
        // 26 is 1A in hexadecimal; the two lines name the same machine and differ in the part
        // after the dot, 5 and 1.
        QTest::newRow("machine 26") << 26 << "<1A.5>" << "<1A.1>";
        QTest::newRow("machine 0") << 0 << "<0.5>" << "<0.1>";
        // Without a machine both lines are the fixed text 7000.0, whereas machine number 7000 is
        // converted to 1B58, so the two cases stay apart.
        QTest::newRow("no machine") << int(Init::MDTA_to_TN::NoMachine) << "<7000.0>" << "<7000.0>";
        QTest::newRow("machine 7000 is a machine") << 7000 << "<1B58.5>" << "<1B58.1>";
    }

    void sensorRecordNamesItsMachine()
    {
        QFETCH(int, parentNumber);
        QFETCH(QString, stateLine);
        QFETCH(QString, inputLine);
        Init::MDTA_to_TN sensor;
        sensor.deviceTitle = QStringLiteral("Силос 1 Уровень");
        sensor.deviceTag = QStringLiteral("L1");
        sensor.number = 27;
        sensor.secondNumber = 27;
        sensor.parentNumber = parentNumber;
        // The empty string after "transform #0" is a blank line that belongs to the record.
        const QStringList expected{"~001B:001B MDTA [L1]Силос 1 Уровень", stateLine, inputLine, "0", "0", "0", "0", "0",
                                   "0", "0", "0", "transform #0", "", "0", "0", "0", "0", "0", "."};
        QCOMPARE(linesOf(sensor.text()), expected);
    }

    void externalTableRunsTheCountersOn()
    {
        Init::MCHB_to_TN machine;
        machine.deviceTag = QStringLiteral("T");
        auto *sensor = new Init::MDTA_to_TN;
        sensor->deviceTag = QStringLiteral("S");
        sensor->number = 1;
        sensor->secondNumber = 1;
        machine.sensors.append(sensor);

        int address = 0;
        int save = 0;
        const QStringList machineLines = linesOf(machine.externalTable(address, save));
        // Only RW rows move the address on: the two RO rows and Control share 0000, Blok gets
        // 0001, and seven RW rows leave the counter at 7.
        QCOMPARE(machineLines,
                 (QStringList{"@0000:0000.01 RO - - 00.MCHB_T_Sost", "@0000:0000.03 RO - - 00.MCHB_T_Plata",
                              "@0000:0000.06 RW - - 00.MCHB_T_Control", "@0001:0000.07 RW - - 00.MCHB_T_Blok",
                              "@0002:0000.08 RW - - 00.MCHB_T_TimeStart", "@0003:0000.09 RW - - 00.MCHB_T_TimeStop",
                              "@0004:0000.0A RW - - 00.MCHB_T_Channel1", "@0005:0000.0B RW - - 00.MCHB_T_Channel2",
                              "@0006:0000.0C RW - - 00.MCHB_T_Flags"}));
        // Control is RW but has no save line. The other six take two units of save offset each, 0
        // to A, which leaves the counter at 12.
        QCOMPARE(machine.saveLines,
                 (QStringList{"$0001:0000.07=0.D\r\n", "$0002:0000.08=2.D\r\n", "$0003:0000.09=4.D\r\n",
                              "$0004:0000.0A=6.D\r\n", "$0005:0000.0B=8.D\r\n", "$0006:0000.0C=A.D\r\n"}));
        QCOMPARE(address, 7);
        QCOMPARE(save, 12);

        const QStringList sensorLines = linesOf(sensor->externalTable(address, save));
        // The sensor goes on from 7 and 12: eight RW rows bring the address to 15, and eight save
        // lines at two each bring the offset to 28.
        QCOMPARE(sensorLines,
                 (QStringList{"@0007:0001.01 RO - - 00.MDTA_S_Sost", "@0007:0001.04 RW - - 00.MDTA_S_Low",
                              "@0008:0001.05 RW - - 00.MDTA_S_High", "@0009:0001.06 RW - - 00.MDTA_S_Blok",
                              "@000A:0001.07 RW - - 00.MDTA_S_DlyDrebezg", "@000B:0001.08 RW - - 00.MDTA_S_DlyStart",
                              "@000C:0001.09 RW - - 00.MDTA_S_DlyOutput", "@000D:0001.0A RW - - 00.MDTA_S_Channel",
                              "@000E:0001.0B RW - - 00.MDTA_S_Flags"}));
        QCOMPARE(sensor->saveLines.size(), 8);
        QCOMPARE(sensor->saveLines.first(), QStringLiteral("$0007:0001.04=C.D\r\n"));
        QCOMPARE(sensor->saveLines.last(), QStringLiteral("$000E:0001.0B=1A.D\r\n"));
        QCOMPARE(address, 15);
        QCOMPARE(save, 28);
    }

    void numbersFromFiveHexDigitsKeepThemAll()
    {
        Init::MDTA_to_TN sensor;
        sensor.deviceTag = QStringLiteral("S");
        // Four digits are a minimum width, not a limit. The values here need five digits, and
        // cutting them would make them point at other devices or addresses.
        sensor.number = 0x10000;
        sensor.secondNumber = 0x1ABCD;
        sensor.parentNumber = 0xFFFF;
        const QStringList record = linesOf(sensor.text());
        QCOMPARE(record.at(0), QStringLiteral("~10000:1ABCD MDTA [S]"));
        QCOMPARE(record.at(1), QStringLiteral("<FFFF.5>"));
        int address = 0x10000;
        int save = 0x20000;
        const QStringList lines = linesOf(sensor.externalTable(address, save));
        // Table rows carry the device's second number, 1ABCD, after the address, not its first.
        QCOMPARE(lines.first(), QStringLiteral("@10000:1ABCD.01 RO - - 00.MDTA_S_Sost"));
        QCOMPARE(sensor.saveLines.first(), QStringLiteral("$10000:1ABCD.04=20000.D\r\n"));
    }
};

WEM_TEST_MAIN(TestCtrlToolConverters)
#include "tst_ctrltoolconverters.moc"
