/*
 * Turns an editor's own commitData() and cancel() into the row's commitData(editor) and
 * closeEditor(editor), with sender() telling which editor is meant.
 */
#include "propedit/propedtselfcommit.h"

#include <QWidget>

PropEdtSelfCommit::PropEdtSelfCommit(QMetaProperty property, PropEdt *parentItem)
    : PropEdt(property, parentItem)
{
}

int PropEdtSelfCommit::editorKind() const
{
    return SelfCommitting;
}

void PropEdtSelfCommit::connectEditor(QWidget *editor)
{
    // Connecting by signal name accepts widgets of unrelated classes, but a wrong name shows up as
    // a runtime warning, not a compile error.
    connect(editor, SIGNAL(commitData()), this, SLOT(accept()));
    connect(editor, SIGNAL(cancel()), this, SLOT(reject()));
}

void PropEdtSelfCommit::accept()
{
    if (auto *editor = qobject_cast<QWidget *>(sender()))
        emit commitData(editor);
}

void PropEdtSelfCommit::reject()
{
    if (auto *editor = qobject_cast<QWidget *>(sender()))
        emit closeEditor(editor);
}
