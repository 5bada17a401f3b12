/*
 * Parses a formula into a flat list of operands, with a nested node for each parenthesised group,
 * and computes it. setExpression() matches the parentheses once, then parse() walks the characters
 * while parseOperand() builds the nodes. calc() computes the operands first and then lets reduce()
 * join them by precedence. Groups carry the whole text and the same storage, and differ in their
 * range from m_begin up to, but not including, m_end.
 */
#include "reports/arithmetic/arithmeticexpression.h"

#include "core/filetext.h"
#include "reports/arithmetic/arithmeticconst.h"
#include "reports/arithmetic/arithmeticfunction.h"
#include "reports/arithmetic/arithmeticstorage.h"
#include "reports/arithmetic/arithmeticvar.h"
#include "reports/engine/calcscan.h"

ArithmeticExpression::ArithmeticExpression(QObject *parent) : ArithmeticAbstract(parent) {}

// The formula's bytes, one per character (what Latin-1 cannot hold becomes "?", which
// starts no operand), and its parentheses matched once for all groups.
struct ArithmeticExpression::Scan
{
    QByteArray latin;
    // Read at the index of an opening parenthesis: the index of its partner, or a negative number
    // when it has none.
    QVector<int> closing;
};

bool ArithmeticExpression::setExpression(const QString &text, IArithmeticStorage *storage)
{
    if (!storage) {
        // Created at most once and reused by later calls; as a child of this node it is deleted
        // with it.
        if (!m_ownStorage)
            m_ownStorage = new ArithmeticStorage(this);
        storage = m_ownStorage;
    }
    m_storage = storage;
    m_text = text;
    m_begin = 0;
    m_end = text.size();
    clearOperands();
    Scan scan;
    scan.latin = text.toLatin1();
    int tooDeep = -1;
    // Comes before parse(), which recurses for each nested group, so a nesting refused here never
    // reaches the recursion.
    m_parsed = matchCalcParentheses(scan.latin, scan.closing, tooDeep);
    if (!m_parsed)
        setLastError(calcNestingError(tooDeep));
    else
        m_parsed = parse(scan);
    if (m_parsed) {
        m_parseError.clear();
        return true;
    }
    clearOperands();
    // Copied because the shared error text may be overwritten by another node before calc() has to
    // report this failure.
    m_parseError = lastError();
    return false;
}

void ArithmeticExpression::clearOperands()
{
    // Deleting a QObject also removes it from its parent's children, so the operands are not
    // deleted a second time with this node.
    qDeleteAll(m_operands);
    m_operands.clear();
}

bool ArithmeticExpression::refuse(int position)
{
    // The position counts from the start of this node's own range: in "2+(3+*4)" the group begins
    // at index 3, so the "*" at index 5 is reported as position 2.
    setLastError(QStringLiteral("Некорректное выражение \"%1\" поз. %2").arg(filetext::cut(text())).arg(position - m_begin));
    return false;
}

bool ArithmeticExpression::parse(const Scan &scan)
{
    ArithmeticAbstract *last = nullptr;
    bool pendingMinus = false;
    for (int i = m_begin; i < m_end; ++i) {
        const char c = scan.latin.at(i);
        if (isCalcBlank(c))
            continue;
        // True while the operand just read has no operator after it; this decides whether a sign
        // joins operands or is a leading minus.
        const bool lastWaits = last && last->operatorCode() == NoOperator;
        if (const int code = calcOperatorCode(c)) {
            // In "2*-3" the "*" goes to the 2, and the "-" then finds no waiting operand and
            // becomes the leading minus of the 3. One more minus, as in "2*--3", is refused.
            if (lastWaits)
                last->setOperatorCode(code);
            else if (code == Subtract && !pendingMinus)
                pendingMinus = true;
            else
                return refuse(i);
            continue;
        }
        // Two operands with nothing between them: computing would drop the second.
        if (lastWaits)
            return refuse(i);
        last = parseOperand(scan, i);
        if (!last)
            return false;
        last->setNegative(pendingMinus);
        pendingMinus = false;
    }
    return true;
}

// Leaves i on the last character of the operand, because the loop in parse() then steps one
// further. Groups, constants and variables enter m_operands before they are parsed, so
// clearOperands() also frees one that fails.
ArithmeticAbstract *ArithmeticExpression::parseOperand(const Scan &scan, int &i)
{
    const QByteArray &latin = scan.latin;
    const int start = i;
    if (latin.at(i) == '(') {
        const int close = scan.closing.at(start);
        if (close < 0) {
            refuse(start);
            return nullptr;
        }
        i = close;
        auto *group = new ArithmeticExpression(this);
        m_operands.append(group);
        group->m_storage = m_storage;
        group->m_text = m_text;
        group->m_begin = start + 1;
        group->m_end = close;
        // Calls parse() directly, not setExpression(), so the group reuses the scan with its
        // matched parentheses.
        return group->parse(scan) ? group : nullptr;
    }

    int end = i;
    while (end < m_end && isCalcWordChar(latin.at(end)))
        ++end;
    if (end == start) {
        refuse(start);
        return nullptr;
    }
    // An index found in the Latin-1 bytes fits the original text, as both have one entry per
    // character.
    const QString word = m_text.mid(start, end - start);
    // The parenthesis must follow the word directly. After a blank, the word is read as a variable
    // and the parenthesis is refused as a second operand.
    if (end < m_end && latin.at(end) == '(') {
        const int close = scan.closing.at(end);
        if (close < 0) {
            refuse(end);
            return nullptr;
        }
        i = close;
        ArithmeticFunction *function =
            createArithmeticFunction(word, m_text.mid(end + 1, close - end - 1), m_storage, this);
        if (function)
            m_operands.append(function);
        return function;
    }
    i = end - 1;
    // The first character decides: "2x" becomes a constant and fails when computed, "x2" a
    // variable.
    ArithmeticAbstract *node = word.at(0).isDigit() ? static_cast<ArithmeticAbstract *>(new ArithmeticConst(this))
                                                    : static_cast<ArithmeticAbstract *>(new ArithmeticVar(this));
    m_operands.append(node);
    return node->setExpression(word, m_storage) ? node : nullptr;
}

bool ArithmeticExpression::calc()
{
    beginCalc();
    m_value = 0;
    // A text that did not parse computes nothing; its operands are gone, so it would
    // otherwise pass for an empty formula.
    if (!m_parsed) {
        setLastError(m_parseError);
        return false;
    }
    // An empty formula or group is valid and has the value 0.
    if (m_operands.isEmpty())
        return true;
    for (ArithmeticAbstract *operand : qAsConst(m_operands)) {
        if (!operand->calc())
            return false;
    }
    const ArithmeticAbstract *first = m_operands.first();
    // A lone operand without an operator hands on its value unconverted, so a formula of one
    // variable can yield a date or a text. Anything else has to be numeric.
    if (m_operands.size() == 1 && first->currentOperator() == NoOperator) {
        m_value = first->value();
    } else if (!reduce()) {
        m_value = 0;
        return false;
    }
    return applyNegative();
}

bool ArithmeticExpression::reduce()
{
    QVector<double> values;
    QVector<int> operators;
    for (const ArithmeticAbstract *operand : qAsConst(m_operands)) {
        bool ok = false;
        values.append(operand->value().toDouble(&ok));
        if (!ok) {
            // A date or a word under an operator would otherwise count as 0.
            setLastError(conversionError(operand->operandName()));
            return false;
        }
        operators.append(operand->currentOperator());
    }
    // "*" and "/" first; the operator of the last operand has nothing to join.
    for (int k = 0; k + 1 < values.size();) {
        if (operatorPrecedence(operators.at(k)) == 1) {
            values[k] = operators.at(k) == Multiply ? values.at(k) * values.at(k + 1) : values.at(k) / values.at(k + 1);
            // The joined value takes over the right operand's operator and k stays put, so chains
            // run left to right: "8/4/2" gives 2, then 1.
            operators[k] = operators.at(k + 1);
            values.remove(k + 1);
            operators.remove(k + 1);
        } else {
            ++k;
        }
    }
    // There is at least one value here, since calc() returns earlier for an empty operand list.
    double result = values.first();
    for (int k = 0; k + 1 < values.size(); ++k)
        result = operators.at(k) == Add ? result + values.at(k + 1) : result - values.at(k + 1);
    m_value = result;
    return true;
}

void ArithmeticExpression::dump(QStringList &lines, const QString &indent) const
{
    lines.append(indent + QStringLiteral("formula : ") + text());
    const QString inner = indent + QStringLiteral("    ");
    for (const ArithmeticAbstract *operand : m_operands)
        operand->dump(lines, inner);
    ArithmeticAbstract::dump(lines, indent);
}

QString ArithmeticExpression::description() const
{
    // This form of arg() fills all markers in one pass, so a "%2" inside the formula text is not
    // replaced.
    return QStringLiteral("[%1 (%2)] %3 ").arg(text(), m_value.toString(), operatorSign(currentOperator()));
}
