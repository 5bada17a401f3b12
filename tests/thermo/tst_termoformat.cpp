// The look of one thermometry reading: status codes, the colour scale with its ties, the
// text colour and the display step.

#include "tests/support/wemtest.h"

#include "thermo/termoformat.h"

// Two table-driven tests check how one temperature is shown. The first passes a value and a step
// to formatTemperature() and compares the text, text colour and background it hands back; the
// second checks the rounding of formatWithPrecision() alone. Status codes come as values of 3000
// and up within the same float, so the table also pins which of those numbers are codes and which
// are plain temperatures.
class TestTermoFormat : public QObject
{
    Q_OBJECT
private slots:
    void formatsEveryCodeAndBound_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<float>("precision");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("textColor");
        QTest::addColumn<QColor>("backColor");
        const QColor black(0, 0, 0);
        const QColor white(255, 255, 255);
        const QColor gray(160, 160, 164);
        const QColor top(128, 0, 64);
        // The step differs from code to code, zero and negative ones included, because it must not
        // influence the text of a code.
        QTest::newRow("3000 no source") << 3000.0f << 1.0f << "М?" << black << white;
        QTest::newRow("3001 link lost") << 3001.0f << 0.5f << "ОС" << black << white;
        QTest::newRow("3002 no suspension") << 3002.0f << 1.0f << "" << black << gray;
        QTest::newRow("3010 short circuit") << 3010.0f << 0.0f << "КЗ" << white << black;
        QTest::newRow("3011 open circuit") << 3011.0f << 1.0f << "ОБР" << white << QColor(255, 0, 0);
        QTest::newRow("3012 stale") << 3012.0f << -1.0f << "?" << black << white;
        QTest::newRow("3013 no sensor") << 3013.0f << 0.05f << "Д?" << black << white;
        // 3005 lies among the codes but is none, so it is printed as a number on the top colour.
        QTest::newRow("3005 is a temperature") << 3005.0f << 1.0f << "3005" << black << top;
        QTest::newRow("-60 below the scale") << -60.0f << 1.0f << "-60" << white << black;
        QTest::newRow("-50 on the first bound") << -50.0f << 1.0f << "-50" << white << black;
        // The colour follows the unrounded value: the text rounds to -50, but -49.9 is above that
        // bound and takes the next entry.
        QTest::newRow("-49.9 next entry") << -49.9f << 1.0f << "-50" << white << QColor(60, 1, 131);
        QTest::newRow("-15 tie, black text") << -15.0f << 1.0f << "-15" << black << QColor(0, 118, 236);
        // The text colour is also chosen before rounding: -15.01 and -15 print alike, yet the text
        // changes from white to black.
        QTest::newRow("-15.01 white text") << -15.01f << 1.0f << "-15" << white << QColor(0, 118, 236);
        QTest::newRow("-15.2 at step 1") << -15.2f << 1.0f << "-15" << white << QColor(0, 118, 236);
        QTest::newRow("0 tie") << 0.0f << 1.0f << "  0" << black << QColor(0, 128, 0);
        QTest::newRow("21.46 at 1") << 21.46f << 1.0f << " 21" << black << QColor(255, 227, 34);
        QTest::newRow("21.46 at 0.5") << 21.46f << 0.5f << "21.5" << black << QColor(255, 227, 34);
        QTest::newRow("21.46 at 0.1") << 21.46f << 0.1f << "21.5" << black << QColor(255, 227, 34);
        // 21.46 / 0.05 = 429.2, rounded to 429 steps, gives 21.45; at 0.5 it is 42.92, so 43 steps
        // and 21.5.
        QTest::newRow("21.46 at 0.05") << 21.46f << 0.05f << "21.45" << black << QColor(255, 227, 34);
        QTest::newRow("-3.2 at 1") << -3.2f << 1.0f << " -3" << black << QColor(0, 128, 0);
        QTest::newRow("21.6 at step 0") << 21.6f << 0.0f << " 22" << black << QColor(255, 227, 34);
        QTest::newRow("21.6 at a negative step") << 21.6f << -2.0f << " 22" << black << QColor(255, 227, 34);
        // 21 / 2 = 10.5 steps rounds to 11, hence 22.
        QTest::newRow("21 at step 2 rounds half up") << 21.0f << 2.0f << " 22" << black << QColor(255, 227, 34);
        QTest::newRow("70 last compared bound") << 70.0f << 1.0f << " 70" << black << top;
        QTest::newRow("70.01 top entry") << 70.01f << 1.0f << " 70" << black << top;
        QTest::newRow("500 top entry") << 500.0f << 1.0f << "500" << black << top;
        QTest::newRow("60 tie") << 60.0f << 1.0f << " 60" << black << QColor(145, 0, 0);
    }
    void formatsEveryCodeAndBound()
    {
        QFETCH(float, value);
        QFETCH(float, precision);
        QFETCH(QString, text);
        QFETCH(QColor, textColor);
        QFETCH(QColor, backColor);
        // The text starts filled, so that the empty text of code 3002 must really be assigned.
        QString actualText = QStringLiteral("left over");
        // Receives the text colour, despite its name.
        QColor actualText1;
        QColor actualBack;
        formatTemperature(value, precision, actualText, actualText1, actualBack);
        QCOMPARE(actualText, text);
        QCOMPARE(actualText1, textColor);
        QCOMPARE(actualBack, backColor);
        QCOMPARE(actualBack.alpha(), 255);
    }

    void roundsToTheStep_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<float>("precision");
        QTest::addColumn<QString>("text");
        QTest::newRow("half away from zero, positive") << 2.5f << 1.0f << "  3";
        QTest::newRow("half away from zero, negative") << -2.5f << 1.0f << " -3";
        QTest::newRow("step 0.1 is not below 0.1") << 3.14f << 0.1f << " 3.1";
        // The step decides the decimals: 3.14 / 0.09 = 34.9 gives 35 steps, 3.15 with two
        // decimals, while 0.1 above prints one.
        QTest::newRow("step 0.09 prints hundredths") << 3.14f << 0.09f << " 3.15";
        QTest::newRow("step 5") << 12.4f << 5.0f << " 10";
        // 1.1 / 0.25 = 4.4 gives 4 steps. The step is not below 0.1, so one decimal is printed.
        QTest::newRow("step 0.25") << 1.1f << 0.25f << " 1.0";
    }
    void roundsToTheStep()
    {
        QFETCH(float, value);
        QFETCH(float, precision);
        QFETCH(QString, text);
        QCOMPARE(formatWithPrecision(value, precision), text);
    }
};

QTEST_MAIN(TestTermoFormat)
#include "tst_termoformat.moc"
