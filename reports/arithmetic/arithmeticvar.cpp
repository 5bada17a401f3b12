/*
 * Links a name in a formula to its entry in the storage: setExpression registers the name, and
 * calc reads the value it has at that moment. A value the host changes between two calculations is
 * therefore picked up without parsing again.
 */
#include "reports/arithmetic/arithmeticvar.h"

#include "reports/arithmetic/iarithmeticstorage.h"

ArithmeticVar::ArithmeticVar(QObject *parent) : ArithmeticAbstract(parent) {}

bool ArithmeticVar::setExpression(const QString &name, IArithmeticStorage *storage)
{
    m_name = name;
    m_storage = storage;
    if (!m_storage) {
        setLastError(noStorageError(m_name));
        return false;
    }
    m_storage->registerVariable(m_name);
    return true;
}

bool ArithmeticVar::calc()
{
    beginCalc();
    if (!m_storage) {
        // Clears the value, so that description shows no result for a failed calculation.
        m_value = QVariant();
        setLastError(noStorageError(m_name));
        return false;
    }
    return takeStoredValue(m_storage->variableValue(m_name));
}

void ArithmeticVar::dump(QStringList &lines, const QString &indent) const
{
    lines.append(indent + QStringLiteral("var : ") + m_name);
    ArithmeticAbstract::dump(lines, indent);
}

QString ArithmeticVar::description() const
{
    return QStringLiteral("[%1 (%2)] %3 ").arg(m_name, m_value.toString(), operatorSign(currentOperator()));
}
