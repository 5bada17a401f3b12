#include "propedit/pewlistbutton.h"

#include "core/wemmodal.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

PewListButton::PewListButton(QWidget *parent)
    : QWidget(parent)
    , m_button(new QPushButton(QStringLiteral("Редактировать"), this))
{
    setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &PewListButton::execExtEditor);
}

void PewListButton::execExtEditor()
{
    // The view may close this cell editor while the dialog runs; a dialog that is its
    // child goes with it.
    QPointer<PewListButton> self(this);
    QPointer<QDialog> dialog(createDialog());
    const int result = WemModal::exec(dialog);
    const bool accepted = self && dialog && result == QDialog::Accepted;
    if (accepted)
        takeList(dialog);
    delete dialog.data();
    if (!self)
        return;
    if (accepted)
        emit commitData();
    else
        emit cancel();
}
