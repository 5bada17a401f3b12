#pragma once

#include "users/userexformdialog.h"

class QLineEdit;

// "Пользователь": the login, password, full name and work places of a new user.
class UserExUserInfo : public UserExFormDialog
{
    Q_OBJECT
public:
    explicit UserExUserInfo(QWidget *parent = nullptr);

    QString login() const;
    QString password() const;
    QString fullName() const;
    QString places() const;

    QLineEdit *loginEdit() const { return m_login; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLineEdit *fullNameEdit() const { return m_fullName; }
    QLineEdit *placesEdit() const { return m_places; }

private:
    QLineEdit *m_login;
    QLineEdit *m_password;
    QLineEdit *m_fullName;
    QLineEdit *m_places;
};
