/*
 * Finds the root of a component tree and runs the modal chooser on such a tree, reporting the pick
 * through a reference.
 */
#include "propedit/componentchoice.h"

#include "core/component.h"
#include "core/wemmodal.h"
#include "editor/getcompdialog.h"

Component *topComponent(QObject *object)
{
    auto *top = qobject_cast<Component *>(object);
    if (!top)
        return nullptr;
    // Stops at a null parent or at one that is no component.
    while (auto *parent = qobject_cast<Component *>(top->parent()))
        top = parent;
    return top;
}

bool chooseComponent(QWidget *parent, Component *root, Component *current, Component *&chosen)
{
    // A child of the caller's widget, which may go while the chooser runs.
    QPointer<GetCompDialog> dialog = new GetCompDialog(parent);
    dialog->setRoot(root);
    if (current)
        dialog->selectComponent(current);
    dialog->setModal(true);
    const int result = WemModal::exec(dialog);
    // Null here means the parent took the dialog with it, so neither its selection nor the delete
    // below may be reached.
    if (!dialog)
        return false;
    const bool accepted = result == QDialog::Accepted;
    // On cancel the caller's variable stays as it was.
    if (accepted)
        chosen = dialog->selectedComponent();
    delete dialog;
    return accepted;
}
