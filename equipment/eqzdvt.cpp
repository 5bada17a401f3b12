/*
 * Maps the direction numbers of a diverter valve to its list of names, and turns a chosen number
 * into a queued control value. Number 0 is reserved, so direction i is entry i - 1 of the list
 * throughout, and the length of the list decides which commands are accepted and how many settings
 * rows appear.
 */
#include "equipment/eqzdvt.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "equipment/eqdynamicparameter.h"
#include "equipment/eqdynamicparameters.h"

EqZDVT::EqZDVT(QObject *parent)
    : EqValve(parent)
{
}

QString EqZDVT::directionText(int index, bool commandForm) const
{
    if (index == 0)
        return commandForm ? QStringLiteral("Авто") : QStringLiteral("Среднее");
    // The upper bound is inclusive: with 3 names, index 3 gives the last name and 4 an empty text.
    if (index < 0 || index > m_directionNames.size())
        return QString();
    return m_directionNames.at(index - 1);
}

bool EqZDVT::setDirection(int index)
{
    if (index < 0 || index >= directionCount()) {
        logWarning(QStringLiteral("%1: no direction %2, nothing sent").arg(filetext::cut(fullName())).arg(index), WEM_SENDER);
        return false;
    }
    // The number is the whole control word; no bits of the value last read are merged in.
    queueControl(index);
    return true;
}

bool EqZDVT::isManual() const
{
    return controlValue() != 0;
}

QString EqZDVT::tagBase() const
{
    return composeTagBase(QStringLiteral(".ZDVT_"));
}

void EqZDVT::declareParameters(EqDynamicParameters *table)
{
    if (!table)
        return;
    const QString heading = settingsHeading() + QStringLiteral(" - направление: ");
    const QString base = cachedTagBase();
    // The loop counts from 1 because j also goes into the tag names: direction 2 uses "_Chnl2Out"
    // and "_Chnl2In".
    for (int j = 1; j <= m_directionNames.size(); ++j) {
        table->append(new EqDynamicParameter(heading + m_directionNames.at(j - 1), EqDynamicParameter::HeadingRow,
                                             QString()));
        table->append(new EqDynamicParameter(QStringLiteral("Управление"), EqDynamicParameter::ChannelRow,
                                             base + QStringLiteral("_Chnl%1Out").arg(j)));
        table->append(new EqDynamicParameter(QStringLiteral("Датчик"), EqDynamicParameter::ChannelRow,
                                             base + QStringLiteral("_Chnl%1In").arg(j)));
    }
}
