#pragma once

#include "propedit/propedtselfcommit.h"

// Row of a position-set property: its points, "[(10,20), (30,40)]", or "[empty]"; edited in the position dialog.
class PropEdtWemPosSet : public PropEdtSelfCommit
{
    Q_OBJECT
public:
    PropEdtWemPosSet(QMetaProperty property, PropEdt *parentItem);

    QVariant value(QObject *object, bool display) const override;
    QWidget *createEditor(QWidget *parent) override;
    void setEditorData(QWidget *editor, const QVariant &value) override;
    QVariant editorData(QWidget *editor) const override;
};
