/*
 * Forwards name, value and writes to the parent row, passing itself so the parent can tell its
 * parts apart; without a parent, reads give a placeholder text and writes do nothing.
 */
#include "propedit/propedtsubint.h"

PropEdtSubInt::PropEdtSubInt(QMetaProperty property, PropEdt *parentItem)
    : PropEdt(property, parentItem)
{
}

QString PropEdtSubInt::name() const
{
    return parentItem() ? parentItem()->childName(this) : QStringLiteral("no parent");
}

QVariant PropEdtSubInt::value(QObject *object, bool display) const
{
    return parentItem() ? parentItem()->childValue(this, object, display) : QStringLiteral("no parent");
}

void PropEdtSubInt::setValue(QObject *object, const QVariant &value)
{
    if (parentItem())
        parentItem()->setChildValue(this, object, value);
}
