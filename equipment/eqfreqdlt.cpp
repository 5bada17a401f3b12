/*
 * Mirrors the registers of a frequency converter in one binding each and derives from them the
 * categories and texts that pictures and panels show. A refresh exchanges the bindings with the
 * provider and then recomputes the two categories; the getters read only these stored copies. Run
 * and direction commands change bits of the last command word read and queue the result, while the
 * set point and fault commands queue plain values. The writes go out during a later refresh, so a
 * command has no effect on the drive until then.
 */
#include "equipment/eqfreqdlt.h"

#include "equipment/eqdynamicparameter.h"
#include "equipment/eqdynamicparameters.h"
#include "providers/comm/iwemcurrenttag.h"

namespace {

// Indexed by the Tag enum, so both must keep the same order and length; swapping two entries in
// one of them alone would bind registers to each other's tags without any error.
const char *const freqSuffixes[] = {"SYSTEM.NetAddr", "Reg.R2103", "Reg.R2104", "Reg.R210A", "Reg.R2109",
                                    "Reg.R2100",      "Reg.R2101", "Reg.R2002", "Reg.R2001", "Reg.R2000"};

} // namespace

EqFreqDlt::EqFreqDlt(QObject *parent)
    : EqMachine(parent)
{
    for (int i = 0; i < TagCount; ++i) {
        const QString suffix = QLatin1String(freqSuffixes[i]);
        // The set point is a value the drive keeps; the command word and the fault command
        // are commands.
        const TagUse use = i == R2000 || i == R2002 ? CommandTag : i == R2001 ? ReadWriteTag : ReadTag;
        // The name is passed as a function, so the tag base is read when the name is asked for and
        // not at construction. The suffix is captured by value because the local is gone by then.
        declareTag(&m_tags[i], use, [this, suffix] { return cachedTagBase() + suffix; });
    }
}

QString EqFreqDlt::tagName(Tag tag) const
{
    return cachedTagBase() + QLatin1String(freqSuffixes[tag]);
}

QString EqFreqDlt::commandWordTagName() const
{
    return tagName(R2000);
}

QString EqFreqDlt::faultCommandTagName() const
{
    return tagName(R2002);
}

QString EqFreqDlt::frequencyTagName() const
{
    return tagName(R2001);
}

QString EqFreqDlt::tagBase() const
{
    return composeTagBase(QStringLiteral("."));
}

int EqFreqDlt::runState() const
{
    // The fault code goes first: a drive whose status word still says running reports 4 while
    // R2100 is not 0. Waiting, run category 2, counts as 0 here.
    if (m_tags[R2100].value != 0)
        return 4;
    return m_runCategory == 1 ? 1 : 0;
}

bool EqFreqDlt::isBlocked() const
{
    return false;
}

void EqFreqDlt::refreshState()
{
    // A provider that is not ready resets the bindings: the command word must be read
    // again before a command is computed from it, and the picture and the panel show
    // the reset registers, not the run of a drive nobody sees any more.
    if (!tagsReady()) {
        updateCategories();
        return;
    }
    IWemCurrentTag *tags = currentTag();
    if (!m_tags[NetAddr].isFound())
        lookUpAgain(&m_tags[NetAddr]);
    else
        m_tags[NetAddr].exchange(tags, false);
    // The enum order is the exchange order. NetAddr is 0 and was handled above; R2000 stands last,
    // so a set point queued together with a run command has its turn before it. The flag is true
    // for the three registers that commands write.
    for (int i = R2103; i < TagCount; ++i) {
        if (lookUpAgain(&m_tags[i]))
            m_tags[i].exchange(tags, i == R2000 || i == R2001 || i == R2002);
    }
    updateCategories();
}

void EqFreqDlt::updateCategories()
{
    static const int runCategories[] = {0, 1, 2, 1};
    static const int directionCategories[] = {0, 1, 2, 1};
    // Status 0x1B has run bits 3 and direction bits 3, which gives run category 1 and direction
    // category 1. Status 0x12 has run bits 2, so the drive is waiting, and with bit 0 clear the
    // direction category stays as it was. Run bits 1, still stopping, count as running.
    const int status = m_tags[R2101].value;
    m_runCategory = runCategories[status & 3];
    // Stopped, the drive keeps the direction of its last run.
    if (status & 1)
        m_directionCategory = directionCategories[(status >> 3) & 3];
}

QString EqFreqDlt::statusText() const
{
    // Indexed by the raw run bits, so the text tells stopping (1) from running (3), which the run
    // category merges.
    static const char *const texts[] = {"Стоп", "Останов", "Ожидание", "Работа"};
    return QString::fromUtf8(texts[m_tags[R2101].value & 3]);
}

QString EqFreqDlt::directionText() const
{
    static const char *const texts[] = {"Вперед", "Смена на аверс", "Смена на реверс", "Назад"};
    const int status = m_tags[R2101].value;
    if (!(status & 1))
        return QString();
    return QString::fromUtf8(texts[(status >> 3) & 3]);
}

QString EqFreqDlt::faultText() const
{
    return faultText(m_tags[R2100].value);
}

QString EqFreqDlt::faultText(int code)
{
    // The position is the fault code, so the empty entries 36 to 39 must stay to keep later codes
    // in place: 12 gives "Ground Fault" and 42, the last, gives "ACL".
    static const char *const texts[] = {
        "",              "Over Current",   "Over Voltage", "IGBT Overheat", "-----",       "Overload",
        "Overload1",     "Overload2",      "External Fault", "ocA",         "ocD",         "ocN",
        "Ground Fault",  "Low voltage",    "Phase loss",   "Base block",    "cFA",         "codE",
        "CF-1.0",        "CF-2.0",         "HPF1",         "HPF2",          "HPF3",        "HPF4",
        "U-phase err",   "V-phase err",    "W-phase err",  "DCBUS err",     "IGBT overheat", "----",
        "cF1.1",         "cF2.1",          "ACI signal err", "---",         "PtC1",        "PGEr",
        "",              "",               "",             "",              "CP10",        "dEb",
        "ACL",
    };
    constexpr int count = int(sizeof(texts) / sizeof(texts[0]));
    // A code beyond the table, such as 43, has no text, yet runState still reports it as a fault.
    if (code < 0 || code >= count)
        return QString();
    return QString::fromLatin1(texts[code]);
}

QString EqFreqDlt::referenceFrequencyText() const
{
    return QString::number(m_tags[R2001].value);
}

QString EqFreqDlt::outputFrequencyText() const
{
    return QString::number(m_tags[R2103].value);
}

QString EqFreqDlt::currentText() const
{
    return QString::number(m_tags[R2104].value);
}

QString EqFreqDlt::voltageText() const
{
    return QString::number(m_tags[R2109].value);
}

QString EqFreqDlt::temperatureText() const
{
    return QString::number(m_tags[R210A].value);
}

QString EqFreqDlt::netAddressText() const
{
    return QString::number(m_tags[NetAddr].value);
}

void EqFreqDlt::commandRun()
{
    // The mask drops the old run request before the new one is set: 0x21 (reverse, stop) becomes
    // 0x22 (reverse, run).
    m_tags[R2000].queueWrite((m_tags[R2000].value & 0x30) | 2);
}

void EqFreqDlt::commandStop()
{
    m_tags[R2000].queueWrite((m_tags[R2000].value & 0x30) | 1);
}

void EqFreqDlt::commandForward()
{
    // The old direction must go first: 0x22 becomes 0x12, whereas setting 0x10 on the unmasked
    // word would give 0x32 with both direction requests.
    m_tags[R2000].queueWrite((m_tags[R2000].value & 3) | 0x10);
}

void EqFreqDlt::commandReverse()
{
    m_tags[R2000].queueWrite((m_tags[R2000].value & 3) | 0x20);
}

void EqFreqDlt::commandExternalFault()
{
    m_tags[R2002].queueWrite(1);
}

void EqFreqDlt::commandReset()
{
    m_tags[R2002].queueWrite(2);
}

void EqFreqDlt::setFrequency(int value)
{
    m_tags[R2001].queueWrite(value);
}

void EqFreqDlt::declareParameters(EqDynamicParameters *table)
{
    if (!table)
        return;
    table->append(new EqDynamicParameter(settingsHeading(), EqDynamicParameter::HeadingRow, QString()));
    // The last caption is "R210a", with a small a; the providers look names up ignoring
    // case, so its tag is the register "Reg.R210A" that the refresh reads.
    const char *const registers[] = {"2000", "2001", "2002", "2100", "2101",
                                     "2102", "2103", "2104", "2109", "210a"};
    // Rows store their full tag name for good, so a table declared before the base changes keeps
    // the old names.
    const QString base = cachedTagBase();
    for (const char *number : registers) {
        const QString caption = QStringLiteral("R") + QLatin1String(number);
        table->append(
            new EqDynamicParameter(caption, EqDynamicParameter::IntegerRow, base + QStringLiteral("Reg.") + caption));
    }
}

QList<ComponentProblem> EqFreqDlt::problems(int kind)
{
    QList<ComponentProblem> found;
    if (kind == 0 || kind == 3) {
        const struct
        {
            Tag tag;
            const char *label;
        } reported[] = {{R2000, "_Reg2000"}, {NetAddr, "_NetAddr"}};
        for (const auto &r : reported) {
            if (m_tags[r.tag].index == EqTagBinding::Absent)
                found.append({fullName(), cachedTagBase() + QLatin1String(r.label), QStringLiteral("Тэг потерян"),
                              QString()});
        }
    }
    if (kind == 0 || kind == 2)
        found += tagProblems(2); // the missing provider alone
    return found;
}
