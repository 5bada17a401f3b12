#pragma once

#include <QDialog>

class QLineEdit;

// Asks for a user's name, password and information ("Создание пользователя"); also used
// to change a password. The password is never kept past a use of the dialog.
class VisAEAddUserWdg : public QDialog
{
    Q_OBJECT
public:
    explicit VisAEAddUserWdg(QWidget *parent = nullptr);

    QString name() const { return m_name; }
    QString password() const { return m_password; }
    QString information() const { return m_information; }
    void setName(const QString &name) { m_name = name; }
    // Before each opening: the name edit shows the kept name, the password is empty.
    void prepare();

public slots:
    void pressedOk();
    void pressedCancel();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_name;
    QString m_password;
    QString m_information;
    QLineEdit *m_nameEdit = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QLineEdit *m_informationEdit = nullptr;
};
