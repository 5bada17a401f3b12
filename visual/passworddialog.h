#pragma once

#include <QDialog>

class QLineEdit;

// Asks for the administration password; the entry is hidden as it is typed.
class PasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PasswordDialog(QWidget *parent = nullptr);

    QLineEdit *passwordEdit() const { return m_edit; }
    QString password() const;

private:
    QLineEdit *m_edit;
};
