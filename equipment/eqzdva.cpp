/*
 * Translates between the numbers in a gate valve's tags and what an operator sees or chooses.
 * State codes become texts with the valve's own position names, and the two low bits of the
 * control word become a mode and back. A chosen mode is merged into the control value last read
 * and queued through EqValve, which sends it at a later refresh. The settings rows are built from
 * the same tag base and position names.
 */
#include "equipment/eqzdva.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "equipment/eqdynamicparameter.h"
#include "equipment/eqdynamicparameters.h"
#include "equipment/eqregisterfielddp.h"

EqZDVA::EqZDVA(QObject *parent)
    : EqValve(parent)
{
}

QString EqZDVA::closedName() const
{
    // An empty stored name counts as not set, so setting an empty text brings the default back.
    return m_closedName.isEmpty() ? QStringLiteral("Закрыто") : m_closedName;
}

QString EqZDVA::openedName() const
{
    return m_openedName.isEmpty() ? QStringLiteral("Открыто") : m_openedName;
}

QString EqZDVA::stateText(int code) const
{
    const QString waiting = QStringLiteral("Ожидание \"%1\"");
    // Both waiting texts carry the awaited position: codes 0 and 2 wait for closed, 4 and 5 for
    // opened. Code 5 with the default names gives Ожидание "Открыто".
    switch (code) {
    case 0:
    case 2:
        return waiting.arg(closedName());
    case 1:
        return closedName();
    case 3:
    case 7:
        return QStringLiteral("Ошибка");
    case 4:
    case 5:
        return waiting.arg(openedName());
    case 6:
        return openedName();
    case 8:
        return QStringLiteral("Ошибка адреса");
    default:
        return QStringLiteral("???");
    }
}

int EqZDVA::controlMode() const
{
    // The other bits are masked off first, so 0x52 reads as 0x02, the manual closed mode.
    switch (controlValue() & 0x03) {
    case 0x01:
        return ManualOffMode;
    case 0x02:
        return ManualClosedMode;
    case 0x03:
        return ManualOpenMode;
    default:
        return AutomaticMode;
    }
}

void EqZDVA::setControlMode(int mode)
{
    // Indexed by mode, so the order must follow ControlMode; the range check below keeps the index
    // within the four entries.
    static const int bits[] = {0x00, 0x01, 0x03, 0x02};
    if (mode < AutomaticMode || mode > ManualClosedMode) {
        logWarning(QStringLiteral("%1: no control mode %2, nothing sent").arg(filetext::cut(fullName())).arg(mode), WEM_SENDER);
        return;
    }
    // With 0x5A last read, mode 2 queues 0x50 | 0x03 = 0x53. The base is the value read, not one
    // still queued, so a second call before the refresh does not build on the first.
    queueControl((controlValue() & 0xF0) | bits[mode]);
}

bool EqZDVA::isManual() const
{
    return (controlValue() & 0x03) != 0;
}

QString EqZDVA::tagBase() const
{
    return composeTagBase(QStringLiteral(".ZDVA_"));
}

void EqZDVA::declareParameters(EqDynamicParameters *table)
{
    if (!table)
        return;
    const QString base = cachedTagBase();
    const QString control = QStringLiteral("Канал управления: %1");
    const QString sensor = QStringLiteral("Канал датчика: %1");
    // Channel 1 belongs to the open direction, channel 2 to the closed one.
    table->append(new EqDynamicParameter(settingsHeading(), EqDynamicParameter::HeadingRow, QString()));
    table->append(new EqDynamicParameter(control.arg(closedName()), EqDynamicParameter::ChannelRow,
                                         base + QStringLiteral("_Chnl2Out")));
    table->append(new EqDynamicParameter(control.arg(openedName()), EqDynamicParameter::ChannelRow,
                                         base + QStringLiteral("_Chnl1Out")));
    table->append(new EqDynamicParameter(sensor.arg(closedName()), EqDynamicParameter::ChannelRow,
                                         base + QStringLiteral("_Chnl2In")));
    table->append(new EqDynamicParameter(sensor.arg(openedName()), EqDynamicParameter::ChannelRow,
                                         base + QStringLiteral("_Chnl1In")));
    table->append(new EqDynamicParameter(QStringLiteral("Время попыток подачи сигнала управления, с"),
                                         EqDynamicParameter::IntegerRow, base + QStringLiteral("_TimeOut")));
    table->append(new EqDynamicParameter(QStringLiteral("Время после которого отображать аварию, с"),
                                         EqDynamicParameter::IntegerRow, base + QStringLiteral("_DlyAlarm")));
    // The four rows below share this one tag; their row classes, not the tag name, tell the fields
    // apart.
    const QString flags = base + QStringLiteral("_Flags");
    table->append(new EqZdvaRegimeZdvDP(QStringLiteral("Тип управления"), EqDynamicParameter::EnumerationRow, flags));
    table->append(new EqZdvaRegimeOutDP(QStringLiteral("Режим выходов"), EqDynamicParameter::EnumerationRow, flags));
    table->append(new EqZdvaRegimeInDP(QStringLiteral("Режим входов"), EqDynamicParameter::EnumerationRow, flags));
    table->append(new EqZdvaRegimeLevelDP(QStringLiteral("Сработка входа"), EqDynamicParameter::EnumerationRow, flags));
}
