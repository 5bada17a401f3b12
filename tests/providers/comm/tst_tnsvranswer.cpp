/*
 * Feeds complete TnSvr answer lines to TnSvrAnswer::fromLine and checks what comes out of them. A
 * line is first split at its first blank into code and text; protectedText() then cuts the text
 * into data, a one-character page marker and a CRC. The marker tells a last page (=) from one with
 * more to follow (~). Each test method takes its rows from the method of the same name ending in
 * _data.
 */
#include "tests/support/wemtest.h"

#include "providers/comm/tnsvranswer.h"

class TestTnSvrAnswer : public QObject
{
    Q_OBJECT
private slots:
    void lineSplitsIntoCodeAndText_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("code and text") << "109 !" << "109" << "!";
        QTest::newRow("no blank: all code") << "100" << "100" << "";
        // The split is made once, at the first blank: the double blank and the trailing one stay
        // in the text.
        QTest::newRow("text keeps its blanks") << "119 RELOAD  now " << "119" << "RELOAD  now ";
        QTest::newRow("blank right after the code") << "105 " << "105" << "";
        QTest::newRow("empty line") << "" << "" << "";
    }
    void lineSplitsIntoCodeAndText()
    {
        QFETCH(QString, line);
        QFETCH(QString, code);
        QFETCH(QString, text);
        const TnSvrAnswer answer = TnSvrAnswer::fromLine(line);
        QCOMPARE(answer.code(), code);
        QCOMPARE(answer.text(), text);
    }

    void codeIsComparedAsWritten_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("is109");
        QTest::newRow("109") << "109 !" << true;
        // Codes are matched as text. Converted to a number, 0109 would equal 109 and the row would
        // fail.
        QTest::newRow("leading zero") << "0109 !" << false;
        QTest::newRow("other code") << "400 error" << false;
        // Without a blank the whole line is the code, here "109!", which differs from "109".
        QTest::newRow("code glued to text") << "109!" << false;
    }
    void codeIsComparedAsWritten()
    {
        QFETCH(QString, line);
        QFETCH(bool, is109);
        QCOMPARE(TnSvrAnswer::fromLine(line).hasCode(109), is109);
    }

    void protectedText_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("lastPage");
        // The values page of count 3 for the tags 10..12, last page, correct CRC.
        QTest::newRow("last page") << "106 3#A!1;2;-F=BFB" << true << "3#A!1;2;-F" << true;
        // The CRC is compared by value: bfb, BFB and 0BFB all stand for the same number.
        QTest::newRow("CRC in lower case") << "106 3#A!1;2;-F=bfb" << true << "3#A!1;2;-F" << true;
        QTest::newRow("CRC with leading zeros") << "106 3#A!1;2;-F=0BFB" << true << "3#A!1;2;-F" << true;
        QTest::newRow("more pages follow") << "104 2#0!ZN1;ZN2~8185" << true << "2#0!ZN1;ZN2" << false;
        QTest::newRow("empty page") << "106 0=54BF" << true << "0" << true;
        QTest::newRow("CRC over Windows-1251 bytes")
            << QStringLiteral("104 3#0!Конв1;Конв2;Конв3=C7DD") << true
            << QStringLiteral("3#0!Конв1;Конв2;Конв3") << true;
        // The last marker decides. Both the = and the first ~ belong to the data, and the ~ before
        // 76D5 says that more pages follow.
        QTest::newRow("markers inside the data") << QStringLiteral("104 Силос=1;Нория~2~76D5") << true
                                                 << QStringLiteral("Силос=1;Нория~2") << false;
        QTest::newRow("equals sign inside a last page") << "104 1#0!A=B=1DB6" << true << "1#0!A=B" << true;
        QTest::newRow("wrong CRC") << "106 3#A!1;2;-F=BFC" << false << "" << false;
        QTest::newRow("data changed") << "106 3#A!1;2;-E=BFB" << false << "" << false;
        QTest::newRow("no marker") << "106 3#A!1;2;-F" << false << "" << false;
        QTest::newRow("CRC not hexadecimal") << "106 3#A!1;2;-F=BFX" << false << "" << false;
        QTest::newRow("no CRC") << "106 3#A!1;2;-F=" << false << "" << false;
        // The low digits 54BF are the right CRC for the data "0", as in the row "empty page". A
        // parser that dropped the overflowing high digits would accept this line.
        QTest::newRow("CRC beyond 64 bits") << "106 0=10000000000000054BF" << false << "" << false;
        QTest::newRow("empty text") << "106" << false << "" << false;
    }
    void protectedText()
    {
        QFETCH(QString, line);
        QFETCH(bool, ok);
        QFETCH(QString, data);
        QFETCH(bool, lastPage);
        const TnSvrProtectedText text = TnSvrAnswer::fromLine(line).protectedText();
        QCOMPARE(text.ok, ok);
        QCOMPARE(text.data, data);
        QCOMPARE(text.lastPage, lastPage);
        // An error text is present exactly when ok is false; the failing rows also expect empty
        // data and lastPage false.
        QCOMPARE(text.error.isEmpty(), ok);
    }
};

WEM_TEST_MAIN(TestTnSvrAnswer)
#include "tst_tnsvranswer.moc"
