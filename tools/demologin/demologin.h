#pragma once

#include <QObject>
#include <QString>

class QDialog;
class WemTimer;

// The operator of the demo when it runs without a display: once the station shows its
// "Вход" button, it presses it and answers the login dialog with the user's name and
// password, as an operator at the console would. Any other modal window runs as usual.
class DemoLogin : public QObject
{
    Q_OBJECT
public:
    DemoLogin(const QString &userName, const QString &password, QObject *parent = nullptr);
    ~DemoLogin() override;

    // Looks for the button every half second until it has pressed it.
    void start();

    bool pressed() const { return m_pressed; }
    // The login dialog was answered with the user (false also when the user was not in
    // its list, which is said on standard error).
    bool answered() const { return m_answered; }

    static const QString LoginButtonText;

private:
    void lookForTheButton();
    int answer(QDialog *dialog);

    QString m_userName;
    QString m_password;
    WemTimer *m_timer;
    bool m_pressed = false;
    bool m_answered = false;
};
