/*
 * Parses an expression into a tree of operand nodes and computes it. prepare() matches the
 * parentheses of the whole text, then prepareRange() walks a range, collecting operators itself
 * and leaving operands to parseOperand(), which starts a nested CalcMain for each group. All
 * positions count from the start of the whole text, at every depth. firstPass() and secondPass()
 * go down the same tree, and secondPass() then combines the operand values. A misplaced operator
 * does not fail prepare(); it is remembered and fails secondPass().
 */
#include "reports/engine/calcmain.h"

#include "core/filetext.h"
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

// The whole expression's bytes, one per character (what Latin-1 cannot hold becomes
// "?", which no operand starts with), and its parentheses matched once for all groups.
struct CalcMain::Scan
{
    QByteArray latin;
    // Indexed by the position of an opening parenthesis: its partner's position, or negative when
    // it has none. For "(1+2)" the entry at 0 is 4.
    QVector<int> closing;
};

CalcMain::CalcMain(QObject *parent) : CalcAbstract(parent) {}

bool CalcMain::addOperator(int code)
{
    m_operators.append(code);
    return true;
}

bool CalcMain::prepare(const QString &text, ICaclStorage *storage, int &cacheCounter)
{
    m_text = text;
    m_begin = 0;
    m_end = text.size();
    Scan scan;
    scan.latin = text.toLatin1();
    int tooDeep = -1;
    // Nesting is judged before any node is made, since parsing recurses once per level.
    if (!matchCalcParentheses(scan.latin, scan.closing, tooDeep)) {
        clearNodes();
        setLastError(calcNestingError(tooDeep + 1));
        return false;
    }
    int failedAt = 0;
    if (prepareRange(scan, 0, scan.latin.size(), storage, cacheCounter, failedAt))
        return true;
    setLastError(QStringLiteral("Некорректное выражение \"%1\" поз. %2").arg(filetext::cut(text)).arg(failedAt + 1));
    return false;
}

void CalcMain::clearNodes()
{
    m_operators.clear();
    // The operands are also QObject children of this node; deleting one takes it off the parent's
    // list, so it is not deleted twice.
    qDeleteAll(m_operands);
    m_operands.clear();
    m_sign = 0;
    m_badOperator = -1;
}

bool CalcMain::prepareRange(const Scan &scan, int begin, int end, ICaclStorage *storage, int &cacheCounter,
                            int &failedAt)
{
    // The range is half-open: for a group it runs from just after "(" up to, but without, ")".
    m_begin = begin;
    m_end = end;
    clearNodes();
    int pendingOperator = -1; // an operator still waiting for its operand
    for (int i = begin; i < end; ++i) {
        const char c = scan.latin.at(i);
        if (isCalcBlank(c))
            continue;
        if (const int code = calcOperatorCode(c)) {
            // Only the first operator, before any operand, can be a sign: "-2+3" keeps Subtract in
            // m_sign and Add in m_operators, which gives 1.
            const bool leading = m_operands.isEmpty() && m_operators.isEmpty() && m_sign == 0;
            if (leading && (code == Add || code == Subtract)) {
                m_sign = code;
            } else {
                // An operator is misplaced when another still waits or no operand precedes it. In
                // "2+*3" the "*" at index 2 is kept, and the error names position 3; later ones do
                // not replace it.
                if ((pendingOperator >= 0 || m_operands.isEmpty()) && m_badOperator < 0)
                    m_badOperator = i;
                addOperator(code);
            }
            // A sign waits for its operand too, so a lone "-" is caught after the loop just like
            // the trailing "+" of "2+".
            pendingOperator = i;
            continue;
        }
        if (!parseOperand(scan, i, end, storage, cacheCounter)) {
            failedAt = i;
            return false;
        }
        pendingOperator = -1;
    }
    if (pendingOperator >= 0 && m_badOperator < 0)
        m_badOperator = pendingOperator;
    return true;
}

// On success i is left on the last character used, because the caller's loop steps past it: for
// "12+3" it ends at 1 and the loop goes on with "+".
bool CalcMain::parseOperand(const Scan &scan, int &i, int end, ICaclStorage *storage, int &cacheCounter)
{
    if (i >= end)
        return false;
    const QByteArray &latin = scan.latin;
    if (latin.at(i) == '(') {
        const int open = i;
        const int close = scan.closing.at(open);
        if (close < 0) {
            i = end;
            return false;
        }
        // Moved before the group is parsed, so a failure inside is reported at the closing
        // parenthesis.
        i = close;
        auto *group = new CalcMain(this);
        // The group gets the whole text, not its own part, because its positions refer to the
        // whole.
        group->m_text = m_text;
        // Appended before it is parsed, so clearNodes() also finds a group that failed.
        m_operands.append(group);
        int failedWithin = 0;
        return group->prepareRange(scan, open + 1, close, storage, cacheCounter, failedWithin);
    }

    int wordEnd = i;
    while (wordEnd < end && isCalcWordChar(latin.at(wordEnd)))
        ++wordEnd;
    const QString word = QString::fromLatin1(latin.mid(i, wordEnd - i));
    if (word.isEmpty()) {
        --i;
        return false;
    }
    if (wordEnd < end && latin.at(wordEnd) == '(') {
        const int close = scan.closing.at(wordEnd);
        if (close < 0) {
            i = end;
            return false;
        }
        i = close;
        // The argument is cut from the original text rather than the bytes, so names beyond
        // Latin-1 stay intact; both have the same positions.
        return addFunction(word, m_text.mid(wordEnd + 1, close - wordEnd - 1), storage, cacheCounter);
    }
    i = wordEnd - 1;
    // A word that begins with a digit has to be a number as a whole, so "2x" fails in CalcConst
    // instead of becoming a name.
    CalcAbstract *node = word.at(0).isDigit() ? static_cast<CalcAbstract *>(new CalcConst(this))
                                              : static_cast<CalcAbstract *>(new CalcVar(this));
    m_operands.append(node);
    return node->prepare(word, storage, cacheCounter);
}

bool CalcMain::addFunction(const QString &name, const QString &argument, ICaclStorage *storage,
                           int &cacheCounter)
{
    // A function name that yields no sum node makes the expression fail.
    CalcAggSum *sum = createCalcAggSum(name, this);
    if (!sum)
        return false;
    m_operands.append(sum);
    return sum->prepare(argument, storage, cacheCounter);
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
        setLastError(QStringLiteral("Некорректное выражение \"%1\" поз. %2").arg(filetext::cut(m_text)).arg(m_badOperator + 1));
        return false;
    }
    for (CalcAbstract *operand : qAsConst(m_operands)) {
        if (!operand->secondPass(storage, cache))
            return false;
    }
    // A blank expression is valid, and first() below needs at least one operand.
    if (m_operands.isEmpty()) {
        m_value = QStringLiteral("");
        return true;
    }

    // A single operand without a sign keeps its own type, such as a text; a sign or an operator
    // turns the result into a double.
    QVariant result = m_operands.first()->value();
    if (m_sign == Subtract)
        result = -result.toDouble();
    else if (m_sign == Add)
        result = result.toDouble();
    // Operators apply strictly from left to right: 2+3*4 gives 5, then 20. Parentheses set another
    // order.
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
    // Nested descriptions already contain line breaks, so each level shifts them by four more
    // spaces. For "2+3" the result is "(2+3)" followed by 2, + and 3 on indented lines.
    indented.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
    QString compact = indented;
    compact.remove(QLatin1Char('\n'));
    compact.remove(QLatin1Char(' '));
    return QLatin1Char('(') + compact + QLatin1Char(')') + indented;
}

bool CalcMain::calcRow(ICaclStorage *)
{
    // An expression takes no rows itself; the SUM nodes in it register with the storage on their
    // own.
    return false;
}

CalcMain *createCalcMain(const QString &text, ICaclStorage *storage, int &cacheCounter)
{
    // Made without a parent, so the caller owns the result. After null, lastError() holds the
    // reason, and deleting the root also frees the operands made so far.
    auto *calc = new CalcMain;
    if (calc->prepare(text, storage, cacheCounter))
        return calc;
    delete calc;
    return nullptr;
}
