#pragma once

#include "propedit/propedtstringlist.h"

#include <QPointer>

// Row of a visual's script ("script", "cmdScript", "refreshScript"): shown as a string
// list is, edited in the script editor, which lists the variables and parameters of the
// component inspected when the row was made.
class PropEdtScript : public PropEdtStringList
{
    Q_OBJECT
public:
    PropEdtScript(QMetaProperty property, PropEdt *parentItem);

    // A script row for a property of one of the script names; null for any other.
    static PropEdt *create(QObject *object, const QMetaProperty &property);

    void setObject(QObject *object);

    QWidget *createEditor(QWidget *parent) override;
    void setEditorData(QWidget *editor, const QVariant &value) override;
    QVariant editorData(QWidget *editor) const override;

private:
    // The component may go while its row lives.
    QPointer<QObject> m_object;
};
