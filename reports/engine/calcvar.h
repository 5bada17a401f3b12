#pragma once

#include "reports/engine/calcabstract.h"
#include "reports/engine/ireportcalc.h"

// A name of an expression whose value the storage gives. A name whose value is fixed at
// layout time keeps it in a slot of the cell's cache during the first pass and shows it
// in the second; the others (the page count) are read again in the second pass.
class CalcVar : public CalcAbstract, public IReportCalc
{
    Q_OBJECT
    Q_INTERFACES(IReportCalc)
public:
    explicit CalcVar(QObject *parent = nullptr);

    IReportCalc *reportCalc() override { return this; }
    bool prepare(const QString &text, ICaclStorage *storage, int &cacheCounter) override;
    void clear() override;
    bool firstPass(ICaclStorage *storage, QVector<QVariant> *cache) override;
    bool secondPass(ICaclStorage *storage, QVector<QVariant> *cache) override;
    QVariant value() const override { return m_value; }
    QString description() const override;
    bool calcRow(ICaclStorage *storage) override;

    QString name() const { return m_name; }
    // -1: no cache slot.
    int cacheIndex() const { return m_cacheIndex; }

private:
    bool fetch(ICaclStorage *storage, QVector<QVariant> *cache);

    QString m_name;
    int m_cacheIndex = -1;
    QVariant m_value = 0;
};
