/*
 * Supplies what the formula nodes share: operator signs and ranks, failure texts, and the closing
 * steps that turn a fetched value into a result. A failing node writes its reason into one text
 * common to all nodes and returns false, so the next failure overwrites it.
 */
#include "reports/arithmetic/arithmeticabstract.h"

#include "core/filetext.h"

namespace {

QString &arithmeticLastErrorText()
{
    static QString text;
    return text;
}

} // namespace

ArithmeticAbstract::ArithmeticAbstract(QObject *parent) : QObject(parent) {}

void ArithmeticAbstract::dump(QStringList &lines, const QString &indent) const
{
    // Shows the operator as parsed, whereas description() shows the one the last calc took.
    lines.append(indent + operatorSign(m_operator));
}

QString ArithmeticAbstract::description() const
{
    return operatorSign(m_currentOperator);
}

int ArithmeticAbstract::operatorPrecedence(int code)
{
    switch (code) {
    case Add:
    case Subtract:
        return 0;
    case Multiply:
    case Divide:
        return 1;
    default:
        return -1;
    }
}

QString ArithmeticAbstract::operatorSign(int code)
{
    static const QString signs = QStringLiteral(".+-*/");
    // Code 3 gives "*" and code 0 gives "."; a code outside 0 to 4 gives an empty text.
    return code >= 0 && code < signs.size() ? QString(signs.at(code)) : QString();
}

QString ArithmeticAbstract::lastError()
{
    return arithmeticLastErrorText();
}

void ArithmeticAbstract::setLastError(const QString &text)
{
    arithmeticLastErrorText() = text;
}

QString ArithmeticAbstract::conversionError(const QString &name)
{
    return QStringLiteral("Ошибка преобразования \"%1\"").arg(filetext::cut(name));
}

QString ArithmeticAbstract::noStorageError(const QString &name)
{
    return QStringLiteral("Необходим источник данных: %1").arg(filetext::cut(name));
}

bool ArithmeticAbstract::takeStoredValue(const QVariant &value)
{
    m_value = value;
    // Only an invalid value fails here. A date or a word is kept as it is, and has to be a number
    // only once a minus or an operator applies to it.
    if (!m_value.isValid()) {
        setLastError(conversionError(operandName()));
        return false;
    }
    return applyNegative();
}

bool ArithmeticAbstract::applyNegative()
{
    if (!m_negative)
        return true;
    bool ok = false;
    const double number = m_value.toDouble(&ok);
    if (!ok) {
        setLastError(conversionError(operandName()));
        return false;
    }
    m_value = -number;
    return true;
}
