/*
 * Checks report expressions, which are computed strictly from left to right with no precedence
 * among operators. createCalcMain turns a text into nodes and gives a cache slot to names whose
 * value belongs to the current row or page; the first pass puts those values in the cache, and the
 * second takes them from there and computes, so it may run when the report has moved on. Sums work
 * differently: they register with the storage, which hands them the rows through calcRow, and this
 * has to happen before the second pass. Failures leave their text in the static
 * CalcAbstract::lastError.
 */
#include "tests/support/wemtest.h"

#include "reports/engine/calcaggsum.h"
#include "reports/engine/calcconst.h"
#include "reports/engine/calcmain.h"
#include "reports/engine/calcvar.h"
#include "reports/engine/rpdatastorage.h"
#include "tests/support/forkedstep.h"
#include "tests/support/reportfakes.h"
#include "tests/support/threadcputime.h"

#include <QPointer>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A storage with the data set "DS" (rows of Weight and Name), the parameters "Shift"
// (an int) and "Product" (a text), on page 3 of 7.
struct CalcFixture
{
    RpDataStorage storage;
    FakeRowSet rows{{{{"Weight", 12.5}, {"Name", QStringLiteral("Пшеница")}, {"Id", 4}},
                     {{"Weight", 7.5}, {"Name", QStringLiteral("Ячмень")}, {"Id", 5}},
                     {{"Weight", 20}, {"Name", QStringLiteral("Рожь")}, {"Id", 6}}}};
    FakeParameter shift{QStringLiteral("Shift"), 2};
    FakeParameter product{QStringLiteral("Product"), QStringLiteral("Овёс")};

    CalcFixture()
    {
        rows.setObjectName(QStringLiteral("DS"));
        storage.appendDataSet(&rows);
        QString error;
        storage.prepare({&shift, &product}, &error);
        storage.setPageNumber(3);
        storage.setPageCount(7);
    }
};

// counter is the last cache slot taken, -1 for none, and grows as names are given slots, so a
// cache needs counter + 1 places. A refused text gives a null pointer. The tests declare the
// storage before the result, so it outlives the expression that uses it.
std::unique_ptr<CalcMain> prepared(const QString &text, ICaclStorage *storage, int &counter)
{
    return std::unique_ptr<CalcMain>(createCalcMain(text, storage, counter));
}

// Both passes without a cache, as a one-pass report runs them.
bool evaluate(CalcMain *calc, ICaclStorage *storage)
{
    // A failed first pass ends it there, and its error text stays.
    return calc->firstPass(storage, nullptr) && calc->secondPass(storage, nullptr);
}

// levels groups around 1+2, the outermost times 2: 6. Each "(" has blanks after it.
QString nestedText(int levels, int blanks = 0)
{
    const QString open = QLatin1Char('(') + QString(blanks, QLatin1Char(' '));
    return open.repeated(levels) + QStringLiteral("1+2") + QString(levels, QLatin1Char(')')) + QStringLiteral("*2");
}

} // namespace

class TestCalcExpression : public QObject
{
    Q_OBJECT

private slots:
    // The type is expected too: an operator makes the result a double, while a lone name keeps the
    // type of its value.
    void evaluatesLeftToRight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected");
        // (2+3)*4 = 20; with precedence it would be 14, which here takes a group, as in the third
        // row.
        QTest::newRow("no precedence") << "2+3*4" << QVariant(20.0);
        QTest::newRow("group first") << "(2+3)*4" << QVariant(20.0);
        QTest::newRow("group last") << "2+(3*4)" << QVariant(14.0);
        QTest::newRow("division") << "10/4" << QVariant(2.5);
        QTest::newRow("division by zero") << "1/0" << QVariant(std::numeric_limits<double>::infinity());
        // The 5 has no operator after it, so there's nothing to join the 6 with and the result
        // stays 5. This isn't an error.
        QTest::newRow("operand without operator is passed over") << "5 6" << QVariant(5.0);
        QTest::newRow("leading minus negates the first operand") << "-5+3" << QVariant(-2.0);
        QTest::newRow("leading minus on a group") << "-(2+3)*2" << QVariant(-10.0);
        QTest::newRow("leading plus") << "+7" << QVariant(7.0);
        QTest::newRow("blanks, carriage returns and line feeds") << " 1\r\n+ 2 " << QVariant(3.0);
        QTest::newRow("exponent without sign") << "1e3+1" << QVariant(1001.0);
        QTest::newRow("nested groups") << "((1+1)*(2+2))/4" << QVariant(2.0);
        QTest::newRow("lone page number stays an int") << "PAGE" << QVariant(3);
        QTest::newRow("page number with an operator is a double") << "PAGE+0" << QVariant(3.0);
        QTest::newRow("page count") << "PAGECOUNT" << QVariant(7);
        QTest::newRow("lone text field stays a text") << "DS.Name" << QVariant(QStringLiteral("Пшеница"));
        QTest::newRow("text in arithmetic is 0") << "DS.Name*2+1" << QVariant(1.0);
        QTest::newRow("field of the current row") << "DS.Weight*2" << QVariant(25.0);
        QTest::newRow("parameter") << "Shift" << QVariant(2);
        QTest::newRow("text parameter") << "Product" << QVariant(QStringLiteral("Овёс"));
        // A plain name that nothing provides isn't refused: 0+4 = 4. A misspelt name thus shows
        // only in the result.
        QTest::newRow("name matching nothing counts as 0") << "nothing+4" << QVariant(4.0);
        QTest::newRow("field of a missing data set is an empty text") << "XX.Weight" << QVariant(QStringLiteral(""));
        QTest::newRow("name beginning with a point") << ".Weight" << QVariant(QStringLiteral(""));
        QTest::newRow("empty text") << "" << QVariant(QStringLiteral(""));
        QTest::newRow("blank text") << "   " << QVariant(QStringLiteral(""));
    }

    void evaluatesLeftToRight()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        CalcFixture fixture;
        int counter = -1;
        auto calc = prepared(text, &fixture.storage, counter);
        QVERIFY2(calc, qPrintable(CalcAbstract::lastError()));
        QVERIFY2(evaluate(calc.get(), &fixture.storage), qPrintable(CalcAbstract::lastError()));
        // QVariant can find an int and a double equal after converting one, so the types are
        // compared before the values. Doubles then get QCOMPARE's tolerance for rounding.
        QCOMPARE(calc->value().userType(), expected.userType());
        if (expected.userType() == QMetaType::Double)
            QCOMPARE(calc->value().toDouble(), expected.toDouble());
        else
            QCOMPARE(calc->value(), expected);
    }

    // The position is where reading had come to, not always where the wrong character stands.
    // "sum(DS.Weight, DS)" is read through its closing parenthesis and refused at 18, its length;
    // a text that ends inside a parenthesis gives one more than its length, as 3+1 = 4 for "(1+".
    void unreadableTextFailsToPrepare_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::newRow("number sign first") << "#5" << 0;
        QTest::newRow("word starting with digits") << "12abc" << 5;
        QTest::newRow("unmatched parenthesis") << "(1+" << 4;
        QTest::newRow("tab between tokens") << "1\t+2" << 1;
        QTest::newRow("unfinished SUM") << "SUM(" << 5;
        QTest::newRow("function name is case-sensitive") << "sum(DS.Weight, DS)" << 18;
        QTest::newRow("unknown function") << "MAX(1)" << 6;
        QTest::newRow("Cyrillic name") << "Цена*2" << 0;
        // The # is at 5, but the group is reported once it has been passed, at 7, and in the text
        // of the whole expression.
        QTest::newRow("failing group reported by the outer text") << "2+(1+#)" << 7;
        QTest::newRow("number with two points") << "1.2.3" << 5;
        QTest::newRow("number followed by a parenthesis") << "2(3)" << 4;
    }

    void unreadableTextFailsToPrepare()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        CalcFixture fixture;
        int counter = -1;
        QVERIFY(!prepared(text, &fixture.storage, counter));
        QCOMPARE(CalcAbstract::lastError(), QStringLiteral("Некорректное выражение \"%1\" поз. %2").arg(text).arg(position));
    }

    // Operators are matched with their operands only in the second pass, so these texts prepare
    // and get through the first. The position is one past the operator that lacks an operand: in
    // "2++3" the second + is at 2, which gives 3.
    void misplacedOperatorFailsTheSecondPass_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::newRow("two operators in a row") << "2++3" << 3;
        QTest::newRow("trailing operator") << " 2 +  " << 4;
        QTest::newRow("sign alone") << "-" << 1;
        QTest::newRow("leading multiplication") << "*5" << 1;
        QTest::newRow("sign after an operator") << "4 - -1" << 5;
        QTest::newRow("inside a group, told in the outer text") << "(2**3)+1" << 4;
        QTest::newRow("second group") << "1+(2)*(3/)" << 9;
    }

    void misplacedOperatorFailsTheSecondPass()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        CalcFixture fixture;
        int counter = -1;
        auto calc = prepared(text, &fixture.storage, counter);
        QVERIFY2(calc, qPrintable(CalcAbstract::lastError()));
        QVERIFY(calc->firstPass(&fixture.storage, nullptr));
        CalcAbstract::setLastError(QString());
        QVERIFY(!calc->secondPass(&fixture.storage, nullptr));
        QCOMPARE(CalcAbstract::lastError(), QStringLiteral("Некорректное выражение \"%1\" поз. %2").arg(text).arg(position));
        QCOMPARE(calc->value(), QVariant(0));
    }

    void keptNamesTakeCacheSlotsInOrder()
    {
        CalcFixture fixture;
        int counter = -1;
        // DS.Weight and PAGE change while the report runs, so they're kept in slots 0 and 1;
        // PAGECOUNT is read late and takes none. The group draws on the same counter as the outer
        // text, so its slot follows on.
        auto calc = prepared(QStringLiteral("DS.Weight + PAGECOUNT + (PAGE*1)"), &fixture.storage, counter);
        QVERIFY(calc);
        QCOMPARE(counter, 1);
        QCOMPARE(qobject_cast<CalcVar *>(calc->operand(0))->cacheIndex(), 0);
        QCOMPARE(qobject_cast<CalcVar *>(calc->operand(1))->cacheIndex(), -1);
        QCOMPARE(qobject_cast<CalcVar *>(qobject_cast<CalcMain *>(calc->operand(2))->operand(0))->cacheIndex(), 1);

        // The first pass keeps the row's weight and the page; the second reads the count.
        QVector<QVariant> cache(counter + 1);
        fixture.storage.setPageCount(0);
        QVERIFY(calc->firstPass(&fixture.storage, &cache));
        QCOMPARE(cache, (QVector<QVariant>{12.5, 3}));
        QString error;
        fixture.rows.next(error);
        fixture.storage.setPageNumber(9);
        fixture.storage.setPageCount(10);
        // The storage now has the next row with 7.5 and page 9, but the slots still give 12.5 and
        // 3, and the count is read now: 12.5+10+3 = 25.5. Reading everything now would give 26.5.
        QVERIFY(calc->secondPass(&fixture.storage, &cache));
        QCOMPARE(calc->value(), QVariant(12.5 + 10 + 3));
    }

    void passFailures_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<bool>("inFirstPass");
        QTest::addColumn<QString>("error");
        QTest::newRow("no storage") << "no storage" << true << "Необходим источник данных: A";
        // The storage is set up to leave "storage text" for a name it lacks, and the node
        // overwrites it with an error that names the operand.
        QTest::newRow("invalid value replaces the storage's text") << "invalid" << true << "Ошибка преобразования \"X\"";
        // A takes slot 0 and fits in a cache of one; B needs slot 1, and the pass fails instead of
        // writing past the end.
        QTest::newRow("cache too small") << "small cache" << true << "Ошибка кеширования данных \"B\"";
        QTest::newRow("kept value gone bad") << "bad slot" << false << "Ошибка преобразования \"A\"";
    }

    void passFailures()
    {
        QFETCH(QString, case_);
        QFETCH(bool, inFirstPass);
        QFETCH(QString, error);
        FakeCalcStorage storage;
        storage.values = {{"A", 1}, {"B", 2}};
        storage.errorForMissing = QStringLiteral("storage text");
        int counter = -1;
        auto calc = prepared(case_ == "invalid" ? QStringLiteral("A+X") : QStringLiteral("A+B"), &storage, counter);
        QVERIFY(calc);
        QVector<QVariant> cache(case_ == "small cache" ? 1 : 2);
        ICaclStorage *used = case_ == "no storage" ? nullptr : &storage;
        const bool first = calc->firstPass(used, &cache);
        QCOMPARE(first, !inFirstPass);
        if (!inFirstPass) {
            // An invalid slot stands for a value spoiled between the passes; the second pass must
            // not fall back on the storage, which still has A.
            cache[0] = QVariant();
            QVERIFY(!calc->secondPass(used, &cache));
        }
        QCOMPARE(CalcAbstract::lastError(), error);
    }

    void sumTakesTheRowsOfItsDataSet_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("total");
        // The fixture's weights: 12.5+7.5+20 = 40.
        QTest::newRow("blanks around the names") << "SUM(  DS.Weight ,   DS )" << 40.0;
        QTest::newRow("in arithmetic") << "SUM(DS.Weight,DS)/2+1" << 21.0;
        // With no comma there's no data set name, so no row reaches the sum. That's no error, and
        // the result is 0.
        QTest::newRow("without a comma it takes no rows") << "SUM(DS.Weight)" << 0.0;
        QTest::newRow("of a data set the storage lacks") << "SUM(DS.Weight, Other)" << 0.0;
        QTest::newRow("text fields count as 0") << "SUM(DS.Name, DS)" << 0.0;
    }

    void sumTakesTheRowsOfItsDataSet()
    {
        QFETCH(QString, text);
        QFETCH(double, total);
        CalcFixture fixture;
        int counter = -1;
        auto calc = prepared(text, &fixture.storage, counter);
        QVERIFY(calc);
        // A sum takes no cache slot, since it gathers its rows itself and isn't tied to the
        // current one.
        QCOMPARE(counter, -1);
        QString error;
        // A second run over the same rows must give the same total: initRun clears the sum,
        // without which 40 would become 80.
        for (int run = 0; run < 2; ++run) {
            fixture.storage.initRun();
            fixture.rows.first(&fixture.storage, error);
            while (!fixture.rows.eof(error)) {
                // calcRow adds the row the set stands on, so it comes before next; the other way
                // round the first row would be lost.
                QVERIFY(fixture.storage.calcRow(&fixture.rows));
                fixture.rows.next(error);
            }
            QVERIFY(evaluate(calc.get(), &fixture.storage));
            QCOMPARE(calc->value().toDouble(), total);
        }
    }

    void sumArgumentIsSplitAtTheFirstComma()
    {
        FakeCalcStorage storage;
        storage.knownDataSets = QStringList{QStringLiteral("set, more")};
        CalcAggSum sum;
        int counter = -1;
        // Runs of blanks shrink to one and those at the ends go, so "  a   b " becomes "a b".
        // Later commas belong to the data set name, which is how "set, more" comes about.
        QVERIFY(sum.prepare(QStringLiteral("  a   b ,  set,   more "), &storage, counter));
        QCOMPARE(sum.fieldName(), QStringLiteral("a b"));
        QCOMPARE(sum.dataSetName(), QStringLiteral("set, more"));
        QCOMPARE(storage.registered.size(), 1);
        QCOMPARE(storage.registered.at(0).first, static_cast<IReportCalc *>(&sum));
        QVERIFY(!createCalcAggSum(QStringLiteral("Sum"), nullptr));

        QVERIFY(!sum.calcRow(nullptr));
        QCOMPARE(CalcAbstract::lastError(), QStringLiteral("Необходим источник данных: a b"));
        QVERIFY(!sum.calcRow(&storage));
        QCOMPARE(CalcAbstract::lastError(), QStringLiteral("Ошибка преобразования \"a b\""));
        storage.values.insert(QStringLiteral("a b"), 2.5);
        QVERIFY(sum.calcRow(&storage));
        QVERIFY(sum.calcRow(&storage));
        // Two rows of 2.5 make 5. The two failed calls before them have added nothing.
        QCOMPARE(sum.value(), QVariant(5.0));
        sum.clear();
        QCOMPARE(sum.value(), QVariant(0.0));
    }

    void sumsOfAnEarlierPreparationAreNotFed()
    {
        CalcFixture fixture;
        int counter = -1;
        auto old = prepared(QStringLiteral("SUM(DS.Weight, DS)"), &fixture.storage, counter);
        QString error;
        // Preparing the storage again empties its register of sums but keeps the data set, so the
        // old expression still evaluates but gets no more rows.
        QVERIFY(fixture.storage.prepare({&fixture.shift}, &error));
        auto fresh = prepared(QStringLiteral("SUM(DS.Weight, DS)"), &fixture.storage, counter);
        QVERIFY(fixture.storage.calcRow(&fixture.rows));
        QVERIFY(evaluate(old.get(), &fixture.storage));
        QVERIFY(evaluate(fresh.get(), &fixture.storage));
        QCOMPARE(old->value(), QVariant(0.0));
        QCOMPARE(fresh->value(), QVariant(12.5));

        // A destroyed sum leaves the register with its expression.
        fresh.reset();
        // Apart from calcRow's success there's nothing to compare: the check is that neither call
        // reaches the deleted sum.
        QVERIFY(fixture.storage.calcRow(&fixture.rows));
        fixture.storage.initRun();
    }

    void nodesBelongToTheirExpression()
    {
        CalcFixture fixture;
        int counter = -1;
        auto calc = prepared(QStringLiteral("1 + A + SUM(DS.Weight, DS) + (2)"), &fixture.storage, counter);
        QVERIFY(calc);
        QList<QPointer<CalcAbstract>> nodes;
        for (int i = 0; i < calc->operandCount(); ++i)
            nodes << calc->operand(i);
        QCOMPARE(nodes.size(), 4);
        // Preparing an expression again must delete its nodes at once; no event loop runs before
        // the checks, so deleteLater wouldn't do.
        QVERIFY(calc->prepare(QStringLiteral("B"), &fixture.storage, counter));
        for (const QPointer<CalcAbstract> &node : nodes)
            QVERIFY(!node);

        QPointer<CalcAbstract> kept = calc->operand(0);
        calc.reset();
        QVERIFY(!kept);
    }

    void nestingUpToTheBoundComputes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("outcome");
        // The position is one past the first parenthesis beyond the bound: the 1001st stands at
        // 1000, which gives 1001.
        const QString tooDeep =
            QStringLiteral("Некорректное выражение: скобки вложены глубже 1000 уровней, поз. %1");
        QTest::newRow("at the bound") << nestedText(1000) << "6";
        // Without precedence this is ((3*2)+3)*2 = 18, not 12. Depth starts again with the second
        // nested text, so 2000 groups pass.
        QTest::newRow("two groups at the bound side by side") << nestedText(1000) + "+" + nestedText(1000) << "18";
        QTest::newRow("one level past the bound") << nestedText(1001) << tooDeep.arg(1001);
        // 2 + 2005 + 1 characters precede the second nested text, so its 1001st parenthesis stands
        // at 3008 and is reported as 3009.
        QTest::newRow("past the bound further in") << "2+" + nestedText(1000) + "*" + nestedText(1001) << tooDeep.arg(3009);
        // 80 KB: without the bound the parser ran out of stack.
        QTest::newRow("40,000 levels") << nestedText(40000) << tooDeep.arg(1001);
        QTest::newRow("40,000 levels never closed") << QString(40000, QLatin1Char('(')) << tooDeep.arg(1001);
    }

    void nestingUpToTheBoundComputes()
    {
        QFETCH(QString, text);
        QFETCH(QString, outcome);
        // Value or error leaves the child as UTF-8 text, with "failed: " before a pass's error, so
        // that it can't be taken for one from preparing. returned() is checked first, as a child
        // out of stack has no output to compare.
        const ForkedStep child = ForkedStep::run([&] {
            CalcFixture fixture;
            int counter = -1;
            auto calc = prepared(text, &fixture.storage, counter);
            if (!calc)
                return CalcAbstract::lastError().toUtf8();
            if (!evaluate(calc.get(), &fixture.storage))
                return (QStringLiteral("failed: ") + CalcAbstract::lastError()).toUtf8();
            return calc->value().toString().toUtf8();
        });
        QVERIFY2(child.returned(), qPrintable(child.description()));
        QCOMPARE(QString::fromUtf8(child.output()), outcome);
    }

    void preparingTakesTimeInProportionToTheText()
    {
        // The processor time of preparing n nested groups and 8n, the bound: in proportion
        // it grows eight times; copying each group's text from its parent's, as the square
        // of the levels, sixty-four times. The blanks make the copies weigh beside the nodes.
        // The least of five rounds at each size.
        CpuTimeGrowth cpu(125, 5, 8);
        for (const int levels : cpu.sizes()) {
            const QString text = nestedText(levels, 30);
            const bool measured = cpu.measure(levels, [&] {
                CalcFixture fixture;
                int counter = -1;
                std::unique_ptr<CalcMain> calc;
                // calc is declared outside the timed lambda, so deleting its nodes isn't timed.
                cpu.time([&] { calc.reset(createCalcMain(text, &fixture.storage, counter)); });
                QVERIFY2(calc, qPrintable(CalcAbstract::lastError()));
                QVERIFY(evaluate(calc.get(), &fixture.storage));
                QCOMPARE(calc->value(), QVariant(6.0));
            });
            if (!measured)
                return;
        }
        const double growth = cpu.growth("preparing", "levels");
        // Three times the proportional growth of 8 is allowed for timing noise; the 64 of copying
        // would still be far over.
        QVERIFY2(growth < 24.0, qPrintable(QStringLiteral("grew %1 times").arg(growth)));
    }

    void descriptions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("description");
        // Numbers are written with six significant digits. The first line is the whole expression
        // in one piece, and below it the nodes and operators have lines of their own, four blanks
        // deeper per level.
        QTest::newRow("constant") << "0.33333333" << "(0.333333)\n    0.333333";
        QTest::newRow("name and operator") << "2*x" << "(2*var(x):)\n    2\n    *\n    var(x) : ";
        QTest::newRow("sum") << "SUM(DS.Weight, DS)" << "(SUM(DS.Weight):0)\n    SUM(DS.Weight) : 0";
        QTest::newRow("group")
            << "(1-PAGE)"
            << "((1-var(PAGE):3)1-var(PAGE):3)\n    (1-var(PAGE):3)\n        1\n        -\n        var(PAGE) : 3";
    }

    void descriptions()
    {
        QFETCH(QString, text);
        QFETCH(QString, description);
        CalcFixture fixture;
        int counter = -1;
        auto calc = prepared(text, &fixture.storage, counter);
        QVERIFY(calc);
        // Values appear in the description, so both passes run first. No row goes through calcRow
        // here, which is why the sum shows 0.
        QVERIFY(evaluate(calc.get(), &fixture.storage));
        QCOMPARE(calc->description(), description);
    }
};

WEM_TEST_MAIN(TestCalcExpression)
#include "tst_calcexpression.moc"
