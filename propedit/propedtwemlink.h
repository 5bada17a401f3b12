#pragma once

#include "propedit/propedtselfcommit.h"

#include <QPointer>

#include "core/component.h"

// Row of a link property: the cell reads the target's name; the editor is a PewWemLink
// whose chooser shows the tree under root.
class PropEdtWemLink : public PropEdtSelfCommit
{
    Q_OBJECT
public:
    PropEdtWemLink(QMetaProperty property, PropEdt *parentItem);

    Component *root() const { return m_root; }
    void setRoot(Component *root) { m_root = root; }

    QVariant value(QObject *object, bool display) const override;
    QWidget *createEditor(QWidget *parent) override;
    void setEditorData(QWidget *editor, const QVariant &value) override;
    QVariant editorData(QWidget *editor) const override;

private:
    QPointer<Component> m_root;
};
