#pragma once

#include "reports/arithmetic/arithmeticfunction.h"

// PI(): π to the full precision of a double; any arguments are ignored.
class ArithmeticFuncPi : public ArithmeticFunction
{
    Q_OBJECT
public:
    explicit ArithmeticFuncPi(QObject *parent = nullptr);

    bool setFunction(const QString &callText, IArithmeticStorage *storage) override;
    bool calc() override;
    void dump(QStringList &lines, const QString &indent) const override;
    QString description() const override;
    QString operandName() const override { return QStringLiteral("PI()"); }
};
