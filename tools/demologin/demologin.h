#pragma once

#include <QObject>
#include <QString>

class QAbstractButton;
class QDialog;
class WemTimer;

// The operator of the demo when it runs without a display: once the station shows its
// "Вход" button, it presses it and answers the login dialog with the user's name and
// password, as an operator at the console would. Asked to end the shift, once the login
// board has said "Ok" and gone it presses "Выход" and answers "Да" to "Завершить работу?".
// Any other modal window runs as usual.
class DemoLogin : public QObject
{
    Q_OBJECT
public:
    DemoLogin(const QString &userName, const QString &password, QObject *parent = nullptr);
    ~DemoLogin() override;

    // Before start: after the login, the operator ends the run.
    void setExitAfterLogin(bool exit) { m_exitAfterLogin = exit; }

    // Looks for the button every half second until it has pressed it (and, asked to end
    // the run, "Выход" after it).
    void start();

    bool pressed() const { return m_pressed; }
    // The login dialog was answered with the user (false also when the user was not in
    // its list, which is said on standard error).
    bool answered() const { return m_answered; }
    bool exitPressed() const { return m_exitPressed; }

    static const QString LoginButtonText;
    static const QString ExitButtonText;
    static const QString ExitQuestion;
    // The login board's text for a user let in.
    static const QString LoginDoneText;

private:
    void step();
    void lookForTheExit();
    static QAbstractButton *shownButton(const QString &text);
    int answer(QDialog *dialog);

    QString m_userName;
    QString m_password;
    WemTimer *m_timer;
    bool m_exitAfterLogin = false;
    bool m_pressed = false;
    bool m_answered = false;
    bool m_loggedIn = false;
    bool m_exitPressed = false;
    bool m_exitConfirmed = false;
};
