/*
 * Supplies π as an operand that needs neither set-up nor storage. Each calc writes the constant
 * anew before applyNegative, so nothing carries over from an earlier run.
 */
#include "reports/arithmetic/arithmeticfuncpi.h"

#include <QtMath>

ArithmeticFuncPi::ArithmeticFuncPi(QObject *parent) : ArithmeticFunction(parent) {}

bool ArithmeticFuncPi::setFunction(const QString &, IArithmeticStorage *)
{
    return true;
}

bool ArithmeticFuncPi::calc()
{
    beginCalc();
    m_value = M_PI;
    return applyNegative();
}

void ArithmeticFuncPi::dump(QStringList &lines, const QString &indent) const
{
    lines.append(indent + QStringLiteral("funtion PI()"));
    ArithmeticAbstract::dump(lines, indent);
}

QString ArithmeticFuncPi::description() const
{
    return QStringLiteral("[PI %1] %2 ").arg(m_value.toString(), operatorSign(currentOperator()));
}
