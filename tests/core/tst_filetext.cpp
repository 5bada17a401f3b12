#include "core/filetext.h"

#include "tests/support/wemtest.h"

#include <QtTest>

class TestFileText : public QObject
{
    Q_OBJECT

private slots:
    // A name from a file is quoted whole up to the bound, else cut and marked so; a pair of
    // surrogates (a character past the first 65,536) is never split into half a character.
    void cutKeepsTheStartOfALongText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        const int bound = filetext::maxQuoted;
        const QString ellipsis(QChar(0x2026));
        const QString clef = QString::fromUcs4(U"\U0001D11E");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("short") << QStringLiteral("Насос") << QStringLiteral("Насос");
        QTest::newRow("at the bound") << QString(bound, 'a') << QString(bound, 'a');
        QTest::newRow("one over the bound") << QString(bound + 1, 'a') << QString(bound, 'a') + ellipsis;
        QTest::newRow("four megabytes") << QString(4 * 1024 * 1024, 'a') << QString(bound, 'a') + ellipsis;
        QTest::newRow("a pair that would be split") << QString(bound - 1, 'a') + clef + QStringLiteral("b")
                                                    << QString(bound - 1, 'a') + ellipsis;
        QTest::newRow("a pair that ends at the bound") << QString(bound - 2, 'a') + clef + QStringLiteral("b")
                                                       << QString(bound - 2, 'a') + clef + ellipsis;
    }
    void cutKeepsTheStartOfALongText()
    {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        QCOMPARE(filetext::cut(text), quoted);
    }

    // A widget that keeps its text whole gives the whole text back while it shows what it
    // was given; where its base class set another text (a clear(), a number), that one.
    void aShownCaptionKeepsTheWholeTextWhileItIsShown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QString>("widgetText");
        QTest::addColumn<QString>("whole");
        const QString megabyte(1 << 20, 'a');
        QTest::newRow("short") << QStringLiteral("Нория 1") << false << QString() << QStringLiteral("Нория 1");
        QTest::newRow("at the bound") << QString(filetext::maxCaption, 'a') << false << QString()
                                      << QString(filetext::maxCaption, 'a');
        QTest::newRow("a megabyte") << megabyte << false << QString() << megabyte;
        QTest::newRow("a megabyte, then cleared") << megabyte << true << QString() << QString();
        QTest::newRow("a megabyte, then a number") << megabyte << true << QStringLiteral("12") << QStringLiteral("12");
    }
    void aShownCaptionKeepsTheWholeTextWhileItIsShown()
    {
        QFETCH(QString, text);
        QFETCH(bool, replaced);
        QFETCH(QString, widgetText);
        QFETCH(QString, whole);
        filetext::ShownCaption caption;
        QString shown = caption.set(text);
        QCOMPARE(shown, filetext::caption(text));
        if (replaced)
            shown = widgetText;
        QCOMPARE(caption.whole(shown), whole);
    }
};

WEM_TEST_MAIN(TestFileText)
#include "tst_filetext.moc"
