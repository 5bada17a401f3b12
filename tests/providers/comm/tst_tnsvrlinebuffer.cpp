#include "tests/support/wemtest.h"

#include "providers/comm/tnsvranswer.h"
#include "providers/comm/tnsvrlinebuffer.h"

namespace {

QStringList takeAll(TnSvrLineBuffer &buffer)
{
    QStringList lines;
    QString line;
    while (buffer.takeLine(&line))
        lines << line;
    return lines;
}

// Feeds the bytes in pieces of the given size and collects every line as it completes.
QStringList feedInPieces(const QByteArray &bytes, int piece)
{
    TnSvrLineBuffer buffer;
    QStringList lines;
    for (int at = 0; at < bytes.size(); at += piece) {
        buffer.append(bytes.mid(at, piece));
        lines << takeAll(buffer);
    }
    return lines;
}

} // namespace

class TestTnSvrLineBuffer : public QObject
{
    Q_OBJECT
private slots:
    void linesCompleteWhateverThePieces_data()
    {
        QTest::addColumn<int>("piece");
        for (int piece : {1, 2, 3, 5, 7, 19, 20, 21, 64})
            QTest::addRow("pieces of %d", piece) << piece;
    }
    void linesCompleteWhateverThePieces()
    {
        QFETCH(int, piece);
        const QByteArray bytes = "100 TnSvr\r\n106 3#A!1;2;-F=BFB\r\n"
                                 + QStringLiteral("104 1#0!Нория=0\r\n").toUtf8();
        QCOMPARE(feedInPieces(bytes, piece),
                 QStringList({"100 TnSvr", "106 3#A!1;2;-F=BFB", QStringLiteral("104 1#0!Нория=0")}));
    }

    // A socket read buffer of 1024 bytes ends after 1023 bytes of a line; here the two
    // bytes of "Ж" straddle that point and further Cyrillic follows, over several pieces.
    void longLineIsDecodedWhole_data()
    {
        QTest::addColumn<int>("piece");
        QTest::newRow("1023-byte reads") << 1023;
        QTest::newRow("1024-byte reads") << 1024;
        QTest::newRow("byte by byte") << 1;
    }
    void longLineIsDecodedWhole()
    {
        QFETCH(int, piece);
        const QString line = QStringLiteral("104 ") + QString(1019, QLatin1Char('a'))
                             + QStringLiteral("Ж") + QStringLiteral("Силос;").repeated(200);
        const QByteArray bytes = line.toUtf8() + "\r\n";
        QCOMPARE(line.toUtf8().indexOf(QStringLiteral("Ж").toUtf8()), 1023);
        QCOMPARE(feedInPieces(bytes, piece), QStringList({line}));
    }

    void lineWaitsForItsLineFeed()
    {
        TnSvrLineBuffer buffer;
        QString line = "untouched";
        buffer.append("109 !\r");
        QVERIFY(!buffer.takeLine(&line));
        QCOMPARE(line, QStringLiteral("untouched"));
        buffer.append("\n");
        QVERIFY(buffer.takeLine(&line));
        QCOMPARE(line, QStringLiteral("109 !"));
        QCOMPARE(buffer.size(), 0);
    }

    void loneLineBreakCharactersBelongToTheLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("lone LF") << QByteArray("119 a\nb\r\n") << QStringList({"119 a\nb"});
        QTest::newRow("lone CR") << QByteArray("119 a\rb\r\n") << QStringList({"119 a\rb"});
        QTest::newRow("CR before CR LF") << QByteArray("119 a\r\r\n") << QStringList({"119 a\r"});
        QTest::newRow("empty line") << QByteArray("\r\n109 !\r\n") << QStringList({"", "109 !"});
        QTest::newRow("no line end at all") << QByteArray("109 !") << QStringList();
    }
    void loneLineBreakCharactersBelongToTheLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        TnSvrLineBuffer buffer;
        buffer.append(bytes);
        QCOMPARE(takeAll(buffer), lines);
    }

    void awaitedAnswerSkipsOthersAndDropsTheRest()
    {
        TnSvrLineBuffer buffer;
        // An error line in place of the answer, the answer, a stale repeat, then the start
        // of a line still on its way.
        buffer.append("400 busy\r\n109 !\r\n109 !\r\n100 Tn");
        TnSvrAnswer answer;
        QVERIFY(buffer.takeAnswer(109, &answer));
        QCOMPARE(answer.text(), QStringLiteral("!"));
        QCOMPARE(buffer.size(), 6);
        buffer.append("Svr\r\n");
        QVERIFY(buffer.takeAnswer(100, &answer));
        QCOMPARE(answer.text(), QStringLiteral("TnSvr"));
    }

    void answerNotYetComplete()
    {
        TnSvrLineBuffer buffer;
        buffer.append("400 busy\r\n107 0=");
        TnSvrAnswer answer;
        QVERIFY(!buffer.takeAnswer(107, &answer));
        QCOMPARE(buffer.size(), 6); // the line with another code went, the unfinished one stays
        buffer.append("54BF\r\n");
        QVERIFY(buffer.takeAnswer(107, &answer));
        QVERIFY(answer.protectedText().ok);
    }

    void invalidUtf8DoesNotSpillIntoTheNextLine()
    {
        TnSvrLineBuffer buffer;
        // A lead byte without its continuation right before the line end.
        buffer.append(QByteArray("119 a\xD0\r\n109 !\r\n"));
        const QStringList lines = takeAll(buffer);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).startsWith(QStringLiteral("119 a")));
        QCOMPARE(lines.at(1), QStringLiteral("109 !"));
    }
};

WEM_TEST_MAIN(TestTnSvrLineBuffer)
#include "tst_tnsvrlinebuffer.moc"
