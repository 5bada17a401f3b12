#pragma once

#include "propedit/propertyeditormodel.h"

// The property table of the report objects selected in the designer's tree: the rows of
// the common property model, with the floating-point point and size rows that report
// objects measure in (centimetres). Of the rows a property's name claims only the
// picture's is asked for: a memo's script is a plain list of lines here, as the designer
// has no component whose variables a script editor could list.
class ReportPropertyModel : public PropertyEditorModel
{
    Q_OBJECT
public:
    explicit ReportPropertyModel(QObject *parent = nullptr);

    PropEdt *createItem(QMetaProperty property) override;
    PropEdt *createRowItem(QObject *object, const QMetaProperty &property) override;
    // Makes the views read every value again.
    void refreshLayout() { refresh(); }
};
