#pragma once

#include "propedit/propedt.h"

// Row of a message-description list (the messages of an equipment message object):
// "[MessageDescriptionList]", or "[empty]" for an empty list; edited in the list dialog
// through the cell's PewWemMessagesDescrList, written once when the dialog is accepted.
class PropEdtWemMessagesDescr : public PropEdt
{
    Q_OBJECT
public:
    PropEdtWemMessagesDescr(QMetaProperty property, PropEdt *parentItem);

    QVariant value(QObject *object, bool display) const override;
    void setValue(QObject *object, const QVariant &value) override;
    int editorKind() const override;
    QWidget *createEditor(QWidget *parent) override;
    void setEditorData(QWidget *editor, const QVariant &value) override;
    QVariant editorData(QWidget *editor) const override;

public slots:
    void accept();
    void reject();
};
