#pragma once

#include "propedit/propedt.h"

// Row of a text property that holds a password (its name says so, in any case): the cell
// shows a fixed mask, and neither the cell nor the editor ever holds the text. The editor
// is a masked line edit that starts empty; only a typed text (an empty one too, once the
// field was edited) is written.
class PropEdtPassword : public PropEdt
{
    Q_OBJECT
public:
    PropEdtPassword(QMetaProperty property, PropEdt *parentItem);

    static bool isPasswordName(const QString &propertyName);
    static QString mask();

    QVariant value(QObject *object, bool display) const override;
    int editorKind() const override;
    QWidget *createEditor(QWidget *parent) override;
    void setEditorData(QWidget *editor, const QVariant &value) override;
    QVariant editorData(QWidget *editor) const override;
};
