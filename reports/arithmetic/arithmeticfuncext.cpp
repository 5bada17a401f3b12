/*
 * Reduces a call to a key without blanks, enters that key into the storage at set-up, and fetches
 * the host's value under the same key on each calculation. setFunction has to come before calc,
 * since it supplies both the key and the storage.
 */
#include "reports/arithmetic/arithmeticfuncext.h"

#include "reports/arithmetic/iarithmeticstorage.h"

ArithmeticFuncExt::ArithmeticFuncExt(QObject *parent) : ArithmeticFunction(parent) {}

bool ArithmeticFuncExt::setFunction(const QString &callText, IArithmeticStorage *storage)
{
    // One key however the call was spaced, so that the host sets each call once.
    m_key.clear();
    // Blanks inside an argument go too: "MAX, a b" gives "MAX,ab", the key under which the host
    // must set the value.
    for (const QChar c : callText) {
        if (!c.isSpace())
            m_key.append(c);
    }
    m_storage = storage;
    if (!m_storage) {
        setLastError(noStorageError(m_key));
        return false;
    }
    m_storage->registerFunction(m_key);
    return true;
}

bool ArithmeticFuncExt::calc()
{
    beginCalc();
    if (!m_storage) {
        m_value = QVariant();
        setLastError(noStorageError(m_key));
        return false;
    }
    return takeStoredValue(m_storage->functionValue(m_key));
}

void ArithmeticFuncExt::dump(QStringList &lines, const QString &indent) const
{
    lines.append(indent + QStringLiteral("ext funtion ") + m_key);
    ArithmeticAbstract::dump(lines, indent);
}

QString ArithmeticFuncExt::description() const
{
    return QStringLiteral("[ext func %1: %2] %3 ").arg(m_key, m_value.toString(), operatorSign(currentOperator()));
}
