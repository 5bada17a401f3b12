/*
 * Tests a value type that holds an ordered list of points: lookup by index, transport inside a
 * QVariant, and walking it as a sequential container. Each test builds its own constant set, so no
 * test depends on another's data. The converter registered in the last test is the exception,
 * since it goes into Qt's process-wide meta-type registry.
 */
#include "tests/support/wemtest.h"

#include "core/wempositionset.h"

class TestWemPositionSet : public QObject
{
    Q_OBJECT
private slots:
    void startsEmpty()
    {
        const WemPositionSet set;
        QVERIFY(set.isEmpty());
        QCOMPARE(set.at(0), QPoint(0, 0));
    }

    void atGivesOriginOutsideTheList_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QPoint>("point");
        QTest::newRow("first") << 0 << QPoint(10, 20);
        QTest::newRow("last") << 2 << QPoint(-5, 7);
        QTest::newRow("negative") << -1 << QPoint(0, 0);
        // Three points make 0 to 2 the valid indexes, so 3 is the first one past the end and must
        // give the origin.
        QTest::newRow("count") << 3 << QPoint(0, 0);
        QTest::newRow("far beyond") << 1000 << QPoint(0, 0);
    }
    void atGivesOriginOutsideTheList()
    {
        QFETCH(int, index);
        QFETCH(QPoint, point);
        const WemPositionSet set({QPoint(10, 20), QPoint(30, 40), QPoint(-5, 7)});
        QCOMPARE(set.at(index), point);
    }

    void travelsInAVariant()
    {
        const WemPositionSet set({QPoint(1, 2), QPoint(3, 4)});
        const QVariant variant = QVariant::fromValue(set);
        QCOMPARE(variant.userType(), qMetaTypeId<WemPositionSet>());
        QCOMPARE(variant.value<WemPositionSet>(), set);
    }

    // The project writer walks list-valued properties as sequential containers.
    void iteratesAsASequentialContainer()
    {
        // Both canConvert<QVariantList>() and the QSequentialIterable view below depend on this
        // converter, so it has to be registered before either is used.
        QMetaType::registerConverter<WemPositionSet, QtMetaTypePrivate::QSequentialIterableImpl>(
            QtMetaTypePrivate::QSequentialIterableConvertFunctor<WemPositionSet>());
        const WemPositionSet set({QPoint(1, 2), QPoint(3, 4)});
        const QVariant variant = QVariant::fromValue(set);
        QVERIFY(variant.canConvert<QVariantList>());
        const QSequentialIterable iterable = variant.value<QSequentialIterable>();
        QCOMPARE(iterable.size(), 2);
        QList<QPoint> points;
        for (const QVariant &point : iterable)
            points << point.toPoint();
        QCOMPARE(points, QList<QPoint>({QPoint(1, 2), QPoint(3, 4)}));
    }
};

WEM_TEST_MAIN(TestWemPositionSet)
#include "tst_wempositionset.moc"
