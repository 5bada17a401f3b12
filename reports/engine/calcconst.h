/*
 * Declares the constant operand, whose value is settled by prepare() and stays the same through
 * rows and passes, so these steps need neither storage nor cache.
 */
#pragma once

#include "reports/engine/calcabstract.h"
#include "reports/engine/ireportcalc.h"

// A number of an expression, read in the locale-independent form ("2.5", "1e5").
class CalcConst : public CalcAbstract, public IReportCalc
{
    Q_OBJECT
    Q_INTERFACES(IReportCalc)
public:
    explicit CalcConst(QObject *parent = nullptr);

    IReportCalc *reportCalc() override { return this; }
    bool prepare(const QString &text, ICaclStorage *storage, int &cacheCounter) override;
    // Must leave the number alone: prepare() is what reads it from the text, and a new run does
    // not change it.
    void clear() override {}
    bool firstPass(ICaclStorage *storage, QVector<QVariant> *cache) override;
    bool secondPass(ICaclStorage *storage, QVector<QVariant> *cache) override;
    QVariant value() const override { return m_value; }
    QString description() const override;
    bool calcRow(ICaclStorage *storage) override;

private:
    double m_value = 0.0;
};
