/*
 * Keeps a number as text and converts it at each calc(), so a malformed one such as "1.2.3" is
 * accepted by setExpression() and fails only when computed.
 */
#include "reports/arithmetic/arithmeticconst.h"

#include "core/filetext.h"

ArithmeticConst::ArithmeticConst(QObject *parent) : ArithmeticAbstract(parent) {}

bool ArithmeticConst::setExpression(const QString &text, IArithmeticStorage *)
{
    m_text = text;
    return true;
}

bool ArithmeticConst::calc()
{
    beginCalc();
    bool ok = false;
    const double number = m_text.toDouble(&ok);
    if (!ok) {
        // Drops the result of an earlier calc, which value() would otherwise still return.
        m_value = QVariant();
        setLastError(QStringLiteral("Ошибка преобразования константы \"%1\"").arg(filetext::cut(m_text)));
        return false;
    }
    m_value = number;
    return applyNegative();
}

void ArithmeticConst::dump(QStringList &lines, const QString &indent) const
{
    lines.append(indent + QStringLiteral("const : ") + m_text);
    ArithmeticAbstract::dump(lines, indent);
}

QString ArithmeticConst::description() const
{
    return QStringLiteral("[%1 (%2)] %3 ").arg(m_text, m_value.toString(), operatorSign(currentOperator()));
}
