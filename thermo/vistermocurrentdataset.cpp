/*
 * Walks a sorted list of suspension names while reading their temperatures at the moment a field
 * is asked for. first must run before the other steps, as it builds the list from the linked silos
 * and makes row 0 current; next and eof only move along and test that list.
 */
#include "thermo/vistermocurrentdataset.h"

#include "thermo/eqtermosk.h"

#include <QRegularExpression>

#include <algorithm>

VisTermoCurrentDataset::VisTermoCurrentDataset(QObject *parent)
    : QObject(parent)
{
}

void VisTermoCurrentDataset::setEquipment(const WemLinkList &links)
{
    bool same = links.size() == m_equipment.size();
    // Links are compared by the object they lead to, in order; the same silos in another order
    // count as a change.
    for (int i = 0; same && i < links.size(); ++i)
        same = links.at(i).object() == m_equipment.at(i).object();
    if (!same)
        m_equipment = links;
}

void VisTermoCurrentDataset::first(QString &)
{
    m_rows.clear();
    for (const WemLink &link : qAsConst(m_equipment)) {
        if (auto *silo = qobject_cast<EqTermoSK *>(link.object()))
            m_rows.append(silo->pdvNames());
    }
    // Plain text order, case counted: П1, П10, П2.
    std::sort(m_rows.begin(), m_rows.end());
    m_row = 0;
}

bool VisTermoCurrentDataset::next(QString &)
{
    ++m_row;
    return m_row < m_rows.size();
}

bool VisTermoCurrentDataset::eof(QString &)
{
    return m_row >= m_rows.size();
}

QVariant VisTermoCurrentDataset::value(const QString &fieldName, QString &)
{
    if (m_row < 0 || m_row >= m_rows.size())
        return QVariant();
    const QString name = m_rows.at(m_row);
    if (fieldName == QLatin1String("PDVN"))
        return name;
    static const QRegularExpression sensorField(QStringLiteral("^T([+-]?\\d+)$"));
    const QRegularExpressionMatch match = sensorField.match(fieldName);
    bool isNumber = false;
    const int sensor = match.hasMatch() ? match.captured(1).toInt(&isNumber) : 0;
    // A sensor number too large for int ends here too, since toInt then reports failure.
    if (!isNumber)
        return QStringLiteral("?");
    for (const WemLink &link : qAsConst(m_equipment)) {
        auto *silo = qobject_cast<EqTermoSK *>(link.object());
        // Fields count sensors from 1 and silos from 0: "T1" asks for sensor 0. The first silo
        // that lists the name answers.
        if (silo && silo->pdvNames().contains(name))
            return QString::number(double(silo->temperature(name, sensor - 1)), 'f', 1);
    }
    return QStringLiteral("?");
}
