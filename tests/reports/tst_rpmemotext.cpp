/*
 * Checks how a report memo's text becomes printed text. prepare cuts the text at square brackets
 * into plain parts and expressions and checks the formats, the first pass reads values into a
 * cache kept per generated copy, the second pass adds what is known only at the end, and text
 * joins the parts. Values come from a storage that has to be prepared beforehand, and a format is
 * taken from the expression or else from the memo. The cases where an oversized precision could
 * end the process or exhaust it run in a child process and send their result back as bytes.
 */
#include "tests/support/wemtest.h"

#include "core/filetext.h"
#include "core/wemclock.h"
#include "reports/engine/reportdrawbox.h"
#include "reports/engine/rpdataexpression.h"
#include "reports/engine/rpdatapart.h"
#include "reports/engine/rpdatastorage.h"
#include "reports/engine/rpdatatext.h"
#include "reports/engine/rpmemo.h"
#include "tests/support/forkedstep.h"
#include "tests/support/reportfakes.h"

#include <QPointer>

#include <limits>

namespace {

// A storage with the parameter "X" for the values to format and the data set "DS".
struct MemoFixture
{
    RpDataStorage storage;
    // Has no value yet. Tests set one after the fixture is built, which works because the passes
    // read it, not the storage's prepare.
    FakeParameter x{QStringLiteral("X")};
    FakeRowSet rows{{{{"Weight", 1500.25}}}};
    ReportDrawBox drawBox;

    MemoFixture()
    {
        rows.setObjectName(QStringLiteral("DS"));
        storage.appendDataSet(&rows);
        QString error;
        // Indexes "X" by name. Without this an expression that mentions it would find no
        // parameter.
        storage.prepare({&x}, &error);
    }

    // The text a generated copy shows after both passes, with its own cache.
    QString generate(RpMemo &memo, QString *error = nullptr)
    {
        // The memo says how many slots its expressions need, and the cache has to be made after
        // prepare, when that number is known.
        QVector<QVariant> cache(memo.cacheSize());
        QString errorText;
        // The second pass is skipped when the first fails, so the error text is that of the pass
        // that failed.
        const bool ok = memo.dataPart()->firstPass(&storage, &cache, &errorText)
                        && memo.dataPart()->secondPass(&storage, &cache, &errorText);
        // On success the caller's error is cleared, so a text left from an earlier step can't be
        // taken for a failure here.
        if (error)
            *error = ok ? QString() : errorText;
        return memo.dataPart()->text(&storage);
    }
};

// The caller owns the memo. The text is split at line feeds, so an empty line becomes an empty
// entry, and the object name is what the refusals below quote.
RpMemo *newMemo(const QString &text, const QString &format = QString())
{
    auto *memo = new RpMemo;
    memo->setObjectName(QStringLiteral("Ячейка"));
    memo->setData(text.split(QLatin1Char('\n')));
    memo->setDisplayFormat(format);
    return memo;
}

// The least double, 2 to the power -1074, written out whole: 5 to the power 1074 in the
// last 1074 places after the point. No double has more places.
QString leastDoubleInFull()
{
    // Starts as 1 and is multiplied by 5 in long multiplication, because no built-in type holds
    // the result: 1, then 5, then 25 stored as 5, 2.
    QVector<int> digits{1}; // least significant first
    for (int i = 0; i < 1074; ++i) {
        int carry = 0;
        for (int &digit : digits) {
            // At most 9 * 5 + 4 = 49, so the carry never exceeds 4 and one new digit per round is
            // enough.
            const int product = digit * 5 + carry;
            digit = product % 10;
            carry = product / 10;
        }
        if (carry)
            digits.append(carry);
    }
    // 5 to the power 1074 has 751 digits, so 323 zeros come first to fill the 1074 places.
    QString places(1074 - digits.size(), QLatin1Char('0'));
    // The digits are stored from the least significant, so they are read backwards to print.
    for (int k = digits.size() - 1; k >= 0; --k)
        places.append(QLatin1Char(char('0' + digits.at(k))));
    return QStringLiteral("0.") + places;
}

} // namespace

class TestRpMemoText : public QObject
{
    Q_OBJECT

private slots:
    void textWithoutBracketsPrintsAsWritten()
    {
        MemoFixture fixture;
        std::unique_ptr<RpMemo> memo(newMemo(QStringLiteral("Итого ) по элеватору:\n\n  (в тоннах]")));
        QString error;
        QVERIFY(memo->prepare(&fixture.storage, &fixture.drawBox, &error));
        QCOMPARE(memo->cacheSize(), 0);
        // Without an opening square bracket there is nothing to cut: no parts and no cache slots,
        // and the text comes straight from the memo's lines. A lone closing bracket does not count
        // as an expression.
        QCOMPARE(memo->dataPart()->partCount(), 0);
        QCOMPARE(fixture.generate(*memo), QStringLiteral("Итого ) по элеватору:\n\n  (в тоннах]"));
    }

    void pageNumberTextIsCutIntoParts()
    {
        MemoFixture fixture;
        std::unique_ptr<RpMemo> memo(newMemo(QStringLiteral("Страница [PAGE] из [PAGECOUNT]")));
        QString error;
        QVERIFY(memo->prepare(&fixture.storage, &fixture.drawBox, &error));
        RpDataPart *part = memo->dataPart();
        QCOMPARE(part->partCount(), 4);
        QVERIFY(qobject_cast<RpDataText *>(part->part(0)));
        QVERIFY(qobject_cast<RpDataExpression *>(part->part(1)));
        QVERIFY(qobject_cast<RpDataText *>(part->part(2)));
        QVERIFY(qobject_cast<RpDataExpression *>(part->part(3)));
        // One slot for two expressions: the page has to be remembered from the first pass, while
        // the page count is read in the second and needs no place.
        QCOMPARE(memo->cacheSize(), 1);

        // Two passes: the page is kept when laid out, the count read at the end.
        QVector<QVariant> cache(memo->cacheSize());
        fixture.storage.setPageNumber(2);
        fixture.storage.setPageCount(0);
        QString errorText;
        QVERIFY(part->firstPass(&fixture.storage, &cache, &errorText));
        // Page 9 is set between the passes and must not show, since the copy was laid out on page
        // 2. The count goes from 0 to 5 and must show the later number.
        fixture.storage.setPageNumber(9);
        fixture.storage.setPageCount(5);
        QVERIFY(part->secondPass(&fixture.storage, &cache, &errorText));
        QCOMPARE(part->text(&fixture.storage), QStringLiteral("Страница 2 из 5"));

        // One pass: everything as it stands now.
        fixture.storage.setPageCount(0);
        // A null cache means the values are used at once, so the page is now 9 and the count is
        // the 0 just set, with nothing kept from the run above.
        QVERIFY(part->firstPass(&fixture.storage, nullptr, &errorText));
        QVERIFY(part->secondPass(&fixture.storage, nullptr, &errorText));
        QCOMPARE(part->text(&fixture.storage), QStringLiteral("Страница 9 из 0"));
    }

    void cacheIndexesArePerMemo()
    {
        MemoFixture fixture;
        std::unique_ptr<RpMemo> first(newMemo(QStringLiteral("[X] [DS.Weight] [PAGECOUNT] [PAGE+X]")));
        std::unique_ptr<RpMemo> second(newMemo(QStringLiteral("[PAGE]")));
        QString error;
        QVERIFY(first->prepare(&fixture.storage, &fixture.drawBox, &error));
        QVERIFY(second->prepare(&fixture.storage, &fixture.drawBox, &error));
        // Fits one slot for each mention of a first-pass name: X, DS.Weight, then PAGE and X again
        // in the last expression. PAGECOUNT takes none.
        QCOMPARE(first->cacheSize(), 4);
        // Numbering starts afresh for the second memo and does not go on from the four slots of
        // the first.
        QCOMPARE(second->cacheSize(), 1);
        // Preparing again has to start the count over. Going on from the old one would give 8.
        QVERIFY(first->prepare(&fixture.storage, &fixture.drawBox, &error));
        QCOMPARE(first->cacheSize(), 4);
    }

    void prepareFailures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withStorage");
        QTest::addColumn<QString>("error");
        // This row passes a plain QObject, so prepare has to find out that it was not given a
        // storage before it looks at the text.
        QTest::newRow("no storage") << "[PAGE]" << false << "RpMemo::prepare. Необходим источник данных. (Ячейка)";
        QTest::newRow("opening bracket without closing one") << "Итог [PAGE" << true << "Некорректное выражение. : Ячейка ";
        QTest::newRow("empty brackets") << "Итог [] руб." << true << "Некорректное выражение. : Ячейка ";
        // Positions count from 0 within the brackets: in "1+#" the number sign is at 2.
        QTest::newRow("expression that does not parse")
            << "a [1+#] b" << true << "Некорректное выражение \"1+#\" поз. 2 : Ячейка ";
        // A number sign introduces a format only after an expression. With just a space before it,
        // it is an unexpected character at position 1.
        QTest::newRow("number sign at the start is no format") << "[ #n 2]" << true
                                                               << "Некорректное выражение \" #n 2\" поз. 1 : Ячейка ";
        // Expressions do not accept Cyrillic names, though the storage's query text does.
        QTest::newRow("Cyrillic in an expression")
            << "[Вес]" << true << "Некорректное выражение \"Вес\" поз. 0 : Ячейка ";
        // 1001 pairs are one more than the limit. The depth is refused while preparing, before any
        // evaluation.
        QTest::newRow("parentheses nested too deep")
            << "Итог [" + QString(1001, QLatin1Char('(')) + "1" + QString(1001, QLatin1Char(')')) + "]" << true
            << "Некорректное выражение: скобки вложены глубже 1000 уровней, поз. 1001 : Ячейка ";
    }

    void prepareFailures()
    {
        QFETCH(QString, text);
        QFETCH(bool, withStorage);
        QFETCH(QString, error);
        MemoFixture fixture;
        QObject plain;
        std::unique_ptr<RpMemo> memo(newMemo(text));
        // A preset text shows that the error is replaced and not appended to.
        QString errorString = QStringLiteral("former text");
        // The cast gives both branches one pointer type, as the conditional operator needs a
        // common one.
        QVERIFY(!memo->prepare(withStorage ? static_cast<QObject *>(&fixture.storage) : &plain, &fixture.drawBox,
                               &errorString));
        QCOMPARE(errorString, error);
        // A refused memo keeps no parts, not even the plain text that precedes the faulty bracket.
        QCOMPARE(memo->dataPart()->partCount(), 0);
    }

    void displayFormats_data()
    {
        QTest::addColumn<QString>("memoFormat");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("x");
        QTest::addColumn<QString>("expected");
        // Groups are parted by spaces and the decimals are rounded: 1234567.891 with 2 places ends
        // in .89.
        QTest::newRow("number, groups of three") << "n 2" << "[X]" << QVariant(1234567.891) << "1 234 567.89";
        QTest::newRow("number under a thousand") << "n 2" << "[X]" << QVariant(999.5) << "999.50";
        QTest::newRow("negative number keeps its sign with the digits") << "n 2" << "[X]" << QVariant(-1234.5) << "-1 234.50";
        QTest::newRow("number without decimals") << "n 0" << "[X]" << QVariant(1234) << "1 234";
        // A text that reads as a number is formatted like one: 12345.67 with one place rounds to
        // 12 345.7.
        QTest::newRow("number from a text") << "n 1" << "[X]" << QVariant(QStringLiteral("12345.67")) << "12 345.7";
        QTest::newRow("fixed") << "f 0" << "[X]" << QVariant(2.6) << "3";
        // An unreadable precision counts as 0, so 2.6 is rounded to 3, where an ignored format
        // would print 2.6.
        QTest::newRow("precision that is no number") << "f x" << "[X]" << QVariant(2.6) << "3";
        QTest::newRow("one-character format is ignored") << "n" << "[X]" << QVariant(2.6) << "2.6";
        QTest::newRow("unknown kind is ignored") << "z 2" << "[X]" << QVariant(2.6) << "2.6";
        QTest::newRow("text that is no number prints plain") << "n 2" << "[X]" << QVariant(QStringLiteral("нет")) << "нет";
        // The memo's format would give 2.60. The result 3 shows that the expression's own format
        // replaces it and is not applied on top.
        QTest::newRow("own format wins over the memo's") << "n 2" << "[X #f 0] т" << QVariant(2.6) << "3 т";
        QTest::newRow("own format without memo format") << "" << "[X * 2 #n 3]" << QVariant(5000) << "10 000.000";
        // An own format of one character is not recognised, so the memo's applies: 2.66 with one
        // place is 2.7.
        QTest::newRow("one-character own format leaves the memo's") << "f 1" << "[X #n]" << QVariant(2.66) << "2.7";
        QTest::newRow("date") << "d dd.MM.yyyy" << "[X]" << QVariant(QDate(2024, 3, 5)) << "05.03.2024";
        QTest::newRow("date and time") << "d dd.MM.yyyy hh:mm" << "[X]" << QVariant(QDateTime(QDate(2024, 3, 5), QTime(7, 5)))
                                       << "05.03.2024 07:05";
        // A bare time has no date to print, so the clock's current date is joined to it.
        QTest::newRow("time takes today's date") << "" << "[X #d dd.MM.yyyy hh:mm]" << QVariant(QTime(23, 15))
                                                 << WemClock::now().date().toString("dd.MM.yyyy") + " 23:15";
        // X is left without a value because the expression reads the field alone: 1500.25 twice is
        // 3000.50.
        QTest::newRow("sum of fields") << "" << "[DS.Weight + DS.Weight #n 2]" << QVariant() << "3 000.50";
    }

    void displayFormats()
    {
        QFETCH(QString, memoFormat);
        QFETCH(QString, text);
        QFETCH(QVariant, x);
        QFETCH(QString, expected);
        MemoFixture fixture;
        fixture.x.setValue(x);
        std::unique_ptr<RpMemo> memo(newMemo(text, memoFormat));
        QString error;
        QVERIFY2(memo->prepare(&fixture.storage, &fixture.drawBox, &error), qPrintable(error));
        // The same variable takes the generation error, which the next line requires to be empty.
        QCOMPARE(fixture.generate(*memo, &error), expected);
        QVERIFY(error.isEmpty());
    }

    void precisionBeyondWhatADoubleShowsIsRefused_data()
    {
        QTest::addColumn<QString>("memoFormat");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("shown");
        const QString own = QStringLiteral("Некорректный формат \"%1\": после точки от 0 до 1074 знаков : Ячейка ");
        const QString memo =
            QStringLiteral("Некорректный формат ячейки \"%1\": после точки от 0 до 1074 знаков : Ячейка ");
        const double largest = std::numeric_limits<double>::max();
        // A refusal of an own format quotes the whole bracket text. One for the memo's format has
        // different wording and quotes that format, so the user can tell which to correct.
        QTest::newRow("own precision at the int maximum")
            << "" << "[X #f 2147483647]" << 2.6 << own.arg("X #f 2147483647") << "";
        QTest::newRow("memo precision at the int maximum")
            << "n 2147483647" << "[X]" << 2.6 << memo.arg("n 2147483647") << "";
        QTest::newRow("a minute's worth of places") << "" << "[X #f 999999999]" << 2.6 << own.arg("X #f 999999999") << "";
        QTest::newRow("one place past the bound") << "" << "[X #n 1075]" << 2.6 << own.arg("X #n 1075") << "";
        // The message shows the digits as typed, though the number read from them is held to the
        // int range.
        QTest::newRow("memo precision past the int range")
            << "f 99999999999" << "[X]" << 2.6 << memo.arg("f 99999999999") << "";
        QTest::newRow("negative precision") << "" << "т: [X #f -1]" << 2.6 << own.arg("X #f -1") << "";
        QTest::newRow("precision at the int minimum")
            << "n -2147483648" << "[X]" << 2.6 << memo.arg("n -2147483648") << "";
        // The memo's format is checked in its own right, even if this memo's single expression
        // overrides it.
        QTest::newRow("memo precision refused where the own format wins")
            << "f 5000" << "[X #n 2]" << 2.6 << memo.arg("f 5000") << "";
        QTest::newRow("the bound shows the least double to its last place")
            << "" << "[X #f 1074]" << std::numeric_limits<double>::denorm_min() << "" << leastDoubleInFull();
        // The largest double is a whole number, so all 1074 places are zeros. This is the longest
        // text the row set asks for.
        QTest::newRow("the bound with the largest double")
            << "f 1074" << "[X]" << -largest << ""
            << QString::number(-largest, 'f', 0) + QLatin1Char('.') + QString(1074, QLatin1Char('0'));
        // One of the 1074 places is the 5, so 1073 zeros follow. The grouping must touch the whole
        // part and not the long tail.
        QTest::newRow("the bound with groups of three")
            << "n 1074" << "[X] т" << 1234.5 << "" << QStringLiteral("1 234.5") + QString(1073, QLatin1Char('0')) + " т";
    }

    void precisionBeyondWhatADoubleShowsIsRefused()
    {
        QFETCH(QString, memoFormat);
        QFETCH(QString, text);
        QFETCH(double, x);
        QFETCH(QString, refusal);
        QFETCH(QString, shown);
        // Without the bound the int maximum ended the program, and a billion places took a
        // minute and gigabytes: the memo runs where that fails this row alone.
        const ForkedStep child = ForkedStep::run([&] {
            // Everything is built inside the child, and only the returned bytes come back, so
            // changes to fixture or memo are not seen by the parent.
            MemoFixture fixture;
            fixture.x.setValue(x);
            std::unique_ptr<RpMemo> memo(newMemo(text, memoFormat));
            QString error;
            // Both answers have three lines, the outcome first. Here the refusal and the number of
            // parts left follow, below the generated text and its error.
            if (!memo->prepare(&fixture.storage, &fixture.drawBox, &error))
                return (QStringLiteral("refused\n") + error + QLatin1Char('\n')
                        + QString::number(memo->dataPart()->partCount()))
                    .toUtf8();
            const QString generated = fixture.generate(*memo, &error);
            return (QStringLiteral("shown\n") + generated + QLatin1Char('\n') + error).toUtf8();
        });
        // Separates a child that crashed or was ended from one that returned a wrong answer.
        QVERIFY2(child.returned(), qPrintable(child.description()));
        const QStringList answer = QString::fromUtf8(child.output()).split(QLatin1Char('\n'));
        // Holds as long as neither the message nor the generated text contains a line feed, so
        // these rows use one-line memos.
        QCOMPARE(answer.size(), 3);
        if (refusal.isEmpty()) {
            QCOMPARE(answer.at(0), QStringLiteral("shown"));
            // Lengths are compared first, so a wrong number of places is reported as two numbers
            // and not as two texts of over a thousand characters.
            QCOMPARE(answer.at(1).size(), shown.size());
            QCOMPARE(answer.at(1), shown);
            QCOMPARE(answer.at(2), QString());
        } else {
            QCOMPARE(answer.at(0), QStringLiteral("refused"));
            QCOMPARE(answer.at(1), refusal);
            QCOMPARE(answer.at(2), QStringLiteral("0"));
        }
    }

    // Qt applies a date format in time that grows as the square of its length: one of
    // 40,000 characters took a quarter of a second for each cell.
    void dateFormatLongerThanTheBoundIsRefused_data()
    {
        QTest::addColumn<QString>("memoFormat");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("shown");
        const QString own = QStringLiteral("Некорректный формат \"%1\": формат даты и времени длиннее 256 знаков : Ячейка ");
        const QString memo =
            QStringLiteral("Некорректный формат ячейки \"%1\": формат даты и времени длиннее 256 знаков : Ячейка ");
        // 64 times "yyyy" is 256 characters, exactly the bound, and prints the year 64 times.
        const QString years = QStringLiteral("yyyy").repeated(64);
        QTest::newRow("own format at the bound") << "" << "[X #d " + years + "]" << "" << QStringLiteral("2024").repeated(64);
        // The added M makes 257. The bound counts the date pattern alone, since the row above
        // passes with "X #d " in front of its 256 characters.
        QTest::newRow("own format one past the bound")
            << "" << "[X #d " + years + "M]" << own.arg(filetext::cut("X #d " + years + "M")) << "";
        QTest::newRow("memo format at the bound") << "d " + years << "[X] г." << "" << QStringLiteral("2024").repeated(64) + " г.";
        // 160 times 256 is 40,960 characters. The message is expected to quote the format as
        // filetext::cut returns it, so the refusal need not carry the whole text.
        QTest::newRow("memo format of 40,000 characters")
            << "d " + years.repeated(160) << "[X]" << memo.arg(filetext::cut("d " + years.repeated(160))) << "";
    }

    void dateFormatLongerThanTheBoundIsRefused()
    {
        QFETCH(QString, memoFormat);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        QFETCH(QString, shown);
        MemoFixture fixture;
        fixture.x.setValue(QDate(2024, 3, 5));
        std::unique_ptr<RpMemo> memo(newMemo(text, memoFormat));
        QString error;
        const bool prepared = memo->prepare(&fixture.storage, &fixture.drawBox, &error);
        if (refusal.isEmpty()) {
            QVERIFY2(prepared, qPrintable(error));
            QCOMPARE(fixture.generate(*memo, &error), shown);
            QCOMPARE(error, QString());
        } else {
            QVERIFY(!prepared);
            QCOMPARE(error, refusal);
            // The refusal comes from prepare, so no part is left that could apply the format
            // later, cell by cell.
            QCOMPARE(memo->dataPart()->partCount(), 0);
        }
    }

    // A record that did not come through parse: the int maximum ended the program.
    void formatOfPlacesOutOfBoundsDoesNotApply_data()
    {
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("shown");
        QTest::newRow("int maximum") << std::numeric_limits<int>::max() << "";
        QTest::newRow("one past the bound") << RpDataExpression::maxPrecision + 1 << "";
        QTest::newRow("negative") << -1 << "";
        // The bound itself still applies: 2.5 is printed with the 5 and 1073 zeros, 1074 places in
        // all.
        QTest::newRow("the bound") << RpDataExpression::maxPrecision << QStringLiteral("2.5") + QString(1073, QLatin1Char('0'));
    }
    void formatOfPlacesOutOfBoundsDoesNotApply()
    {
        QFETCH(int, precision);
        QFETCH(QString, shown);
        // Runs in a child for the same reason as the precision test above: a failure ends that
        // process and not the test program.
        const ForkedStep child = ForkedStep::run([&] {
            MemoFixture fixture;
            fixture.x.setValue(2.5);
            RpDataExpression expression;
            int counter = -1;
            QString error;
            // The expression is used without a memo. It needs its first pass, with a null cache,
            // to hold the value 2.5 before formatValue can format it.
            if (!expression.parse(QStringLiteral("X"), counter, &fixture.storage, error, QString())
                || !expression.firstPass(&fixture.storage, nullptr, &error))
                return (QStringLiteral("failed: ") + error).toUtf8();
            // Filled in by hand, so the check made while preparing never sees the precision and
            // formatValue has to keep the bound itself.
            RpDataExpression::Format record;
            record.kind = RpDataExpression::Format::Fixed;
            record.precision = precision;
            QString out;
            // A record that does not apply gives an empty array, whatever out may hold, while a
            // failed setup returns a "failed:" text that matches no row.
            return expression.formatValue(record, out) ? out.toUtf8() : QByteArray();
        });
        QVERIFY2(child.returned(), qPrintable(child.description()));
        QCOMPARE(QString::fromUtf8(child.output()), shown);
    }

    void todayInTheDateFormat()
    {
        MemoFixture fixture;
        // TIME is the clock's time here, as this fixture has no parameter of that name. It carries
        // no date, so a date format has to print today's.
        std::unique_ptr<RpMemo> memo(newMemo(QStringLiteral("[TIME]"), QStringLiteral("d dd.MM.yyyy")));
        QString error;
        QVERIFY(memo->prepare(&fixture.storage, &fixture.drawBox, &error));
        QCOMPARE(fixture.generate(*memo), WemClock::now().date().toString(QStringLiteral("dd.MM.yyyy")));
    }

    void passFailuresReachTheMemo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("twoPasses");
        QTest::addColumn<QString>("error");
        // Misplaced operators pass prepare, which the test requires to succeed, and are found when
        // the expression is evaluated.
        QTest::newRow("misplaced operator, one pass") << "Итог: [2++3]" << false << "Некорректное выражение \"2++3\" поз. 3";
        // Position 2 is just past the end of "X-", where the second operand is missing.
        QTest::newRow("misplaced operator, two passes") << "Итог: [X-]" << true << "Некорректное выражение \"X-\" поз. 2";
        // The storage gives an invalid value for a field the row lacks, and the pass reports it as
        // a failed conversion instead of printing a blank.
        QTest::newRow("field the row lacks") << "[DS.Volume]" << true << "Ошибка преобразования \"DS.Volume\"";
    }

    void passFailuresReachTheMemo()
    {
        QFETCH(QString, text);
        QFETCH(bool, twoPasses);
        QFETCH(QString, error);
        MemoFixture fixture;
        fixture.x.setValue(4);
        std::unique_ptr<RpMemo> memo(newMemo(text));
        QString errorText;
        QVERIFY(memo->prepare(&fixture.storage, &fixture.drawBox, &errorText));
        QVector<QVariant> cache(memo->cacheSize());
        // A null pointer asks for one pass and a real cache for two, so the failures are checked
        // on both ways through the parts.
        QVector<QVariant> *used = twoPasses ? &cache : nullptr;
        const bool ok = memo->dataPart()->firstPass(&fixture.storage, used, &errorText)
                        && memo->dataPart()->secondPass(&fixture.storage, used, &errorText);
        QVERIFY(!ok);
        QCOMPARE(errorText, error);
        // After a failure nothing is printed, not even the plain "Итог: " before the expression.
        QVERIFY(memo->dataPart()->text(&fixture.storage).isEmpty());
    }

    void preparingAgainReplacesTheParts()
    {
        MemoFixture fixture;
        std::unique_ptr<RpMemo> memo(newMemo(QStringLiteral("a [PAGE] b [SUM(DS.Weight, DS)]")));
        QString error;
        QVERIFY(memo->prepare(&fixture.storage, &fixture.drawBox, &error));
        // A QPointer turns null when its object is destroyed, so it can be tested after the second
        // prepare without touching freed memory.
        QList<QPointer<RpDataAbstract>> parts;
        for (int i = 0; i < memo->dataPart()->partCount(); ++i)
            parts << memo->dataPart()->part(i);
        // Two plain texts and two expressions: "a ", [PAGE], " b " and the sum.
        QCOMPARE(parts.size(), 4);
        memo->setData({QStringLiteral("[X]")});
        QVERIFY(memo->prepare(&fixture.storage, &fixture.drawBox, &error));
        // The old parts have to be destroyed within prepare itself, not merely detached or left
        // for the event loop.
        for (const QPointer<RpDataAbstract> &part : parts)
            QVERIFY(!part);
        QCOMPARE(memo->dataPart()->partCount(), 1);
        // The sum went with its part: feeding the rows reaches only live calculations.
        QVERIFY(fixture.storage.calcRow(&fixture.rows));
    }

    void formatTextsAreRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("recognised");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("dateText");
        QTest::newRow("number") << "n 3" << true << int(RpDataExpression::Format::Number) << 3 << "";
        // The second character is skipped whatever it is, so a colon serves as well as a space.
        QTest::newRow("separator is not read") << "n:4" << true << int(RpDataExpression::Format::Number) << 4 << "";
        QTest::newRow("nothing after the separator") << "f " << true << int(RpDataExpression::Format::Fixed) << 0 << "";
        // A date format leaves the precision at 6, the value a new record has, and keeps the rest
        // of the text as its pattern.
        QTest::newRow("date") << "d yyyy" << true << int(RpDataExpression::Format::Date) << 6 << "yyyy";
        // An unrecognised text leaves the kind None and the precision 6, so the record is as it
        // was before the call.
        QTest::newRow("one character") << "n" << false << int(RpDataExpression::Format::None) << 6 << "";
        QTest::newRow("capital letter") << "N 2" << false << int(RpDataExpression::Format::None) << 6 << "";
        // A number too large for int becomes the int maximum instead of wrapping round to a small
        // value, so the check made while preparing still finds it out of bounds.
        QTest::newRow("places past the int range")
            << "f 99999999999" << true << int(RpDataExpression::Format::Fixed) << std::numeric_limits<int>::max() << "";
        QTest::newRow("negative places past the int range")
            << "n -99999999999" << true << int(RpDataExpression::Format::Number) << std::numeric_limits<int>::min() << "";
        // The whole text has to read as an integer. "1e3" does not, so the precision is 0 and
        // neither 1 nor 1000.
        QTest::newRow("exponent is no whole number") << "f 1e3" << true << int(RpDataExpression::Format::Fixed) << 0 << "";
    }

    void formatTextsAreRead()
    {
        QFETCH(QString, text);
        QFETCH(bool, recognised);
        QFETCH(int, kind);
        QFETCH(int, precision);
        QFETCH(QString, dateText);
        // A new record for each row, since the unrecognised rows compare against its starting
        // values.
        RpDataExpression::Format record;
        QCOMPARE(RpDataExpression::parseFormat(text, record), recognised);
        QCOMPARE(int(record.kind), kind);
        QCOMPARE(record.precision, precision);
        QCOMPARE(record.text, dateText);
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
WEM_TEST_MAIN(TestRpMemoText)
#include "tst_rpmemotext.moc"
