/*
 * Pins down how enumeration and flag properties turn into text and back, how a value maps to its
 * key index, how user property types get their ids, and how a WemPropFlags set writes and reads
 * its names. Sample supplies the meta-object for the first group: a test sets a property by name,
 * converts it by index, and compares text or number. SampleFlags supplies the storage behind the
 * abstract flag set. The tables of rows carry the rules, above all for bits and names that match
 * no key.
 */
#include "tests/support/wemtest.h"

#include "propedit/enumpropertytext.h"
#include "propedit/wempropflags.h"

#include <QBitArray>

// An object with one property of each kind the text conversion meets.
class Sample : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Colour colour MEMBER m_colour)
    // Four keys, so bits 0 to 3 take part; bits 1 and 3 have no key of their own.
    Q_PROPERTY(Options options READ options WRITE setOptions)
    Q_PROPERTY(Qt::Alignment alignment MEMBER m_alignment)
    Q_PROPERTY(int number MEMBER m_number)
    Q_PROPERTY(QString label MEMBER m_label)
public:
    // The jump to 5 separates index from value: Blue has index 2 but value 5, and 3 has no key at
    // all.
    enum Colour { Red, Green, Blue = 5 };
    Q_ENUM(Colour)
    enum Option { OptA = 0x1, OptB = 0x4, OptAlias = 0x1, OptBoth = 0x5 };
    // The four keys cover just two bits: OptA and OptAlias share bit 0, OptB is bit 2, and OptBoth
    // is both together.
    Q_DECLARE_FLAGS(Options, Option)
    Q_FLAG(Options)

    Options options() const { return m_options; }
    void setOptions(Options options) { m_options = options; }

    Colour m_colour = Red;
    Options m_options;
    Qt::Alignment m_alignment;
    int m_number = 0;
    QString m_label;
};

// The smallest flag set: a name list and a bit per name.
class SampleFlags : public WemPropFlags
{
public:
    // The bit array gets one cleared bit per name, so valid indexes run from 0 to names.size() -
    // 1.
    explicit SampleFlags(const QStringList &names) : m_names(names), m_bits(names.size()) {}
    QStringList flagNames() const override { return m_names; }
    bool flag(int i) const override { return m_bits.testBit(i); }
    // The index must be in range, since QBitArray doesn't grow when a bit is set.
    void setFlag(int i, bool on) override { m_bits.setBit(i, on); }
    // Writes flag 0 first, so for the names A and B the text "01" means that B alone is set.
    QString bits() const
    {
        QString text;
        for (int i = 0; i < m_bits.size(); ++i)
            text += m_bits.testBit(i) ? '1' : '0';
        return text;
    }

private:
    QStringList m_names;
    QBitArray m_bits;
};

class TestEnumPropertyText : public QObject
{
    Q_OBJECT
private:
    static int indexOf(const char *name) { return Sample::staticMetaObject.indexOfProperty(name); }
    // An unknown name gives index -1 and so an invalid QMetaProperty; the names in the tables must
    // match the Q_PROPERTY lines exactly.
    static QMetaProperty property(const char *name)
    {
        return Sample::staticMetaObject.property(indexOf(name));
    }

private slots:
    void toTextNamesTheValue_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain first key") << "colour" << 0 << "Red";
        QTest::newRow("plain key") << "colour" << 5 << "Blue";
        QTest::newRow("plain value without key") << "colour" << 3 << "";
        QTest::newRow("flags none") << "options" << 0 << "[]";
        QTest::newRow("flags one") << "options" << 0x4 << "[OptB]";
        // Bit 0 is named after the first key with value 0x1, which is OptA rather than OptAlias.
        // OptBoth equals the whole value 0x5 but isn't used, because the text is built bit by bit.
        QTest::newRow("flags two, first key of the bit") << "options" << 0x5 << "[OptA, OptB]";
        // 0x7 sets bits 0, 1 and 2. Bit 1 has no key and leaves an empty name between two
        // separators.
        QTest::newRow("keyless bit between keys") << "options" << 0x7 << "[OptA, , OptB]";
        // 0x6 sets bits 1 and 2. The keyless bit comes first, when there is no text yet, so it
        // leaves no separator, unlike in the rows on either side.
        QTest::newRow("keyless bit before the first key") << "options" << 0x6 << "[OptB]";
        QTest::newRow("keyless bit after a key") << "options" << 0x3 << "[OptA, ]";
        QTest::newRow("only a keyless bit") << "options" << 0x2 << "[]";
        // 0x10 is bit 4, while four keys mean that bits 0 to 3 are looked at.
        QTest::newRow("bit at the key count") << "options" << 0x10 << "[]";
        QTest::newRow("alignment")
            << "alignment" << int(Qt::AlignLeft | Qt::AlignVCenter) << "[AlignLeft, AlignVCenter]";
        QTest::newRow("int is no enumeration") << "number" << 5 << "";
    }
    void toTextNamesTheValue()
    {
        QFETCH(QString, property);
        QFETCH(int, value);
        QFETCH(QString, text);
        Sample sample;
        // A refused write would leave the default in place and the comparison would then test the
        // wrong value, so the result is checked first.
        QVERIFY(sample.setProperty(property.toLatin1(), value));
        QCOMPARE(enumPropertyToText(&sample, indexOf(property.toLatin1())), text);
    }

    void toTextOfNothingIsEmpty()
    {
        Sample sample;
        sample.m_label = QStringLiteral("Red");
        QCOMPARE(enumPropertyToText(&sample, indexOf("label")), QString());
        // An index past the last property and a null object must both be answered with an empty
        // text instead of being dereferenced.
        QCOMPARE(enumPropertyToText(&sample, 999), QString());
        QCOMPARE(enumPropertyToText(nullptr, indexOf("colour")), QString());
    }

    void fromTextReadsTheValue_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("plain key") << "colour" << "Green" << 1;
        QTest::newRow("plain key with value 5") << "colour" << "Blue" << 5;
        // A plain enumeration reports text that is no key as -1; for flags an unknown name adds
        // nothing, so the result there is 0 or the remaining bits.
        QTest::newRow("plain unknown key") << "colour" << "Purple" << -1;
        QTest::newRow("plain key in another case") << "colour" << "green" << -1;
        QTest::newRow("plain empty text") << "colour" << "" << -1;
        QTest::newRow("plain Cyrillic text") << "colour" << "Красный" << -1;
        QTest::newRow("flags none") << "options" << "[]" << 0;
        QTest::newRow("flags empty text") << "options" << "" << 0;
        QTest::newRow("flags two") << "options" << "[OptA, OptB]" << 0x5;
        QTest::newRow("flags in any order") << "options" << "[OptB, OptA]" << 0x5;
        QTest::newRow("flags with empty name") << "options" << "[OptA, , OptB]" << 0x5;
        QTest::newRow("flags unknown name ignored") << "options" << "[OptA, Nope]" << 0x1;
        QTest::newRow("flags case-sensitive") << "options" << "[opta]" << 0;
        // Names are separated by a comma and a blank. Without the blank, "OptA,OptB" is a single
        // name that matches no key.
        QTest::newRow("flags without blank after comma") << "options" << "[OptA,OptB]" << 0;
        // The first and last characters are dropped unseen, so "OptB" is read as "pt" and gives 0,
        // while "(OptB)" in the next row is read as "OptB" and gives 0x4.
        QTest::newRow("key written without brackets") << "options" << "OptB" << 0;
        QTest::newRow("any first and last character dropped") << "options" << "(OptB)" << 0x4;
        // Reading compares a name with the first key of each bit, the same name that writing uses,
        // so OptAlias loses to OptA.
        QTest::newRow("alias is not the first key of its bit") << "options" << "[OptAlias]" << 0;
        QTest::newRow("key of two bits names no bit") << "options" << "[OptBoth]" << 0;
        QTest::newRow("alignment")
            << "alignment" << "[AlignLeft, AlignVCenter]" << int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("int is no enumeration") << "number" << "5" << 0;
        QTest::newRow("string is no enumeration") << "label" << "Red" << 0;
    }
    void fromTextReadsTheValue()
    {
        QFETCH(QString, property);
        QFETCH(QString, text);
        QFETCH(int, value);
        // The fetched string named property hides the static method of that name, hence the call
        // through this.
        QCOMPARE(enumPropertyFromText(this->property(property.toLatin1()), text), value);
    }

    void textRoundTripKeepsOnlyKeyedBits_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("back");
        QTest::newRow("keyed bits") << 0x5 << 0x5;
        QTest::newRow("keyless bit in range dropped") << 0x7 << 0x5;
        // 0x15 is bits 0, 2 and 4. Bit 4 isn't written to the text, so reading it back gives 0x5.
        QTest::newRow("bit at or above key count lost") << 0x15 << 0x5;
    }
    void textRoundTripKeepsOnlyKeyedBits()
    {
        QFETCH(int, value);
        QFETCH(int, back);
        Sample sample;
        sample.setProperty("options", value);
        const QString text = enumPropertyToText(&sample, indexOf("options"));
        QCOMPARE(enumPropertyFromText(property("options"), text), back);
    }

    void keyIndexFindsTheFirstKeyWithTheValue_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("index");
        QTest::newRow("first") << "colour" << 0 << 0;
        QTest::newRow("last") << "colour" << 5 << 2;
        // The index falls back to 0, so a caller can't tell a value without key from the first
        // key.
        QTest::newRow("value without key shows as first") << "colour" << 3 << 0;
        QTest::newRow("duplicate value gives the first key") << "options" << 0x1 << 0;
        QTest::newRow("flag key") << "options" << 0x5 << 3;
        QTest::newRow("no enumeration") << "number" << 7 << 0;
    }
    void keyIndexFindsTheFirstKeyWithTheValue()
    {
        QFETCH(QString, property);
        QFETCH(int, value);
        QFETCH(int, index);
        QCOMPARE(enumKeyIndex(this->property(property.toLatin1()), value), index);
    }

    void userPropertyTypeIdIsZeroUntilRegistered()
    {
        // The registry is reached through free functions, so an entry outlives this slot; this
        // check needs the name to be unregistered so far in the process.
        QCOMPARE(userPropertyTypeId(QStringLiteral("WemLink")), 0);
        registerUserPropertyType(QStringLiteral("WemLink"), 1100);
        QCOMPARE(userPropertyTypeId(QStringLiteral("WemLink")), 1100);
        QCOMPARE(userPropertyTypeId(QStringLiteral("wemlink")), 0);
        QCOMPARE(userPropertyTypeId(QStringLiteral("WemLinkList")), 0);
        // Registering the name again replaces its id.
        registerUserPropertyType(QStringLiteral("WemLink"), 1200);
        QCOMPARE(userPropertyTypeId(QStringLiteral("WemLink")), 1200);
    }

    void propFlagsToStringJoinsSetNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("bits");
        QTest::addColumn<QString>("text");
        QTest::newRow("none set") << QStringList({"A", "B"}) << "00" << "[]";
        QTest::newRow("no names") << QStringList() << "" << "[]";
        QTest::newRow("one set") << QStringList({"A", "B", "C"}) << "010" << "[B]";
        QTest::newRow("in list order") << QStringList({"A", "B", "C"}) << "101" << "[A, C]";
    }
    void propFlagsToStringJoinsSetNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, bits);
        QFETCH(QString, text);
        SampleFlags flags(names);
        for (int i = 0; i < bits.size(); ++i)
            flags.setFlag(i, bits.at(i) == '1');
        QCOMPARE(flags.toString(), text);
    }

    void propFlagsFromStringFindsNamesAnywhere_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("bits");
        QTest::newRow("none") << QStringList({"A", "B"}) << "[]" << "00";
        QTest::newRow("both") << QStringList({"A", "B"}) << "[B, A]" << "11";
        QTest::newRow("without brackets") << QStringList({"A", "B"}) << "B" << "01";
        QTest::newRow("case-sensitive") << QStringList({"A", "B"}) << "[a, b]" << "00";
        // Names are searched for as substrings, so "[Ab]" sets Ab and also A, whose letter it
        // contains.
        QTest::newRow("part of a longer name") << QStringList({"A", "Ab"}) << "[Ab]" << "11";
    }
    void propFlagsFromStringFindsNamesAnywhere()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, text);
        QFETCH(QString, bits);
        SampleFlags flags(names);
        // Every flag starts set, so the expected zeros show that fromString clears the names it
        // doesn't find.
        for (int i = 0; i < names.size(); ++i)
            flags.setFlag(i, true);
        flags.fromString(text);
        QCOMPARE(flags.bits(), bits);
    }
};

WEM_TEST_MAIN(TestEnumPropertyText)
#include "tst_enumpropertytext.moc"
