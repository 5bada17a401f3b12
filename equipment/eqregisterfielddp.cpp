/*
 * Shows and changes single bit fields of a register that several rows share. Reading masks and
 * shifts the current register value into a code and looks up its text; writing checks the code,
 * merges it into the current value through withCode() and hands the whole register to the base
 * class. Because the merge starts from the current value, an unbound row neither shows nor writes
 * anything. The row classes differ in the constant description they pass, and the two for bit 7
 * also have write code of their own.
 */
#include "equipment/eqregisterfielddp.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/wemfunctions.h"

namespace {

// The fields. Every code the mask allows has a shown text, also a code the editor does
// not offer (code 3 of most two-bit fields).
const EqRegisterFieldDP::Field mchbRegime{
    0x03, 0, 0xFC, 3,
    {QStringLiteral("тип упр1"), QStringLiteral("тип упр2"), QStringLiteral("индикация"),
     QStringLiteral("эмуляция")},
    {QStringLiteral("0=тип упр1"), QStringLiteral("1=тип упр2"), QStringLiteral("2=индикация"),
     QStringLiteral("3=эмуляция")}};

// keepMask is the 8-bit complement of mask. If the two overlapped, the OR in withCode() would
// leave old bits standing; as it is, code 0 on register 0x01 gives 0x01 & 0xFE = 0 and the bit
// clears.
const EqRegisterFieldDP::Field mdtaTrigger{
    0x01, 0, 0xFE, 1,
    {QStringLiteral("Выключен"), QStringLiteral("Включен")},
    {QStringLiteral("0=Выключен"), QStringLiteral("1=Включен")}};

// Code 3 fits the mask, so it can be read and repeats the text of code 2, but a highestCode of 2
// keeps it from being written. Setting code 2 in 0x83 gives (2 << 1) | (0x83 & 0xF9) = 0x85.
const EqRegisterFieldDP::Field mdtaOutput{
    0x06, 1, 0xF9, 2,
    {QStringLiteral("Всегда"), QStringLiteral("При работе"), QStringLiteral("При включении или работе"),
     QStringLiteral("При включении или работе")},
    {QStringLiteral("0=Всегда"), QStringLiteral("1=При работе"), QStringLiteral("2=При включении или работе")}};

// The shown text of code 0 and its option text differ; each is used in its own place.
const EqRegisterFieldDP::Field zdvaControl{
    0x03, 0, 0xFC, 3,
    {QStringLiteral("Импульс до стработки"), QStringLiteral("Импульс до сработки с повтором"),
     QStringLiteral("Постоянный"), QStringLiteral("Импульс до стработки")},
    {QStringLiteral("0=Импульс до сработки"), QStringLiteral("1=Импульс до сработки с повтором"),
     QStringLiteral("2=Постоянный")}};

// Code 3 reads like code 0 here and is refused on writing. A register of 0x08 gives (0x08 & 0x0C)
// >> 2 = 2.
const EqRegisterFieldDP::Field zdvaOutputs{
    0x0C, 2, 0xF3, 2,
    {QStringLiteral("Два канала"), QStringLiteral("Один канал"), QStringLiteral("Не используется"),
     QStringLiteral("Два канала")},
    {QStringLiteral("0=Два канала"), QStringLiteral("1=Один канал"), QStringLiteral("2=Не используется")}};

// The codes differ from those of the outputs: one channel is 2 here and 1 there, so the two text
// lists cannot be shared.
const EqRegisterFieldDP::Field zdvaInputs{
    0x30, 4, 0xCF, 2,
    {QStringLiteral("Два канала"), QStringLiteral("Двойной"), QStringLiteral("Один канал"),
     QStringLiteral("Два канала")},
    {QStringLiteral("0=Два канала"), QStringLiteral("1=Двойной"), QStringLiteral("2=Один канал")}};

// Mask and shift serve reading; writing goes through EqZdvaRegimeLevelDP::withCode(), which does
// not use keepMask.
const EqRegisterFieldDP::Field zdvaLevel{
    0x80, 7, 0x7F, 1,
    {QStringLiteral("По нулю"), QStringLiteral("По единице")},
    {QStringLiteral("0=По нулю"), QStringLiteral("1=По единице")}};

// Serves both setValue() versions. It only logs, so the caller must return by itself before
// anything is queued.
void logRefusal(const EqDynamicParameter &row, const QVariant &value, const QString &sender)
{
    logWarning(QStringLiteral("%1 (%2): \"%3\" is no code of the field, nothing written")
                   .arg(filetext::cut(row.caption()), filetext::cut(row.tagName()), filetext::cut(value.toString())),
               sender);
}

} // namespace

// The description is held by reference and must outlive the row; the constants above last until
// the program ends.
EqRegisterFieldDP::EqRegisterFieldDP(const QString &caption, int kind, const QString &tagName,
                                     const Field &field)
    : EqDynamicParameter(caption, kind, tagName)
    , m_field(field)
{
}

int EqRegisterFieldDP::fieldCode() const
{
    // Masking first leaves no bit above bit 7, so the shift works on a non-negative number even
    // when the register value is negative.
    return (currentValue() & m_field.mask) >> m_field.shift;
}

QVariant EqRegisterFieldDP::value() const
{
    if (!isBound())
        return QVariant();
    return m_field.texts.value(fieldCode());
}

QVariant EqRegisterFieldDP::editValue() const
{
    if (!isBound())
        return QVariant();
    return fieldCode();
}

QVariant EqRegisterFieldDP::valueOptions() const
{
    return m_field.options;
}

void EqRegisterFieldDP::setValue(const QVariant &value)
{
    if (!isBound())
        return;
    int code = 0;
    // The range is checked here because withCode() does not mask the code: a 4 shifted into bits
    // 2-3 would set bit 4 of the neighbouring field.
    if (!textToInt(value, &code) || code < 0 || code > m_field.highestCode) {
        logRefusal(*this, value, WEM_SENDER);
        return;
    }
    // The qualified call reaches the base class's write; a plain setValue() would enter this
    // method again.
    EqDynamicParameter::setValue(withCode(currentValue(), code));
}

int EqRegisterFieldDP::withCode(int current, int code) const
{
    return (code << m_field.shift) | (current & m_field.keepMask);
}

EqMchbRegimeDP::EqMchbRegimeDP(const QString &caption, int kind, const QString &tagName)
    : EqRegisterFieldDP(caption, kind, tagName, mchbRegime)
{
}

EqMchbFlagDP::EqMchbFlagDP(const QString &caption, int kind, const QString &tagName)
    : EqDynamicParameter(caption, kind, tagName)
{
}

QVariant EqMchbFlagDP::value() const
{
    if (!isBound())
        return QVariant();
    return (currentValue() & 0x80) ? 1 : 0;
}

void EqMchbFlagDP::setValue(const QVariant &value)
{
    if (!isBound())
        return;
    int number = 0;
    if (!textToInt(value, &number)) {
        logRefusal(*this, value, WEM_SENDER);
        return;
    }
    // Setting the bit turns 0x05 into 0x85, clearing it gives 0x05 back. Clearing also drops bits
    // above bit 7, setting keeps them.
    queueInt(number != 0 ? currentValue() | 0x80 : currentValue() & 0x7F);
}

EqMdtaRegimeTrgDP::EqMdtaRegimeTrgDP(const QString &caption, int kind, const QString &tagName)
    : EqRegisterFieldDP(caption, kind, tagName, mdtaTrigger)
{
}

EqMdtaRegimeOutputDP::EqMdtaRegimeOutputDP(const QString &caption, int kind, const QString &tagName)
    : EqRegisterFieldDP(caption, kind, tagName, mdtaOutput)
{
}

EqZdvaRegimeZdvDP::EqZdvaRegimeZdvDP(const QString &caption, int kind, const QString &tagName)
    : EqRegisterFieldDP(caption, kind, tagName, zdvaControl)
{
}

EqZdvaRegimeOutDP::EqZdvaRegimeOutDP(const QString &caption, int kind, const QString &tagName)
    : EqRegisterFieldDP(caption, kind, tagName, zdvaOutputs)
{
}

EqZdvaRegimeInDP::EqZdvaRegimeInDP(const QString &caption, int kind, const QString &tagName)
    : EqRegisterFieldDP(caption, kind, tagName, zdvaInputs)
{
}

EqZdvaRegimeLevelDP::EqZdvaRegimeLevelDP(const QString &caption, int kind, const QString &tagName)
    : EqRegisterFieldDP(caption, kind, tagName, zdvaLevel)
{
}

// With a current value of 0x105, code 1 gives 0x185 and code 0 gives 0x05; the base version would
// give 0x85 for code 1.
int EqZdvaRegimeLevelDP::withCode(int current, int code) const
{
    return code ? current | 0x80 : current & 0x7F;
}
