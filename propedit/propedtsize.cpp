/*
 * Fixes the shared pair row to whole-number sizes by its kind.
 */
#include "propedit/propedtsize.h"

PropEdtSize::PropEdtSize(QMetaProperty property, PropEdt *parentItem)
    : PropEdtPair(Size, property, parentItem)
{
}
