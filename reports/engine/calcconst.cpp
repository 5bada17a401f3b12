/*
 * Reads a number once in prepare(); the passes and rows have nothing left to compute.
 */
#include "reports/engine/calcconst.h"

CalcConst::CalcConst(QObject *parent) : CalcAbstract(parent) {}

bool CalcConst::prepare(const QString &text, ICaclStorage *, int &)
{
    bool ok = false;
    // The whole text must be a number: "2x" sets ok to false and the value to 0.
    m_value = text.toDouble(&ok);
    return ok;
}

bool CalcConst::firstPass(ICaclStorage *, QVector<QVariant> *)
{
    return true;
}

bool CalcConst::secondPass(ICaclStorage *, QVector<QVariant> *)
{
    return true;
}

QString CalcConst::description() const
{
    return QString::number(m_value, 'g', 6);
}

bool CalcConst::calcRow(ICaclStorage *)
{
    return true;
}
