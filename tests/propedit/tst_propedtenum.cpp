/*
 * Covers the rows for enumerations and flag sets, from the class the factory picks to what reaches
 * the objects. Gate supplies the awkward values; a PropertyView puts one or two objects into the
 * model, and the tests read the display and edit roles, then write by setData or through a combo
 * box. An ordinary flag set is edited through sub rows of one bit each, an alignment through two
 * parts, H and V. Such a write changes its own part and leaves the other bits of each object
 * alone.
 */
#include "tests/support/propertyview.h"
#include "tests/support/testallproperties.h"
#include "tests/support/wemtest.h"

#include "propedit/propedtenum.h"
#include "propedit/propedtflags.h"

#include <QComboBox>
#include <QSignalSpy>

// A plain enumeration with a gap and two keys of one value, a flag set whose keys are not
// 1, 2, 4 (bit 1 has no key) and an alignment.
class Gate : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Mode mode MEMBER mode)
    Q_PROPERTY(Bits bits READ getBits WRITE setBits)
    Q_PROPERTY(Qt::Alignment alignment MEMBER alignment)
public:
    // Values and key positions differ: Auto is value 2 at index 1, Manual is value 5 at index 2.
    // Hand shares 5 with Manual, so a lookup by value finds Manual.
    enum Mode { Off = 0, Auto = 2, Manual = 5, Hand = 5 };
    Q_ENUM(Mode)
    enum Bit { A = 1, B = 4, AB = 5 };
    // Three keys give three sub rows, for the bits 1, 2 and 4. AB is a key too, but its value 5 is
    // two bits, so it gets no row of its own.
    Q_DECLARE_FLAGS(Bits, Bit)
    Q_FLAG(Bits)

    Bits getBits() const { return bits; }
    void setBits(Bits value) { bits = value; }

    Mode mode = Off;
    Bits bits;
    Qt::Alignment alignment = Qt::AlignLeft;
};

namespace {

// Compares as a bare number, so bits without a key count too.
int rawBits(const Gate &gate)
{
    return int(gate.bits);
}

} // namespace

class TestPropEdtEnum : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerTestClasses();
    }

    void factoryMakesEnumerationAndFlagRows_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("itemClass");
        QTest::newRow("enumeration") << "angle" << "PropEdtEnum";
        QTest::newRow("flag set") << "options" << "PropEdtFlags";
        // Qt::Alignment is a flag type, so it lands in the same item class as an ordinary flag
        // set.
        QTest::newRow("alignment") << "alignment" << "PropEdtFlags";
    }

    void factoryMakesEnumerationAndFlagRows()
    {
        QFETCH(QString, property);
        QFETCH(QString, itemClass);
        TestAllProperties object;
        PropertyView view({&object});
        const QModelIndex cell = view.cell(property);
        QVERIFY(cell.isValid());
        QCOMPARE(QString::fromLatin1(PropertyEditorModel::itemOf(cell)->metaObject()->className()), itemClass);
    }

    void enumerationShowsTheKeyAndEditsTheKeyIndex_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("keyIndex");
        QTest::newRow("first key") << 0 << "Off" << 0;
        QTest::newRow("later key") << 2 << "Auto" << 1;
        QTest::newRow("two keys of one value") << 5 << "Manual" << 2;
        // A value without a key shows as empty text, yet its edit index falls back to 0, so the
        // combo stands on Off.
        QTest::newRow("no key") << 3 << "" << 0;
    }

    void enumerationShowsTheKeyAndEditsTheKeyIndex()
    {
        QFETCH(int, value);
        QFETCH(QString, shown);
        QFETCH(int, keyIndex);
        Gate gate;
        // 3 belongs to no key but lies within the range the enumeration can hold, 0 to 7, so the
        // cast is valid.
        gate.mode = Gate::Mode(value);
        PropertyView view({&gate});
        const QModelIndex cell = view.cell("mode");
        QCOMPARE(cell.data().toString(), shown);
        QCOMPARE(cell.data(Qt::EditRole), QVariant(keyIndex));
        auto *combo = view.openEditor<QComboBox>(cell);
        QVERIFY(combo);
        QCOMPARE(combo->currentIndex(), keyIndex);
    }

    void enumerationComboWritesTheChosenKeyToEveryObject()
    {
        Gate first, second;
        second.mode = Gate::Auto;
        PropertyView view({&first, &second});
        const QModelIndex cell = view.cell("mode");
        auto *combo = view.openEditor<QComboBox>(cell);
        // One entry per key, duplicates included. The texts come from the values, so Hand's entry
        // at index 3 reads Manual as well.
        QCOMPARE(combo->count(), 4);
        QCOMPARE(combo->itemText(2), QStringLiteral("Manual"));
        QCOMPARE(combo->itemText(3), QStringLiteral("Manual"));
        QSignalSpy changes(&view.model, &QAbstractItemModel::dataChanged);
        combo->setCurrentIndex(3);
        view.commit(cell, combo);
        QCOMPARE(first.mode, Gate::Manual);
        QCOMPARE(second.mode, Gate::Manual);
        // Two objects are written but the cell is announced once.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(cell.data().toString(), QStringLiteral("Manual"));
    }

    void enumerationTextThatIsNoKeyWritesNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown key") << "Sideways";
        QTest::newRow("empty") << "";
        // Auto stands at key index 1, so this text would name the current mode by index; it still
        // counts as no key and nothing is announced.
        QTest::newRow("key index") << "1";
    }

    void enumerationTextThatIsNoKeyWritesNothing()
    {
        QFETCH(QString, text);
        Gate gate;
        gate.mode = Gate::Auto;
        PropertyView view({&gate});
        QSignalSpy changes(&view.model, &QAbstractItemModel::dataChanged);
        QVERIFY(view.model.setData(view.cell("mode"), text));
        QCOMPARE(gate.mode, Gate::Auto);
        QCOMPARE(changes.size(), 0);
    }

    void flagSetShowsBracketedKeysAndASubRowPerKey()
    {
        Gate gate;
        // 7 is 1 + 2 + 4. Bit 2 has no key and leaves an empty name between A and B; AB is not
        // listed although both its bits are set.
        gate.bits = Gate::Bits(7);
        PropertyView view({&gate});
        const QModelIndex cell = view.cell("bits");
        QCOMPARE(cell.data().toString(), QStringLiteral("[A, , B]"));
        QCOMPARE(cell.data(Qt::EditRole).toInt(), 7);
        QVERIFY(!(view.model.flags(cell) & Qt::ItemIsEditable));
        QCOMPARE(view.rowNames(cell.siblingAtColumn(0)), (QStringList{"A", "", "B"}));
        for (int row = 0; row < 3; ++row) {
            // Sub rows hang under the column 0 index, their values are in column 1.
            const QModelIndex bit = view.model.index(row, 1, cell.siblingAtColumn(0));
            QCOMPARE(bit.data(), QVariant(true));
            QVERIFY(view.model.flags(bit) & Qt::ItemIsEditable);
        }
        // Changed behind the model's back: the next data() call reads the object again, so no
        // signal is needed for the cell to show [].
        gate.bits = {};
        QCOMPARE(cell.data().toString(), QStringLiteral("[]"));
    }

    void flagSubRowChangesOneBitOfEachObject_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("firstAfter");
        QTest::addColumn<int>("secondAfter");
        // Before: first 0x18 (bits above the key count), second 0x4.
        QTest::newRow("set A") << 0 << true << 0x19 << 0x5;
        // Row 1 stands for bit 2: 0x18 | 0x2 = 0x1a and 0x4 | 0x2 = 0x6. The bits 0x18 lie above
        // the three rows and have to survive.
        QTest::newRow("set the keyless bit") << 1 << true << 0x1a << 0x6;
        // The first object has no bit 4, so clearing it changes nothing there; the second goes
        // from 0x4 to 0.
        QTest::newRow("clear B") << 2 << false << 0x18 << 0x0;
    }

    void flagSubRowChangesOneBitOfEachObject()
    {
        QFETCH(int, row);
        QFETCH(bool, on);
        QFETCH(int, firstAfter);
        QFETCH(int, secondAfter);
        Gate first, second;
        first.bits = Gate::Bits(0x18);
        second.bits = Gate::B;
        PropertyView view({&first, &second});
        const QModelIndex bit = view.model.index(row, 1, view.cell("bits").siblingAtColumn(0));
        QSignalSpy changes(&view.model, &QAbstractItemModel::dataChanged);
        QVERIFY(view.model.setData(bit, on));
        QCOMPARE(rawBits(first), firstAfter);
        QCOMPARE(rawBits(second), secondAfter);
        QVERIFY(changes.size() >= 1);
        // The changed sub row is announced first; further signals may follow, so their number is
        // left open.
        QCOMPARE(changes.first().at(0).toModelIndex(), bit);
    }

    void flagSubRowEditsThroughTheDefaultEditor()
    {
        Gate gate;
        PropertyView view({&gate});
        const QModelIndex bit = view.cell("bits", "B");
        auto *editor = view.openEditor<QComboBox>(bit);
        QVERIFY(editor);
        // Qt's default editor for a bool is a combo box of False and True; looking up the text
        // avoids relying on their order.
        editor->setCurrentIndex(editor->findText("True"));
        view.commit(bit, editor);
        QCOMPARE(rawBits(gate), int(Gate::B));
    }

    void alignmentRowsShowTheirPart_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("horizontal");
        QTest::addColumn<int>("hIndex");
        QTest::addColumn<QString>("vertical");
        QTest::addColumn<int>("vIndex");
        QTest::newRow("centre, centre") << int(Qt::AlignCenter) << "AlignHCenter" << 2 << "AlignVCenter" << 2;
        QTest::newRow("nothing: left, top") << 0 << "AlignLeft" << 0 << "AlignTop" << 0;
        // When several bits of one part are set, a fixed order decides: justify before centre
        // here, and centre before bottom in the next row.
        QTest::newRow("justify wins over centre") << int(Qt::AlignJustify | Qt::AlignHCenter) << "AlignJustify" << 3 << "AlignTop" << 0;
        QTest::newRow("centre wins over bottom") << int(Qt::AlignRight | Qt::AlignBottom | Qt::AlignVCenter) << "AlignRight" << 1 << "AlignVCenter" << 2;
        // Baseline has no key of its own in V, so the row falls back to its first key, as it does
        // for no bits.
        QTest::newRow("baseline shows top") << int(Qt::AlignLeft | Qt::AlignBaseline) << "AlignLeft" << 0 << "AlignTop" << 0;
    }

    void alignmentRowsShowTheirPart()
    {
        QFETCH(int, alignment);
        QFETCH(QString, horizontal);
        QFETCH(int, hIndex);
        QFETCH(QString, vertical);
        QFETCH(int, vIndex);
        Gate gate;
        gate.alignment = Qt::Alignment(alignment);
        PropertyView view({&gate});
        QCOMPARE(view.rowNames(view.cell("alignment").siblingAtColumn(0)), (QStringList{"H", "V"}));
        QCOMPARE(view.cell("alignment", "H").data().toString(), horizontal);
        QCOMPARE(view.cell("alignment", "H").data(Qt::EditRole), QVariant(hIndex));
        QCOMPARE(view.cell("alignment", "V").data().toString(), vertical);
        QCOMPARE(view.cell("alignment", "V").data(Qt::EditRole), QVariant(vIndex));
    }

    void alignmentPartKeepsTheRest_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("after");
        // AlignCenter is AlignHCenter | AlignVCenter, 0x84. Writing V swaps only 0x80 for
        // AlignTop, 0x20, which leaves 0x24.
        QTest::newRow("top over centre") << int(Qt::AlignCenter) << "V" << "AlignTop" << int(Qt::AlignHCenter | Qt::AlignTop);
        QTest::newRow("right over centre") << int(Qt::AlignCenter) << "H" << "AlignRight" << int(Qt::AlignRight | Qt::AlignVCenter);
        QTest::newRow("baseline kept by H") << int(Qt::AlignLeft | Qt::AlignBaseline) << "H" << "AlignRight" << int(Qt::AlignRight | Qt::AlignBaseline);
        // Baseline stays beside the new AlignBottom. Qt's AlignVertical_Mask includes baseline,
        // and AlignHorizontal_Mask includes AlignAbsolute, so clearing a part with those masks
        // would lose the bits these rows keep.
        QTest::newRow("baseline kept by V") << int(Qt::AlignLeft | Qt::AlignBaseline) << "V" << "AlignBottom" << int(Qt::AlignLeft | Qt::AlignBottom | Qt::AlignBaseline);
        QTest::newRow("absolute kept by V") << int(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignTop) << "V" << "AlignBottom" << int(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignBottom);
        QTest::newRow("absolute kept by H") << int(Qt::AlignAbsolute | Qt::AlignRight) << "H" << "AlignLeft" << int(Qt::AlignAbsolute | Qt::AlignLeft);
        QTest::newRow("no key writes nothing") << int(Qt::AlignCenter) << "V" << "AlignMiddle" << int(Qt::AlignCenter);
        QTest::newRow("empty writes nothing") << int(Qt::AlignCenter) << "H" << "" << int(Qt::AlignCenter);
    }

    void alignmentPartKeepsTheRest()
    {
        QFETCH(int, before);
        QFETCH(QString, part);
        QFETCH(QString, key);
        QFETCH(int, after);
        Gate gate;
        gate.alignment = Qt::Alignment(before);
        PropertyView view({&gate});
        QVERIFY(view.model.setData(view.cell("alignment", part), key));
        QCOMPARE(int(gate.alignment), after);
    }

    void alignmentComboOffersThePartsKeys()
    {
        Gate first, second;
        first.alignment = Qt::AlignRight | Qt::AlignTop;
        second.alignment = Qt::AlignHCenter | Qt::AlignBottom;
        PropertyView view({&first, &second});
        const QModelIndex vertical = view.cell("alignment", "V");
        auto *combo = view.openEditor<QComboBox>(vertical);
        QVERIFY(combo);
        QStringList keys;
        for (int i = 0; i < combo->count(); ++i)
            keys << combo->itemText(i);
        QCOMPARE(keys, (QStringList{"AlignTop", "AlignBottom", "AlignVCenter"}));
        // The combo starts at the first object's part, AlignTop; the second object has
        // AlignBottom.
        QCOMPARE(combo->currentIndex(), 0);
        combo->setCurrentIndex(2);
        view.commit(vertical, combo);
        // Each object keeps its own horizontal part.
        QCOMPARE(first.alignment, Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(second.alignment, Qt::AlignHCenter | Qt::AlignVCenter);

        auto *horizontal = view.openEditor<QComboBox>(view.cell("alignment", "H"));
        QCOMPARE(horizontal->count(), 4);
        QCOMPARE(horizontal->itemText(3), QStringLiteral("AlignJustify"));
    }
};

WEM_TEST_MAIN(TestPropEdtEnum)
#include "tst_propedtenum.moc"
