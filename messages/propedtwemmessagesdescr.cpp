/*
 * Connects a property that holds a message-description list with its cell editor. The list goes
 * into the editor through setEditorData and comes back through editorData; the editor's own
 * commitData and cancel signals are turned by accept and reject into the row's commitData and
 * closeEditor, which name the editor concerned.
 */
#include "messages/propedtwemmessagesdescr.h"

#include "core/wemmessagedescription.h"
#include "messages/pewwemmessagesdescrlist.h"

namespace {

// A value of another type converts when it can; one that cannot is an empty list.
WemMessageDescriptionList toList(const QVariant &value)
{
    if (value.canConvert<WemMessageDescriptionList>())
        return value.value<WemMessageDescriptionList>();
    return WemMessageDescriptionList();
}

} // namespace

PropEdtWemMessagesDescr::PropEdtWemMessagesDescr(QMetaProperty property, PropEdt *parentItem)
    : PropEdt(property, parentItem)
{
}

QVariant PropEdtWemMessagesDescr::value(QObject *object, bool display) const
{
    // With no object there is nothing to read, and the result is an invalid value, not an empty
    // list.
    if (!object)
        return QVariant();
    const WemMessageDescriptionList list = toList(read(object));
    if (display)
        return list.isEmpty() ? QStringLiteral("[empty]") : QStringLiteral("[MessageDescriptionList]");
    return QVariant::fromValue(list);
}

void PropEdtWemMessagesDescr::setValue(QObject *object, const QVariant &value)
{
    write(object, value);
}

int PropEdtWemMessagesDescr::editorKind() const
{
    return SelfCommitting;
}

QWidget *PropEdtWemMessagesDescr::createEditor(QWidget *parent)
{
    auto *editor = new PewWemMessagesDescrList(parent);
    // These connections make the kind SelfCommitting work: the editor itself says when its list is
    // to be taken or dropped.
    connect(editor, &PewWemMessagesDescrList::commitData, this, &PropEdtWemMessagesDescr::accept);
    connect(editor, &PewWemMessagesDescrList::cancel, this, &PropEdtWemMessagesDescr::reject);
    return editor;
}

void PropEdtWemMessagesDescr::setEditorData(QWidget *editor, const QVariant &value)
{
    if (auto *list = qobject_cast<PewWemMessagesDescrList *>(editor))
        list->setList(toList(value));
}

QVariant PropEdtWemMessagesDescr::editorData(QWidget *editor) const
{
    if (auto *list = qobject_cast<PewWemMessagesDescrList *>(editor))
        return QVariant::fromValue(list->list());
    // An editor of another class gives an invalid value, which differs from an empty list.
    return QVariant();
}

void PropEdtWemMessagesDescr::accept()
{
    // The editor is known only as the sender, so a direct call emits nothing.
    if (auto *editor = qobject_cast<QWidget *>(sender()))
        emit commitData(editor);
}

void PropEdtWemMessagesDescr::reject()
{
    if (auto *editor = qobject_cast<QWidget *>(sender()))
        emit closeEditor(editor);
}
