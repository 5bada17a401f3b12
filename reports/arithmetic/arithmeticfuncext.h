#pragma once

#include "reports/arithmetic/arithmeticfunction.h"

// A call of an outside function: the host computes it and sets its value in the storage
// under the call's key, the name and the arguments joined by "," without blanks
// ("MAX( a, b )" is "MAX,a,b").
class ArithmeticFuncExt : public ArithmeticFunction
{
    Q_OBJECT
public:
    explicit ArithmeticFuncExt(QObject *parent = nullptr);

    bool setFunction(const QString &callText, IArithmeticStorage *storage) override;
    bool calc() override;
    void dump(QStringList &lines, const QString &indent) const override;
    QString description() const override;
    QString operandName() const override { return m_key; }
    QString key() const { return m_key; }

private:
    QString m_key;
    IArithmeticStorage *m_storage = nullptr;
};
