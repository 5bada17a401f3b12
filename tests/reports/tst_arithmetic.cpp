/*
 * Checks formulas in which * and / bind tighter than + and -. setExpression parses a text into
 * nodes and enters the names it meets in a storage; the host then gives these names their values,
 * and calc reads them and leaves the result in value(). That order matters, because the storage
 * ignores a value for a name that isn't entered. A text that can't be parsed fails in
 * setExpression, a value that can't be a number fails in calc, and both leave their reason in the
 * static lastError, which is why one test overwrites it first.
 */
#include "tests/support/wemtest.h"

#include "reports/arithmetic/arithmeticexpression.h"
#include "reports/arithmetic/arithmeticfuncext.h"
#include "reports/arithmetic/arithmeticfunction.h"
#include "reports/arithmetic/arithmeticstorage.h"
#include "reports/arithmetic/arithmeticvar.h"
#include "tests/support/forkedstep.h"
#include "tests/support/threadcputime.h"

#include <QDate>
#include <QPointer>
#include <QtMath>

#include <limits>

namespace {

using Values = QMap<QString, QVariant>;

// A formula on a storage of its own, parsed and filled with the host's values (names
// and function keys alike); the formula must parse.
struct Formula
{
    ArithmeticExpression expression;
    ArithmeticStorage storage;

    bool parse(const QString &text, const Values &values = {})
    {
        if (!expression.setExpression(text, &storage))
            return false;
        // Filling comes after parsing because the storage drops values for names it hasn't
        // entered. Every pair is offered both ways for the same reason: the key "a" finds no
        // function and "MAX,a,b" finds no variable, so the call that doesn't fit has no effect.
        for (auto it = values.begin(); it != values.end(); ++it) {
            storage.setVariableValue(it.key(), it.value());
            storage.setFunctionValue(it.key(), it.value());
        }
        return true;
    }
};

// levels groups around 1+2, the outermost times 2: 6. Each "(" has blanks after it.
QString nestedFormula(int levels, int blanks = 0)
{
    // nestedFormula(2) gives "((1+2))*2". Without blanks the text is 2 * levels + 5 characters
    // long, and the position expected further in, past the nesting bound, depends on that length.
    const QString open = QLatin1Char('(') + QString(blanks, QLatin1Char(' '));
    return open.repeated(levels) + QStringLiteral("1+2") + QString(levels, QLatin1Char(')')) + QStringLiteral("*2");
}

} // namespace

Q_DECLARE_METATYPE(Values)

class TestArithmetic : public QObject
{
    Q_OBJECT

private slots:
    // The expected column is a QVariant since the type counts as well as the number: arithmetic
    // yields a double, an empty formula the int 0, and a lone name whatever type its value has.
    void computesWithPrecedence_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Values>("values");
        QTest::addColumn<QVariant>("expected");
        // 1-6+4 is -1; strictly from left to right the result would be (1-2)*3+4 = 1.
        QTest::newRow("product before sums") << "1-2*3+4" << Values{} << QVariant(-1.0);
        QTest::newRow("quotient between differences") << "10-4/2-1" << Values{} << QVariant(7.0);
        QTest::newRow("two products") << "2*3+4*5" << Values{} << QVariant(26.0);
        QTest::newRow("product and quotient left to right") << "8/2*2" << Values{} << QVariant(8.0);
        QTest::newRow("differences left to right") << "10-3-2" << Values{} << QVariant(5.0);
        QTest::newRow("minus before a group") << "-(2+3*4)" << Values{} << QVariant(-14.0);
        QTest::newRow("minus after an operator") << "5*-3" << Values{} << QVariant(-15.0);
        QTest::newRow("minus after a minus") << "5--3" << Values{} << QVariant(8.0);
        QTest::newRow("pi in full") << "PI()" << Values{} << QVariant(M_PI);
        QTest::newRow("minus pi") << "-PI()" << Values{} << QVariant(-M_PI);
        QTest::newRow("pi ignores its arguments") << "PI(7)*2" << Values{} << QVariant(2 * M_PI);
        QTest::newRow("trailing operator") << "1+" << Values{} << QVariant(1.0);
        QTest::newRow("empty formula") << "" << Values{} << QVariant(0);
        QTest::newRow("blank formula") << " \r\n" << Values{} << QVariant(0);
        QTest::newRow("empty group") << "()" << Values{} << QVariant(0);
        QTest::newRow("blanks, carriage returns and line feeds") << " 1\r\n+ 2 " << Values{} << QVariant(3.0);
        QTest::newRow("nested groups") << "((1+1)*(2+2))/4" << Values{} << QVariant(2.0);
        QTest::newRow("group before a product") << "(1+2)*3" << Values{} << QVariant(9.0);
        QTest::newRow("exponent") << "1e3+1" << Values{} << QVariant(1001.0);
        QTest::newRow("division by zero") << "1/0" << Values{} << QVariant(std::numeric_limits<double>::infinity());
        QTest::newRow("variables") << "a*b+c" << Values{{"a", 2}, {"b", 3.5}, {"c", -1}} << QVariant(6.0);
        QTest::newRow("names with dots and underscores") << "ds.weight_1/2" << Values{{"ds.weight_1", 9}}
                                                         << QVariant(4.5);
        // An outside function isn't computed here: the host stores its result under the function's
        // name and arguments joined by commas, so MAX(a,b) reads the 4 kept as "MAX,a,b" and 4*2 =
        // 8.
        QTest::newRow("outside function") << "MAX(a,b)*2" << Values{{"MAX,a,b", 4}} << QVariant(8.0);
        QTest::newRow("minus before a variable") << "-a+1" << Values{{"a", 4}} << QVariant(-3.0);
        // With no operator or sign the value isn't turned into a number, so an int, a text and a
        // date come back as they were stored.
        QTest::newRow("lone variable keeps its type") << "a" << Values{{"a", 7}} << QVariant(7);
        QTest::newRow("lone text keeps its type") << "a" << Values{{"a", "Пшеница"}} << QVariant("Пшеница");
        QTest::newRow("lone date keeps its type") << "a" << Values{{"a", QDate(2026, 12, 15)}}
                                                  << QVariant(QDate(2026, 12, 15));
        QTest::newRow("a text that holds a number counts") << "a+1" << Values{{"a", "12"}} << QVariant(13.0);
    }

    void computesWithPrecedence()
    {
        QFETCH(QString, text);
        QFETCH(Values, values);
        QFETCH(QVariant, expected);
        Formula formula;
        QVERIFY2(formula.parse(text, values), qPrintable(ArithmeticAbstract::lastError()));
        QVERIFY2(formula.expression.calc(), qPrintable(ArithmeticAbstract::lastError()));
        // QVariant's comparison can convert between number types, so QVariant(7) equals
        // QVariant(7.0); the types are therefore compared on their own first.
        QCOMPARE(formula.expression.value().userType(), expected.userType());
        QCOMPARE(formula.expression.value(), expected);
    }

    // Positions count from 0 and point at the character that can't be accepted: in "1+*2" the 1 is
    // at 0, the + at 1 and the refused * at 2. For an unclosed parenthesis it's the place of the
    // opening one.
    void refusesBadText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("operator first") << "*1" << "Некорректное выражение \"*1\" поз. 0";
        QTest::newRow("two leading minus signs") << "--2" << "Некорректное выражение \"--2\" поз. 1";
        QTest::newRow("two minus signs after an operator") << "1*--2" << "Некорректное выражение \"1*--2\" поз. 3";
        QTest::newRow("two operators") << "1+*2" << "Некорректное выражение \"1+*2\" поз. 2";
        QTest::newRow("operand right after another") << "5 3 + 1" << "Некорректное выражение \"5 3 + 1\" поз. 2";
        QTest::newRow("name right after a group") << "(1)x" << "Некорректное выражение \"(1)x\" поз. 3";
        QTest::newRow("unclosed group") << "(1+2" << "Некорректное выражение \"(1+2\" поз. 0";
        QTest::newRow("unclosed call") << "f(" << "Некорректное выражение \"f(\" поз. 1";
        // Between tokens blanks, carriage returns and line feeds are skipped, but a tab isn't.
        QTest::newRow("tab") << "1\t+2" << "Некорректное выражение \"1\t+2\" поз. 1";
        QTest::newRow("closing parenthesis alone") << "1+2)" << "Некорректное выражение \"1+2)\" поз. 3";
        QTest::newRow("letter outside Latin") << "1+Вес" << "Некорректное выражение \"1+Вес\" поз. 2";
        // A group is parsed as a text of its own, so the message quotes "3 4" and counts from its
        // start: the 4 is at 2 there, but at 5 in the whole formula.
        QTest::newRow("inside a group, told in the group") << "2*(3 4)" << "Некорректное выражение \"3 4\" поз. 2";
    }

    void refusesBadText()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        // A failure with a reason of its own, not the one left by an earlier formula.
        ArithmeticAbstract::setLastError(QStringLiteral("earlier"));
        Formula formula;
        QVERIFY(!formula.parse(text));
        QCOMPARE(ArithmeticAbstract::lastError(), error);
        // Nothing half-parsed is computed: calc fails with the parse's reason, also after
        // another formula's failure.
        QVERIFY(formula.expression.operands().isEmpty());
        ArithmeticAbstract::setLastError(QStringLiteral("later"));
        QVERIFY(!formula.expression.calc());
        QCOMPARE(ArithmeticAbstract::lastError(), error);
        QCOMPARE(formula.expression.value(), QVariant(0));
        // A good text parsed again computes.
        QVERIFY(formula.parse(QStringLiteral("2*3")));
        QVERIFY(formula.expression.calc());
        QCOMPARE(formula.expression.value(), QVariant(6.0));
    }

    // These texts are accepted by the parser, and it's calc that fails. The message names the
    // operand by its storage key or, for a constant, by its text.
    void failsOnValuesThatAreNoNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Values>("values");
        QTest::addColumn<QString>("error");
        const QVariant date(QDate(2026, 12, 15));
        QTest::newRow("unset variable") << "a+b" << Values{{"a", 1}} << "Ошибка преобразования \"b\"";
        QTest::newRow("unset lone variable") << "a" << Values{} << "Ошибка преобразования \"a\"";
        QTest::newRow("unset variable in a group") << "1+(2*c)" << Values{} << "Ошибка преобразования \"c\"";
        QTest::newRow("unset function") << "MAX(a, b)+1" << Values{} << "Ошибка преобразования \"MAX,a,b\"";
        QTest::newRow("date under an operator") << "d+1" << Values{{"d", date}} << "Ошибка преобразования \"d\"";
        // The unused operator still demands a number: "d" alone would return the date, "d*" fails.
        QTest::newRow("date under a trailing operator") << "d*" << Values{{"d", date}} << "Ошибка преобразования \"d\"";
        QTest::newRow("date under a minus") << "-d" << Values{{"d", date}} << "Ошибка преобразования \"d\"";
        QTest::newRow("word under an operator") << "2*w" << Values{{"w", "Пшеница"}} << "Ошибка преобразования \"w\"";
        // A call without arguments keeps the comma in its key, hence "NOW,".
        QTest::newRow("date of a function") << "1+NOW()" << Values{{"NOW,", date}}
                                            << "Ошибка преобразования \"NOW,\"";
        // Digits and points are taken as one constant without checking its form; turning "1.2.3"
        // into a number is left to calc.
        QTest::newRow("number that is none") << "1.2.3+1" << Values{} << "Ошибка преобразования константы \"1.2.3\"";
    }

    void failsOnValuesThatAreNoNumbers()
    {
        QFETCH(QString, text);
        QFETCH(Values, values);
        QFETCH(QString, error);
        Formula formula;
        QVERIFY2(formula.parse(text, values), qPrintable(ArithmeticAbstract::lastError()));
        QVERIFY(!formula.expression.calc());
        QCOMPARE(ArithmeticAbstract::lastError(), error);
        QCOMPARE(formula.expression.value(), QVariant(0));
    }

    void registersEachNameOnceInOrder()
    {
        Formula formula;
        // Repeated names share one entry, and the lists come back sorted by character code, so
        // "Zeta" stands before "alpha" and apart from "zeta". Arguments lose the white space
        // around them, tabs included, which makes both MAX calls one key, and a, b and c aren't
        // entered as variables.
        QVERIFY(formula.parse(QStringLiteral("zeta+alpha*(beta-alpha)+zeta+MIN(c)*MAX( a ,\tb\n)-MAX(a,b)+Zeta")));
        QCOMPARE(formula.storage.variableNames(), (QStringList{"Zeta", "alpha", "beta", "zeta"}));
        QCOMPARE(formula.storage.functionNames(), (QStringList{"MAX,a,b", "MIN,c"}));

        // The host can only fill what the formula uses; a value set stays through a
        // second parse that enters the same name again.
        formula.storage.setVariableValue(QStringLiteral("gamma"), 1);
        formula.storage.setFunctionValue(QStringLiteral("MAX,a"), 1);
        QCOMPARE(formula.storage.variableNames().size(), 4);
        QCOMPARE(formula.storage.functionNames().size(), 2);
        formula.storage.setVariableValue(QStringLiteral("alpha"), 5);
        QVERIFY(formula.parse(QStringLiteral("alpha")));
        QCOMPARE(formula.storage.variableValue(QStringLiteral("alpha")), QVariant(5));
        QCOMPARE(formula.storage.variableValue(QStringLiteral("gamma")), QVariant());
    }

    void eachCalcStartsAfresh()
    {
        Formula formula;
        QVERIFY(formula.parse(QStringLiteral("a*2"), {{"a", 3}}));
        QVERIFY(formula.expression.calc());
        QCOMPARE(formula.expression.value(), QVariant(6.0));
        formula.storage.setVariableValue(QStringLiteral("a"), 10);
        QVERIFY(formula.expression.calc());
        QCOMPARE(formula.expression.value(), QVariant(20.0));
        // An invalid QVariant makes the name unset again. calc then fails, and the earlier 20
        // gives way to 0 instead of lingering.
        formula.storage.setVariableValue(QStringLiteral("a"), QVariant());
        QVERIFY(!formula.expression.calc());
        QCOMPARE(formula.expression.value(), QVariant(0));
    }

    void makesItsOwnStorageWithoutOne()
    {
        ArithmeticExpression expression;
        // With a null storage the expression makes one as its child, which frees it with the
        // expression and lets the host reach it through storage().
        QVERIFY(expression.setExpression(QStringLiteral("x+MAX(y)"), nullptr));
        auto *storage = dynamic_cast<ArithmeticStorage *>(expression.storage());
        QVERIFY(storage);
        QCOMPARE(storage->parent(), &expression);
        // qobject_cast to an interface works only if the class declares it with Q_INTERFACES; this
        // comparison fails if that declaration gets lost.
        QCOMPARE(qobject_cast<IArithmeticStorage *>(storage), expression.storage());
        QCOMPARE(storage->variableNames(), QStringList{"x"});
        storage->setVariableValue(QStringLiteral("x"), 1);
        storage->setFunctionValue(QStringLiteral("MAX,y"), 2);
        QVERIFY(expression.calc());
        QCOMPARE(expression.value(), QVariant(3.0));
        // A second parse keeps that one storage.
        QVERIFY(expression.setExpression(QStringLiteral("x"), nullptr));
        QCOMPARE(expression.storage(), static_cast<IArithmeticStorage *>(storage));
        QCOMPARE(expression.findChildren<ArithmeticStorage *>().size(), 1);
    }

    void nodesBelongToTheirFormula()
    {
        auto *expression = new ArithmeticExpression;
        ArithmeticStorage storage;
        QVERIFY(expression->setExpression(QStringLiteral("1+a*(2-b)+PI()+MAX(c)"), &storage));
        QList<QPointer<ArithmeticAbstract>> nodes;
        for (ArithmeticAbstract *operand : expression->operands()) {
            QCOMPARE(operand->parent(), expression);
            nodes.append(operand);
        }
        QCOMPARE(nodes.size(), 5);
        auto *group = qobject_cast<ArithmeticExpression *>(expression->operands().at(2));
        QVERIFY(group);
        for (ArithmeticAbstract *operand : group->operands()) {
            QCOMPARE(operand->parent(), group);
            nodes.append(operand);
        }
        QCOMPARE(nodes.size(), 7);

        // A new text drops the old nodes, and the formula takes the rest with it.
        QVERIFY(expression->setExpression(QStringLiteral("a"), &storage));
        // No event loop runs between the parse and these checks, so the nodes must be deleted at
        // once; deleteLater would leave the pointers set.
        for (const QPointer<ArithmeticAbstract> &node : qAsConst(nodes))
            QVERIFY(node.isNull());
        QPointer<ArithmeticAbstract> variable = expression->operands().first();
        delete expression;
        QVERIFY(variable.isNull());
    }

    void nodesWithoutStorageOrMisusedFail()
    {
        ArithmeticVar variable;
        QVERIFY(!variable.setExpression(QStringLiteral("x"), nullptr));
        QCOMPARE(ArithmeticAbstract::lastError(), QStringLiteral("Необходим источник данных: x"));
        QVERIFY(!variable.calc());
        QCOMPARE(ArithmeticAbstract::lastError(), QStringLiteral("Необходим источник данных: x"));

        // The factory returns null for a function that isn't built in when there's no storage to
        // take its value from, and the message shows the arguments as written, blank included.
        QVERIFY(!createArithmeticFunction(QStringLiteral("MAX"), QStringLiteral("a, b"), nullptr, nullptr));
        QCOMPARE(ArithmeticAbstract::lastError(), QStringLiteral("Функция не найдена: MAX(a, b)"));

        QObject owner;
        // PI is built in and needs no storage, so the same null pointer is fine here. The function
        // belongs to the parent passed in.
        ArithmeticFunction *pi = createArithmeticFunction(QStringLiteral("PI"), QString(), nullptr, &owner);
        QVERIFY(pi);
        QCOMPARE(pi->parent(), &owner);
        QVERIFY(!pi->setExpression(QStringLiteral("PI()"), nullptr));
        QCOMPARE(ArithmeticAbstract::lastError(), QStringLiteral("Ошибка использования класса ArithmeticFunction!"));

        // The built-in name is case-sensitive: "pi" is an outside function.
        ArithmeticStorage storage;
        auto *outside = qobject_cast<ArithmeticFuncExt *>(
            createArithmeticFunction(QStringLiteral("pi"), QString(), &storage, &owner));
        QVERIFY(outside);
        QCOMPARE(outside->key(), QStringLiteral("pi,"));
        QCOMPARE(storage.functionNames(), QStringList{"pi,"});
    }

    void nestingUpToTheBoundComputes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("outcome");
        // The position is that of the first parenthesis past the bound, counted from 0 in the
        // whole text: with 1001 of them at the start it's 1000.
        const QString tooDeep =
            QStringLiteral("Некорректное выражение: скобки вложены глубже 1000 уровней, поз. %1");
        QTest::newRow("at the bound") << nestedFormula(1000) << "6";
        // Depth is what counts, not number: there are 2000 groups, yet no more than 1000 are open
        // at once. 3*2+3*2 = 12.
        QTest::newRow("two groups at the bound side by side") << nestedFormula(1000) + "+" + nestedFormula(1000) << "12";
        QTest::newRow("one level past the bound") << nestedFormula(1001) << tooDeep.arg(1000);
        // "2+" takes 2 characters, the first formula 2005 and the * one, so the second formula
        // starts at 2008 and its 1001st parenthesis stands at 3008.
        QTest::newRow("past the bound further in")
            << "2+" + nestedFormula(1000) + "*" + nestedFormula(1001) << tooDeep.arg(3008);
        // 80 KB: without the bound the parser ran out of stack.
        QTest::newRow("40,000 levels") << nestedFormula(40000) << tooDeep.arg(1000);
        QTest::newRow("40,000 levels never closed") << QString(40000, QLatin1Char('(')) << tooDeep.arg(1000);
    }

    void nestingUpToTheBoundComputes()
    {
        QFETCH(QString, text);
        QFETCH(QString, outcome);
        // The step hands back bytes, so the value and either failure leave as UTF-8 text; the
        // prefix "failed: " tells a failing calc from a refused text.
        const ForkedStep child = ForkedStep::run([&] {
            Formula formula;
            if (!formula.parse(text))
                return ArithmeticAbstract::lastError().toUtf8();
            if (!formula.expression.calc())
                return (QStringLiteral("failed: ") + ArithmeticAbstract::lastError()).toUtf8();
            return formula.expression.value().toString().toUtf8();
        });
        QVERIFY2(child.returned(), qPrintable(child.description()));
        QCOMPARE(QString::fromUtf8(child.output()), outcome);
    }

    void parsingTakesTimeInProportionToTheText()
    {
        // The processor time of parsing n nested groups and 8n, the bound: in proportion it
        // grows eight times; copying each group's text from its parent's, as the square of
        // the levels, sixty-four times. The blanks make the copies weigh beside the nodes.
        // The least of five rounds at each size.
        CpuTimeGrowth cpu(125, 5, 8);
        for (const int levels : cpu.sizes()) {
            const QString text = nestedFormula(levels, 30);
            const bool measured = cpu.measure(levels, [&] {
                Formula formula;
                bool parsed = false;
                // The clock covers the parse alone; building the text, computing and deleting the
                // nodes stay outside it.
                cpu.time([&] { parsed = formula.parse(text); });
                // A failing QVERIFY2 returns from the lambda alone, not from the test, so the loop
                // has to check measured and stop by itself.
                QVERIFY2(parsed, qPrintable(ArithmeticAbstract::lastError()));
                QVERIFY(formula.expression.calc());
                QCOMPARE(formula.expression.value(), QVariant(6.0));
            });
            if (!measured)
                return;
        }
        const double growth = cpu.growth("parsing", "levels");
        // 24 is three times the growth in proportion and well below sixty-four, so it leaves room
        // for timing noise and still catches copying.
        QVERIFY2(growth < 24.0, qPrintable(QStringLiteral("grew %1 times").arg(growth)));
    }

    void dumpsAndDescribesTheTree()
    {
        Formula formula;
        QVERIFY(formula.parse(QStringLiteral("2*(a-PI())+MAX(x)"), {{"a", 4}, {"MAX,x", 1}}));
        QStringList lines;
        // dump appends a line for an operand and one for the operator after it, with "." where
        // none follows. A group's operands are indented by four more blanks. The last line,
        // without indent, belongs to the formula itself, which has no operator after it.
        formula.expression.dump(lines, QString());
        QCOMPARE(lines, (QStringList{"formula : 2*(a-PI())+MAX(x)",
                                     "    const : 2",
                                     "    *",
                                     "    formula : a-PI()",
                                     "        var : a",
                                     "        -",
                                     "        funtion PI()",
                                     "        .",
                                     "    +",
                                     "    ext funtion MAX,x",
                                     "    .",
                                     "."}));
        QVERIFY(formula.expression.calc());
        const QVector<ArithmeticAbstract *> operands = formula.expression.operands();
        // Descriptions contain the computed values, so they're read after calc: first the text,
        // then the value, then the operator that follows.
        QCOMPARE(operands.at(0)->description(), QStringLiteral("[2 (2)] * "));
        QCOMPARE(operands.at(2)->description(), QStringLiteral("[ext func MAX,x: 1] . "));
        QCOMPARE(formula.expression.description(),
                 QStringLiteral("[2*(a-PI())+MAX(x) (%1)] . ").arg(formula.expression.value().toString()));
        QCOMPARE(formula.expression.value().toDouble(), 2 * (4 - M_PI) + 1);
    }
};

WEM_TEST_MAIN(TestArithmetic)
#include "tst_arithmetic.moc"
