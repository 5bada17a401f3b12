/*
 * Fixes the shared pair row to floating-point sizes by its kind.
 */
#include "propedit/propedtsizef.h"

PropEdtSizeF::PropEdtSizeF(QMetaProperty property, PropEdt *parentItem)
    : PropEdtPair(SizeF, property, parentItem)
{
}
