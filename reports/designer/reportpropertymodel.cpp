/*
 * Picks the editor row for each property of a report object: the picture's row where it claims the
 * property, then the floating-point size and point rows, and the common model's choice for the
 * rest.
 */
#include "reports/designer/reportpropertymodel.h"

#include "propedit/propedtimagename.h"
#include "propedit/propedtpointf.h"
#include "propedit/propedtsizef.h"

ReportPropertyModel::ReportPropertyModel(QObject *parent) : PropertyEditorModel(parent) {}

PropEdt *ReportPropertyModel::createItem(QMetaProperty property)
{
    if (!property.isEnumType()) {
        switch (int(property.type())) {
        case QVariant::SizeF:
            return new PropEdtSizeF(property, nullptr);
        case QVariant::PointF:
            return new PropEdtPointF(property, nullptr);
        default:
            break;
        }
    }
    return PropertyEditorModel::createItem(property);
}

PropEdt *ReportPropertyModel::createRowItem(QObject *object, const QMetaProperty &property)
{
    // Null means the property is not claimed here, and its type decides.
    if (PropEdt *item = PropEdtImageName::create(object, property))
        return item;
    return createItem(property);
}
