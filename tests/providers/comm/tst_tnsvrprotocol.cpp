/*
 * Pins down the text rules of the TnSvr protocol as exact input and output pairs: command lines,
 * hexadecimal numbers, CRC texts and the meaning of short answer texts. Numbers travel as signed
 * hexadecimal without padding, and each command line ends in CR LF. The functions under test are
 * static and are called without any object, so the rows are independent of each other. The
 * exception in setup is the refused filter, whose warning is observed through the shared class
 * logger.
 */
#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "providers/comm/tnsvrprotocol.h"

#include <limits>

class TestTnSvrProtocol : public QObject
{
    Q_OBJECT
private slots:
    void commandLinesAreExact_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("create tag list") << TnSvrProtocol::createTagListCommand() << QByteArray("CREATETAGLIST\r\n");
        QTest::newRow("names from 0") << TnSvrProtocol::tagNamesCommand(0) << QByteArray("GETTAGLIST 0\r\n");
        // The index is sent in hexadecimal: 31 becomes 1F. The rows below do the same with 26 (1A)
        // and 100 (64).
        QTest::newRow("names from 31, upper case") << TnSvrProtocol::tagNamesCommand(31) << QByteArray("GETTAGLIST 1F\r\n");
        QTest::newRow("fix all") << TnSvrProtocol::fixAllCommand() << QByteArray("FIXALL\r\n");
        QTest::newRow("all values") << TnSvrProtocol::pageCommand(TnSvrProtocol::AllValues, 0) << QByteArray("GETALL 0\r\n");
        QTest::newRow("changed values") << TnSvrProtocol::pageCommand(TnSvrProtocol::ChangedValues, 26) << QByteArray("GETCHG 1A\r\n");
        QTest::newRow("properties") << TnSvrProtocol::pageCommand(TnSvrProtocol::TagProps, 100) << QByteArray("GETPROPS 64\r\n");
        // Names have their own builder, tagNamesCommand. For this kind pageCommand returns an
        // empty array, not a line that could be sent.
        QTest::newRow("no page command for names") << TnSvrProtocol::pageCommand(TnSvrProtocol::TagNames, 0) << QByteArray();
        QTest::newRow("check text") << TnSvrProtocol::checkTextCommand() << QByteArray("GETCRC\r\n");
        QTest::newRow("messages") << TnSvrProtocol::messageCommand() << QByteArray("GETMSG\r\n");
        // Index 26, value -1: the CRC covers the five characters "1A -1".
        QTest::newRow("write index 26 value -1") << TnSvrProtocol::writeValueCommand(26, -1) << QByteArray("WNM 1A -1 B690\r\n");
        // The last field is a CRC that depends on the flag value: changing 1 to 2 turns DAB9 into
        // DBF9.
        QTest::newRow("flag read") << TnSvrProtocol::setFlagCommand(5, 1) << QByteArray("SETFLAG 5 1 DAB9\r\n");
        QTest::newRow("flag written") << TnSvrProtocol::setFlagCommand(5, 2) << QByteArray("SETFLAG 5 2 DBF9\r\n");
    }
    void commandLinesAreExact()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, expected);
        QCOMPARE(line, expected);
    }

    void filterGoesOutInWindows1251()
    {
        QByteArray line;
        // The result tells whether the filter was accepted; the line itself comes back through the
        // pointer.
        QVERIFY(TnSvrProtocol::setFilterCommand(QStringLiteral("*"), &line));
        QCOMPARE(line, QByteArray("SETFILTER *\r\n"));
        QVERIFY(TnSvrProtocol::setFilterCommand(QStringLiteral("Силос*"), &line));
        // One byte per letter: D1 E8 EB EE F1 for the five Cyrillic letters and 2A for the
        // asterisk. UTF-8 would need 11 bytes instead of 6.
        QCOMPARE(line, "SETFILTER " + QByteArray::fromHex("d1e8ebeef12a") + "\r\n");
    }

    // A filter goes into its command line as free text, so a line break in it would end SETFILTER
    // early and leave the remainder as a command of its own. The rows cover CR and LF as well as
    // other control and separator characters, which are refused in the same way.
    void filterWithLineBreakIsRefusedAndLogged_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("line feed") << QStringLiteral("A*\nCREATETAGLIST");
        QTest::newRow("carriage return") << QStringLiteral("A*\rFIXALL");
        // Sent as it stands, this would be SETFILTER * followed by a separate write command, WNM 1
        // 0 0.
        QTest::newRow("a whole command line") << QStringLiteral("*\r\nWNM 1 0 0\r\n");
        QTest::newRow("break at the end") << QStringLiteral("*\n");
        QTest::newRow("vertical tab") << QStringLiteral("A*\vFIXALL");
        QTest::newRow("form feed") << QStringLiteral("A*\fFIXALL");
        // The length 4 must be given: without it fromUtf16 stops at the NUL and the filter would
        // be a plain "A*". The rows below hold no NUL and need no length.
        QTest::newRow("NUL") << QString::fromUtf16(u"A*\u0000B", 4);
        QTest::newRow("next line U+0085") << QString::fromUtf16(u"A*\u0085FIXALL");
        QTest::newRow("line separator U+2028") << QString::fromUtf16(u"A*\u2028FIXALL");
    }
    void filterWithLineBreakIsRefusedAndLogged()
    {
        QFETCH(QString, filter);
        initClassLogger(QString()); // entries reach the signal, no file is written
        // Set up before the call under test, as is the spy below: QSignalSpy records just the
        // signals emitted after its construction.
        classLogger()->addSender(QStringLiteral("TnSvrProtocol"), WarningMessage);
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);

        // Starts out filled, so the check for an empty line proves that a refusal clears it and
        // leaves no old command behind to be sent.
        QByteArray line = "left over";
        QVERIFY(!TnSvrProtocol::setFilterCommand(filter, &line));
        QVERIFY(line.isEmpty());
        QCOMPARE(logged.count(), 1);
        // First recorded signal, first argument: the text of the entry.
        const QString entry = logged.at(0).at(0).toString();
        QVERIFY2(entry.contains(QStringLiteral("line break")), qPrintable(entry));
        QVERIFY2(!entry.contains(QLatin1Char('\r')), "the log entry itself carries no CR");
        // The filter is searched for as a whole, raw control characters included. Its printable
        // parts may well appear in the entry; an unescaped copy may not.
        QVERIFY2(!entry.contains(filter), "the filter's control characters reach the log escaped");
        QVERIFY2(!entry.contains(QChar(0x2028)), "the log entry itself carries no line separator");
    }

    void hexText_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("no leading zeros, upper case") << qint64(0x0BFB) << "BFB";
        QTest::newRow("minus one") << qint64(-1) << "-1";
        // A negative number is a minus sign and its magnitude, not two's complement: -15 is -F.
        QTest::newRow("negative magnitude") << qint64(-15) << "-F";
        QTest::newRow("largest int") << qint64(std::numeric_limits<int>::max()) << "7FFFFFFF";
        // The magnitude, 2 to the power of 63, does not fit a positive qint64, so negating the
        // value before formatting would overflow.
        QTest::newRow("most negative 64-bit")
            << std::numeric_limits<qint64>::min() << "-8000000000000000";
    }
    void hexText()
    {
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QCOMPARE(TnSvrProtocol::hexText(value), text);
    }

    // Runs each text through both overloads, chosen by the type of the target pointer: int and
    // qint64. Accepted are an optional minus sign and hexadecimal digits of either case, within
    // the range of the target.
    void parseHexIsStrict_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("okInt");
        QTest::addColumn<int>("valueInt");
        QTest::addColumn<bool>("okWide");
        QTest::newRow("upper case") << "1A" << true << 26 << true;
        QTest::newRow("lower case") << "1a" << true << 26 << true;
        QTest::newRow("leading zeros read") << "000A" << true << 10 << true;
        QTest::newRow("negative") << "-F" << true << -15 << true;
        QTest::newRow("largest int") << "7FFFFFFF" << true << std::numeric_limits<int>::max() << true;
        QTest::newRow("most negative int") << "-80000000" << true << std::numeric_limits<int>::min() << true;
        // This is 2147483648, one above the largest int, so the int overload refuses it while the
        // 64-bit one takes it.
        QTest::newRow("beyond int") << "80000000" << false << 0 << true;
        QTest::newRow("most negative 64-bit") << "-8000000000000000" << false << 0 << true;
        // One above the largest qint64. The row before shows that the same digits with a minus
        // sign still fit.
        QTest::newRow("beyond 64 bits") << "8000000000000000" << false << 0 << false;
        QTest::newRow("many digits") << "FFFFFFFFFFFFFFFFFFFF" << false << 0 << false;
        QTest::newRow("empty") << "" << false << 0 << false;
        QTest::newRow("sign alone") << "-" << false << 0 << false;
        QTest::newRow("two signs") << "--1" << false << 0 << false;
        // This row and those with a leading blank and 0x list forms that strtol with base 16 would
        // take; parseHex refuses them.
        QTest::newRow("plus sign") << "+1" << false << 0 << false;
        QTest::newRow("leading blank") << " 1" << false << 0 << false;
        QTest::newRow("trailing blank") << "1 " << false << 0 << false;
        QTest::newRow("C prefix") << "0x1" << false << 0 << false;
        QTest::newRow("no hex digit") << "G" << false << 0 << false;
        // The second character is the Cyrillic letter that looks like a Latin A. Retyping it in
        // Latin would make this the valid number 26.
        QTest::newRow("Cyrillic letter") << "1А" << false << 0 << false;
    }
    void parseHexIsStrict()
    {
        QFETCH(QString, text);
        QFETCH(bool, okInt);
        QFETCH(int, valueInt);
        QFETCH(bool, okWide);
        // A marker value: a failed parse must leave the target as it was, which the comparison
        // below checks.
        int value = 12345;
        QCOMPARE(TnSvrProtocol::parseHex(QStringView(text), &value), okInt);
        QCOMPARE(value, okInt ? valueInt : 12345);
        qint64 wide = 0;
        // For 64 bits just the acceptance is compared, not the parsed number.
        QCOMPARE(TnSvrProtocol::parseHex(QStringView(text), &wide), okWide);
    }

    void crcTextIsOverWindows1251Bytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("crc");
        QTest::newRow("values page of the example") << "3#A!1;2;-F" << "BFB";
        // No bytes give FFFF and not 0, so an empty text still has a CRC that can be compared.
        QTest::newRow("empty") << "" << "FFFF";
        QTest::newRow("Cyrillic names") << QStringLiteral("3#0!Конв1;Конв2;Конв3") << "C7DD";
    }
    void crcTextIsOverWindows1251Bytes()
    {
        QFETCH(QString, text);
        QFETCH(QString, crc);
        QCOMPARE(TnSvrProtocol::crcText(text), crc);
    }

    // The check text joins two CRCs: one over the high bytes of all values, then one over the low
    // bytes. For 0x1234, -1 and 0x12345 these are 12 FF 23 and 34 FF 45, giving ECD1 and DB0. The
    // second is not padded to four digits, so the text has seven characters and its length cannot
    // be relied on to split it.
    void checkText_data()
    {
        QTest::addColumn<QVector<int>>("values");
        QTest::addColumn<QString>("text");
        QTest::newRow("no tags: the CRC of nothing twice") << QVector<int>() << "FFFFFFFF";
        QTest::newRow("one zero") << QVector<int>{0} << "40BF40BF";
        // Only the low 16 bits count: 0x12345 stands as 0x2345, -1 as 0xFFFF.
        QTest::newRow("high bytes, then low bytes") << QVector<int>{0x1234, -1, 0x12345} << "ECD1DB0";
    }
    void checkText()
    {
        QFETCH(QVector<int>, values);
        QFETCH(QString, text);
        QCOMPARE(TnSvrProtocol::checkText(values), text);
    }

    // Passes each text to three independent readers: isFilterAccepted wants exactly "OK", isTaken
    // exactly "!", and messageAction picks what to do about a message.
    void answerTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("filterAccepted");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("messageAction");
        QTest::newRow("OK") << "OK" << true << false << int(TnSvrProtocol::IgnoreMessage);
        QTest::newRow("ok in lower case") << "ok" << false << false << int(TnSvrProtocol::IgnoreMessage);
        QTest::newRow("exclamation mark") << "!" << false << true << int(TnSvrProtocol::IgnoreMessage);
        // Exact comparison, nothing is trimmed: one trailing blank is enough for the answer not to
        // count as taken.
        QTest::newRow("exclamation mark and blank") << "! " << false << false << int(TnSvrProtocol::IgnoreMessage);
        QTest::newRow("empty") << "" << false << false << int(TnSvrProtocol::IgnoreMessage);
        QTest::newRow("400 anywhere") << "ERR 400 none" << false << false << int(TnSvrProtocol::StopAskingMessages);
        QTest::newRow("reload") << "RELOAD" << false << false << int(TnSvrProtocol::ReloadTagList);
        QTest::newRow("reload with a reason") << "RELOAD tags" << false << false << int(TnSvrProtocol::ReloadTagList);
        // Both patterns match here, so this row fixes their order: 400 is decided before RELOAD.
        QTest::newRow("400 wins over reload") << "RELOAD 400" << false << false << int(TnSvrProtocol::StopAskingMessages);
        // RELOAD counts at the very start alone, unlike 400, which is found anywhere in the text.
        QTest::newRow("reload not at the start") << " RELOAD" << false << false << int(TnSvrProtocol::IgnoreMessage);
    }
    void answerTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, filterAccepted);
        QFETCH(bool, taken);
        QFETCH(int, messageAction);
        QCOMPARE(TnSvrProtocol::isFilterAccepted(text), filterAccepted);
        QCOMPARE(TnSvrProtocol::isTaken(text), taken);
        QCOMPARE(int(TnSvrProtocol::messageAction(text)), messageAction);
    }
};

WEM_TEST_MAIN(TestTnSvrProtocol)
#include "tst_tnsvrprotocol.moc"
