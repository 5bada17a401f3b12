/*
 * Shows a string list as one joined line and edits it as a list in a PewStringList. The widget's
 * signals reach accept() and reject(), which pass the widget on in the row's own signals;
 * setEditorData() and editorData() move the list in and out.
 */
#include "propedit/propedtstringlist.h"

#include "propedit/pewstringlist.h"

PropEdtStringList::PropEdtStringList(QMetaProperty property, PropEdt *parentItem)
    : PropEdt(property, parentItem)
{
}

QVariant PropEdtStringList::value(QObject *object, bool display) const
{
    if (!object)
        return QVariant();
    const QStringList lines = read(object).toStringList();
    // The editor gets the list itself, since joined text could not be split back reliably when an
    // entry contains the separator.
    if (!display)
        return lines;
    // The doubled backslash is one character, so "a" and "b" read as a \n b on a single line.
    return lines.join(QStringLiteral(" \\n "));
}

int PropEdtStringList::editorKind() const
{
    return SelfCommitting;
}

QWidget *PropEdtStringList::createEditor(QWidget *parent)
{
    auto *editor = new PewStringList(parent);
    connect(editor, &PewStringList::commitData, this, &PropEdtStringList::accept);
    connect(editor, &PewStringList::cancel, this, &PropEdtStringList::reject);
    return editor;
}

void PropEdtStringList::setEditorData(QWidget *editor, const QVariant &value)
{
    if (auto *list = qobject_cast<PewStringList *>(editor))
        list->setList(value.toStringList());
}

QVariant PropEdtStringList::editorData(QWidget *editor) const
{
    if (auto *list = qobject_cast<PewStringList *>(editor))
        return list->list();
    return QVariant();
}

void PropEdtStringList::accept()
{
    // sender() is set while a signal is being delivered; a direct call finds no editor and emits
    // nothing.
    if (auto *editor = qobject_cast<QWidget *>(sender()))
        emit commitData(editor);
}

void PropEdtStringList::reject()
{
    if (auto *editor = qobject_cast<QWidget *>(sender()))
        emit closeEditor(editor);
}
