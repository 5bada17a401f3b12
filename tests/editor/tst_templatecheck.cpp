/*
 * Checks how a TemplatePart tree recognises an existing component: it compares classes,
 * properties, links and children, and reads the variables back out of the values. The usual
 * pattern is a pair of equal templates: one makes a unit with num = 12, and a second one with num
 * still empty checks that unit and has to find the 12 by itself. Before the check a case may alter
 * the made unit or the checking template. Results are read from the return value, the variables,
 * the components bound to the parts, and the lines of the step log.
 */
#include "app/wemproject.h"
#include "core/steplogger.h"
#include "core/wemlink.h"
#include "tests/editor/templatetree.h"
#include "tests/support/wemtest.h"

#include <QtTest>
#include <memory>

using namespace templatetree;

// A component with a password property, for the masking of the log.
class SecretHolder : public TestComponent
{
    Q_OBJECT
    Q_PROPERTY(QString dbPassword MEMBER dbPassword)
public:
    // Must be invokable, because the class is registered by its meta-object alone and a component
    // can then be created only through that.
    Q_INVOKABLE explicit SecretHolder(QObject *parent = nullptr)
        : TestComponent(parent)
    {
    }
    // Bound by MEMBER: the test fills the field directly while the template reaches it as a
    // property.
    QString dbPassword;
};

namespace {

// The template: common parameters num and hasB; top part Unit (name and title from num)
// with the child A and the optional child B (switched by hasB), all TestAllProperties.
// Its step log is collected line by line.
struct UnitTemplate
{
    TemplatePart root;
    // The part pointers are shortcuts into the tree under root and are not deleted here.
    TemplatePart *unit = nullptr;
    TemplatePart *a = nullptr;
    TemplatePart *b = nullptr;
    StepLogger logger;
    QStringList lines;

    UnitTemplate()
    {
        // num starts empty, so a value found in it after a check must have come from the
        // component.
        parameters(&root, {QStringLiteral("num="), QStringLiteral("hasB=1")});
        unit = part(&root, QStringLiteral("Unit"));
        parameter(unit, QStringLiteral("parent"), QString());
        property(unit, QStringLiteral("objectName"), QStringLiteral("U[[[num]]]"));
        // The text after the reference ends the capture: matched with "Unit 12_M", the variable
        // gets 12 and not 12_M.
        property(unit, QStringLiteral("title"), QStringLiteral("Unit [[[num]]]_M"));
        a = part(unit, QStringLiteral("A"));
        property(a, QStringLiteral("title"), QStringLiteral("A[[[num]]]"));
        b = part(unit, QStringLiteral("B"));
        // Ties the existence of B to hasB. In the other direction, a check sets hasB from whether
        // the child is there.
        b->setCommand(QStringLiteral("enable"), QStringLiteral("[[[hasB]]]"));
        // The last argument makes this a variable property: a refresh writes it to an existing
        // component when num changes. The title of A lacks it and is left alone.
        property(b, QStringLiteral("number"), QStringLiteral("[[[num]]]"), true);
        root.connectLogger(&logger);
        // The lambda keeps a pointer to this object, so a UnitTemplate must stay where it was
        // constructed and must not be copied.
        QObject::connect(&logger, &StepLogger::saveFullString, [this](const QString &line) { lines << line; });
    }
    QString value(const QString &name) const { return root.variableValue(name); }
};

// A project with the unit made from the template with num = 12.
struct MadeUnit
{
    WemProject project;
    UnitTemplate maker;
    TestAllProperties *unit = nullptr;
    TestAllProperties *a = nullptr;
    TestAllProperties *b = nullptr;

    MadeUnit()
    {
        project.setObjectName(QStringLiteral("Проект"));
        // Set before the component is made, so the unit is called U12 with the title "Unit 12_M",
        // A gets the title A12 and B the number 12.
        maker.root.setVariable(QStringLiteral("num"), QStringLiteral("12"));
        maker.unit->createComponent(&project);
        // Creation alone is not enough; the tests rely on the values that the refresh writes.
        maker.unit->refreshComponent();
        unit = qobject_cast<TestAllProperties *>(maker.unit->component());
        a = qobject_cast<TestAllProperties *>(maker.a->component());
        b = qobject_cast<TestAllProperties *>(maker.b->component());
        // The maker lets go of the made components, so only the checking template is bound to them
        // later. The three pointers are taken before this, since the parts no longer give them
        // afterwards.
        maker.root.forgetComponents();
    }
};

// Gives null for a part without a component and for a component of another class, so a comparison
// with a made component simply fails.
TestAllProperties *component(TemplatePart *p)
{
    return qobject_cast<TestAllProperties *>(p->component());
}

} // namespace

class TestTemplateCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerTestClasses();
        // The class may be registered already, and then it must not be registered a second time.
        if (!findComponentClass("SecretHolder"))
            registerComponentClass(&SecretHolder::staticMetaObject);
    }

    void nextTokenSplitsThePattern_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("tokens"); // "variable:literal"

        // One token is a variable and the literal up to the next reference. Text before the first
        // reference has no variable: K[[[n]]]_M gives an empty name with K, then n with _M.
        QTest::newRow("leading literal") << "K[[[n]]]_M" << QStringList{":K", "n:_M"};
        QTest::newRow("three variables") << "[[[a]]]_[[[b]]]_[[[c]]]" << QStringList{"a:_", "b:_", "c:"};
        QTest::newRow("side by side") << "[[[a]]][[[b]]]" << QStringList{"a:", "b:"};
        QTest::newRow("no reference") << "plain" << QStringList{":plain"};
        QTest::newRow("opening alone") << "x[[[" << QStringList{":x[[["};
        // An opening without its closing is plain text, yet it still ends the literal before it.
        // The result is a with x, then a token without a variable that holds the brackets.
        QTest::newRow("opening after a variable") << "[[[a]]]x[[[" << QStringList{"a:x", ":[[["};
        QTest::newRow("empty name") << "[[[]]]y" << QStringList{":y"};
    }

    void nextTokenSplitsThePattern()
    {
        QFETCH(QString, pattern);
        QFETCH(QStringList, tokens);
        QStringList got;
        int position = 0;
        // The limit on the count stops after one token too many, so a nextToken() that fails to
        // advance gives a failed comparison and not an endless loop.
        while (position < pattern.size() && got.size() <= tokens.size()) {
            // The old content shows whether nextToken() clears the variable for a token that has
            // only a literal.
            QString variable = QStringLiteral("stale");
            QString literal;
            TemplatePart::nextToken(pattern, variable, literal, position);
            got << variable + QLatin1Char(':') + literal;
        }
        QCOMPARE(got, tokens);
    }

    void matchValueCapturesVariables_data()
    {
        QTest::addColumn<QVariant>("actual");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<QStringList>("captured"); // values of a, b, c, n afterwards

        // Every variable starts with this text, so a row that fails to match also proves that
        // nothing was captured on the way.
        const QString old = QStringLiteral("old");
        QTest::newRow("number in the middle") << QVariant("K12_M") << "K[[[n]]]_M" << true
                                              << QStringList{old, old, old, "12"};
        QTest::newRow("three parts") << QVariant("X_Y_Z") << "[[[a]]]_[[[b]]]_[[[c]]]" << true
                                     << QStringList{"X", "Y", "Z", old};
        QTest::newRow("no dot") << QVariant("AB") << "[[[a]]].[[[b]]]" << false << QStringList{old, old, old, old};
        // A variable has to capture at least one character, so a value that starts with the
        // literal after it does not match.
        QTest::newRow("empty variable") << QVariant("_M") << "[[[n]]]_M" << false << QStringList{old, old, old, old};
        // A pattern that is only a literal is compared with the beginning of the value: ABC
        // accepts ABCD but not XABC or AB.
        QTest::newRow("literal begins the value") << QVariant("ABCD") << "ABC" << true
                                                  << QStringList{old, old, old, old};
        QTest::newRow("literal inside the value") << QVariant("XABC") << "ABC" << false
                                                  << QStringList{old, old, old, old};
        QTest::newRow("value shorter") << QVariant("AB") << "ABC" << false << QStringList{old, old, old, old};
        QTest::newRow("trailing variable takes the rest")
            << QVariant("K12_M/rest of a long text") << "K[[[n]]]" << true
            << QStringList{old, old, old, "12_M/rest of a long text"};
        // A variable that is not declared still matches its piece of the text, and the ones after
        // it are captured as usual.
        QTest::newRow("undefined variable") << QVariant("x_y") << "[[[zz]]]_[[[n]]]" << true
                                            << QStringList{old, old, old, "y"};
        QTest::newRow("number value") << QVariant(42) << "[[[n]]]" << true << QStringList{old, old, old, "42"};
        QTest::newRow("point has no text") << QVariant(QPoint(10, 20)) << "[[[a]]],[[[b]]]" << false
                                           << QStringList{old, old, old, old};
        // The literal a matches and 1 is left for n, but _M never comes. The match fails as a
        // whole and n keeps its old value.
        QTest::newRow("literal after a variable missing")
            << QVariant("a1") << "a[[[n]]]_M" << false << QStringList{old, old, old, old};
        QTest::newRow("unfinished reference kept as text")
            << QVariant("X_[[[") << "[[[a]]]_[[[" << true << QStringList{"X", old, old, old};
    }

    void matchValueCapturesVariables()
    {
        QFETCH(QVariant, actual);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        QFETCH(QStringList, captured);
        TemplatePart root;
        parameters(&root, {QStringLiteral("a=old"), QStringLiteral("b=old"), QStringLiteral("c=old"),
                           QStringLiteral("n=old")});
        TemplatePart *unit = part(&root, QStringLiteral("Unit"));

        QCOMPARE(unit->matchValue(actual, pattern), matches);
        // The values are listed in the order a, b, c, n, the same as in the expected column.
        const QStringList values{root.variableValue(QStringLiteral("a")), root.variableValue(QStringLiteral("b")),
                                 root.variableValue(QStringLiteral("c")), root.variableValue(QStringLiteral("n"))};
        QCOMPARE(values, captured);
    }

    void checkBindsThePartsAndReadsTheVariablesBack()
    {
        MadeUnit made;
        QCOMPARE(made.unit->objectName(), QStringLiteral("U12"));
        // The name is logged but never compared.
        made.unit->setObjectName(QStringLiteral("Other"));
        // A second template with an empty num, so that the 12 has to be read out of the title and
        // the number.
        UnitTemplate check;

        QVERIFY(check.unit->checkComponent(made.unit));
        QCOMPARE(check.value(QStringLiteral("num")), QStringLiteral("12"));
        QCOMPARE(check.value(QStringLiteral("hasB")), QStringLiteral("1"));
        QCOMPARE(component(check.unit), made.unit);
        QCOMPARE(component(check.a), made.a);
        QCOMPARE(component(check.b), made.b);
        // The step log is nested. Level 0 at the end means that each step opened during the check
        // was closed again.
        QCOMPARE(check.logger.level(), 0);
        // The line holds the property, its pattern and the actual value. The name Other does not
        // fit the pattern, and the check has still succeeded.
        QVERIFY(check.lines.contains(QStringLiteral("    свойство objectName / U[[[num]]] / Other")));
        QCOMPARE(check.lines.last(), QStringLiteral("компонент соответствует шаблону."));
        QVERIFY(check.lines.contains(QStringLiteral("    hasB 1")));

        // The accepted values are not written again; a changed parameter reaches the
        // variable property of the existing component.
        made.a->title = QStringLiteral("by hand");
        // False means there was nothing to write: the check took the component's values as
        // current, so the title set by hand survives.
        QVERIFY(!check.unit->refreshComponent());
        QCOMPARE(made.a->title, QStringLiteral("by hand"));
        QVERIFY(check.root.setVariable(QStringLiteral("num"), QStringLiteral("13")));
        QVERIFY(check.unit->refreshComponent());
        QCOMPARE(made.b->number, 13);
        // The pattern of this title contains num too, but the property is not a variable one, so
        // the 13 does not reach it.
        QCOMPARE(made.a->title, QStringLiteral("by hand"));
    }

    void checkSwitchesOptionalParts()
    {
        MadeUnit made;
        // The child leaves the unit on deletion. made.b dangles from here on and must not be used.
        delete made.b;
        UnitTemplate check;

        QVERIFY(check.unit->checkComponent(made.unit));
        // A missing optional child does not fail the check; it switches the part off through its
        // variable.
        QCOMPARE(check.value(QStringLiteral("hasB")), QStringLiteral("0"));
        QVERIFY(!check.b->isEnabled());
        QVERIFY(check.lines.contains(QStringLiteral("hasB 0")));
        // The disabled part has a component outside the project. It has no parent that would
        // delete it, so the pointer takes it over. Being declared last, it is released before the
        // project and the template.
        std::unique_ptr<Component> outside(check.b->component());
        QVERIFY(outside);
        QVERIFY(!outside->parent());
        QCOMPARE(made.unit->childCount(), 1);

        // Switched on again, the new component gets all its values at the next refresh.
        QVERIFY(check.root.setVariable(QStringLiteral("hasB"), QStringLiteral("1")));
        check.unit->refreshComponent();
        // The 12 was read from the rest of the unit, since there was no B to read it from.
        QCOMPARE(component(check.b)->number, 12);
    }

    void checkFailures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("lastLine");
        QTest::addColumn<bool>("aBound");

        QTest::newRow("class differs") << "class" << "TestAllProperties TestComponent" << false;
        // A property that the component lacks leaves no line of its own, so the last line is that
        // of title, the property compared before it.
        QTest::newRow("property missing") << "property" << "    свойство title / Unit [[[num]]]_M / Unit 12_M"
                                          << false;
        QTest::newRow("value differs") << "value" << "свойство не соответствует шаблону!" << false;
        // A has matched by the time the surplus child is noticed, and it stays bound although the
        // unit as a whole is refused.
        QTest::newRow("extra child") << "child" << "нет соответствия шаблону." << true;
        QTest::newRow("child differs") << "childValue" << "нет соответствия шаблону." << false;
    }

    void checkFailures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, lastLine);
        QFETCH(bool, aBound);
        MadeUnit made;
        UnitTemplate check;
        Component *checked = made.unit;
        TestComponent other;
        if (fault == QLatin1String("class")) {
            checked = &other;
        } else if (fault == QLatin1String("property")) {
            templatetree::property(check.unit, QStringLiteral("noSuchProperty"), QStringLiteral("x"));
        } else if (fault == QLatin1String("value")) {
            made.unit->title = QStringLiteral("Unit 12_X");
        } else if (fault == QLatin1String("child")) {
            addNamedChild<TestAllProperties>(made.unit, QStringLiteral("Extra"));
        } else {
            // The pattern A[[[num]]] needs a leading A, so the child fails and the unit fails with
            // it.
            made.a->title = QStringLiteral("B12");
        }

        QVERIFY(!check.unit->checkComponent(checked));
        // After a failure the top part must not stay bound, or a later refresh would write into a
        // component that does not fit.
        QVERIFY(!check.unit->component());
        QCOMPARE(check.lines.last(), lastLine);
        QCOMPARE(check.logger.level(), 0);
        // Compares two truth values: whether A is bound to the made child, and whether the row
        // expects it to be.
        QCOMPARE(component(check.a) == made.a, aBound);
        // A null component is refused with false as well.
        QVERIFY(!check.unit->checkComponent(nullptr));
    }

    // A unit made from a template is accepted by the same template, whatever form of an
    // enumeration's value the template gives: the key, as the demo's templates write it,
    // or the number.
    void madeUnitMatchesItsTemplate_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("checked"); // the value the checking template gives
        QTest::newRow("enumeration by its key") << "angle" << "Angle90" << "Angle90";
        // The unit is made with the key and checked with the number, so the comparison must go by
        // the value of the enumeration and not by its text.
        QTest::newRow("enumeration checked by its number") << "angle" << "Angle180" << "180";
        QTest::newRow("flag set by its keys") << "options" << "[Bold, Blinking]" << "[Bold, Blinking]";
        QTest::newRow("Qt flag set by its keys") << "alignment" << "[AlignRight]" << "[AlignRight]";
        QTest::newRow("number") << "number" << "12" << "12";
        QTest::newRow("text") << "title" << "Подпор" << "Подпор";
    }

    void madeUnitMatchesItsTemplate()
    {
        QFETCH(QString, property);
        QFETCH(QString, value);
        QFETCH(QString, checked);
        WemProject project;
        TemplatePart maker;
        TemplatePart *made = part(&maker, QStringLiteral("Unit"));
        // The qualified name is needed because the local variable property hides the function.
        templatetree::property(made, property, value);
        QVERIFY(made->createComponent(&project));
        made->refreshComponent();
        Component *unit = made->component();
        QVERIFY(unit);

        TemplatePart checker;
        TemplatePart *check = part(&checker, QStringLiteral("Unit"));
        templatetree::property(check, property, checked);
        StepLogger logger;
        QStringList lines;
        checker.connectLogger(&logger);
        QObject::connect(&logger, &StepLogger::saveFullString, [&lines](const QString &line) { lines << line; });
        // On failure the whole step log is printed, which shows the property that did not match.
        QVERIFY2(check->checkComponent(unit), qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(lines.last(), QStringLiteral("компонент соответствует шаблону."));
        QCOMPARE(check->component(), unit);
    }

    void checkLinks_data()
    {
        QTest::addColumn<QString>("aLinks");    // part whose made component A's link names
        QTest::addColumn<QString>("aPattern");  // template value of A's link
        QTest::addColumn<QString>("bLinks");
        QTest::addColumn<QString>("bPattern");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<QString>("line");      // a log line that must be there

        // When A is checked, B has not been bound yet, so the link cannot be judged by the bound
        // components at that point alone.
        QTest::newRow("to a later sibling") << "B" << "Unit/B" << "" << "" << true << "";
        QTest::newRow("to itself") << "A" << "Unit/A" << "" << "" << true << "A A соответствует";
        QTest::newRow("to the top part") << "Unit" << "Unit" << "" << "" << true << "U12 U12 соответствует";
        QTest::newRow("mutual") << "B" << "Unit/B" << "A" << "Unit/A" << true << "A A соответствует";
        // In these log lines the component that the template expects comes first and the one
        // actually linked second: A was wanted, U12 was found.
        QTest::newRow("to the wrong part") << "Unit" << "Unit/A" << "" << "" << false << "A U12 error";
        QTest::newRow("earlier sibling, empty link") << "" << "" << "" << "Unit/A" << false << "A  error";
        QTest::newRow("earlier sibling, right link") << "" << "" << "A" << "Unit/A" << true
                                                    << "A A соответствует";
        // The path leads to the linked component in the project, but a check accepts only paths of
        // template parts that begin with the top part.
        QTest::newRow("project root") << "B" << "PROJECT_ROOT/U12/B" << "" << "" << false
                                      << "свойство не соответствует шаблону!";
        QTest::newRow("part named by a variable") << "B" << "Unit/[[[bName]]]" << "" << "" << false
                                                  << "свойство не соответствует шаблону!";
    }

    void checkLinks()
    {
        QFETCH(QString, aLinks);
        QFETCH(QString, aPattern);
        QFETCH(QString, bLinks);
        QFETCH(QString, bPattern);
        QFETCH(bool, matches);
        QFETCH(QString, line);
        MadeUnit made;
        UnitTemplate check;
        // A name that is not in the table gives a null pointer, which makes an empty link.
        const QHash<QString, TestAllProperties *> byPart{
            {QStringLiteral("Unit"), made.unit}, {QStringLiteral("A"), made.a}, {QStringLiteral("B"), made.b}};
        // The link property joins the template only if the row has a pattern for it. Otherwise the
        // part is checked without looking at links.
        if (!aPattern.isEmpty()) {
            templatetree::property(check.a, QStringLiteral("link"), aPattern);
            made.a->setLink(WemLink(byPart.value(aLinks)));
        }
        if (!bPattern.isEmpty()) {
            templatetree::property(check.b, QStringLiteral("link"), bPattern);
            made.b->setLink(WemLink(byPart.value(bLinks)));
        }

        QCOMPARE(check.unit->checkComponent(made.unit), matches);
        QCOMPARE(check.logger.level(), 0);
        // The indentation depends on the nesting of the step, so the line is compared without it.
        if (!line.isEmpty())
            QVERIFY2(std::any_of(check.lines.cbegin(), check.lines.cend(),
                                 [&](const QString &logged) { return logged.trimmed() == line; }),
                     qPrintable(check.lines.join(QLatin1Char('\n'))));
        // After a refusal the binding of the children depends on where the check stopped, so it is
        // compared only for a match.
        if (matches) {
            QCOMPARE(component(check.a), made.a);
            QCOMPARE(component(check.b), made.b);
        }
    }

    void passwordsAreMaskedInTheLog()
    {
        TemplatePart root;
        parameters(&root, {QStringLiteral("pwd=")});
        TemplatePart *holder = part(&root, QStringLiteral("Holder"), QStringLiteral("SecretHolder"));
        templatetree::property(holder, QStringLiteral("dbPassword"), QStringLiteral("[[[pwd]]]"));
        StepLogger logger;
        root.connectLogger(&logger);
        QStringList lines;
        connect(&logger, &StepLogger::saveFullString, [&](const QString &logged) { lines << logged; });
        SecretHolder component;
        component.dbPassword = QStringLiteral("s3cret");

        QVERIFY(holder->checkComponent(&component));
        // The masking concerns the log alone; the variable receives the real value.
        QCOMPARE(root.variableValue(QStringLiteral("pwd")), QStringLiteral("s3cret"));
        // The pattern and the value are both replaced by a fixed mask, so even the length of the
        // password does not show.
        QVERIFY(lines.contains(QStringLiteral("    свойство dbPassword / ******** / ********")));
        QVERIFY(!lines.join(QLatin1Char('\n')).contains(QStringLiteral("s3cret")));
        QVERIFY(!lines.join(QLatin1Char('\n')).contains(QStringLiteral("[[[pwd]]]")));
    }
};

// The moc include below also covers SecretHolder, whose Q_OBJECT sits in this source file as well.
WEM_TEST_MAIN(TestTemplateCheck)
#include "tst_templatecheck.moc"
