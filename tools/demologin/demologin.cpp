/*
 * Plays the operator's part by polling the visible windows with a timer and answering modal
 * dialogs through WemModal's answerer. step() presses the login button, and the dialog this opens
 * comes to answer(), which fills in the user and password. When an exit is wanted, the timer keeps
 * running and lookForTheExit() waits for the login board to come and go before pressing the exit
 * button, whose question answer() confirms. The flags record how far this sequence has gone, so
 * each is set before the click or return that depends on it.
 */
#include "tools/demologin/demologin.h"

#include "app/logindialog.h"
#include "app/visinfoboard.h"
#include "core/standarderror.h"
#include "core/vismessagedialog.h"
#include "core/wemmodal.h"
#include "core/wemtimer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>


// These texts are compared exactly with what the windows show, so a changed caption there must be
// changed here too.
const QString DemoLogin::LoginButtonText = QStringLiteral("Вход");
const QString DemoLogin::ExitButtonText = QStringLiteral("Выход");
const QString DemoLogin::ExitQuestion = QStringLiteral("Завершить работу?");
const QString DemoLogin::LoginDoneText = QStringLiteral("Ok");

DemoLogin::DemoLogin(const QString &userName, const QString &password, QObject *parent)
    : QObject(parent)
    , m_userName(userName)
    , m_password(password)
    , m_timer(new WemTimer(this))
{
    m_timer->setInterval(500);
    connect(m_timer, &WemTimer::timeout, this, &DemoLogin::step);
}

DemoLogin::~DemoLogin()
{
    // Still the answerer while the login or the exit's question is awaited.
    if (!m_answered || (m_exitAfterLogin && !m_exitConfirmed))
        WemModal::setAnswerer(WemModal::Answerer());
}

void DemoLogin::start()
{
    // The answerer captures this, so it must be cleared before the object goes; answer() or the
    // destructor does that.
    WemModal::setAnswerer([this](QDialog *dialog) { return answer(dialog); });
    m_timer->start();
}

namespace {

bool asksToExit(QDialog *dialog)
{
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        if (label->text() == DemoLogin::ExitQuestion)
            return true;
    }
    return false;
}

} // namespace

QAbstractButton *DemoLogin::shownButton(const QString &text)
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (!window->isVisible())
            continue;
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            // A hidden or disabled button is passed over, and the next tick looks again.
            if (button->text() == text && button->isVisible() && button->isEnabled())
                return button;
        }
    }
    return nullptr;
}

void DemoLogin::step()
{
    // Ticks come here after the press only when an exit is wanted, since otherwise the timer was
    // stopped.
    if (m_pressed) {
        lookForTheExit();
        return;
    }
    QAbstractButton *button = shownButton(LoginButtonText);
    if (!button)
        return;
    // Set before the click, because a dialog run inside it can let the timer tick again, and
    // step() would press the button twice.
    m_pressed = true;
    if (!m_exitAfterLogin)
        m_timer->stop();
    // The login may open its dialog inside this click.
    button->click();
}

void DemoLogin::lookForTheExit()
{
    // The timer also ticks while the login dialog is still pending.
    if (!m_answered)
        return;
    // The login ends on its board: "Ok" for a user let in, shown for a while, then gone.
    bool boardShown = false;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        for (VisInfoBoard *board : window->findChildren<VisInfoBoard *>()) {
            if (!board->isVisible())
                continue;
            boardShown = true;
            // Remembered across ticks, because the board must be seen with this text on one tick
            // and be gone on a later one.
            if (board->textLabel()->text() == LoginDoneText)
                m_loggedIn = true;
        }
    }
    if (!m_loggedIn || boardShown)
        return;
    QAbstractButton *exit = shownButton(ExitButtonText);
    if (!exit)
        return;
    // The timer is stopped and the flag set before the click, as answer() recognises the question
    // by m_exitPressed.
    m_timer->stop();
    m_exitPressed = true;
    // The question comes inside this click, and the run may end with it.
    exit->click();
}

int DemoLogin::answer(QDialog *dialog)
{
    // The type and the label text are both checked, so other message dialogs run normally even
    // after the exit button was pressed.
    if (m_exitPressed && !m_exitConfirmed && qobject_cast<VisMessageDialog *>(dialog) && asksToExit(dialog)) {
        m_exitConfirmed = true;
        WemModal::setAnswerer(WemModal::Answerer());
        return VisMessageDialog::ResultYes;
    }
    auto *login = qobject_cast<LoginDialog *>(dialog);
    // Dialogs of other kinds, and a login dialog after the first one answered, are left to the
    // person at the console.
    if (!login || m_answered)
        return dialog->exec();
    m_answered = true;
    // From now on every window but the exit's question is the program's own business.
    if (!m_exitAfterLogin)
        WemModal::setAnswerer(WemModal::Answerer());
    login->setCurrentUser(m_userName);
    // Reading the name back shows whether the dialog accepted the user; if not, m_answered returns
    // to false so that answered() reports the failure.
    if (login->userName() != m_userName) {
        StandardError::writeLine(QStringLiteral("demo login: no user \"%1\" in the login dialog").arg(m_userName));
        m_answered = false;
        return QDialog::Rejected;
    }
    if (auto *password = login->findChild<QLineEdit *>())
        password->setText(m_password);
    return QDialog::Accepted;
}
