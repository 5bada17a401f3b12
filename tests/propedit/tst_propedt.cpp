/*
 * Drives one property item directly, with no model or view around it. Each test builds a PropEdt
 * from a meta property of AccessSample and passes the object to read or write with the call, so
 * the item is not tied to one object. The tests fix what the base item does for missing objects,
 * foreign classes, children, editors and properties that lack READ or WRITE.
 */
#include "tests/support/wemtest.h"

#include "propedit/propedt.h"

#include <QStyleOptionViewItem>

// One property of each access kind.
class AccessSample : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int number MEMBER m_number)
    Q_PROPERTY(int readOnly READ readOnly)
    Q_PROPERTY(int writeOnly WRITE setWriteOnly)
public:
    int readOnly() const { return 11; }
    void setWriteOnly(int value) { m_writeOnly = value; }
    int m_number = 3;
    int m_writeOnly = 0;
};

// A class whose `number` stands at another index than AccessSample's.
class OtherSample : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString first MEMBER m_first)
    Q_PROPERTY(bool second MEMBER m_second)
    Q_PROPERTY(int number MEMBER m_number)
public:
    QString m_first;
    bool m_second = false;
    int m_number = 8;
};

class TestPropEdt : public QObject
{
    Q_OBJECT
private:
    // An unknown name gives index -1 and so an invalid QMetaProperty; a misspelt name shows up
    // only in the checks that follow.
    static QMetaProperty property(const char *name)
    {
        return AccessSample::staticMetaObject.property(AccessSample::staticMetaObject.indexOfProperty(name));
    }

private slots:
    void baseItemReadsAndWritesByName()
    {
        PropEdt item(property("number"), nullptr);
        AccessSample sample;
        QCOMPARE(item.name(), QStringLiteral("number"));
        QCOMPARE(item.value(&sample, true), QVariant(3));
        QCOMPARE(item.value(&sample, false), QVariant(3));
        item.setValue(&sample, 42);
        QCOMPARE(sample.m_number, 42);
        // Text is converted to the property's int type: "17" is stored as 17.
        item.setValue(&sample, QStringLiteral("17"));
        QCOMPARE(sample.m_number, 17);
        // With no object a write does nothing and a read gives an invalid QVariant.
        item.setValue(nullptr, 5);
        QCOMPARE(item.value(nullptr, true), QVariant());
        QVERIFY(item.canWrite());
        QCOMPARE(item.parentItem(), nullptr);
    }

    void oneItemServesObjectsOfSeveralClasses()
    {
        PropEdt item(property("number"), nullptr);
        AccessSample sample;
        OtherSample other;
        QObject plain;
        // `number` is property 1 in AccessSample, after objectName, and property 3 in OtherSample,
        // so a fixed index would hit `first`. Round 0 reads 3 and 8 and writes 4 and 9, which
        // round 1 must read back after the class has switched in between.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(item.value(&sample, true), QVariant(3 + round));
            QCOMPARE(item.value(&other, true), QVariant(8 + round));
            item.setValue(&sample, 4);
            item.setValue(&other, 9);
        }
        QCOMPARE(other.m_second, false);
        // A class without the property is neither read nor given a dynamic one.
        QVERIFY(!item.value(&plain, true).isValid());
        item.setValue(&plain, 1);
        QVERIFY(plain.dynamicPropertyNames().isEmpty());
    }

    void baseItemHasNoChildrenAndNoEditor()
    {
        PropEdt item(property("number"), nullptr);
        PropEdt sub(property("number"), &item);
        AccessSample sample;
        QCOMPARE(sub.parentItem(), &item);
        QCOMPARE(item.childCount(), 0);
        QCOMPARE(item.child(0), nullptr);
        QCOMPARE(item.childName(&sub), QStringLiteral("?"));
        // Unlike a failed read of the item's own property, a child's value is 0 and not an invalid
        // QVariant.
        QCOMPARE(item.childValue(&sub, &sample, true), QVariant(0));
        item.setChildValue(&sub, &sample, 9);
        QCOMPARE(sample.m_number, 3);
        QCOMPARE(item.editorKind(), int(PropEdt::DefaultEditor));
        QCOMPARE(item.createEditor(nullptr), nullptr);
        QVERIFY(!item.editorData(nullptr).isValid());
        QVERIFY(!item.paint(nullptr, QStyleOptionViewItem(), QModelIndex()));
    }

    void accessLimitsTheRow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<bool>("writable");
        QTest::newRow("read-only") << "readOnly" << "readOnly" << false;
        // WRITE without READ is not enough: the row gets no name and refuses writing.
        QTest::newRow("write-only has no name") << "writeOnly" << "" << false;
    }

    void accessLimitsTheRow()
    {
        QFETCH(QString, name);
        QFETCH(QString, shownName);
        QFETCH(bool, writable);
        PropEdt item(property(qPrintable(name)), nullptr);
        AccessSample sample;
        QCOMPARE(item.name(), shownName);
        QCOMPARE(item.canWrite(), writable);
        item.setValue(&sample, 99);
        // readOnly() returns a constant, so for the write-only row m_writeOnly is what shows that
        // 99 was not passed on.
        QCOMPARE(sample.readOnly(), 11);
        QCOMPARE(sample.m_writeOnly, 0);
        // Writing by an empty name would have made a dynamic property.
        QVERIFY(sample.dynamicPropertyNames().isEmpty());
    }
};

WEM_TEST_MAIN(TestPropEdt)
#include "tst_propedt.moc"
