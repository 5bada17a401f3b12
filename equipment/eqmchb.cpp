/*
 * Commands and watches one machine through bindings for its state, feedback, control and blocking
 * tags. A refresh reads the tags and sends queued writes; state, mode and blocking are decoded
 * from the stored values whenever they are asked for. Mode and alarm commands replace their own
 * bits in the last control value read, so "_Control" must have been read before they are used. The
 * settings rows bind to their tags by themselves.
 */
#include "equipment/eqmchb.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "equipment/eqdynamicparameter.h"
#include "equipment/eqdynamicparameters.h"
#include "equipment/eqregisterfielddp.h"

EqMCHB::EqMCHB(QObject *parent)
    : EqMachine(parent)
{
    // Declaration order is the order of the problems check; the refresh has its own.
    declareSuffixTag(&m_sost, QStringLiteral("_Sost"), ReadTag);
    declareSuffixTag(&m_plata, QStringLiteral("_Plata"), ReadTag);
    declareSuffixTag(&m_control, QStringLiteral("_Control"), CommandTag);
    declareSuffixTag(&m_blok, QStringLiteral("_Blok"), CommandTag);
    declareSuffixTag(&m_channel1, QStringLiteral("_Channel1"), LookUpTag);
}

int EqMCHB::runState() const
{
    // The controller's codes are not the categories returned: code 4 gives 2 (alarm) and code 8
    // gives 4 (fault).
    switch (m_sost.value) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2: // starting
    case 3: // stopping
    case 5: // suspended
    case 7: // stopped, phase input on
        return 3;
    case 4:
    case 6:
        return 2;
    default: // 8 wrong module address, and codes the controller does not send
        return 4;
    }
}

int EqMCHB::controlMode() const
{
    // Bit 1 matters only with bit 0 set: 0x43 gives manual on, 0x42 automatic.
    switch (m_control.value & 0x03) {
    case 0x01:
        return ManualOffMode;
    case 0x03:
        return ManualOnMode;
    default:
        return AutomaticMode;
    }
}

bool EqMCHB::isBlocked() const
{
    return m_blok.value != 0;
}

bool EqMCHB::isManual() const
{
    return (m_control.value & 0x01) != 0;
}

void EqMCHB::setControlMode(int mode)
{
    // Bits 2-3 are dropped too, so a mode change does not repeat an earlier reset or alarm
    // request: from 0x46, manual on queues 0x43.
    const int kept = m_control.value & 0xF0;
    switch (mode) {
    case AutomaticMode:
        queueControl(kept);
        return;
    case ManualOffMode:
        queueControl(kept | 0x01);
        return;
    case ManualOnMode:
        queueControl(kept | 0x03);
        return;
    default:
        logWarning(QStringLiteral("%1: no control mode %2, nothing sent").arg(filetext::cut(fullName())).arg(mode), WEM_SENDER);
    }
}

void EqMCHB::requestAlarmReset()
{
    // Clearing bits 2-3 first keeps the two requests exclusive while the mode bits survive: 0x4B
    // becomes 0x47.
    queueControl((m_control.value & 0xF3) | 0x04);
}

void EqMCHB::requestManualAlarm()
{
    queueControl((m_control.value & 0xF3) | 0x08);
}

void EqMCHB::setControlBlocked(int value)
{
    // The register is written whole, so unlike the "_Control" commands this does not build on the
    // value read.
    m_blok.queueWrite(value);
}

void EqMCHB::queueControl(int value)
{
    m_control.queueWrite(value);
}

QString EqMCHB::tagBase() const
{
    return composeTagBase(QStringLiteral(".MCHB_"));
}

void EqMCHB::declareParameters(EqDynamicParameters *table)
{
    if (!table)
        return;
    const QString base = cachedTagBase();
    table->append(new EqDynamicParameter(settingsHeading(), EqDynamicParameter::HeadingRow, QString()));
    table->append(new EqDynamicParameter(QStringLiteral("Канал управления 1"), EqDynamicParameter::ChannelRow,
                                         base + QStringLiteral("_Channel1")));
    table->append(new EqDynamicParameter(QStringLiteral("Канал управления 2"), EqDynamicParameter::ChannelRow,
                                         base + QStringLiteral("_Channel2")));
    table->append(new EqDynamicParameter(QStringLiteral("Время запуска, с"), EqDynamicParameter::IntegerRow,
                                         base + QStringLiteral("_TimeStart")));
    table->append(new EqDynamicParameter(QStringLiteral("Время останова, с"), EqDynamicParameter::IntegerRow,
                                         base + QStringLiteral("_TimeStop")));
    // This row and the next share the "_Flags" register, each through a subclass for its own
    // field.
    table->append(new EqMchbFlagDP(QStringLiteral("Положительное значение контроля"),
                                   EqDynamicParameter::IntegerRow, base + QStringLiteral("_Flags")));
    table->append(new EqMchbRegimeDP(QStringLiteral("Режим"), EqDynamicParameter::EnumerationRow,
                                     base + QStringLiteral("_Flags")));
}

void EqMCHB::refreshState()
{
    // Nothing needs recomputing here, since no category is stored apart from the bindings.
    if (!tagsReady())
        return;
    refreshTag(&m_sost);
    refreshTag(&m_plata);
    refreshTag(&m_blok);
    refreshTag(&m_control);
    refreshTag(&m_channel1);
}
