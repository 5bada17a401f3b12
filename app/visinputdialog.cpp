/*
 * Asks for one line of text. inputText does the whole job in one call: it makes and fills the
 * dialog, runs it modally, copies the entry out and deletes the dialog.
 */
#include "app/visinputdialog.h"

#include "core/filetext.h"
#include "core/wemmodal.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

VisInputDialog::VisInputDialog(QWidget *parent)
    : QDialog(parent)
{
    m_line = new QLineEdit(this);

    auto *lineRow = new QHBoxLayout;
    lineRow->setContentsMargins(0, 0, 0, 0);
    lineRow->setSpacing(5);
    lineRow->addWidget(m_line);

    // Made before the cancel button, so it comes first in the tab order; Qt makes buttons in a
    // dialog auto-default, and Enter in the line presses this one.
    auto *okButton = new QPushButton(QStringLiteral("OK"), this);
    auto *cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    connect(okButton, &QPushButton::clicked, this, &VisInputDialog::clickedOk);
    connect(cancelButton, &QPushButton::clicked, this, &VisInputDialog::clickedCancel);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(5);
    buttonRow->addStretch();
    buttonRow->addWidget(okButton);
    buttonRow->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(5);
    layout->addLayout(lineRow);
    layout->addLayout(buttonRow);

    setWindowTitle(QString());
    setModal(true);
}

void VisInputDialog::setText(const QString &text)
{
    m_line->setText(text);
}

QString VisInputDialog::text() const
{
    return m_line->text();
}

QString VisInputDialog::inputText(QWidget *parent, const QString &title, const QString &text, bool *ok)
{
    // On the heap and guarded: as a child of parent the dialog goes with it when the
    // parent is deleted while the entry is open.
    QPointer<VisInputDialog> dialog = new VisInputDialog(parent);
    dialog->setWindowTitle(filetext::cut(title));
    dialog->setText(text);
    // The guard is tested after the run: if the parent took the dialog with it, dialog is null,
    // the entry counts as rejected and the deletion below does nothing.
    const bool accepted = WemModal::exec(dialog) == QDialog::Accepted && dialog;
    const QString entered = accepted ? dialog->text() : QString();
    delete dialog;
    // Written on either outcome. An accepted empty line also returns an empty text, so ok alone
    // tells it from a rejected entry.
    if (ok)
        *ok = accepted;
    return entered;
}

void VisInputDialog::clickedOk()
{
    accept();
}

void VisInputDialog::clickedCancel()
{
    reject();
}
