/*
 * Collects a user name with a password, or an access card's code, for the caller to check. The
 * caller fills the user list and sets cardReader before showing the dialog; showEvent() then
 * resets the card result and starts polling if there is a reader, and hideEvent() stops it. OK and
 * a card both end in accept(), so isCardLogin() tells the caller which of the two happened.
 */
#include "app/logindialog.h"

#include "app/cardreaderstatus.h"
#include "core/filetext.h"
#include "core/wemtimer.h"
#include "users/iwemcardreader.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
constexpr int loginDialogWidth = 330;
} // namespace

LoginDialog::LoginDialog(QWidget *parent)
    : QDialog(parent)
{
    auto *fields = new QFrame(this);
    fields->setFrameShape(QFrame::Box);
    fields->setFrameShadow(QFrame::Sunken);

    m_userList = new QComboBox(fields);
    m_password = new QLineEdit(fields);
    m_password->setEchoMode(QLineEdit::Password);

    auto *grid = new QGridLayout(fields);
    grid->setSpacing(3);
    grid->addWidget(new QLabel(QStringLiteral("Пользователь"), fields), 0, 0);
    grid->addWidget(m_userList, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Пароль"), fields), 1, 0);
    grid->addWidget(m_password, 1, 1);

    m_status = new CardReaderStatus(this);

    auto *okButton = new QPushButton(QStringLiteral("OK"), this);
    auto *cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(5, 5, 5, 5);
    buttonRow->setSpacing(5);
    buttonRow->addStretch();
    buttonRow->addWidget(okButton);
    buttonRow->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    layout->addWidget(fields);
    layout->addWidget(m_status);
    layout->addLayout(buttonRow);

    m_pollTimer = new WemTimer(this);
    connect(m_pollTimer, &WemTimer::timeout, this, &LoginDialog::pollCardReader);

    setWindowTitle(QStringLiteral("Регистрация пользователя"));
    setModal(true);
}

void LoginDialog::appendUser(const QString &name)
{
    // A name from the users' database: shown within the display bound, held whole for
    // the log-in.
    m_userList->addItem(filetext::caption(name), name);
}

// Looks for the whole name kept as item data, not for the displayed caption, which may differ from
// it. The match is exact and respects case.
void LoginDialog::setCurrentUser(const QString &name)
{
    const int index = m_userList->findData(name, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        m_userList->setCurrentIndex(index);
}

QString LoginDialog::userName() const
{
    return m_userList->currentData().toString();
}

QString LoginDialog::password() const
{
    return m_password->text();
}

void LoginDialog::showEvent(QShowEvent *event)
{
    // Cleared on each showing, or a password login after an earlier card attempt would still count
    // as a card login.
    m_cardLogin = false;
    m_cardCode.clear();
    if (cardReader) {
        m_status->rearm();
        m_status->show();
        // start() restarts a running timer, so showing the dialog again never adds a
        // second poll.
        m_pollTimer->start(pollIntervalMs);
    } else {
        m_status->hide();
    }
    // Comes after the status line is shown or hidden, so that the height hint takes in the line
    // just when it is visible.
    setFixedSize(loginDialogWidth, sizeHint().height());
    QDialog::showEvent(event);
}

void LoginDialog::hideEvent(QHideEvent *event)
{
    // A hidden dialog must not take cards: the login flow hides it while it checks a
    // login, and a card read then would end a dialog nobody sees.
    m_pollTimer->stop();
    QDialog::hideEvent(event);
}

void LoginDialog::pollCardReader()
{
    // The reader is refreshed here, unlike in CardConfirmDialog. It is reached through
    // liveReader(), because cardReader may point to an object deleted while the dialog waits.
    if (IWemCardReader *reader = m_status->liveReader(cardReader))
        reader->refresh();
    if (m_status->poll(cardReader, m_cardCode)) {
        // Set before accept(), so the caller finds the flag ready when the dialog ends. Hiding the
        // dialog stops the timer through hideEvent().
        m_cardLogin = true;
        accept();
    }
}
