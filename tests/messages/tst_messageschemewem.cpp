/*
 * Checks how a scheme turns integer colour codes into QColor values. Rows of codes and expected
 * colours drive one test, which puts the code first into the text colour and then into the
 * background of the same scheme, reading back both the stored code and the colour derived from it.
 */
#include "tests/support/wemtest.h"

#include "providers/db/messageschemewem.h"

class TestMessageSchemeWem : public QObject
{
    Q_OBJECT
private slots:
    void newSchemeIsBlackOnBlack()
    {
        const MessageSchemeWem scheme;
        QCOMPARE(scheme.parent(), nullptr);
        QCOMPARE(scheme.textColorCode(), 0);
        QCOMPARE(scheme.backgroundColorCode(), 0);
        QCOMPARE(scheme.textColor(), QColor(0, 0, 0, 255));
        QCOMPARE(scheme.backgroundColor(), QColor(0, 0, 0, 255));
    }

    // Red sits in the low byte; the colour is always opaque, whatever the top byte.
    void codesBecomeOpaqueColours_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("red") << 0x0000ff << QColor(255, 0, 0);
        QTest::newRow("green") << 0x00ff00 << QColor(0, 255, 0);
        QTest::newRow("blue") << 0xff0000 << QColor(0, 0, 255);
        QTest::newRow("white") << 16777215 << QColor(255, 255, 255);
        // Three different bytes show a swapped channel: the sum is 0x563412, which must give red
        // 0x12, green 0x34 and blue 0x56.
        QTest::newRow("mixed") << (0x12 + 0x34 * 256 + 0x56 * 65536) << QColor(0x12, 0x34, 0x56);
        QTest::newRow("top byte ignored") << 0x010000ff << QColor(255, 0, 0);
    }
    void codesBecomeOpaqueColours()
    {
        QFETCH(int, code);
        QFETCH(QColor, colour);
        MessageSchemeWem scheme;
        scheme.setTextColorCode(code);
        QCOMPARE(scheme.textColorCode(), code);
        QCOMPARE(scheme.textColor(), colour);
        QCOMPARE(scheme.textColor().alpha(), 255);
        // Setting the text code must leave the background at its initial 0.
        QCOMPARE(scheme.backgroundColorCode(), 0);
        scheme.setBackgroundColorCode(code);
        QCOMPARE(scheme.backgroundColorCode(), code);
        QCOMPARE(scheme.backgroundColor(), colour);
        QCOMPARE(scheme.backgroundColor().alpha(), 255);
    }
};

WEM_TEST_MAIN(TestMessageSchemeWem)
#include "tst_messageschemewem.moc"
