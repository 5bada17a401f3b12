/*
 * Holds one error text for all nodes, kept until the next setLastError() replaces it; a success
 * does not clear it.
 */
#include "reports/engine/calcabstract.h"

namespace {

QString &calcLastErrorText()
{
    static QString text;
    return text;
}

} // namespace

CalcAbstract::CalcAbstract(QObject *parent) : QObject(parent) {}

void CalcAbstract::clear() {}

QString CalcAbstract::description() const
{
    return QString();
}

QString CalcAbstract::lastError()
{
    return calcLastErrorText();
}

void CalcAbstract::setLastError(const QString &text)
{
    calcLastErrorText() = text;
}
