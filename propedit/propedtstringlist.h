#pragma once

#include "propedit/propedt.h"

// Row of a string list: the entries on one line, separated by a blank, a backslash, n and
// a blank; edited in the text editor through the cell's PewStringList, written once when
// the dialog is accepted.
class PropEdtStringList : public PropEdt
{
    Q_OBJECT
public:
    PropEdtStringList(QMetaProperty property, PropEdt *parentItem);

    QVariant value(QObject *object, bool display) const override;
    int editorKind() const override;
    QWidget *createEditor(QWidget *parent) override;
    void setEditorData(QWidget *editor, const QVariant &value) override;
    QVariant editorData(QWidget *editor) const override;

protected slots:
    void accept();
    void reject();
};
