#pragma once

#include "reports/arithmetic/arithmeticabstract.h"

// A number of a formula; its text is read when the formula is computed.
class ArithmeticConst : public ArithmeticAbstract
{
    Q_OBJECT
public:
    explicit ArithmeticConst(QObject *parent = nullptr);

    bool setExpression(const QString &text, IArithmeticStorage *storage) override;
    bool calc() override;
    void dump(QStringList &lines, const QString &indent) const override;
    QString description() const override;
    QString operandName() const override { return m_text; }

private:
    QString m_text;
};
