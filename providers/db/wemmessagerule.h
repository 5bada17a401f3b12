#pragma once

#include "providers/db/messagerule.h"

#include <QString>

// One row of the message list: the test of a tag value, the flag word and the text and
// background colour codes of states 1 (came), 2 (went) and 3 (acknowledged). The
// message store builds one per rule row; a new rule has all numbers 0 and no name.
class WemMessageRule : public MessageRule
{
public:
    // Test kinds of test(): x is the tag value, r the reference.
    enum TestKind {
        Equal = 0,         // x == r
        AtLeast = 1,       // x >= r
        AtMost = 2,        // x <= r
        AllBitsSet = 3,    // (x & r) == r
        NoBitSet = 4,      // (x & r) == 0
        AnyBitSet = 5,     // (x & r) > 0, read as signed
        SomeBitsSet = 6,   // (x & r) > 0 and != r, read as signed
        NotEqual = 7       // x != r, and only for r >= 0
    };

    WemMessageRule() = default;

    int id() const override { return m_id; }
    void setId(int id) { m_id = id; }
    QString name() const override { return m_name; }
    void setName(const QString &name) { m_name = name; }

    // Any kind outside 0 .. 7 never holds.
    int testKind() const { return m_testKind; }
    void setTestKind(int kind) { m_testKind = kind; }
    // The value compared with, or the bit mask.
    int reference() const { return m_reference; }
    void setReference(int reference) { m_reference = reference; }
    bool test(int value) const override;

    int flags() const { return m_flags; }
    void setFlags(int flags) { m_flags = flags; }
    int flag0() const override { return flagBit(0); }
    int flag1() const override { return flagBit(1); }
    int flag2() const override { return flagBit(2); }
    int flag3() const override { return flagBit(3); }
    int flag4() const override { return flagBit(4); }
    int flag5() const override { return flagBit(5); }

    // States 1 to 3 only; any other state is ignored (setting) or gives 0 (reading).
    void setStateColors(int state, int textColor, int backgroundColor);
    int textColorCode(int state) const;
    int backgroundColorCode(int state) const;
    void applyStateColors(int state, QObject *scheme) const override;

private:
    int flagBit(int bit) const { return (m_flags >> bit) & 1; }
    static bool isColourState(int state) { return state >= 1 && state <= 3; }

    int m_testKind = 0;
    int m_reference = 0;
    int m_id = 0;
    QString m_name;
    int m_flags = 0;
    // Index state - 1.
    int m_textColors[3] = {0, 0, 0};
    int m_backgroundColors[3] = {0, 0, 0};
};
