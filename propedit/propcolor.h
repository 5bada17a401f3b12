#pragma once

#include "propedit/propedt.h"

// Row of a colour: shows #rrggbb, or #aarrggbb when it is not opaque (blank for an
// invalid colour), edits in an editable combo box of the named colours, each with its
// swatch. A text that names no colour writes nothing.
class PropColor : public PropEdt
{
    Q_OBJECT
public:
    PropColor(QMetaProperty property, PropEdt *parentItem);

    QVariant value(QObject *object, bool display) const override;
    void setValue(QObject *object, const QVariant &value) override;
    int editorKind() const override;
    QWidget *createEditor(QWidget *parent) override;
    void setEditorData(QWidget *editor, const QVariant &value) override;
    QVariant editorData(QWidget *editor) const override;
};
