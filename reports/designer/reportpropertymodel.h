#pragma once

#include "propedit/propertyeditormodel.h"

// The property table of the report objects selected in the designer's tree: the rows of
// the common property model, with the floating-point point and size rows that report
// objects measure in (centimetres).
class ReportPropertyModel : public PropertyEditorModel
{
    Q_OBJECT
public:
    explicit ReportPropertyModel(QObject *parent = nullptr);

    PropEdt *createItem(QMetaProperty property) override;
    // Makes the views read every value again.
    void refreshLayout() { refresh(); }
};
