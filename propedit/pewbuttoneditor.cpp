/*
 * Provides the button and the modal run for cell editors whose value is edited in a dialog; the
 * derived class supplies the dialog and takes its value.
 */
#include "propedit/pewbuttoneditor.h"

#include "core/wemmodal.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

PewButtonEditor::PewButtonEditor(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    auto *button = new QPushButton(QStringLiteral("Редактировать"), this);
    connect(button, &QPushButton::clicked, this, &PewButtonEditor::execExtEditor);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(button);
}

void PewButtonEditor::runDialog(QDialog *dialog, const std::function<void()> &takeValue)
{
    QPointer<PewButtonEditor> self(this);
    const int result = WemModal::exec(dialog);
    // takeValue may write into this editor's members, so neither it nor a signal may run once the
    // editor is gone.
    if (!self)
        return;
    if (result != QDialog::Accepted) {
        emit cancel();
        return;
    }
    takeValue();
    emit commitData();
}
