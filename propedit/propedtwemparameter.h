#pragma once

#include "propedit/propedtselfcommit.h"

// Row of a parameter-list property: "[empty]" or "[ParameterList]"; edited in the parameter dialog.
class PropEdtWemParameter : public PropEdtSelfCommit
{
    Q_OBJECT
public:
    PropEdtWemParameter(QMetaProperty property, PropEdt *parentItem);

    QVariant value(QObject *object, bool display) const override;
    QWidget *createEditor(QWidget *parent) override;
    void setEditorData(QWidget *editor, const QVariant &value) override;
    QVariant editorData(QWidget *editor) const override;
};
