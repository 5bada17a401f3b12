#pragma once

#include "propedit/propedtselfcommit.h"

#include <QPointer>

#include "core/component.h"

// Row of a link-list property: "[empty]" or "[WemLinkList]"; edited in the link-list dialog.
class PropEdtWemLinkList : public PropEdtSelfCommit
{
    Q_OBJECT
public:
    PropEdtWemLinkList(QMetaProperty property, PropEdt *parentItem);

    Component *root() const { return m_root; }
    void setRoot(Component *root) { m_root = root; }

    QVariant value(QObject *object, bool display) const override;
    QWidget *createEditor(QWidget *parent) override;
    void setEditorData(QWidget *editor, const QVariant &value) override;
    QVariant editorData(QWidget *editor) const override;

private:
    QPointer<Component> m_root;
};
