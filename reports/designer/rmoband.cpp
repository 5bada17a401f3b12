/*
 * Binds a node to one RpBand and builds its rows from the band's graphic objects.
 */
#include "reports/designer/rmoband.h"

#include "reports/engine/rpband.h"

RMOBand::RMOBand(QObject *parent) : RMOBandAbstract(parent) {}

void RMOBand::setReportObject(QObject *object)
{
    // An object of another class gives null, which leaves the node unbound with no rows.
    m_band = qobject_cast<RpBand *>(object);
    clearChildren();
    appendChildNodes(graphicObjectsOf(m_band));
    emit childListChanged();
}

QStringList RMOBand::childClassNames() const
{
    static const QStringList names{QStringLiteral("RpMemo"), QStringLiteral("RpShape")};
    return names;
}

bool RMOBand::isConsistent() const
{
    if (!m_band)
        return false;
    const QList<QObject *> objects = graphicObjectsOf(m_band);
    // The count is compared first, so an added or missing object is enough to fail.
    return childCount() == objects.size() && childrenShow(objects);
}

void RMOBand::bind(RpBand *band)
{
    m_band = band;
}

RpBand *RMOBand::band() const
{
    return m_band.data();
}
