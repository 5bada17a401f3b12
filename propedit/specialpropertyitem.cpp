/*
 * Offers the property to three special row kinds in a fixed order and returns the first item made,
 * so an earlier kind wins over a later one.
 */
#include "propedit/specialpropertyitem.h"

#include "propedit/propedtimagename.h"
#include "propedit/propedtscript.h"
#include "propedit/propedtvarprmindex.h"

PropEdt *createSpecialPropertyItem(QObject *object, const QMetaProperty &property)
{
    if (PropEdt *item = PropEdtImageName::create(object, property))
        return item;
    if (PropEdt *item = PropEdtScript::create(object, property))
        return item;
    if (PropEdt *item = PropEdtVarPrmIndex::create(object, property))
        return item;
    return nullptr;
}
