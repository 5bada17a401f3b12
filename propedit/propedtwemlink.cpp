/*
 * Shows a link by its name and edits it in a PewWemLink. setRoot() has to run before
 * createEditor(), which hands the root over as the widget is built; the link then travels through
 * setEditorData() and editorData().
 */
#include "propedit/propedtwemlink.h"

#include "core/component.h"
#include "propedit/pewwemlink.h"

PropEdtWemLink::PropEdtWemLink(QMetaProperty property, PropEdt *parentItem)
    : PropEdtSelfCommit(property, parentItem)
{
}

QVariant PropEdtWemLink::value(QObject *object, bool display) const
{
    // A value that does not convert reads as an empty link.
    const WemLink link = read(object).value<WemLink>();
    if (display)
        return link.name();
    // The editor needs the whole link, which setEditorData() unwraps by the same type.
    return QVariant::fromValue(link);
}

QWidget *PropEdtWemLink::createEditor(QWidget *parent)
{
    // A tree deleted since setRoot() arrives as a null root.
    auto *editor = new PewWemLink(parent, m_root);
    connectEditor(editor);
    return editor;
}

void PropEdtWemLink::setEditorData(QWidget *editor, const QVariant &value)
{
    if (auto *link = qobject_cast<PewWemLink *>(editor))
        link->setLink(value.value<WemLink>());
}

QVariant PropEdtWemLink::editorData(QWidget *editor) const
{
    if (auto *link = qobject_cast<PewWemLink *>(editor))
        return QVariant::fromValue(link->link());
    return QVariant();
}
