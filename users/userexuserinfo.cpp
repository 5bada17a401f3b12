/*
 * Builds a four-row input form on top of UserExFormDialog and hands back the raw text of its
 * fields. The getters read the line edits at the moment of the call, so nothing is trimmed or
 * checked here.
 */
#include "users/userexuserinfo.h"

#include <QLineEdit>

UserExUserInfo::UserExUserInfo(QWidget *parent)
    : UserExFormDialog(QStringLiteral("Пользователь"), parent)
    , m_login(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_fullName(new QLineEdit(this))
    , m_places(new QLineEdit(this))
{
    // Masks only what is displayed; password() still returns the typed characters.
    m_password->setEchoMode(QLineEdit::Password);
    addRow(0, QStringLiteral("Имя/логин"), m_login);
    addRow(1, QStringLiteral("Пароль"), m_password);
    addRow(2, QStringLiteral("ФИО"), m_fullName);
    addRow(3, QStringLiteral("Рабочее место"), m_places);
    finishLayout();
}

QString UserExUserInfo::login() const
{
    return m_login->text();
}

QString UserExUserInfo::password() const
{
    return m_password->text();
}

QString UserExUserInfo::fullName() const
{
    return m_fullName->text();
}

QString UserExUserInfo::places() const
{
    return m_places->text();
}
