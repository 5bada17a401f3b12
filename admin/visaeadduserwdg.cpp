/*
 * Runs a window-modal form whose answers outlive the texts in its edits. OK copies the three edits
 * into members and Cancel empties those members, so the caller reads the getters after the dialog
 * has closed. The name also travels inwards: one set beforehand reaches its edit through prepare
 * and again on showing.
 */
#include "admin/visaeadduserwdg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

VisAEAddUserWdg::VisAEAddUserWdg(QWidget *parent)
    : QDialog(parent)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Создание пользователя"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    m_nameEdit = new QLineEdit(this);
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_informationEdit = new QLineEdit(this);
    grid->addWidget(new QLabel(QStringLiteral("Имя"), this), 0, 0);
    grid->addWidget(m_nameEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Пароль"), this), 1, 0);
    grid->addWidget(m_passwordEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Инфо"), this), 2, 0);
    grid->addWidget(m_informationEdit, 2, 1);
    layout->addLayout(grid);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    auto *ok = new QPushButton(tr("Ok"), this);
    row->addWidget(cancel);
    row->addWidget(ok);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &VisAEAddUserWdg::pressedOk);
    connect(cancel, &QPushButton::clicked, this, &VisAEAddUserWdg::pressedCancel);
    setFixedWidth(300);
    // Comes after the layout is filled, because the size hint has to count the rows and the
    // buttons.
    setFixedHeight(sizeHint().height());
}

void VisAEAddUserWdg::prepare()
{
    m_nameEdit->setText(m_name);
    m_password.clear();
    m_passwordEdit->clear();
}

void VisAEAddUserWdg::pressedOk()
{
    m_name = m_nameEdit->text();
    m_password = m_passwordEdit->text();
    m_information = m_informationEdit->text();
    // Cleared only after the password was copied; the hidden edit would otherwise hold it until
    // the next opening.
    m_passwordEdit->clear();
    accept();
}

void VisAEAddUserWdg::pressedCancel()
{
    // This drops a name given by setName as well, so it has to be set again before the next use.
    m_name.clear();
    m_password.clear();
    m_information.clear();
    m_passwordEdit->clear();
    reject();
}

void VisAEAddUserWdg::showEvent(QShowEvent *event)
{
    // Picks up a name given by setName after prepare.
    m_nameEdit->setText(m_name);
    QDialog::showEvent(event);
}
