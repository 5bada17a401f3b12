#pragma once

#include <QDialog>
#include <QString>

class CardReaderStatus;
class IWemCardReader;
class QComboBox;
class QHideEvent;
class QLabel;
class QLineEdit;
class QShowEvent;
class WemTimer;

// The operator's login window: a user list and a password, and, with an access-card
// reader, the reader's state; a card laid on a connected reader logs in without the
// password.
class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LoginDialog(QWidget *parent = nullptr);

    void appendUser(const QString &name);
    // No change when the list has no such name.
    void setCurrentUser(const QString &name);
    QString userName() const;
    QString password() const;
    bool isCardLogin() const { return m_cardLogin; }
    QString cardCode() const { return m_cardCode; }

    // Set by the caller before the dialog is shown; not owned.
    IWemCardReader *cardReader = nullptr;

    static constexpr int pollIntervalMs = 500;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    // One poll of the reader, every pollIntervalMs while the dialog is shown with a reader.
    void pollCardReader();

private:
    QComboBox *m_userList = nullptr;
    QLineEdit *m_password = nullptr;
    CardReaderStatus *m_status = nullptr;
    WemTimer *m_pollTimer = nullptr;
    bool m_cardLogin = false;
    QString m_cardCode;
};
