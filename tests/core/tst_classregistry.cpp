/*
 * Checks the registry that finds component classes by name and creates components from them, and
 * the registration of the value types that properties hold. Small classes derived from
 * TestComponent carry names of the canonical order; metaByName turns the names in the data tables
 * into meta-objects, and classNames turns the registry's answer back into names for comparison.
 * The registry is shared by the whole process, so it is emptied before each test function and data
 * row, and a test registers what it needs before it looks anything up.
 */
#include "tests/support/wemtest.h"
#include "tests/support/testcomponents.h"

#include "core/classregistry.h"
#include "core/wemlink.h"
#include "core/wemmessagedescription.h"
#include "core/wemparameter.h"
#include "core/wempositionset.h"
#include "propedit/enumpropertytext.h"

// Stand-ins bearing names of the canonical order; internal linkage keeps them apart from
// the program's real classes of the same names.
namespace {
class WemProject : public TestComponent
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit WemProject(QObject *parent = nullptr) : TestComponent(parent) {}
};
class EqMCHB : public TestComponent
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit EqMCHB(QObject *parent = nullptr) : TestComponent(parent) {}
};
class VisLabel : public TestComponent
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit VisLabel(QObject *parent = nullptr) : TestComponent(parent) {}
};
// The constructor is not Q_INVOKABLE, so the meta-object offers none to call: the class can be
// registered and found, but not created by name. CServiceUnit derives from it and has an invokable
// constructor, which shows that creation depends on the class itself and not on its base.
class ExtProcess : public TestComponent
{
    Q_OBJECT
public:
    explicit ExtProcess(QObject *parent = nullptr) : TestComponent(parent) {}
};
class CServiceUnit : public ExtProcess
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CServiceUnit(QObject *parent = nullptr) : ExtProcess(parent) {}
};

// Gives a null pointer for a name outside the table. registerComponentClass() refuses null, so a
// misspelt name in a data row fails the QVERIFY around the registration.
const QMetaObject *metaByName(const QString &name)
{
    static const QHash<QString, const QMetaObject *> metas{
        {"WemProject", &WemProject::staticMetaObject},
        {"EqMCHB", &EqMCHB::staticMetaObject},
        {"VisLabel", &VisLabel::staticMetaObject},
        {"ExtProcess", &ExtProcess::staticMetaObject},
        {"CServiceUnit", &CServiceUnit::staticMetaObject},
        {"TestComponent", &TestComponent::staticMetaObject},
        {"TestDerivedComponent", &TestDerivedComponent::staticMetaObject},
    };
    return metas.value(name);
}

QStringList classNames(const QList<const QMetaObject *> &metas)
{
    QStringList names;
    for (const QMetaObject *meta : metas)
        names << QString::fromLatin1(meta->className());
    return names;
}

// Walks a list as code does that holds nothing but the QVariant: through QSequentialIterable and
// by conversion to QVariantList. Each element must carry the list's own value type, and both ways
// must give expectedCount elements. A failed check returns from this helper, not from the test
// function that called it.
template<typename List>
void checkWalkable(const List &list, int expectedCount)
{
    const QVariant variant = QVariant::fromValue(list);
    QVERIFY(variant.canConvert<QVariantList>());
    const QSequentialIterable iterable = variant.value<QSequentialIterable>();
    QCOMPARE(iterable.size(), expectedCount);
    int walked = 0;
    for (const QVariant &element : iterable) {
        QCOMPARE(element.userType(), qMetaTypeId<typename List::value_type>());
        ++walked;
    }
    QCOMPARE(walked, expectedCount);
    QCOMPARE(variant.value<QVariantList>().size(), expectedCount);
}

} // namespace

class TestClassRegistry : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls this before the first init(), so the registry is seen here as program start left
    // it. After a clearComponentClasses() the check would prove nothing.
    void initTestCase()
    {
        // Nothing registers itself at program start.
        QVERIFY(componentClasses().isEmpty());
        QVERIFY(!findComponentClass("TestComponent"));
    }

    // Runs before each data row too. The registry keeps repeated registrations, so without the
    // clearing those of one row would add up with those of the next.
    void init() { clearComponentClasses(); }
    void cleanupTestCase() { clearComponentClasses(); }

    // A row gives the order of registration and the order componentClasses() must return. In the
    // fourth row VisLabel and EqMCHB are registered second and fourth, yet lead the result as
    // EqMCHB, VisLabel; the two classes outside the canonical order follow in the order they came.
    // A class registered twice is listed twice, side by side.
    void canonicalOrderWhateverTheRegistrationOrder_data()
    {
        QTest::addColumn<QStringList>("registered");
        QTest::addColumn<QStringList>("expected");
        const QStringList canonical{"WemProject", "EqMCHB", "VisLabel", "CServiceUnit", "ExtProcess"};
        QTest::newRow("canonical") << canonical << canonical;
        QTest::newRow("reversed") << QStringList({"ExtProcess", "CServiceUnit", "VisLabel", "EqMCHB", "WemProject"}) << canonical;
        QTest::newRow("shuffled") << QStringList({"VisLabel", "ExtProcess", "WemProject", "CServiceUnit", "EqMCHB"}) << canonical;
        QTest::newRow("unlisted go last in registration order")
            << QStringList({"TestDerivedComponent", "VisLabel", "TestComponent", "EqMCHB"})
            << QStringList({"EqMCHB", "VisLabel", "TestDerivedComponent", "TestComponent"});
        QTest::newRow("twice keeps both")
            << QStringList({"EqMCHB", "VisLabel", "EqMCHB", "TestComponent", "TestComponent"})
            << QStringList({"EqMCHB", "EqMCHB", "VisLabel", "TestComponent", "TestComponent"});
    }

    void canonicalOrderWhateverTheRegistrationOrder()
    {
        QFETCH(QStringList, registered);
        QFETCH(QStringList, expected);
        for (const QString &name : registered)
            QVERIFY(registerComponentClass(metaByName(name)));
        QCOMPARE(classNames(componentClasses()), expected);
        // For a class registered twice both entries hold the same pointer, so the lookup has one
        // right answer in every row.
        for (const QString &name : registered)
            QCOMPARE(findComponentClass(name.toLatin1().constData()), metaByName(name));
    }

    void registryRefusesWhatIsNoComponentClass()
    {
        QVERIFY(!registerComponentClass(nullptr));
        // QObject has a valid meta-object but does not derive from Component, so a non-null
        // pointer alone is not enough.
        QVERIFY(!registerComponentClass(&QObject::staticMetaObject));
        QVERIFY(componentClasses().isEmpty());
        QVERIFY(!findComponentClass("QObject"));
    }

    void lookupIsExactAndCaseSensitive_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("found");
        QTest::newRow("exact") << QByteArray("EqMCHB") << true;
        QTest::newRow("other case") << QByteArray("eqmchb") << false;
        QTest::newRow("prefix") << QByteArray("EqMCH") << false;
        QTest::newRow("longer") << QByteArray("EqMCHBx") << false;
        // An empty but non-null C string; null is tried in unknownClassIsNotCreated().
        QTest::newRow("empty") << QByteArray("") << false;
    }

    void lookupIsExactAndCaseSensitive()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, found);
        registerComponentClass(&EqMCHB::staticMetaObject);
        QCOMPARE(findComponentClass(name.constData()) != nullptr, found);
        ComponentCreation outcome = ComponentCreation::Created;
        std::unique_ptr<Component> made(createComponent(name.constData(), &outcome));
        QCOMPARE(made != nullptr, found);
        QCOMPARE(outcome, found ? ComponentCreation::Created : ComponentCreation::UnknownClass);
    }

    void unknownClassIsNotCreated()
    {
        // Starts at the value the test does not expect, so an outcome left unwritten by the first
        // createComponent() call would fail the comparison.
        ComponentCreation outcome = ComponentCreation::Created;
        QVERIFY(!createComponent("NoSuchClass", &outcome));
        QCOMPARE(outcome, ComponentCreation::UnknownClass);
        QVERIFY(!createComponent(nullptr, &outcome));
        QCOMPARE(outcome, ComponentCreation::UnknownClass);
        QVERIFY(!findComponentClass(nullptr));
        // The outcome pointer may be left out.
        QVERIFY(!createComponent("NoSuchClass"));
    }

    void classWithoutInvokableConstructorIsACreationFailure()
    {
        registerComponentClass(&ExtProcess::staticMetaObject);
        registerComponentClass(&CServiceUnit::staticMetaObject);
        registerComponentClass(&TestNoConstructorComponent::staticMetaObject);

        ComponentCreation outcome = ComponentCreation::Created;
        QVERIFY(findComponentClass("ExtProcess"));
        QVERIFY(!createComponent("ExtProcess", &outcome));
        QCOMPARE(outcome, ComponentCreation::CreationFailed);
        QVERIFY(!createComponent("TestNoConstructorComponent", &outcome));
        QCOMPARE(outcome, ComponentCreation::CreationFailed);

        std::unique_ptr<Component> service(createComponent("CServiceUnit", &outcome));
        QCOMPARE(outcome, ComponentCreation::Created);
        QVERIFY(service);
        QCOMPARE(service->metaObject(), &CServiceUnit::staticMetaObject);
        // The new component has no parent, so the caller owns it; here the unique_ptr deletes it.
        QVERIFY(!service->parent());
    }

    void valueTypesAreRegisteredByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        QTest::newRow("WemLink") << "WemLink" << qMetaTypeId<WemLink>();
        QTest::newRow("WemLinkList") << "WemLinkList" << qMetaTypeId<WemLinkList>();
        QTest::newRow("WemParameterList") << "WemParameterList" << qMetaTypeId<WemParameterList>();
        QTest::newRow("WemMessageDescriptionList") << "WemMessageDescriptionList" << qMetaTypeId<WemMessageDescriptionList>();
        QTest::newRow("WemPositionSet") << "WemPositionSet" << qMetaTypeId<WemPositionSet>();
    }

    void valueTypesAreRegisteredByName()
    {
        QFETCH(QString, name);
        QFETCH(int, id);
        registerComponentClasses();
        // Ids from QMetaType::User on belong to types registered at run time, which tells them
        // from Qt's built-in types.
        QVERIFY(id >= QMetaType::User);
        QCOMPARE(QMetaType::type(name.toLatin1().constData()), id);
        QCOMPARE(userPropertyTypeId(name), id);
    }

    void listTypesCanBeWalked()
    {
        registerComponentClasses();
        TestComponent a, b;
        // The third link is default-constructed: a list holding such a link has to be walked to
        // its end as well.
        checkWalkable(WemLinkList{WemLink(&a), WemLink(&b), WemLink()}, 3);
        const QVariant links = QVariant::fromValue(WemLinkList{WemLink(&a)});
        QCOMPARE(links.value<QSequentialIterable>().at(0).value<WemLink>().object(), &a);

        WemParameter parameter;
        parameter.name = "p";
        checkWalkable(WemParameterList{parameter, parameter}, 2);
        checkWalkable(WemMessageDescriptionList{WemMessageDescription()}, 1);
        checkWalkable(WemPositionSet{QPoint(1, 2), QPoint(3, 4)}, 2);
        const QVariant positions = QVariant::fromValue(WemPositionSet{QPoint(1, 2)});
        QCOMPARE(positions.value<QSequentialIterable>().at(0).toPoint(), QPoint(1, 2));
        checkWalkable(WemLinkList(), 0);
    }

    void fillingTwiceChangesNothing()
    {
        // registerComponentClass() keeps a class given twice, so it is registerComponentClasses()
        // that has to keep the list the same on a second call. The last check makes sure the
        // variant conversions still work afterwards.
        registerComponentClasses();
        const QStringList once = classNames(componentClasses());
        const int linkId = userPropertyTypeId("WemLink");
        registerComponentClasses();
        QCOMPARE(classNames(componentClasses()), once);
        QCOMPARE(userPropertyTypeId("WemLink"), linkId);
        checkWalkable(WemPositionSet{QPoint(1, 2)}, 1);
    }
};

WEM_TEST_MAIN(TestClassRegistry)
#include "tst_classregistry.moc"
