/*
 * Exercises TemplatePart, the tree of template nodes that turns texts with [[[name]]] references
 * into live components. A typical test builds a small part tree, creates its components with
 * createComponent, writes property texts into them with refreshComponent, then changes a parameter
 * through setVariable and refreshes again to see what is rewritten. Substitution is checked
 * against fixed rows and against a slow model that replaces one name after another over random
 * texts. Two helper component classes count living instances and setter calls; they have to be
 * registered before the first creation, since parts name their classes as text.
 */
#include "app/wemproject.h"
#include "core/componentxml.h"
#include "core/filetext.h"
#include "core/wemaction.h"
#include "core/wemlink.h"
#include "tests/editor/templatetree.h"
#include "tests/support/threadcputime.h"
#include "tests/support/wemtest.h"

#include <QFont>
#include <QPoint>
#include <QSignalSpy>
#include <QSize>
#include <QtTest>
#include <memory>

using namespace templatetree;

// A TestAllProperties that counts its living instances, so that a test sees what a
// failed creation left behind.
class Counted : public TestAllProperties
{
    Q_OBJECT
public:
    // Q_INVOKABLE makes the constructor reachable through the meta-object, which is the only thing
    // registerComponentClass is given.
    Q_INVOKABLE explicit Counted(QObject *parent = nullptr)
        : TestAllProperties(parent)
    {
        // The count goes up here and down in the destructor, so it is balanced even when a
        // component is deleted by its parent rather than by a test.
        ++alive;
    }
    ~Counted() override { --alive; }
    // Shared by the whole test program and not reset between tests, so a test takes a snapshot
    // before its action and compares with that, not with zero.
    static int alive;
};

int Counted::alive = 0;

// A component whose setters count the writes that reach them.
class WriteCounter : public TestComponent
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(int level READ level WRITE setLevel)
public:
    // Invokable for the same reason as Counted's: parts create this class by its registered name.
    Q_INVOKABLE explicit WriteCounter(QObject *parent = nullptr)
        : TestComponent(parent)
    {
    }
    QString caption() const { return m_caption; }
    // The setter counts without comparing old and new value, so writing the value already held
    // still shows up as a write.
    void setCaption(const QString &caption)
    {
        m_caption = caption;
        ++writes;
    }
    // Starts at 0, so a first refresh that brings the text "1" is a real change and has to be
    // written.
    int level() const { return m_level; }
    void setLevel(int level)
    {
        m_level = level;
        ++writes;
    }
    // One counter for both setters: a refresh that writes caption and level adds 2.
    int writes = 0;

private:
    QString m_caption;
    int m_level = 0;
};

namespace {

const QString kCounted = QStringLiteral("Counted");

// A project "Проект" with Providers/DB and a screen "Экран" to put template components
// under, and a template root with one top part "Unit" (children A and B).
struct Fixture
{
    // Members are destroyed in reverse order, so root and its parts go before project and the
    // components standing in it. The raw pointers below only look into these two trees; the
    // fixture deletes nothing through them.
    WemProject project;
    Component *providers = nullptr;
    Component *db = nullptr;
    TestAllProperties *screen = nullptr;
    TemplatePart root;
    TemplatePart *unit = nullptr;
    TemplatePart *a = nullptr;
    TemplatePart *b = nullptr;

    Fixture()
    {
        project.setObjectName(QStringLiteral("Проект"));
        providers = addNamedChild<TestComponent>(&project, QStringLiteral("Providers"));
        db = addNamedChild<TestComponent>(providers, QStringLiteral("DB"));
        screen = addNamedChild<TestAllProperties>(&project, QStringLiteral("Экран"));
        unit = part(&root, QStringLiteral("Unit"), kCounted);
        parameter(unit, QStringLiteral("parent"), QString());
        a = part(unit, QStringLiteral("A"), kCounted);
        b = part(unit, QStringLiteral("B"), kCounted);
    }
    // Gives null when the part has no component or one of another class. Tests that use the result
    // directly rely on an earlier check that creation succeeded.
    Counted *made(TemplatePart *p) const { return qobject_cast<Counted *>(p->component()); }
};

// Fonts by the four things a template sets, other values as they are.
QVariant comparable(const QVariant &value)
{
    // QFont's own equality also covers attributes that the text form in a template cannot give, so
    // two fonts are compared as a string of family, size, weight and italic instead. Both sides of
    // a comparison have to pass through here.
    if (value.userType() != QMetaType::QFont)
        return value;
    const QFont font = value.value<QFont>();
    return QStringLiteral("%1 %2 %3 %4").arg(font.family()).arg(font.pointSize()).arg(font.weight()).arg(font.italic());
}

// Keeps the order of the children, so comparing the list checks their sequence as well as their
// names.
QStringList childNames(Component *component)
{
    QStringList names;
    for (int i = 0; i < component->childCount(); ++i)
        names << component->child(i)->objectName();
    return names;
}

// The model of the substitution: step after step over the whole text.
QStringList namesReferencedIn(const QString &text)
{
    QStringList names;
    int position = 0;
    for (;;) {
        const int open = text.indexOf(QLatin1String("[[["), position);
        // The name ends at the first "]]]" after the opening, and may itself hold brackets:
        // "[[[[b]]]" opens at 0, closes at 5 and gives the name "[b". An opening without a close
        // yields nothing and ends the scan.
        const int close = open < 0 ? -1 : text.indexOf(QLatin1String("]]]"), open + 3);
        if (close < 0)
            return names;
        names << text.mid(open + 3, close - open - 3);
        // The scan goes on behind the closing brackets, so references are read from left to right
        // without overlap.
        position = close + 3;
    }
}

// A text that would grow past TemplatePart::maxSubstitutedLength is refused: empty, the
// name in refused.
QString replacedNameAfterName(const QString &text, const QHash<QString, QString> &values, QString &refused)
{
    // An empty result means either no reference or a reference with an empty name. The loop below
    // ends on both, which is the rule that "[[[]]]" stops the substitution.
    const auto firstName = [](const QString &t) {
        const QStringList names = namesReferencedIn(t);
        return names.isEmpty() ? QString() : names.first();
    };
    // Follows references from value to value, looking for a way back to the name. With x=[[[y]]]
    // and y=[[[x]]], the walk from x takes y, then x, and answers true.
    const auto leadsBack = [&values](const QString &name) {
        QSet<QString> seen;
        QStringList pending = namesReferencedIn(values.value(name));
        while (!pending.isEmpty()) {
            const QString next = pending.takeLast();
            if (next == name)
                return true;
            // The seen set ends walks through cycles that do not pass through the name asked
            // about. A name without a value contributes an empty text, hence no further names.
            if (next.isEmpty() || seen.contains(next))
                continue;
            seen.insert(next);
            pending += namesReferencedIn(values.value(next));
        }
        return false;
    };
    QString result = text;
    QStringList replaced;
    QString name = firstName(result);
    for (int step = 0; !name.isEmpty() && step < 10000; ++step) {
        // Meeting a name twice is not enough to stop. With a=A and b=[[[a]]], the text
        // "[[[a]]][[[b]]]" becomes "A[[[b]]]", then "A[[[a]]]"; a is met again, but its value
        // leads nowhere, so the result is "AA".
        if (replaced.contains(name) && leadsBack(name))
            break;
        replaced << name;
        const QString reference = QStringLiteral("[[[") + name + QStringLiteral("]]]");
        // A name without a value gives an empty string, so its references vanish from the text.
        const QString value = values.value(name);
        // The new length is worked out before the text is built, in 64 bits so that the product
        // cannot overflow an int. Eleven references "[[[v]]]" are 77 characters; with a value of
        // 100,001 less one, that is 100,000, the sum is 77 + 11 * 99,993 = 1,100,000.
        if (result.size() + qint64(result.count(reference)) * (value.size() - reference.size())
            > TemplatePart::maxSubstitutedLength) {
            // Written only on refusal, so the caller has to pass in an empty string to tell a
            // refused text from one that became empty.
            refused = name;
            return QString();
        }
        // Replaces the references of this name that stand in the text now. One that arises through
        // this replacement is left to a later step, where the check for a name met again applies.
        result.replace(reference, value);
        name = firstName(result);
    }
    return result;
}

} // namespace

// Qt Test runs each private slot as a test of its own and feeds it the rows of the slot with the
// same name plus "_data". A failed QCOMPARE or QVERIFY returns from the function it stands in.
class TestTemplatePart : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test. Without it the parts could not find the
    // classes they name.
    void initTestCase()
    {
        registerTestClasses();
        // Asks first, so that a class that is already known is not registered a second time.
        if (!findComponentClass("Counted"))
            registerComponentClass(&Counted::staticMetaObject);
        if (!findComponentClass("WriteCounter"))
            registerComponentClass(&WriteCounter::staticMetaObject);
    }

    void substitutionReplacesReferences_data()
    {
        // Each entry of own and inherited is a parameter written as name=value. The own ones go to
        // the part that substitutes, the inherited ones to the part above it.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("own");
        QTest::addColumn<QStringList>("inherited");
        QTest::addColumn<QString>("expected");

        // An undefined name is replaced by nothing: x gives "1", y disappears, and "ab1cd"
        // remains.
        QTest::newRow("defined and undefined") << "ab[[[x]]]cd[[[y]]]" << QStringList{"x=1"} << QStringList{}
                                               << "ab1cd";
        QTest::newRow("two references at once") << "[[[n]]]-[[[n]]]" << QStringList{"n=5"} << QStringList{}
                                                << "5-5";
        QTest::newRow("from the parent part") << "M[[[num]]]_1" << QStringList{} << QStringList{"num=12"}
                                              << "M12_1";
        QTest::newRow("own before parent") << "[[[n]]]" << QStringList{"n=own"} << QStringList{"n=up"} << "own";
        QTest::newRow("first of two own") << "[[[n]]]" << QStringList{"n=1", "n=2"} << QStringList{} << "1";
        QTest::newRow("names are exact") << "[[[N]]]." << QStringList{"n=1"} << QStringList{} << ".";
        QTest::newRow("value with a reference") << "[[[a]]]" << QStringList{"a=[[[b]]]x", "b=y"} << QStringList{}
                                                << "yx";
        QTest::newRow("name met again without a cycle")
            << "[[[a]]][[[b]]]" << QStringList{"a=A", "b=[[[a]]]"} << QStringList{} << "AA";
        // An empty name met first ends the work, so even the defined x behind it stays as written.
        QTest::newRow("empty name stops") << "a[[[]]][[[x]]]" << QStringList{"x=1"} << QStringList{}
                                          << "a[[[]]][[[x]]]";
        // Here x comes first and both its references go in one step, the second one beyond the
        // empty name too. Only then does "[[[]]]" become the first reference and stop the rest.
        QTest::newRow("empty name after a replacement")
            << "[[[x]]][[[]]][[[x]]]" << QStringList{"x=1"} << QStringList{} << "1[[[]]]1";
        QTest::newRow("opening alone") << "a[[[x" << QStringList{"x=1"} << QStringList{} << "a[[[x";
        // Putting "x[" before "[[b]]]" gives "x[[[b]]]", a reference that stood neither in the
        // text nor in the value. The substitution has to find it across the seam.
        QTest::newRow("value completes a reference with the text")
            << "[[[a]]][[b]]]" << QStringList{"a=x[", "b=B"} << QStringList{} << "xB";
        // The step for a replaces "[[[a]]]" wherever it stands, also inside "[[[[a]]]", where the
        // outermost bracket is left over.
        QTest::newRow("reference inside a longer name") << "[[[a]]] [[[[a]]]" << QStringList{"a=A"} << QStringList{}
                                                         << "A [A";
        QTest::newRow("no reference") << "plain" << QStringList{} << QStringList{} << "plain";
        // The value is put in once; x is then met again and leads back to itself, so the text
        // stops at "a[[[x]]]".
        QTest::newRow("refers to itself") << "[[[x]]]" << QStringList{"x=a[[[x]]]"} << QStringList{}
                                          << "a[[[x]]]";
        QTest::newRow("refers to itself in the parent")
            << "<[[[x]]]>" << QStringList{} << QStringList{"x=[[[x]]]!"} << "<[[[x]]]!>";
        // x becomes [[[y]]], y becomes [[[x]]], and x met the second time ends it: two steps bring
        // back the text given.
        QTest::newRow("refers to itself through another")
            << "[[[x]]]" << QStringList{"x=[[[y]]]", "y=[[[x]]]"} << QStringList{} << "[[[x]]]";
        QStringList chain;
        // Defines p0 to p10000, each value naming the next and adding a dot. After ten thousand
        // steps p0 to p9999 are replaced and [[[p10000]]] stands before 10,000 dots. Since p10000
        // has a value too, only the step bound can have left it there.
        for (int i = 0; i < 10001; ++i)
            chain << QStringLiteral("p%1=[[[p%2]]].").arg(i).arg(i + 1);
        QTest::newRow("ten thousand steps at the most")
            << "<[[[p0]]]>" << chain << QStringList{} << QStringLiteral("<[[[p10000]]]") + QString(10000, '.') + ">";
        // The first step gives "[[[b]]][[[[b]]]". Replacing from left to right takes the first
        // seven characters, skips one bracket and takes the last seven: "B[B".
        QTest::newRow("a value of a reference and a stray bracket")
            << "[[[a]]][[[b]]]" << QStringList{"a=[[[b]]][", "b=B"} << QStringList{} << "B[B";
        // Three steps do it: a puts in "[[[b]]]x" twice, b turns three references into "y[[[c]]]",
        // and c fills in the z's.
        QTest::newRow("references in values, every one replaced")
            << "[[[a]]]-[[[b]]]-[[[a]]]" << QStringList{"a=[[[b]]]x", "b=y[[[c]]]", "c=z"} << QStringList{}
            << "yzx-yz-yzx";
        // The stop applies to the whole text and not to x alone, so [[[y]]] stays although y has a
        // value.
        QTest::newRow("a name leading back to itself stops every later name")
            << "[[[x]]][[[y]]]" << QStringList{"x=[[[x]]]", "y=Y"} << QStringList{} << "[[[x]]][[[y]]]";
        // The first name read is "[b", which has no value, so "[[[[b]]]" disappears. Then both
        // [[[c]]] become "b", and the empty name ends it.
        QTest::newRow("neighbours of one name, the first joined by the text before it")
            << "[[[[b]]][[[c]]][[[c]]][[[]]]" << QStringList{"c=b"} << QStringList{} << "bb[[[]]]";
        // After a is replaced the text is "]]][[[[[[]]]a". The name read there is "[[[", which is
        // undefined, so the nine characters of that reference drop out and "]]]a" remains.
        QTest::newRow("a value that opens a reference the next one closes")
            << "]]][[[a]]][[[]]]a" << QStringList{"a=[[["} << QStringList{} << "]]]a";
        // The steps are "A:[[[x]]]", "A:1[[[y]]]" and "A:12[[[x]]]", where x is met again. What
        // was put in before the cycle was noticed stays.
        QTest::newRow("cycle after a plain value")
            << "[[[a]]]:[[[x]]]" << QStringList{"a=A", "x=1[[[y]]]", "y=2[[[x]]]"} << QStringList{}
            << "A:12[[[x]]]";
    }

    void substitutionReplacesReferences()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, own);
        QFETCH(QStringList, inherited);
        QFETCH(QString, expected);
        TemplatePart root;
        TemplatePart *top = part(&root, QStringLiteral("Top"));
        TemplatePart *child = part(top, QStringLiteral("Child"));
        // The inherited parameters sit one level above the part that substitutes, so a row with
        // only those passes through the lookup in the parent.
        parameters(top, inherited);
        parameters(child, own);
        QCOMPARE(child->substitute(text), expected);
    }

    void substitutionOfNamesMadeOfPiecesEnds()
    {
        // a's value opens a reference that the text closes; b's value names a again: no
        // value refers to itself, yet the text goes round between two states.
        TemplatePart root;
        // Replacing a in "[[[a]]]]]]" gives "[[[b]]]", and replacing b gives the first text again.
        // The check for a value leading back finds no cycle, because a's value alone holds no
        // complete reference, so only a bound on the steps ends this.
        parameters(&root, {QStringLiteral("a=[[[b"), QStringLiteral("b=[[[a]]]]]]")});
        const QString result = root.substitute(QStringLiteral("[[[a]]]]]]"));
        // Which of the two texts is left depends on whether the number of steps was even or odd,
        // so both are accepted.
        QVERIFY2(result == QLatin1String("[[[b]]]") || result == QLatin1String("[[[a]]]]]]"), qPrintable(result));
    }

    // The substitution against a model of it: the first reference's name, then every
    // reference of that name replaced at once, over the whole text, step after step (an
    // empty name ends it, as does a name met again whose value leads back to itself, or
    // the ten thousandth step). Texts and values are made of references, pieces of them
    // and stray brackets, so that values complete references with the text after them,
    // names hold brackets, brackets of their own stand beside references, and references
    // meet references.
    void substitutionEqualsReplacingNameAfterName()
    {
        const QStringList anyBits{"[[[", "]]]", "[",       "]",       "a",       "b",
                                  "c",   "x",   "[[[a]]]", "[[[b]]]", "[[[c]]]", "[[[]]]"};
        // Every "[" in a whole reference.
        const QStringList wholeBits{"]", "a", "x", "]]]", "[[[a]]]", "[[[b]]]", "[[[c]]]", "[[[x]]]", "[[[]]]"};
        // Whole references beside brackets of their own.
        const QStringList strayBits{"[x", "[[y", "[", "]", "a", "[[[a]]]", "[[[b]]]", "[[[c]]]", "[[[]]]"};
        const QStringList *bits = &anyBits;
        const QStringList names{"a", "b", "c", "[a", "a]", "x"};
        // A fixed seed makes the texts the same in every run, so a failure can be repeated.
        quint32 seed = 20261217;
        const auto next = [&seed](int below) {
            seed = seed * 1664525u + 1013904223u;
            // The product above wraps at 2^32, which unsigned arithmetic defines. The low bits of
            // such a generator repeat after a short period, so the lowest eight are dropped before
            // the remainder is taken.
            return int((seed >> 8) % quint32(below));
        };
        // Joins between zero and most pieces. It captures bits by reference, so the pointer set at
        // the start of a round decides which pieces are drawn.
        const auto textOf = [&](int most) {
            QString text;
            for (int i = next(most + 1); i > 0; --i)
                text += bits->at(next(bits->size()));
            return text;
        };
        for (int round = 0; round < 20000; ++round) {
            bits = round % 3 == 0 ? &anyBits : round % 3 == 1 ? &wholeBits : &strayBits;
            QHash<QString, QString> values;
            TemplatePart root;
            for (const QString &name : names) {
                // About a third of the names stay undefined in a round, so references without a
                // value are covered too.
                if (next(3) == 0)
                    continue;
                values.insert(name, textOf(3));
                // The model's table and the real part get the same value; a name entered in only
                // one of them would show up as a false difference.
                parameter(&root, name, values.value(name));
            }
            const QString text = textOf(6);
            QString refused;
            const QString expected = replacedNameAfterName(text, values, refused);
            QString tooLong;
            const QString made = root.substitute(text, &tooLong);
            // The refused name is compared as well as the text: a refusal gives an empty text,
            // which a substitution that removed everything would give too.
            if (made != expected || tooLong != refused) {
                QStringList given;
                for (auto it = values.cbegin(); it != values.cend(); ++it)
                    given << it.key() + QLatin1Char('=') + it.value();
                const QString failure = QStringLiteral("%1 with %2: %3, not %4")
                                            .arg(text, given.join(QLatin1String(", ")), made, expected);
                QFAIL(qPrintable(failure));
            }
        }
    }

    // A substitution costs what it makes: each step replaces the references of its name
    // where they stand, and the values are looked up in a table, not parameter after
    // parameter. Step after step over the whole text, a chain of 4,000 steps beside a
    // megabyte took ten seconds, and 10,000 parameters held "Создать" for 24.
    void substitutionGrowsInProportionToTheTextMade_data()
    {
        // The kind picks the branch of the switch in the test below; kind 2 is its default branch.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("count");
        QTest::newRow("a chain of steps beside a long text") << 0 << 250;
        // An eighth as many parameters of each kind as references: below the step bound.
        QTest::newRow("references whose values are references") << 1 << 4000;
        QTest::newRow("references to as many parameters") << 2 << 1000;
        QTest::newRow("values of references and brackets of their own") << 3 << 4000;
        // Texts of any other form.
        QTest::newRow("a chain of values that end on \"[\" beside a long text") << 4 << 250;
        QTest::newRow("values that complete references with the text after them") << 5 << 4000;
    }
    void substitutionGrowsInProportionToTheTextMade()
    {
        QFETCH(int, kind);
        QFETCH(int, count);
        CpuTimeGrowth cpu(count, 5, 8);
        for (const int size : cpu.sizes()) {
            TemplatePart root;
            TemplatePart *unit = part(&root, QStringLiteral("Unit"));
            QString text;
            QString expected;
            for (int i = 0; i < size; ++i) {
                switch (kind) {
                case 0:
                    // A chain: p0 names p1, p1 names p2, and the last parameter holds the final
                    // word. One reference in the text therefore costs as many steps as there are
                    // parameters.
                    parameter(&root, QStringLiteral("p%1").arg(i),
                              i + 1 < size ? QStringLiteral("[[[p%1]]]").arg(i + 1) : QStringLiteral("конец"));
                    break;
                case 1:
                    if (i % 8 == 0) {
                        parameter(&root, QStringLiteral("q%1").arg(i / 8), QStringLiteral("[[[r%1]]]").arg(i / 8));
                        parameter(&root, QStringLiteral("r%1").arg(i / 8), QStringLiteral("v%1").arg(i / 8));
                    }
                    // The references go round the parameters: for 4,000 references there are 500
                    // q's and 500 r's, and q0 is used again at every 500th place. The size has to
                    // be at least 8, or the remainder would divide by zero.
                    text += QStringLiteral("[[[q%1]]] ").arg(i % (size / 8));
                    expected += QStringLiteral("v%1 ").arg(i % (size / 8));
                    break;
                case 3:
                    if (i % 8 == 0) {
                        // One arg call fills both %1 places. For number 0 the text "[[[q0]]] [. "
                        // becomes "[[[r0]]][0] [. " and then "v[[0[0] [. ": the loose brackets
                        // stand next to references but do not form a new one.
                        parameter(&root, QStringLiteral("q%1").arg(i / 8), QStringLiteral("[[[r%1]]][%1]").arg(i / 8));
                        parameter(&root, QStringLiteral("r%1").arg(i / 8), QStringLiteral("v[[%1").arg(i / 8));
                    }
                    text += QStringLiteral("[[[q%1]]] [. ").arg(i % (size / 8));
                    expected += QStringLiteral("v[[%1[%1] [. ").arg(i % (size / 8));
                    break;
                case 4:
                    // Each link leaves a "[" behind it. With three parameters the text runs
                    // "[[[p1]]][", "[[[p2]]][[", then the final word and two brackets, hence size
                    // - 1 brackets in the expected text.
                    parameter(&root, QStringLiteral("p%1").arg(i),
                              i + 1 < size ? QStringLiteral("[[[p%1]]][").arg(i + 1) : QStringLiteral("конец"));
                    break;
                case 5:
                    if (i % 8 == 0) {
                        // The value is only an opening, so "[[[a0]]]b0]]]" becomes "[[[b0]]]" and
                        // then "v0": the closing brackets come from the text, not from a value.
                        parameter(&root, QStringLiteral("a%1").arg(i / 8), QStringLiteral("[[["));
                        parameter(&root, QStringLiteral("b%1").arg(i / 8), QStringLiteral("v%1").arg(i / 8));
                    }
                    text += QStringLiteral("[[[a%1]]]b%1]]] ").arg(i % (size / 8));
                    expected += QStringLiteral("v%1 ").arg(i % (size / 8));
                    break;
                default:
                    // As many parameters as references, each used once. A lookup that walked
                    // through the parameters would here cost the square of the size.
                    parameter(&root, QStringLiteral("s%1").arg(i), QStringLiteral("w%1").arg(i));
                    text += QStringLiteral("[[[s%1]]] ").arg(i);
                    expected += QStringLiteral("w%1 ").arg(i);
                    break;
                }
            }
            if (kind == 0 || kind == 4) {
                // Both the number of steps and the text beside them grow with the size, so copying
                // the whole text at every step would cost its square. At 4,000 steps there are
                // 1,000,000 letters, still below the length bound.
                const QString beside(250 * size, QChar(0x0442));
                text = QStringLiteral("[[[p0]]]") + beside;
                expected = QStringLiteral("конец") + QString(kind == 4 ? size - 1 : 0, QLatin1Char('[')) + beside;
            }
            // The checks inside return from the lambda alone, so the result of measure has to be
            // tested afterwards for the test itself to leave.
            const bool measured = cpu.measure(size, [&] {
                QString made;
                QString tooLong;
                // Only the substitution is timed, not the building of the parts or the checks. It
                // is called on the child, so the values are found in its parent.
                cpu.time([&] { made = unit->substitute(text, &tooLong); });
                QCOMPARE(tooLong, QString());
                // The lengths are compared first, so a mismatch is reported as two numbers, and
                // the contents by QVERIFY, which does not print the long texts.
                QCOMPARE(made.size(), expected.size());
                QVERIFY(made == expected);
            });
            if (!measured)
                return;
        }
        const double growth = cpu.growth("substitution", "parameters");
        QVERIFY2(growth < 24.0, qPrintable(QStringLiteral("grew %1 times").arg(growth)));
    }

    // A text substituted longer than the bound is refused, naming the parameter whose value
    // made it so, and "Создать" makes nothing: values that each held the next parameter
    // twice doubled the text with every parameter (24 of them: minutes).
    void longSubstitutionIsRefused_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refused"); // the parameter named; empty: substituted
        QTest::addColumn<int>("length");      // of the text substituted

        QStringList doubling;
        // Once p1 to p16 are replaced, 65,536 references of nine characters make 589,824.
        // Replacing p17 would give 131,072 of them, 1,179,648 characters and more than the
        // 1,048,576 allowed, so p17 is the name reported.
        for (int i = 1; i < 22; ++i)
            doubling << QStringLiteral("p%1=[[[p%2]]][[[p%2]]]").arg(i).arg(i + 1);
        doubling << QStringLiteral("p22=x");
        // 2^21 letters at the end; on the way, from p9 on, two references of nine characters
        // in place of one: p17's pass the bound.
        QTest::newRow("each value the next parameter twice") << doubling << "[[[p1]]]" << "p17" << 0;
        // Leaves out p1 to p11. From p12 to p21 the text doubles ten times, and p22 turns the
        // 1,024 references into as many letters.
        QTest::newRow("ten of them") << QStringList(doubling.mid(11)) << "[[[p12]]]" << "" << 1024;
        const QString value = QStringLiteral("v=") + QString(100000, QLatin1Char('y'));
        // Eleven times 100,000 letters pass the bound, ten times stay below it, so the two rows
        // stand on either side.
        QTest::newRow("a long value eleven times") << QStringList{value} << QString("[[[v]]]").repeated(11) << "v" << 0;
        QTest::newRow("a long value ten times") << QStringList{value} << QString("[[[v]]]").repeated(10) << "" << 1000000;
    }

    void longSubstitutionIsRefused()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, text);
        QFETCH(QString, refused);
        QFETCH(int, length);
        TemplatePart root;
        parameters(&root, values);
        TemplatePart *unit = part(&root, QStringLiteral("Unit"));
        // The namespace has to be written out, because inside a QObject class the plain name finds
        // QObject::property first.
        templatetree::property(unit, QStringLiteral("title"), text);

        QString tooLong;
        // A refused text comes back empty, which is why the refused rows expect the length 0.
        QCOMPARE(root.substitute(text, &tooLong).size(), length);
        QCOMPARE(tooLong, refused);
        // Declared after the root, so it is destroyed first, together with the component made
        // under it.
        TestComponent screen;
        QCOMPARE(unit->createComponent(&screen), refused.isEmpty());
        if (refused.isEmpty()) {
            QVERIFY(unit->refreshComponent());
            QCOMPARE(qobject_cast<TestAllProperties *>(unit->component())->title.size(), length);
            return;
        }
        const QString refusal =
            QStringLiteral("Компонент Unit: подстановка параметра %1 даёт текст длиннее 1048576 символов.").arg(refused);
        QCOMPARE(unit->lastError(), refusal);
        QCOMPARE(screen.childCount(), 0);
        QVERIFY(!unit->component());

        // Made with a short value, the part refuses such a text at a refresh too: the value
        // the component holds stays, and the log says why.
        const QString first = text.mid(3, text.indexOf(QLatin1Char(']')) - 3);
        TemplatePart shortRoot;
        parameters(&shortRoot, values);
        shortRoot.setVariable(first, QStringLiteral("s"));
        TemplatePart *shortUnit = part(&shortRoot, QStringLiteral("Unit"));
        // The last argument marks the property as variable. Without it a second refresh would pass
        // the property by and the long text would not be tried at all.
        templatetree::property(shortUnit, QStringLiteral("title"), text, true);
        QVERIFY(shortUnit->createComponent(&screen));
        QVERIFY(shortUnit->refreshComponent());
        auto *component = qobject_cast<TestAllProperties *>(shortUnit->component());
        const QString shortTitle = component->title;
        QVERIFY(shortTitle.startsWith(QLatin1Char('s')));
        // Puts the long value back from the untouched first tree, so the same text that was
        // refused at creation now meets a part that already has a component.
        shortRoot.setVariable(first, root.variableValue(first));
        // The spy starts only now, so the single message counted below comes from the refused
        // refresh.
        QSignalSpy logged(shortUnit, &TemplatePart::loggerMessage);
        QVERIFY(!shortUnit->refreshComponent());
        QCOMPARE(component->title, shortTitle);
        QCOMPARE(logged.count(), 1);
        QCOMPARE(logged.at(0).at(0).toString(), refusal);
    }

    void enableConditionSwitchesThePart_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<bool>("enabled");

        // A null string stands for a part without an enable command, which counts as enabled. The
        // row "empty" sets the command to an empty text and switches the part off.
        QTest::newRow("default") << QString() << true;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("TRUE") << "TRUE" << true;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("True") << "True" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("yes") << "yes" << false;
        // The condition is compared as it stands, without trimming; only "1" and the spellings of
        // "true" in these rows switch on.
        QTest::newRow("leading blank") << " 1" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("ancestor's switch on") << "[[[on]]]" << true;
        QTest::newRow("ancestor's switch off") << "[[[off]]]" << false;
        // The undefined name becomes an empty text, which is off like the empty condition.
        QTest::newRow("undefined switch") << "[[[nothing]]]" << false;
    }

    void enableConditionSwitchesThePart()
    {
        QFETCH(QString, condition);
        QFETCH(bool, enabled);
        TemplatePart root;
        parameters(&root, {QStringLiteral("on=1"), QStringLiteral("off=0")});
        TemplatePart *top = part(&root, QStringLiteral("Top"));
        TemplatePart *child = part(top, QStringLiteral("Child"));
        // Tests for null and not for empty, since an empty condition has to reach the part.
        if (!condition.isNull())
            child->setCommand(QStringLiteral("enable"), condition);
        QCOMPARE(child->isEnabled(), enabled);
    }

    // A write goes up from the part to the first one that defines the name. It does not go down to
    // children and does not create a parameter; in both cases setVariable answers false.
    void setVariableStoresInTheNearestParameter()
    {
        TemplatePart root;
        parameters(&root, {QStringLiteral("common=c")});
        TemplatePart *top = part(&root, QStringLiteral("Top"));
        TemplatePart *child = part(top, QStringLiteral("Child"));
        parameters(top, {QStringLiteral("n=top")});
        parameters(child, {QStringLiteral("own=o")});

        QVERIFY(child->setVariable(QStringLiteral("n"), QStringLiteral("7")));
        QCOMPARE(top->variableValue(QStringLiteral("n")), QStringLiteral("7"));
        QVERIFY(child->setVariable(QStringLiteral("common"), QStringLiteral("C2")));
        QCOMPARE(root.variableValue(QStringLiteral("common")), QStringLiteral("C2"));
        // own is defined in the child, below the part asked, so top cannot reach it and the
        // child's value stays.
        QVERIFY(!top->setVariable(QStringLiteral("own"), QStringLiteral("x")));
        QCOMPARE(child->variableValue(QStringLiteral("own")), QStringLiteral("o"));
        QVERIFY(!child->setVariable(QStringLiteral("nowhere"), QStringLiteral("x")));
        QCOMPARE(child->variableValue(QStringLiteral("nowhere")), QString());
    }

    void createBuildsTheSubtreeUnderTheParent()
    {
        Fixture f;
        TemplatePart *inner = part(f.b, QStringLiteral("Inner"), QStringLiteral("TestComponent"));
        // Takes the name "Unit" on the screen beforehand, so the component made has to become
        // "Unit1".
        addNamedChild<TestComponent>(f.screen, QStringLiteral("Unit"));

        QVERIFY(f.unit->createComponent(f.screen));
        QCOMPARE(f.unit->lastError(), QString());
        Component *unit = f.unit->component();
        QVERIFY(unit);
        // The cast gives both sides the type QObject *, since QCOMPARE needs two values of one
        // type.
        QCOMPARE(unit->parent(), static_cast<QObject *>(f.screen));
        QCOMPARE(unit->objectName(), QStringLiteral("Unit1"));
        QCOMPARE(childNames(unit), (QStringList{"A", "B"}));
        QCOMPARE(f.a->component(), unit->child(0));
        QCOMPARE(f.b->component(), unit->child(1));
        QCOMPARE(inner->component()->parent(), static_cast<QObject *>(f.b->component()));
        QVERIFY(qobject_cast<TestComponent *>(inner->component()));

        // Without a parent the top component stays outside any tree.
        TemplatePart root;
        TemplatePart *alone = part(&root, QStringLiteral("Alone"));
        QVERIFY(alone->createComponent(nullptr));
        // A component made without a parent belongs to nobody else here, so the test takes it over
        // and deletes it.
        std::unique_ptr<Component> owned(alone->component());
        QVERIFY(owned);
        QVERIFY(!owned->parent());
        QCOMPARE(owned->objectName(), QStringLiteral("Alone"));
    }

    // A name from the template file that the rename's rule refuses gives way to the
    // component's class name, under a parent as without one.
    void createdComponentNeverBearsARefusedName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("usable") << "K3" << "K3";
        QTest::newRow("two dots") << ".." << kCounted;
        QTest::newRow("slash") << "K/3" << kCounted;
        QTest::newRow("line feed") << "K\n3" << kCounted;
        QTest::newRow("empty") << "" << kCounted;
    }

    void createdComponentNeverBearsARefusedName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        Fixture f;
        // Changes the name of the part, not of a component: the rule has to act when the component
        // is made from it.
        f.a->setObjectName(name);
        QVERIFY(f.unit->createComponent(f.screen));
        QCOMPARE(childNames(f.unit->component()), (QStringList{expected, QStringLiteral("B")}));

        TemplatePart root;
        TemplatePart *alone = part(&root, name, kCounted);
        QVERIFY(alone->createComponent(nullptr));
        std::unique_ptr<Component> owned(alone->component());
        QVERIFY(owned);
        QCOMPARE(owned->objectName(), expected);
    }

    // "Создать" writes an enumeration given by its key or by its number, the forms the
    // check takes, and a font whose family the project reader takes; any other value is
    // refused, the property named, and nothing is made. Made with a value it takes, the
    // part refuses such a value at a refresh too: the component keeps its value and the
    // log says why.
    void createTakesOnlyValuesTheReadersTake_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QVariant>("expected"); // invalid: refused
        QTest::addColumn<QString>("taken");     // a value the property takes, for the refresh

        // A default-constructed QVariant is invalid, and the test reads expected.isValid() as the
        // sign that creation should succeed.
        const QVariant refused;
        QTest::newRow("enumeration by its key")
            << "angle" << "Angle90" << QVariant::fromValue(TestAllProperties::Angle90) << "Angle180";
        QTest::newRow("enumeration by its number")
            << "angle" << "180" << QVariant::fromValue(TestAllProperties::Angle180) << "Angle90";
        QTest::newRow("enumeration by the number of its first key")
            << "angle" << "0" << QVariant::fromValue(TestAllProperties::Angle0) << "Angle90";
        QTest::newRow("unknown key") << "angle" << "Angle45" << refused << "Angle90";
        QTest::newRow("key in other case") << "angle" << "angle90" << refused << "Angle90";
        QTest::newRow("number of no key") << "angle" << "45" << refused << "Angle90";
        // As a number 090 would be 90, yet it is refused: the text has to be exactly the number's
        // own form.
        QTest::newRow("number not as the property reads") << "angle" << "090" << refused << "Angle90";
        QTest::newRow("empty enumeration") << "angle" << "" << refused << "Angle90";
        // The longest family accepted; the row after next adds one letter and so passes the limit
        // by one.
        const QString longest(filetext::maxFontFamily, QLatin1Char('F'));
        QTest::newRow("longest font family")
            << "font" << longest + ",10" << QVariant(QFont(longest, 10, QFont::Normal, false)) << "Arial,10";
        QTest::newRow("font family too long") << "font" << longest + "F,10" << refused << "Arial,10";
    }

    void createTakesOnlyValuesTheReadersTake()
    {
        QFETCH(QString, property);
        QFETCH(QString, value);
        QFETCH(QVariant, expected);
        QFETCH(QString, taken);
        Fixture f;
        // The value goes in through a parameter, so the same property can later be given a good
        // value and then the bad one again without building a new template.
        parameters(f.unit, {QStringLiteral("v=") + value});
        templatetree::property(f.a, property, QStringLiteral("[[[v]]]"), true);
        const int aliveBefore = Counted::alive;
        // Kept in a variable so that the pointer passed to QObject::property stays valid.
        const QByteArray name = property.toUtf8();

        QCOMPARE(f.unit->createComponent(f.screen), expected.isValid());
        if (expected.isValid()) {
            QCOMPARE(f.unit->lastError(), QString());
            // Angle0 is the value a new component holds: nothing to write then.
            f.unit->refreshComponent();
            QCOMPARE(comparable(f.made(f.a)->property(name.constData())), comparable(expected));
            return;
        }
        const QString refusal = property == QLatin1String("font")
            ? QStringLiteral("Компонент A: шрифт свойства font назван длиннее 256 символов.")
            : QStringLiteral("Компонент A: значение %1 свойства angle не является ни ключом, ни номером "
                             "значения перечисления.")
                  .arg(value);
        QCOMPARE(f.unit->lastError(), refusal);
        QCOMPARE(f.screen->childCount(), 0);
        QCOMPARE(Counted::alive, aliveBefore);
        QVERIFY(!f.unit->component());

        // First a value the property takes, so that a component exists whose value the refused
        // refresh could spoil.
        QVERIFY(f.unit->setVariable(QStringLiteral("v"), taken));
        QVERIFY(f.unit->createComponent(f.screen));
        QVERIFY(f.unit->refreshComponent());
        const QVariant before = f.made(f.a)->property(name.constData());
        QVERIFY(f.unit->setVariable(QStringLiteral("v"), value));
        // The property belongs to A, but the message is expected from Unit, the part on which the
        // refresh was called.
        QSignalSpy logged(f.unit, &TemplatePart::loggerMessage);
        QVERIFY(!f.unit->refreshComponent());
        QCOMPARE(comparable(f.made(f.a)->property(name.constData())), comparable(before));
        QCOMPARE(logged.count(), 1);
        QCOMPARE(logged.at(0).at(0).toString(), refusal);
    }

    void failedCreationLeavesNothing_data()
    {
        QTest::addColumn<QString>("badClass");
        QTest::addColumn<QString>("error");

        // The two rows fail at different points: the first class is not found by its name, the
        // second is found but gives no instance. Each has its own text.
        QTest::newRow("class not registered")
            << "NoSuchClass" << QStringLiteral("Создание компонента: B. Класс не найден: NoSuchClass.");
        QTest::newRow("no instance") << "TestNoConstructorComponent"
                                     << QStringLiteral("Ошибка создание компонента: B. Класс: TestNoConstructorComponent.");
    }

    void failedCreationLeavesNothing()
    {
        QFETCH(QString, badClass);
        QFETCH(QString, error);
        Fixture f;
        // A's subtree is made before B fails; C after B is never tried (its class would
        // fail with a text of its own).
        part(f.a, QStringLiteral("A1"), kCounted);
        TemplatePart *c = part(f.unit, QStringLiteral("C"), QStringLiteral("AlsoMissing"));
        f.b->setClassName(badClass);
        const int aliveBefore = Counted::alive;

        QVERIFY(!f.unit->createComponent(f.screen));
        QCOMPARE(f.unit->lastError(), error);
        QCOMPARE(f.screen->childCount(), 0);
        // Counts the plain QObject children too, so an object left under the screen without being
        // counted as a component would be noticed.
        QCOMPARE(f.screen->children().size(), 0);
        QCOMPARE(Counted::alive, aliveBefore);
        QVERIFY(!f.unit->component());
        QVERIFY(!f.a->component());
        QVERIFY(!c->component());

        // A failure on a second creation gives the parts back the components of the first.
        f.b->setClassName(kCounted);
        c->setClassName(kCounted);
        QVERIFY(f.unit->createComponent(f.screen));
        QCOMPARE(f.unit->lastError(), QString());
        Component *first = f.unit->component();
        Component *firstA = f.a->component();
        f.b->setClassName(badClass);
        // Taken after the first creation, so it includes the five instances for Unit, A, A1, B and
        // C. These have to survive the failures that follow.
        const int aliveAfterFirst = Counted::alive;
        QVERIFY(!f.unit->createComponent(f.screen));
        QCOMPARE(f.unit->lastError(), error);
        QCOMPARE(Counted::alive, aliveAfterFirst);
        QCOMPARE(f.screen->childCount(), 1);
        QCOMPARE(f.unit->component(), first);
        QCOMPARE(f.a->component(), firstA);

        // Made without a parent, the failed top is deleted too.
        QVERIFY(!f.unit->createComponent(nullptr));
        QCOMPARE(Counted::alive, aliveAfterFirst);
        QCOMPARE(f.unit->component(), first);
    }

    void refreshWritesTextForms_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("anchor");
        QTest::addColumn<QVariant>("expected");

        // Unit stands at (100, 50), so the anchored 10,20 becomes (110, 70). In the next row,
        // without the anchor, the numbers are used as they are.
        QTest::newRow("anchored point") << "point" << "10,20" << true << QVariant(QPoint(110, 70));
        QTest::newRow("point without anchor") << "point" << "10,20" << false << QVariant(QPoint(10, 20));
        QTest::newRow("unreadable point") << "point" << "x" << false << QVariant(QPoint(0, 0));
        QTest::newRow("size") << "size" << "120x40" << true << QVariant(QSize(120, 40));
        // The missing second number counts as 0, and the size is still written.
        QTest::newRow("size of one number") << "size" << "120" << true << QVariant(QSize(120, 0));
        // The sections are family, size, weight and italic. Left out, the last two mean normal and
        // upright; "1" and "b" both give bold.
        QTest::newRow("font of two sections") << "font" << "Arial,10" << true
                                              << QVariant(QFont(QStringLiteral("Arial"), 10, QFont::Normal, false));
        QTest::newRow("font of four sections") << "font" << "Arial,12,1,1" << true
                                               << QVariant(QFont(QStringLiteral("Arial"), 12, QFont::Bold, true));
        QTest::newRow("bold font") << "font" << "Courier,9,b," << true
                                   << QVariant(QFont(QStringLiteral("Courier"), 9, QFont::Bold, false));
        QTest::newRow("enumeration key") << "angle" << "Angle90" << true
                                         << QVariant::fromValue(TestAllProperties::Angle90);
        QTest::newRow("flag keys") << "options" << "[Bold, Blinking]" << true
                                   << QVariant::fromValue(TestAllProperties::Options(TestAllProperties::Bold
                                                                                     | TestAllProperties::Blinking));
        QTest::newRow("number") << "number" << "42" << true << QVariant(42);
        QTest::newRow("number at the int's end") << "number" << "2147483647" << true << QVariant(2147483647);
        // Cut to an int these were other numbers: the value made stays.
        QTest::newRow("number one past the int") << "number" << "2147483648" << true << QVariant(7);
        QTest::newRow("number 2^32 + 1") << "number" << "4294967297" << true << QVariant(7);
        QTest::newRow("number that is no number") << "number" << "12x" << true << QVariant(7);
        QTest::newRow("boolean") << "flag" << "true" << true << QVariant(true);
        // The blanks around the word belong to the value and are not trimmed.
        QTest::newRow("text with blanks") << "title" << " Motor " << true << QVariant(QStringLiteral(" Motor "));
        QTest::newRow("substituted") << "title" << "M[[[num]]]_1" << true << QVariant(QStringLiteral("M12_1"));
    }

    void refreshWritesTextForms()
    {
        QFETCH(QString, property);
        QFETCH(QString, text);
        QFETCH(bool, anchor);
        QFETCH(QVariant, expected);
        Fixture f;
        f.screen->point = QPoint(100, 50);
        parameters(f.unit, {QStringLiteral("num=12")});
        templatetree::property(f.a, property, text, false, anchor);
        // A's point is anchored to its parent component's: Unit's, placed at the
        // screen's (100, 50).
        templatetree::property(f.unit, QStringLiteral("point"), QStringLiteral("0,0"));
        QVERIFY(f.unit->createComponent(f.screen));

        // Unit has to be placed before A is written, since A's anchored point is added to the
        // point Unit's component holds by then.
        QVERIFY(f.unit->refreshComponent());
        QCOMPARE(f.made(f.unit)->point, QPoint(100, 50));
        QCOMPARE(comparable(f.made(f.a)->property(property.toUtf8().constData())), comparable(expected));
    }

    void nameWrittenByARefreshFollowsTheRenameRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("fresh name") << "K[[[num]]]" << "K12";
        QTest::newRow("sibling's name made unique") << "B" << "B1";
        QTest::newRow("own name") << "A" << "A";
        // The undefined name gives an empty text. The rename rule refuses it like the slash and
        // the two dots below, and A keeps its name.
        QTest::newRow("empty") << "[[[nobody]]]" << "A";
        QTest::newRow("slash") << "K/[[[num]]]" << "A";
        QTest::newRow("two dots") << ".." << "A";
    }

    // A's name written by its "objectName" property beside its sibling B.
    void nameWrittenByARefreshFollowsTheRenameRule()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        Fixture f;
        parameters(f.unit, {QStringLiteral("num=12")});
        templatetree::property(f.a, QStringLiteral("objectName"), text, true);
        QVERIFY(f.unit->createComponent(f.screen));
        // The refresh reports true only when the name changed, so the refused names and A's own
        // name have to give false.
        QCOMPARE(f.unit->refreshComponent(), name != QLatin1String("A"));
        QCOMPARE(childNames(f.unit->component()), (QStringList{name, QStringLiteral("B")}));
        // A variable name written again finds itself, not a clash.
        QVERIFY(!f.unit->refreshComponent());
        QCOMPARE(childNames(f.unit->component()), (QStringList{name, QStringLiteral("B")}));
    }

    // Three texts that cannot be written: a property the class lacks, one without a name, and
    // "parameters", which exists but does not take this text. The refresh passes them by and
    // reports that nothing was written.
    void refreshSkipsWhatTheComponentLacks()
    {
        Fixture f;
        templatetree::property(f.a, QStringLiteral("noSuchProperty"), QStringLiteral("1"));
        templatetree::property(f.a, QString(), QStringLiteral("1"));
        templatetree::property(f.a, QStringLiteral("parameters"), QStringLiteral("whatever"));
        QVERIFY(f.unit->createComponent(nullptr));
        std::unique_ptr<Component> owned(f.unit->component());

        QVERIFY(!f.unit->refreshComponent());
        QCOMPARE(f.made(f.a)->parameters.size(), 0);
    }

    void secondRefreshWritesOnlyVariableProperties()
    {
        Fixture f;
        parameters(f.unit, {QStringLiteral("num=1")});
        // Not marked as variable, unlike number below, although its text also refers to num. That
        // difference decides what the later refreshes write.
        templatetree::property(f.a, QStringLiteral("title"), QStringLiteral("T[[[num]]]"));
        templatetree::property(f.a, QStringLiteral("number"), QStringLiteral("[[[num]]]"), true);
        templatetree::action(f.a, QStringLiteral("ping()"), QStringLiteral("Unit/B"), QStringLiteral("onPing()"));
        QVERIFY(f.unit->createComponent(f.screen));
        Counted *a = f.made(f.a);

        QVERIFY(f.unit->refreshComponent());
        QCOMPARE(a->title, QStringLiteral("T1"));
        QCOMPARE(a->number, 1);
        QCOMPARE(a->actionCount(), 1);
        QCOMPARE(a->action(0)->receiver(), static_cast<QObject *>(f.b->component()));

        // Nothing changed: nothing written, no second action.
        a->title = QStringLiteral("by hand");
        QVERIFY(!f.unit->refreshComponent());
        QCOMPARE(a->title, QStringLiteral("by hand"));
        QCOMPARE(a->actionCount(), 1);

        QVERIFY(f.unit->setVariable(QStringLiteral("num"), QStringLiteral("2")));
        // num went from 1 to 2, so the variable number follows it, while title stays as set by
        // hand and the action is not added a second time.
        QVERIFY(f.unit->refreshComponent());
        QCOMPARE(a->number, 2);
        QCOMPARE(a->title, QStringLiteral("by hand"));
        QCOMPARE(a->actionCount(), 1);
    }

    void valuesTheComponentHoldsAreNotWrittenAgain()
    {
        Fixture f;
        // No property here refers to other, so changing it gives a refresh that works out the
        // texts again and finds the same values.
        parameters(f.unit, {QStringLiteral("num=1"), QStringLiteral("other=x")});
        TemplatePart *counter = part(f.unit, QStringLiteral("Counter"), QStringLiteral("WriteCounter"));
        templatetree::property(counter, QStringLiteral("caption"), QStringLiteral("K[[[num]]]"), true);
        templatetree::property(counter, QStringLiteral("level"), QStringLiteral("[[[num]]]"), true);
        templatetree::property(f.a, QStringLiteral("angle"), QStringLiteral("Angle0"), true);
        QVERIFY(f.unit->createComponent(f.screen));
        auto *made = qobject_cast<WriteCounter *>(counter->component());
        QVERIFY(made);
        QVERIFY(f.unit->refreshComponent());
        // One write each for caption, now "K1", and level, now 1.
        QCOMPARE(made->writes, 2);

        QVERIFY(f.unit->setVariable(QStringLiteral("other"), QStringLiteral("y")));
        QVERIFY(!f.unit->refreshComponent());
        QCOMPARE(made->writes, 2);

        QVERIFY(f.unit->setVariable(QStringLiteral("num"), QStringLiteral("2")));
        QVERIFY(f.unit->refreshComponent());
        // Both texts depend on num, so the change adds one write for each to the two before.
        QCOMPARE(made->writes, 4);
        QCOMPARE(made->caption(), QStringLiteral("K2"));
        QCOMPARE(made->level(), 2);

        // An enumeration is compared by its number.
        f.made(f.a)->angle = TestAllProperties::Angle90;
        QVERIFY(f.unit->refreshComponent());
        QCOMPARE(f.made(f.a)->angle, TestAllProperties::Angle0);
    }

    // While a part is disabled the refresh passes over it but keeps its component. When it is
    // enabled again, its fixed properties are written once more, and those of the parts below it
    // too.
    void reEnabledPartIsWrittenWhole()
    {
        Fixture f;
        parameters(f.unit, {QStringLiteral("hasA=1")});
        f.a->setCommand(QStringLiteral("enable"), QStringLiteral("[[[hasA]]]"));
        TemplatePart *a1 = part(f.a, QStringLiteral("A1"), kCounted);
        templatetree::property(f.a, QStringLiteral("title"), QStringLiteral("fixed"));
        templatetree::property(a1, QStringLiteral("number"), QStringLiteral("5"));
        QVERIFY(f.unit->createComponent(f.screen));
        QVERIFY(f.unit->refreshComponent());
        // Neither property is variable, so without the switch off and on a refresh would leave
        // these two values alone.
        f.made(f.a)->title = QStringLiteral("by hand");
        f.made(a1)->number = 0;

        QVERIFY(f.unit->setVariable(QStringLiteral("hasA"), QStringLiteral("0")));
        QVERIFY(!f.unit->refreshComponent());
        QCOMPARE(f.made(f.a)->title, QStringLiteral("by hand"));

        QVERIFY(f.unit->setVariable(QStringLiteral("hasA"), QStringLiteral("1")));
        // Both come back from the template: the title of A and the number of A1 below it.
        QVERIFY(f.unit->refreshComponent());
        QCOMPARE(f.made(f.a)->title, QStringLiteral("fixed"));
        QCOMPARE(f.made(a1)->number, 5);
    }

    void linkPathsResolve_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inProject");
        QTest::addColumn<QString>("expected"); // full name of the target, empty for none

        QTest::newRow("part path") << "Unit/B" << true << "Проект/Экран/Unit/B";
        QTest::newRow("top part") << "Unit" << false << "Unit";
        QTest::newRow("substituted part path") << "Unit/[[[dev]]]" << true << "Проект/Экран/Unit/B";
        QTest::newRow("missing part") << "Unit/Z" << true << "";
        QTest::newRow("no leading name") << "/Unit" << true << "";
        QTest::newRow("project root") << "PROJECT_ROOT/Providers/DB" << true << "Проект/Providers/DB";
        // Without a project the path starts at the top of the tree the component stands in, which
        // is Unit, so it finds the DB made by the template.
        QTest::newRow("project root outside the project")
            << "PROJECT_ROOT/Providers/DB" << false << "Unit/Providers/DB";
        QTest::newRow("project path naming nothing") << "PROJECT_ROOT/Nothing" << true << "";
        QTest::newRow("empty") << "" << true << "";
    }

    void linkPathsResolve()
    {
        QFETCH(QString, path);
        QFETCH(bool, inProject);
        QFETCH(QString, expected);
        Fixture f;
        parameters(f.unit, {QStringLiteral("dev=B")});
        // The template's own top component holds a Providers/DB of its own.
        TemplatePart *providers = part(f.unit, QStringLiteral("Providers"), QStringLiteral("TestComponent"));
        part(providers, QStringLiteral("DB"), QStringLiteral("TestComponent"));
        templatetree::property(f.a, QStringLiteral("link"), path);
        QVERIFY(f.unit->createComponent(inProject ? f.screen : nullptr));
        // Under the screen the component belongs to the project tree. Only the one made without a
        // parent is deleted here; taking over the other as well would delete it twice.
        std::unique_ptr<Component> owned(inProject ? nullptr : f.unit->component());
        // The result is left unchecked, because in some rows the link has no target.
        f.unit->refreshComponent();

        Component *target = f.made(f.a)->link().object();
        QCOMPARE(target ? target->fullName() : QString(), expected);
        // Asking the part directly has to give the same component as the link written by the
        // refresh, and null where there is none.
        QCOMPARE(f.a->resolveLinkPath(f.a->substitute(path)), target);
    }

    // Of the two actions, the first names a part that does not exist and is left out, without
    // keeping the second from being made.
    void actionsNeedTheirReceiver()
    {
        Fixture f;
        templatetree::action(f.a, QStringLiteral("ping()"), QStringLiteral("Unit/Z"), QStringLiteral("onPing()"));
        templatetree::action(f.a, QStringLiteral("ping()"), QStringLiteral("PROJECT_ROOT/Providers/DB"),
                             QStringLiteral("onPing()"));
        QVERIFY(f.unit->createComponent(f.screen));
        QVERIFY(f.unit->refreshComponent());
        Counted *a = f.made(f.a);
        QCOMPARE(a->actionCount(), 1);
        QCOMPARE(a->action(0)->receiver(), static_cast<QObject *>(f.db));
        QCOMPARE(a->action(0)->signal(), QStringLiteral("ping()"));
        QCOMPARE(a->action(0)->slot(), QStringLiteral("onPing()"));
    }

    void findPartByPathDescendsFromTheRoot_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");

        QTest::newRow("top") << "Unit" << "Unit";
        QTest::newRow("child") << "Unit/B" << "B";
        QTest::newRow("missing") << "Unit/X" << "";
        // An empty segment matches no part and is not skipped, so "Unit//B" is not read as
        // "Unit/B".
        QTest::newRow("empty segment") << "Unit//B" << "";
        QTest::newRow("empty") << "" << "";
    }

    void findPartByPathDescendsFromTheRoot()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        Fixture f;
        // The search starts at the root whichever part is asked, so B and Unit give the same
        // answer for one path.
        TemplatePart *found = f.b->findPartByPath(path);
        QCOMPARE(found ? found->objectName() : QString(), expected);
        QCOMPARE(f.unit->findPartByPath(path), found);
    }

    void componentsAreHeldBehindGuards()
    {
        Fixture f;
        templatetree::property(f.a, QStringLiteral("number"), QStringLiteral("3"));
        templatetree::property(f.b, QStringLiteral("number"), QStringLiteral("4"));
        QVERIFY(f.unit->createComponent(f.screen));
        // Deletes the component from outside. The part has to answer null then, and the refresh
        // has to go on to B.
        delete f.a->component();
        QVERIFY(!f.a->component());
        QVERIFY(f.unit->refreshComponent());
        QCOMPARE(f.made(f.b)->number, 4);

        // Drops the parts' hold on their components without deleting these: the screen still has
        // its child at the end.
        f.unit->forgetComponents();
        QVERIFY(!f.unit->component());
        QVERIFY(!f.b->component());
        // Even a part marked as changed has nothing to write to once its component is forgotten.
        f.b->markChanged();
        QVERIFY(!f.unit->refreshComponent());
        QCOMPARE(f.screen->childCount(), 1);
        QCOMPARE(childNames(f.screen->child(0)), QStringList{"B"});
    }

    void clearEmptiesThePart()
    {
        Fixture f;
        templatetree::property(f.unit, QStringLiteral("title"), QStringLiteral("t"));
        templatetree::action(f.unit, QStringLiteral("ping()"), QStringLiteral("Unit"), QStringLiteral("onPing()"));
        QVERIFY(f.unit->createComponent(f.screen));
        // Becomes null when A is deleted, which shows that clear deletes the child parts and does
        // not just detach them.
        QPointer<TemplatePart> a(f.a);

        f.unit->clear();
        QVERIFY(a.isNull());
        QCOMPARE(f.unit->childPartCount(), 0);
        QVERIFY(f.unit->parameters().isEmpty());
        QVERIFY(f.unit->properties().isEmpty());
        QVERIFY(f.unit->actions().isEmpty());
        QVERIFY(!f.unit->component());
        // Clearing the part lets go of the component but leaves it on the screen, where its parent
        // owns it.
        QCOMPARE(f.screen->childCount(), 1);
    }
};

// The moc output is included after this line because the classes with Q_OBJECT are defined in a
// .cpp file and not in a header.
WEM_TEST_MAIN(TestTemplatePart)
#include "tst_templatepart.moc"
