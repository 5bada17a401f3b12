/*
 * Builds a modal dialog with one hidden entry above an OK and Cancel row. It checks nothing
 * itself: the buttons only end it with accept or reject, and the caller reads password() and
 * judges it.
 */
#include "visual/passworddialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PasswordDialog::PasswordDialog(QWidget *parent)
    : QDialog(parent)
    , m_edit(new QLineEdit)
{
    setWindowTitle(QStringLiteral("Вход в режим администрирования"));
    setModal(true);
    auto *frame = new QFrame;
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto *grid = new QGridLayout(frame);
    grid->setSpacing(3);
    grid->addWidget(new QLabel(QStringLiteral("Введите пароль:")), 0, 0);
    m_edit->setEchoMode(QLineEdit::Password);
    grid->addWidget(m_edit, 1, 0);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(5);
    row->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"));
    auto *cancel = new QPushButton(QStringLiteral("Отмена"));
    // Enter in the password field presses the default button, so it accepts the dialog.
    ok->setDefault(true);
    row->addWidget(ok);
    row->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(5, 5, 5, 5);
    column->setSpacing(5);
    column->addWidget(frame);
    column->addLayout(row);
    // The height is taken last, once the layout holds every widget; earlier the hint would miss
    // some of them.
    setFixedSize(300, sizeHint().height());
}

QString PasswordDialog::password() const
{
    // Closing the dialog does not clear the entry, so the text can be read after either button.
    return m_edit->text();
}
