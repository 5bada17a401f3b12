/*
 * Checks a mime payload that holds a component pointer and a copy flag under one format name, can
 * be refilled through set(), and gives a null component once that component is deleted.
 */
#include "tests/support/testcomponents.h"
#include "tests/support/wemtest.h"
#include "visual/componentmimedata.h"

class TestComponentMimeData : public QObject
{
    Q_OBJECT
private slots:
    void carriesTheComponentNotItsText()
    {
        TestComponent component;
        ComponentMimeData data(&component, true);
        QCOMPARE(QString::fromLatin1(ComponentMimeData::mimeType), QString("application/component"));
        QVERIFY(data.hasFormat("application/component"));
        QCOMPARE(data.formats(), QStringList({"application/component"}));
        // The format is only a marker: no bytes stand behind it, so the pointer has to be taken
        // from component().
        QVERIFY(data.data("application/component").isEmpty());
        QVERIFY(!data.hasText());
        QCOMPARE(data.component(), &component);
        QVERIFY(data.isCopy());
    }

    // The editor keeps one payload: a cut after a copy turns the flag.
    void oneInstanceServesCutAndCopy()
    {
        TestComponent first;
        TestComponent second;
        ComponentMimeData data;
        QVERIFY(!data.component());
        data.set(&first, false);
        QCOMPARE(data.component(), &first);
        QVERIFY(!data.isCopy());
        data.set(&second, true);
        QCOMPARE(data.component(), &second);
        QVERIFY(data.isCopy());
        QCOMPARE(data.formats(), QStringList({"application/component"}));
    }

    void deletedComponentReadsAsNone()
    {
        auto *component = new TestComponent;
        ComponentMimeData data(component, false);
        // The payload does not own the component, and its pointer must turn null here instead of
        // dangling.
        delete component;
        QVERIFY(!data.component());
    }
};

WEM_TEST_MAIN(TestComponentMimeData)
#include "tst_componentmimedata.moc"
