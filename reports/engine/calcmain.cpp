#include "reports/engine/calcmain.h"

#include "reports/engine/calcaggsum.h"
#include "reports/engine/calcconst.h"
#include "reports/engine/calcscan.h"
#include "reports/engine/calcvar.h"

namespace {

QString calcOperatorText(int code)
{
    switch (code) {
    case CalcMain::Add:
        return QStringLiteral("+");
    case CalcMain::Subtract:
        return QStringLiteral("-");
    case CalcMain::Multiply:
        return QStringLiteral("*");
    case CalcMain::Divide:
        return QStringLiteral("/");
    default:
        return QStringLiteral("???");
    }
}

} // namespace

CalcMain::CalcMain(QObject *parent) : CalcAbstract(parent) {}

bool CalcMain::addOperator(int code)
{
    m_operators.append(code);
    return true;
}

bool CalcMain::prepare(const QString &text, ICaclStorage *storage, int &cacheCounter)
{
    m_text = text;
    m_operators.clear();
    qDeleteAll(m_operands);
    m_operands.clear();
    m_sign = 0;
    m_badOperator = -1;

    // One byte per character; what Latin-1 cannot hold becomes "?", which no operand
    // starts with.
    const QByteArray latin = text.toLatin1();
    int pendingOperator = -1; // an operator still waiting for its operand
    for (int i = 0; i < latin.size(); ++i) {
        const char c = latin.at(i);
        if (isCalcBlank(c))
            continue;
        if (const int code = calcOperatorCode(c)) {
            const bool leading = m_operands.isEmpty() && m_operators.isEmpty() && m_sign == 0;
            if (leading && (code == Add || code == Subtract)) {
                m_sign = code;
            } else {
                if ((pendingOperator >= 0 || m_operands.isEmpty()) && m_badOperator < 0)
                    m_badOperator = i;
                addOperator(code);
            }
            pendingOperator = i;
            continue;
        }
        if (!parseOperand(latin, i, storage, cacheCounter)) {
            setLastError(QStringLiteral("Некорректное выражение \"%1\" поз. %2").arg(text).arg(i + 1));
            return false;
        }
        pendingOperator = -1;
    }
    if (pendingOperator >= 0 && m_badOperator < 0)
        m_badOperator = pendingOperator;
    return true;
}

bool CalcMain::parseOperand(const QByteArray &latin, int &i, ICaclStorage *storage, int &cacheCounter)
{
    if (i >= latin.size())
        return false;
    if (latin.at(i) == '(') {
        const int open = i;
        if (!findClosingParenthesis(latin, i))
            return false;
        auto *group = new CalcMain(this);
        group->m_offsetInParent = open + 1;
        m_operands.append(group);
        return group->prepare(m_text.mid(open + 1, i - open - 1), storage, cacheCounter);
    }

    int end = i;
    while (end < latin.size() && isCalcWordChar(latin.at(end)))
        ++end;
    const QString word = QString::fromLatin1(latin.mid(i, end - i));
    if (word.isEmpty()) {
        --i;
        return false;
    }
    if (end < latin.size() && latin.at(end) == '(') {
        i = end;
        if (!findClosingParenthesis(latin, i))
            return false;
        return addFunction(word, m_text.mid(end + 1, i - end - 1), storage, cacheCounter);
    }
    i = end - 1;
    CalcAbstract *node = word.at(0).isDigit() ? static_cast<CalcAbstract *>(new CalcConst(this))
                                              : static_cast<CalcAbstract *>(new CalcVar(this));
    m_operands.append(node);
    return node->prepare(word, storage, cacheCounter);
}

bool CalcMain::addFunction(const QString &name, const QString &argument, ICaclStorage *storage,
                           int &cacheCounter)
{
    CalcAggSum *sum = createCalcAggSum(name, this);
    if (!sum)
        return false;
    m_operands.append(sum);
    return sum->prepare(argument, storage, cacheCounter);
}

QString CalcMain::badExpressionText(int index) const
{
    const CalcMain *outer = this;
    int position = index;
    while (auto *parentExpression = qobject_cast<const CalcMain *>(outer->parent())) {
        position += outer->m_offsetInParent;
        outer = parentExpression;
    }
    return QStringLiteral("Некорректное выражение \"%1\" поз. %2").arg(outer->m_text).arg(position + 1);
}

bool CalcMain::firstPass(ICaclStorage *storage, QVector<QVariant> *cache)
{
    for (CalcAbstract *operand : qAsConst(m_operands)) {
        if (!operand->firstPass(storage, cache))
            return false;
    }
    return true;
}

bool CalcMain::secondPass(ICaclStorage *storage, QVector<QVariant> *cache)
{
    if (m_badOperator >= 0) {
        setLastError(badExpressionText(m_badOperator));
        return false;
    }
    for (CalcAbstract *operand : qAsConst(m_operands)) {
        if (!operand->secondPass(storage, cache))
            return false;
    }
    if (m_operands.isEmpty()) {
        m_value = QStringLiteral("");
        return true;
    }

    QVariant result = m_operands.first()->value();
    if (m_sign == Subtract)
        result = -result.toDouble();
    else if (m_sign == Add)
        result = result.toDouble();
    for (int k = 1; k < m_operands.size(); ++k) {
        if (k - 1 >= m_operators.size())
            continue;
        const double left = result.toDouble();
        const double right = m_operands.at(k)->value().toDouble();
        switch (m_operators.at(k - 1)) {
        case Add:
            result = left + right;
            break;
        case Subtract:
            result = left - right;
            break;
        case Multiply:
            result = left * right;
            break;
        case Divide:
            result = left / right;
            break;
        default:
            return false;
        }
    }
    m_value = result;
    return true;
}

QString CalcMain::description() const
{
    QString indented;
    if (m_sign != 0)
        indented += QLatin1Char('\n') + calcOperatorText(m_sign);
    for (int k = 0; k < m_operands.size(); ++k) {
        indented += QLatin1Char('\n') + m_operands.at(k)->description();
        if (k < m_operators.size())
            indented += QLatin1Char('\n') + calcOperatorText(m_operators.at(k));
    }
    indented.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
    QString compact = indented;
    compact.remove(QLatin1Char('\n'));
    compact.remove(QLatin1Char(' '));
    return QLatin1Char('(') + compact + QLatin1Char(')') + indented;
}

bool CalcMain::calcRow(ICaclStorage *)
{
    return false;
}

CalcMain *createCalcMain(const QString &text, ICaclStorage *storage, int &cacheCounter)
{
    auto *calc = new CalcMain;
    if (calc->prepare(text, storage, cacheCounter))
        return calc;
    delete calc;
    return nullptr;
}
