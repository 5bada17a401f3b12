#pragma once

#include "reports/engine/calcabstract.h"
#include "reports/engine/ireportcalc.h"

// SUM(field, data set): the running total of a field over the rows of a data set that the
// storage has stepped through since the start of the run. Its text is the field name, a
// comma and the data-set name; without the comma the data-set name is empty, no data
// set takes it and it stays 0.
class CalcAggSum : public CalcAbstract, public IReportCalc
{
    Q_OBJECT
    Q_INTERFACES(IReportCalc)
public:
    explicit CalcAggSum(QObject *parent = nullptr);

    IReportCalc *reportCalc() override { return this; }
    bool prepare(const QString &text, ICaclStorage *storage, int &cacheCounter) override;
    void clear() override;
    bool firstPass(ICaclStorage *storage, QVector<QVariant> *cache) override;
    bool secondPass(ICaclStorage *storage, QVector<QVariant> *cache) override;
    QVariant value() const override { return m_sum; }
    QString description() const override;
    bool calcRow(ICaclStorage *storage) override;

    QString fieldName() const { return m_fieldName; }
    QString dataSetName() const { return m_dataSetName; }

private:
    double m_sum = 0.0;
    QString m_fieldName;
    QString m_dataSetName;
};

// A new SUM node when the name is exactly "SUM", else nullptr.
CalcAggSum *createCalcAggSum(const QString &functionName, QObject *parent);
