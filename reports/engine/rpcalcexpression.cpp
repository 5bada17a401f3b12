/*
 * Wraps a calculation tree as a Qt object and passes both passes on to it. Each failure copies the
 * tree's error text into one string shared by all expressions.
 */
#include "reports/engine/rpcalcexpression.h"

#include "reports/engine/calcmain.h"

namespace {

QString &rpCalcExpressionLastError()
{
    // Success does not clear this text, so it is meaningful only right after a failure.
    static QString text;
    return text;
}

} // namespace

RpCalcExpression::RpCalcExpression(CalcMain *calc) : m_calc(calc)
{
    // Ownership passes to the expression; calc must not be null, which create ensures.
    m_calc->setParent(this);
}

RpCalcExpression *RpCalcExpression::create(const QString &text, int &cacheCounter, ICaclStorage *storage)
{
    CalcMain *calc = createCalcMain(text, storage, cacheCounter);
    if (!calc) {
        rpCalcExpressionLastError() = CalcAbstract::lastError();
        return nullptr;
    }
    return new RpCalcExpression(calc);
}

bool RpCalcExpression::firstPass(ICaclStorage *storage, QVector<QVariant> *cache)
{
    if (m_calc->firstPass(storage, cache))
        return true;
    rpCalcExpressionLastError() = CalcAbstract::lastError();
    return false;
}

bool RpCalcExpression::secondPass(ICaclStorage *storage, QVector<QVariant> *cache)
{
    if (m_calc->secondPass(storage, cache))
        return true;
    rpCalcExpressionLastError() = CalcAbstract::lastError();
    return false;
}

QVariant RpCalcExpression::value() const
{
    return m_calc->value();
}

QString RpCalcExpression::lastError()
{
    return rpCalcExpressionLastError();
}
