#pragma once

#include "reports/arithmetic/arithmeticabstract.h"

// A named value of a formula, which the host sets in the storage.
class ArithmeticVar : public ArithmeticAbstract
{
    Q_OBJECT
public:
    explicit ArithmeticVar(QObject *parent = nullptr);

    // Enters the name into the storage; false without one.
    bool setExpression(const QString &name, IArithmeticStorage *storage) override;
    bool calc() override;
    void dump(QStringList &lines, const QString &indent) const override;
    QString description() const override;
    QString operandName() const override { return m_name; }

private:
    QString m_name;
    IArithmeticStorage *m_storage = nullptr;
};
