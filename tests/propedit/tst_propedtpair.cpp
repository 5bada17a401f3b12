/*
 * Checks the rows that show a point or size as one summary cell with a child cell for each of its
 * two parts. Whole-number geometry is tested through a PropertyView over live objects, which
 * brings in the model's roles, flags and dataChanged signals. Floating-point rows are built by
 * hand on properties of Frame, because the model gives those a plain row. A write goes to a part,
 * and the tests expect the other part and the summary to stay in step.
 */
#include "tests/support/propertyview.h"
#include "tests/support/testallproperties.h"
#include "tests/support/wemtest.h"

#include "propedit/propedtpoint.h"
#include "propedit/propedtpointf.h"
#include "propedit/propedtsize.h"
#include "propedit/propedtsizef.h"
#include "propedit/propedtsubint.h"

#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QSpinBox>

// Floating-point geometry as the report objects hold it, and a size that cannot be written.
class Frame : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QPointF origin MEMBER origin)
    Q_PROPERTY(QSizeF extent MEMBER extent)
    Q_PROPERTY(QSize fixedSize READ fixedSize)
public:
    // With neither WRITE nor MEMBER, the property is not writable, which the read-only test
    // depends on.
    QSize fixedSize() const { return QSize(7, 8); }
    QPointF origin;
    // Starts as QSizeF(), which is -1 by -1, so a stray write shows up against the default.
    QSizeF extent;
};

namespace {

// An unknown name gives index -1 and an invalid QMetaProperty, so a misspelling shows up later in
// the row, not here.
QMetaProperty frameProperty(const char *name)
{
    return Frame::staticMetaObject.property(Frame::staticMetaObject.indexOfProperty(name));
}

} // namespace

// Qt Test runs the private slots in order. A slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row.
class TestPropEdtPair : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerTestClasses();
    }

    void wholeNumberRowsShowAndName()
    {
        TestAllProperties object;
        object.point = QPoint(3, -4);
        object.size = QSize(100, 50);
        PropertyView view({&object});
        // The meta-object gives the run-time class of the item, so the choice made by the model is
        // tested without a cast.
        QCOMPARE(QString::fromLatin1(PropertyEditorModel::itemOf(view.cell("point"))->metaObject()->className()),
                 QStringLiteral("PropEdtPoint"));
        QCOMPARE(QString::fromLatin1(PropertyEditorModel::itemOf(view.cell("size"))->metaObject()->className()),
                 QStringLiteral("PropEdtSize"));
        // The display role gives text, while the edit role keeps the typed value.
        QCOMPARE(view.cell("point").data().toString(), QStringLiteral("(3, -4)"));
        QCOMPARE(view.cell("point").data(Qt::EditRole), QVariant(QPoint(3, -4)));
        QCOMPARE(view.cell("size").data().toString(), QStringLiteral("100 x 50"));
        QCOMPARE(view.cell("size").data(Qt::EditRole), QVariant(QSize(100, 50)));
        // Child rows are asked for under column 0, so the index is moved there first.
        QCOMPARE(view.rowNames(view.cell("point").siblingAtColumn(0)), (QStringList{"x", "y"}));
        QCOMPARE(view.rowNames(view.cell("size").siblingAtColumn(0)), (QStringList{"width", "heihgt"}));
        QCOMPARE(view.cell("point", "y").data(), QVariant(-4));
        QCOMPARE(view.cell("size", "heihgt").data(), QVariant(50));
        // The summary is not edited; its parts are.
        QVERIFY(!(view.model.flags(view.cell("size")) & Qt::ItemIsEditable));
        QVERIFY(view.model.flags(view.cell("size", "width")) & Qt::ItemIsEditable);
    }

    // The sizes differ in both parts: writing width 5 must turn 10 x 20 and 30 x 40 into 5 x 20
    // and 5 x 40. Copying the first object's whole size would make both 5 x 20.
    void aPartWrittenKeepsEachObjectsOtherPart()
    {
        TestAllProperties first, second;
        first.size = QSize(10, 20);
        second.size = QSize(30, 40);
        PropertyView view({&first, &second});
        QSignalSpy changes(&view.model, &QAbstractItemModel::dataChanged);
        auto *spin = view.openEditor<QSpinBox>(view.cell("size", "width"));
        QVERIFY(spin);
        // With differing values, the editor starts from the first object.
        QCOMPARE(spin->value(), 10);
        spin->setValue(5);
        view.commit(view.cell("size", "width"), spin);
        QCOMPARE(first.size, QSize(5, 20));
        QCOMPARE(second.size, QSize(5, 40));
        // The part and the summary above it.
        QCOMPARE(changes.size(), 2);
        // Argument 0 of dataChanged is the top-left index, so the order is fixed too: the part
        // first, then its summary.
        QCOMPARE(changes.at(1).at(0).toModelIndex(), view.cell("size"));

        // Writes through the model without an editor; x stays at the 0 both points had.
        QVERIFY(view.model.setData(view.cell("point", "y"), 9));
        QCOMPARE(first.point, QPoint(0, 9));
        QCOMPARE(second.point, QPoint(0, 9));
    }

    void floatingRowsShowSixSignificantDigits_data()
    {
        QTest::addColumn<QPointF>("origin");
        QTest::addColumn<QSizeF>("extent");
        QTest::addColumn<QString>("originText");
        QTest::addColumn<QString>("extentText");
        // Six significant digits turn 1e7 into 1e+07, since its exponent reaches the precision,
        // while 2.25 and 10 stay as they are.
        QTest::newRow("half and ten million") << QPointF(0.5, 1e7) << QSizeF(2.25, 10) << "(0.5, 1e+07)" << "2.25 x 10";
        QTest::newRow("a third") << QPointF(1.0 / 3, -2) << QSizeF(0, 0.125) << "(0.333333, -2)" << "0 x 0.125";
    }

    void floatingRowsShowSixSignificantDigits()
    {
        QFETCH(QPointF, origin);
        QFETCH(QSizeF, extent);
        QFETCH(QString, originText);
        QFETCH(QString, extentText);
        Frame frame;
        frame.origin = origin;
        frame.extent = extent;
        PropEdtPointF point(frameProperty("origin"), nullptr);
        PropEdtSizeF size(frameProperty("extent"), nullptr);
        // True asks for the display text and false for the stored value, which must keep its full
        // precision.
        QCOMPARE(point.value(&frame, true).toString(), originText);
        QCOMPARE(point.value(&frame, false), QVariant(origin));
        QCOMPARE(size.value(&frame, true).toString(), extentText);
        QCOMPARE(size.value(&frame, false), QVariant(extent));
        QCOMPARE(point.child(1)->value(&frame, true), QVariant(origin.y()));
        QCOMPARE(size.child(0)->name(), QStringLiteral("width"));
        QCOMPARE(size.child(1)->name(), QStringLiteral("heihgt"));
        QCOMPARE(point.child(0)->name(), QStringLiteral("x"));
    }

    void floatingPartIsStoredInSinglePrecision()
    {
        Frame frame;
        frame.origin = QPointF(1, 2);
        frame.extent = QSizeF(3, 4);
        PropEdtPointF point(frameProperty("origin"), nullptr);
        PropEdtSizeF size(frameProperty("extent"), nullptr);
        // 0.1 passes through float and comes back as about 0.1000000015. The 2.5 written below has
        // an exact float form and so survives unchanged.
        point.child(0)->setValue(&frame, 0.1);
        QCOMPARE(frame.origin.x(), double(0.1f));
        QVERIFY(frame.origin.x() != 0.1);
        QCOMPARE(frame.origin.y(), 2.0);
        size.child(1)->setValue(&frame, 2.5);
        QCOMPARE(frame.extent, QSizeF(3, 2.5));
        // A null object must be tolerated; the checks after it run on the same row.
        point.child(0)->setValue(nullptr, 5);
        QCOMPARE(point.childCount(), 2);
        QCOMPARE(point.editorKind(), int(PropEdt::Composite));
    }

    void readOnlyGeometryHasNoEditableCell()
    {
        Frame frame;
        PropertyView view({&frame});
        const QModelIndex cell = view.cell("fixedSize");
        QCOMPARE(cell.data().toString(), QStringLiteral("7 x 8"));
        QSignalSpy changes(&view.model, &QAbstractItemModel::dataChanged);
        for (const QString &part : {QStringLiteral("width"), QStringLiteral("heihgt")}) {
            QVERIFY(!(view.model.flags(view.cell("fixedSize", part)) & Qt::ItemIsEditable));
            // A refused write has to return false as well as send no dataChanged, which is counted
            // after the loop.
            QVERIFY(!view.model.setData(view.cell("fixedSize", part), 3));
        }
        QCOMPARE(changes.size(), 0);
        // QPointF and QSizeF rows of a component are plain in the project editor.
        QCOMPARE(QString::fromLatin1(PropertyEditorModel::itemOf(view.cell("origin"))->metaObject()->className()),
                 QStringLiteral("PropEdt"));
    }

    void subRowWithoutParentSaysSo()
    {
        // The null here is the parent row from which a part would take its name and value. Reads
        // then answer with a fixed text and a write leaves the frame alone.
        PropEdtSubInt orphan(frameProperty("extent"), nullptr);
        Frame frame;
        QCOMPARE(orphan.name(), QStringLiteral("no parent"));
        QCOMPARE(orphan.value(&frame, true).toString(), QStringLiteral("no parent"));
        orphan.setValue(&frame, QSizeF(1, 1));
        QCOMPARE(frame.extent, QSizeF());
    }
};

// The .moc include that follows is needed because classes with Q_OBJECT are declared in this .cpp.
WEM_TEST_MAIN(TestPropEdtPair)
#include "tst_propedtpair.moc"
