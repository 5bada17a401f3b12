/*
 * Shows whether a link list is empty and edits the list in a PewWemLinkList. The base class turns
 * the widget's signals into commit and close, and editorData() then collects the edited list.
 */
#include "propedit/propedtwemlinklist.h"

#include "core/component.h"
#include "propedit/pewwemlinklist.h"

PropEdtWemLinkList::PropEdtWemLinkList(QMetaProperty property, PropEdt *parentItem)
    : PropEdtSelfCommit(property, parentItem)
{
}

QVariant PropEdtWemLinkList::value(QObject *object, bool display) const
{
    // A value that does not convert reads as an empty list.
    const WemLinkList list = read(object).value<WemLinkList>();
    // Editing gets the typed list; the bracketed texts below are for display and cannot be turned
    // back into links.
    if (!display)
        return QVariant::fromValue(list);
    if (list.isEmpty())
        return QStringLiteral("[empty]");
    return QStringLiteral("[WemLinkList]");
}

QWidget *PropEdtWemLinkList::createEditor(QWidget *parent)
{
    auto *editor = new PewWemLinkList(parent);
    connectEditor(editor);
    return editor;
}

void PropEdtWemLinkList::setEditorData(QWidget *editor, const QVariant &value)
{
    // The root goes in together with the links, so it is read at this moment and is null if the
    // tree has gone.
    if (auto *widget = qobject_cast<PewWemLinkList *>(editor))
        widget->setLinks(value.value<WemLinkList>(), m_root);
}

QVariant PropEdtWemLinkList::editorData(QWidget *editor) const
{
    if (auto *widget = qobject_cast<PewWemLinkList *>(editor))
        return QVariant::fromValue(widget->links());
    return QVariant();
}
