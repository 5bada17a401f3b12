/*
 * Declares a parameter whose value is an int, given to query texts as decimal digits.
 */
#pragma once

#include "reports/engine/rpparameter.h"

// An integer parameter.
class RpPrmInt : public RpParameter
{
    Q_OBJECT
    Q_PROPERTY(int val READ val WRITE setVal NOTIFY valChanged)
public:
    Q_INVOKABLE explicit RpPrmInt(QObject *parent = nullptr);

    int val() const { return m_val; }

    QVariant value() const override;
    void setValue(const QVariant &value) override;
    QString valueText() const override;

public slots:
    void setVal(int val);

signals:
    // Comes after the new number is stored, so a slot may read val().
    void valChanged(int val);

private:
    int m_val = 0;
};
