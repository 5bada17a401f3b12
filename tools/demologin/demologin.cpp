#include "tools/demologin/demologin.h"

#include "app/logindialog.h"
#include "core/wemmodal.h"
#include "core/wemtimer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include <cstdio>

const QString DemoLogin::LoginButtonText = QStringLiteral("Вход");

DemoLogin::DemoLogin(const QString &userName, const QString &password, QObject *parent)
    : QObject(parent)
    , m_userName(userName)
    , m_password(password)
    , m_timer(new WemTimer(this))
{
    m_timer->setInterval(500);
    connect(m_timer, &WemTimer::timeout, this, &DemoLogin::lookForTheButton);
}

DemoLogin::~DemoLogin()
{
    if (!m_answered)
        WemModal::setAnswerer(WemModal::Answerer());
}

void DemoLogin::start()
{
    WemModal::setAnswerer([this](QDialog *dialog) { return answer(dialog); });
    m_timer->start();
}

void DemoLogin::lookForTheButton()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (!window->isVisible())
            continue;
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            if (button->text() != LoginButtonText || !button->isVisible() || !button->isEnabled())
                continue;
            m_timer->stop();
            m_pressed = true;
            // The login may open its dialog inside this click.
            button->click();
            return;
        }
    }
}

int DemoLogin::answer(QDialog *dialog)
{
    auto *login = qobject_cast<LoginDialog *>(dialog);
    if (!login || m_answered)
        return dialog->exec();
    m_answered = true;
    // From now on every window is the program's own business.
    WemModal::setAnswerer(WemModal::Answerer());
    login->setCurrentUser(m_userName);
    if (login->userName() != m_userName) {
        std::fprintf(stderr, "demo login: no user \"%s\" in the login dialog\n", m_userName.toUtf8().constData());
        m_answered = false;
        return QDialog::Rejected;
    }
    if (auto *password = login->findChild<QLineEdit *>())
        password->setText(m_password);
    return QDialog::Accepted;
}
