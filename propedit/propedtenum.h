#pragma once

#include "propedit/propedt.h"

// Row of a plain enumeration: shows the key, edits with a combo box of the keys (the
// edit value is the key's index). A text that is no key writes nothing.
class PropEdtEnum : public PropEdt
{
    Q_OBJECT
public:
    PropEdtEnum(QMetaProperty property, PropEdt *parentItem);

    QVariant value(QObject *object, bool display) const override;
    void setValue(QObject *object, const QVariant &value) override;
    int editorKind() const override;
    QWidget *createEditor(QWidget *parent) override;
    void setEditorData(QWidget *editor, const QVariant &value) override;
    QVariant editorData(QWidget *editor) const override;
};
