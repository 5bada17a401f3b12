#pragma once

#include "equipment/eqdynamicparameter.h"

#include <QStringList>

// A settings row that shows one field of a device's 8-bit flags register ("_Flags") and
// writes the register back with only that field changed. Every row reads the whole
// register; several rows of one device share the tag.
//
// The field layout of each row is a fixed description; the subclasses below are the
// fields the devices declare.
class EqRegisterFieldDP : public EqDynamicParameter
{
public:
    struct Field
    {
        int mask;          // the field's bits in the register
        int shift;         // position of its lowest bit
        int keepMask;      // the register bits a change keeps (8 bits: bits above 7 go)
        int highestCode;   // codes above it are refused
        QStringList texts; // shown text by field code, every code of the mask covered
        QStringList options; // "code=text" entries offered to the editor
    };

    // The shown text of the field; invalid while the row is not bound.
    QVariant value() const override;
    // Queues the register with the field set to the code; nothing for a value that is no
    // number, a code outside 0 .. highestCode, or a row that is not bound (the other
    // fields of a register never read would be overwritten).
    void setValue(const QVariant &value) override;
    // The field's code; invalid while the row is not bound.
    QVariant editValue() const override;
    QVariant valueOptions() const override;

protected:
    EqRegisterFieldDP(const QString &caption, int kind, const QString &tagName, const Field &field);

    // The register value with the field set to the code.
    virtual int withCode(int current, int code) const;
    const Field &field() const { return m_field; }

private:
    int fieldCode() const;

    const Field &m_field;
};

// MCHB machine, bits 0-1: the control type, indication only, or emulation.
class EqMchbRegimeDP : public EqRegisterFieldDP
{
public:
    EqMchbRegimeDP(const QString &caption, int kind, const QString &tagName);
};

// MCHB machine, bit 7: the feedback is positive; shown and edited as the number 0 or 1.
class EqMchbFlagDP : public EqDynamicParameter
{
public:
    EqMchbFlagDP(const QString &caption, int kind, const QString &tagName);

    QVariant value() const override;
    // Any non-zero number sets the bit, zero clears it; nothing for a value that is no
    // number (it must not clear the bit) or an unbound row.
    void setValue(const QVariant &value) override;
};

// MDTA sensor, bit 0: the sensor latches.
class EqMdtaRegimeTrgDP : public EqRegisterFieldDP
{
public:
    EqMdtaRegimeTrgDP(const QString &caption, int kind, const QString &tagName);
};

// MDTA sensor, bits 1-2: when the output signals.
class EqMdtaRegimeOutputDP : public EqRegisterFieldDP
{
public:
    EqMdtaRegimeOutputDP(const QString &caption, int kind, const QString &tagName);
};

// ZDVA gate valve, bits 0-1: the control type.
class EqZdvaRegimeZdvDP : public EqRegisterFieldDP
{
public:
    EqZdvaRegimeZdvDP(const QString &caption, int kind, const QString &tagName);
};

// ZDVA gate valve, bits 2-3: the outputs.
class EqZdvaRegimeOutDP : public EqRegisterFieldDP
{
public:
    EqZdvaRegimeOutDP(const QString &caption, int kind, const QString &tagName);
};

// ZDVA gate valve, bits 4-5: the inputs.
class EqZdvaRegimeInDP : public EqRegisterFieldDP
{
public:
    EqZdvaRegimeInDP(const QString &caption, int kind, const QString &tagName);
};

// ZDVA gate valve, bit 7: the input level that counts as tripped.
class EqZdvaRegimeLevelDP : public EqRegisterFieldDP
{
public:
    EqZdvaRegimeLevelDP(const QString &caption, int kind, const QString &tagName);

protected:
    // Setting the bit keeps any bits above bit 7; clearing it drops them, like the 8-bit
    // masks of the other fields.
    int withCode(int current, int code) const override;
};
