#include "app/visualprojectlogin.h"

#include "app/cardconfirmdialog.h"
#include "app/logindialog.h"
#include "app/visinfoboard.h"
#include "app/visualproject.h"
#include "app/visualprojectwidget.h"
#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/passwordcheck.h"
#include "core/vismessagedialog.h"
#include "core/wemclock.h"
#include "core/wemfunctions.h"
#include "core/wemmodal.h"
#include "core/wemtimer.h"
#include "core/wemuser.h"
#include "providers/db/iwemmessagestore.h"
#include "providers/db/iwemuser.h"
#include "users/iwemcardreader.h"
#include "users/iwemuserex.h"

#include <QPointer>
#include <QRandomGenerator>

namespace {

// Journal record kinds of logins and logouts, with their two numbers.
const char *const kindLogin = "Вход в систему";
const char *const kindLogout = "Выход из системы";
constexpr int kindFirst = 0;
constexpr int kindSecond = 16744703;

constexpr int mirrorPasswordBytes = 32;

template<class Interface>
Interface *linkedInterface(const WemLink &link)
{
    return qobject_cast<Interface *>(link.object());
}

// The mirror row of an extended user in the message database exists only so that
// journal records carry a user id there; nobody logs in with it. A password nobody
// knows keeps a classic login from taking it with an empty one.
QString unknowablePassword()
{
    QByteArray bytes(mirrorPasswordBytes, Qt::Uninitialized);
    for (char &b : bytes)
        b = static_cast<char>(QRandomGenerator::system()->generate() & 0xff);
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

// The information board of one extended login attempt, over the project's window. It
// goes when the attempt ends, unless the window took it along before.
class VisualProjectLogin::Board
{
public:
    explicit Board(QWidget *window) : m_board(new VisInfoBoard(window)) {}
    ~Board() { delete m_board.data(); }
    Board(const Board &) = delete;
    Board &operator=(const Board &) = delete;

    // White on green or on red; the pause runs the event loop.
    void show(const QString &title, const QString &text, bool ok, int pauseMs)
    {
        if (!m_board)
            return;
        m_board->showInfo(title, text, Qt::white, ok ? Qt::darkGreen : Qt::red);
        m_board->show();
        m_board->pause(pauseMs);
    }

private:
    QPointer<VisInfoBoard> m_board;
};

VisualProjectLogin::VisualProjectLogin(VisualProject *project, WemUser *user)
    : QObject(project)
    , m_project(project)
    , m_user(user)
{
}

QWidget *VisualProjectLogin::window() const
{
    return m_project->projectWidget();
}

void VisualProjectLogin::logout()
{
    // Nobody logged in, nobody logs out: no record for user 0, and no store is missed.
    if (m_user->kind != 0 && !m_project->dontUseMessDB()) {
        const QPointer<VisualProjectLogin> self(this);
        // Without a store it tells the operator in a modal window.
        writeLoginRecord(false);
        if (!self)
            return;
    }
    m_user->clear();
    m_activeFlag = false;
}

void VisualProjectLogin::clearExtPlaces()
{
    m_extPlaceNames.clear();
    m_extPlaceIds.clear();
}

void VisualProjectLogin::copyPlaceOf(const VisualProjectLogin &other)
{
    m_placeId = other.m_placeId;
    m_extPlaceNames = other.m_extPlaceNames;
    m_extPlaceIds = other.m_extPlaceIds;
}

void VisualProjectLogin::scheduleLogin()
{
    if (m_loginScheduled)
        return;
    m_loginScheduled = true;
    WemTimer::singleShot(0, this, [this] {
        m_loginScheduled = false;
        loginUser();
    });
}

void VisualProjectLogin::loginUser()
{
    if (!m_activeFlag)
        return;
    // The dialogs of a login run the event loop, and the controller may report again
    // meanwhile: one login at a time.
    if (m_loginRunning)
        return;
    // A project without the message database runs with a fixed user holding every right.
    if (m_project->dontUseMessDB()) {
        m_user->setClassic(QStringLiteral("?"), 1, {});
        m_activeFlag = true;
        return;
    }
    m_loginRunning = true;
    // Every step below may show a modal window: the project may be gone after any of them.
    const QPointer<VisualProjectLogin> self(this);
    const int placeId = getPlaceId();
    if (!self)
        return;
    if (placeId < 0) {
        m_activeFlag = false;
        endLogin();
        return;
    }
    getExtPlaceId();
    if (!self)
        return;
    m_user->logChecks = m_project->logUserEx();
    if (m_project->useUserEx()) {
        if (IWemUserEx *store = linkedInterface<IWemUserEx>(m_project->userEx())) {
            // It ends the login itself, once the store has answered its connect.
            loginUserEx(store);
            return;
        }
        VisMessageDialog::alarm(QStringLiteral("Не определена база прав пользователей!"), QStringLiteral("WEM"),
                                window());
    } else {
        loginUserClassic();
    }
    if (self)
        endLogin();
}

void VisualProjectLogin::endLogin()
{
    m_loginRunning = false;
    if (m_user->kind == 0)
        m_activeFlag = false;
}

void VisualProjectLogin::failUserList(const QString &caption, const QString &why)
{
    m_activeFlag = false;
    tellFailure(QStringLiteral("Ошибка запроса списка пользователей!"), caption, why);
}

void VisualProjectLogin::tellFailure(const QString &text, const QString &caption, const QString &why)
{
    if (why.isEmpty()) {
        logWarning(QStringLiteral("%1 (%2)").arg(text, caption), WEM_SENDER);
        VisMessageDialog::alarm(text, caption, window());
        return;
    }
    // A box that names its cause is titled as the login's other boxes; the number only
    // tells apart the failure points of a text that says nothing more.
    logWarning(QStringLiteral("%1 %2").arg(text, why), WEM_SENDER);
    VisMessageDialog::alarm(text + QLatin1Char('\n') + why, QStringLiteral("WEM"), window());
}

void VisualProjectLogin::loginUserClassic()
{
    // The state is settled before each message: after a modal window nothing of the
    // project, nor the store in it, is touched unless the guard says it lives.
    const QPointer<VisualProjectLogin> self(this);
    IWemUser *store = linkedInterface<IWemUser>(m_project->userInfoProvider());
    if (!store) {
        failUserList(QStringLiteral("1"));
        return;
    }
    if (!store->isUserStoreActive()) {
        // As for the extended store: the operator reads which database and why.
        failUserList(QStringLiteral("2"), store->noAnswerText());
        return;
    }
    // Read off the GUI thread where the store reads a database server: the project may be
    // gone after it.
    const QMap<QString, int> users = store->getLoginUsers();
    if (!self)
        return;
    if (users.isEmpty()) {
        const QString silent = store->noAnswerText();
        store->noOperation();
        failUserList(QStringLiteral("3"), silent);
        return;
    }
    LoginDialog dialog;
    for (auto it = users.constBegin(); it != users.constEnd(); ++it)
        dialog.appendUser(it.key());
    dialog.setCurrentUser(m_lastUser);
    if (!m_activeFlag)
        return;

    QString name;
    QString password;
    if (!m_autoLoginUserName.isEmpty()) {
        // One automatic login per run, with an empty password.
        name = m_autoLoginUserName;
        m_autoLoginUserName.clear();
    } else {
        const int result = WemModal::exec(&dialog);
        if (!self)
            return;
        if (result == QDialog::Accepted) {
            name = dialog.userName();
            password = dialog.password();
        }
    }
    const int id = users.value(name, -1);
    if (name.isEmpty() || id == -1) {
        store->noOperation();
        VisMessageDialog::alarm(QStringLiteral("Пользователь не найден"), QString(), window());
        return;
    }
    if (!m_activeFlag)
        return;
    // The check, and then the user's rights, are read off the GUI thread while the event
    // loop turns; the dialog takes no input before the login has ended.
    const PasswordCheck::Busy busy(&dialog);
    const bool correct = store->isUserPasswordCorrect(id, password);
    if (!self)
        return;
    // A check that could not be made is no wrong password: the operator reads which
    // database does not answer.
    const QString unchecked = correct ? QString() : store->noAnswerText();
    if (correct) {
        const QList<WemUser::Privilege> privileges = store->getLoginPrivileges(id);
        if (!self)
            return;
        // Rights that could not be read let nobody in, who would work without them.
        const QString unread = store->noAnswerText();
        if (!unread.isEmpty()) {
            logWarning(QStringLiteral("Права пользователя %1 не прочитаны: %2").arg(filetext::cut(name), unread), WEM_SENDER);
            store->noOperation();
            VisMessageDialog::alarm(unread, QString(), window());
            return;
        }
        QList<int> rights;
        for (WemUser::Privilege right : privileges)
            rights << int(right);
        m_user->setClassic(name, id, rights);
        m_lastUser = m_user->name;
        logInfo(QStringLiteral("Вход пользователя %1 (id %2)").arg(filetext::cut(name)).arg(id), WEM_SENDER);
        store->noOperation();
        writeLoginRecord(true);
    } else if (!unchecked.isEmpty()) {
        logWarning(QStringLiteral("Пароль пользователя %1 не проверен: %2").arg(filetext::cut(name), unchecked), WEM_SENDER);
        store->noOperation();
        VisMessageDialog::alarm(unchecked, QString(), window());
    } else {
        logInfo(QStringLiteral("Неправильный пароль пользователя %1").arg(filetext::cut(name)), WEM_SENDER);
        store->noOperation();
        VisMessageDialog::alarm(QStringLiteral("Неправильный пароль!"), QString(), window());
    }
}

void VisualProjectLogin::loginUserEx(IWemUserEx *dpUserEx)
{
    if (!dpUserEx) {
        failExtendedLogin(QStringLiteral("1"));
        return;
    }
    // The store may sit behind a server that does not answer: the screens go on while
    // it connects, and the login goes on when it has answered.
    const QPointer<VisualProjectLogin> self(this);
    dpUserEx->connectUserDbLater(this, [self, dpUserEx](bool connected) {
        if (self)
            self->userDbAnswered(dpUserEx, connected);
    });
}

void VisualProjectLogin::failExtendedLogin(const QString &caption, const QString &why)
{
    const QPointer<VisualProjectLogin> self(this);
    failUserList(caption, why);
    if (self)
        endLogin();
}

void VisualProjectLogin::userDbAnswered(IWemUserEx *dpUserEx, bool connected)
{
    // Logged out meanwhile: nobody waits for the login dialog any more.
    if (!m_activeFlag) {
        if (connected)
            dpUserEx->disconnectUserDb();
        endLogin();
        return;
    }
    if (!connected) {
        // A server that did not answer is named; a refusal the store has logged.
        failExtendedLogin(QStringLiteral("2"), dpUserEx->noAnswerText());
        return;
    }
    // Read off the GUI thread: the project, and the store with it, may be gone after it.
    const QPointer<VisualProjectLogin> self(this);
    const QMap<QString, int> users = dpUserEx->getLoginUsers(m_project->place());
    if (!self)
        return;
    if (users.isEmpty()) {
        // A read that went unanswered names the database and its server; the disconnect
        // forgets what the store said of it.
        const QString silent = dpUserEx->noAnswerText();
        dpUserEx->disconnectUserDb();
        failExtendedLogin(QStringLiteral("3"), silent);
        return;
    }
    auto *dialog = new LoginDialog;
    for (auto it = users.constBegin(); it != users.constEnd(); ++it)
        dialog->appendUser(it.key());
    dialog->setCurrentUser(m_lastUser);
    dialog->cardReader = linkedInterface<IWemCardReader>(m_project->cardReader());

    while (m_activeFlag) {
        const int result = WemModal::exec(dialog);
        // The store is the project's: it may have gone with it.
        if (!self) {
            dialog->deleteLater();
            return;
        }
        if (result == QDialog::Rejected)
            break;
        dialog->hide();
        bool success;
        {
            // Shown again after a failure, it takes no input before the attempt has ended.
            const PasswordCheck::Busy busy(dialog);
            if (dialog->isCardLogin()) {
                success = loginUserExCard(dpUserEx, dialog->cardCode());
            } else {
                const QString name = dialog->userName();
                success = loginUserExPassword(dpUserEx, users.value(name, -1), name, dialog->password());
            }
        }
        if (!self) {
            dialog->deleteLater();
            return;
        }
        if (success)
            break;
    }
    dialog->deleteLater();
    dpUserEx->disconnectUserDb();
    endLogin();
}

bool VisualProjectLogin::loginUserExPassword(IWemUserEx *dpUserEx, int id, const QString &userName,
                                             const QString &password)
{
    // The board's pauses and the messages run the event loop: the caller checks that
    // this object still lives before it takes the answer.
    const QPointer<VisualProjectLogin> self(this);
    Board board(window());
    board.show(userName, QStringLiteral("Вход в ситему..."), true, 100);
    if (!self)
        return false;
    // The check runs off the GUI thread while the event loop turns.
    const bool correct = id >= 0 && dpUserEx->isUserPasswordCorrect(userName, password);
    if (!self)
        return false;
    if (!correct) {
        // A check that could not be made is no wrong password.
        const QString unchecked = id >= 0 ? dpUserEx->noAnswerText() : QString();
        if (!unchecked.isEmpty()) {
            logWarning(QStringLiteral("Пароль пользователя %1 не проверен: %2").arg(filetext::cut(userName), unchecked), WEM_SENDER);
            board.show(userName, unchecked, false, 3000);
            return false;
        }
        logInfo(QStringLiteral("Неправильный пароль пользователя %1").arg(filetext::cut(userName)), WEM_SENDER);
        board.show(userName, QStringLiteral("Неправильный пароль!"), false, 3000);
        return false;
    }
    return finishOnBoard(board, dpUserEx, id, userName);
}

bool VisualProjectLogin::loginUserExCard(IWemUserEx *dpUserEx, const QString &cardCode)
{
    // As loginUserExPassword: the caller checks that this object still lives.
    const QPointer<VisualProjectLogin> self(this);
    Board board(window());
    board.show(QString(), QStringLiteral("Вход в ситему..."), true, 10);
    if (!self)
        return false;
    // Every card login attempt goes to the store's card log, found or not; logged and
    // looked up off the GUI thread.
    QString name;
    const int id = dpUserEx->getLoginCardUser(cardCode, WemClock::now(), m_project->place(), name);
    if (!self)
        return false;
    const QString masked = CardConfirmDialog::maskedCode(cardCode);
    // A look-up that could not be made is no unknown card.
    const QString unread = id < 0 ? dpUserEx->noAnswerText() : QString();
    if (!unread.isEmpty()) {
        logWarning(QStringLiteral("Вход по карте %1 не выполнен: %2").arg(masked, unread), WEM_SENDER);
        board.show(QStringLiteral("Вход не выполнен"), unread, false, 3000);
        return false;
    }
    if (id < 0) {
        const QString notFound = QStringLiteral("Вход по карте %1: пользователь не найден").arg(masked);
        logInfo(notFound, WEM_SENDER);
        // The plain log file keeps naming the function it has always named.
        if (m_user->logChecks)
            writeLogFile(notFound, QStringLiteral("bool VisualProject::loginUserExCard(IWemUserEx*, QString)"));
        board.show(QStringLiteral("Вход не выполнен"), QStringLiteral("Пользователь не найден"), false, 3000);
        return false;
    }
    logInfo(QStringLiteral("Вход по карте %1: %2").arg(masked, filetext::cut(name)), WEM_SENDER);
    return finishOnBoard(board, dpUserEx, id, name);
}

bool VisualProjectLogin::finishOnBoard(Board &board, IWemUserEx *dpUserEx, int id, const QString &userName)
{
    const QPointer<VisualProjectLogin> self(this);
    QString error;
    const bool success = loginUserExBase(dpUserEx, id, userName, error);
    if (!self)
        return false;
    board.show(userName, success ? QStringLiteral("Ok") : error, success, success ? 1000 : 3000);
    return success;
}

bool VisualProjectLogin::loginUserExBase(IWemUserEx *dpUserEx, int id, const QString &userName, QString &error)
{
    const QString place = m_project->place();
    QList<WemAccessRuleList> rules;
    WemUserCardList cards;
    WemCardConfirmList confirmations;
    // Read off the GUI thread; the reads below may also tell the operator of a missing
    // store in a modal window.
    const QPointer<VisualProjectLogin> self(this);
    dpUserEx->getLoginRecords(id, place, rules, cards, confirmations);
    if (!self)
        return false;
    // Records that could not be read let nobody in, who would work without them.
    const QString unread = dpUserEx->noAnswerText();
    if (!unread.isEmpty()) {
        logWarning(QStringLiteral("Права пользователя %1 не прочитаны: %2").arg(filetext::cut(userName), unread), WEM_SENDER);
        error = unread;
        return false;
    }
    int mirrorId = getUserId(userName);
    if (!self)
        return false;
    // A look-up that got no answer is no missing mirror: none is made a second time.
    if (mirrorId < 0 && userStoreNoAnswer().isEmpty())
        mirrorId = createNewUser(userName);
    if (!self)
        return false;
    if (mirrorId < 0) {
        error = QStringLiteral("Ошибка синхронизации информации о пользователе!");
        const QString silent = userStoreNoAnswer();
        if (!silent.isEmpty()) {
            logWarning(QStringLiteral("Пользователь %1 не найден в базе сообщений: %2").arg(filetext::cut(userName), silent),
                       WEM_SENDER);
            error += QLatin1Char('\n') + silent;
        } else {
            logWarning(QStringLiteral("Пользователь %1 не найден в базе сообщений и не добавлен в неё: вход не выполнен")
                           .arg(filetext::cut(userName)),
                       WEM_SENDER);
        }
        return false;
    }
    m_user->setExtended(userName, mirrorId, place, rules, cards, confirmations);
    m_lastUser = m_user->name;
    logInfo(QStringLiteral("Вход пользователя %1 (id %2)").arg(filetext::cut(userName)).arg(mirrorId), WEM_SENDER);
    writeLoginRecord(true);
    return true;
}

IWemUser *VisualProjectLogin::activeUserStore()
{
    IWemUser *store = linkedInterface<IWemUser>(m_project->userInfoProvider());
    if (!store) {
        VisMessageDialog::alarm(QStringLiteral("Не определён источник данных"), QStringLiteral("WEM"), window());
        return nullptr;
    }
    if (!store->isUserStoreActive()) {
        VisMessageDialog::alarm(QStringLiteral("Источние данных не открыт"), QStringLiteral("WEM"), window());
        return nullptr;
    }
    return store;
}

QString VisualProjectLogin::userStoreNoAnswer() const
{
    IWemUser *store = linkedInterface<IWemUser>(m_project->userInfoProvider());
    return store ? store->noAnswerText() : QString();
}

int VisualProjectLogin::getUserId(const QString &userName)
{
    IWemUser *store = activeUserStore();
    if (!store)
        return -1;
    // Looked up off the GUI thread: the project may be gone after it.
    const QPointer<VisualProjectLogin> self(this);
    const int id = store->getUserId(userName);
    if (!self)
        return -1;
    store->noOperation();
    return id;
}

int VisualProjectLogin::createNewUser(const QString &userName)
{
    IWemUser *store = activeUserStore();
    if (!store)
        return -1;
    // Hashed and written off the GUI thread while the event loop turns.
    const QPointer<VisualProjectLogin> self(this);
    store->addUser(userName, unknowablePassword(), QString());
    if (!self)
        return -1;
    store->noOperation();
    return store->getUserId(userName);
}

IWemMessageStore *VisualProjectLogin::activeMessageStore(const QString &failure)
{
    IWemMessageStore *store = linkedInterface<IWemMessageStore>(m_project->userInfoProvider());
    if (!store) {
        VisMessageDialog::alarm(failure, QStringLiteral("1"), window());
        return nullptr;
    }
    if (!store->isActive()) {
        // The work place is looked up first: when the message database did not open, this
        // is the box the operator reads, and it says which database and why.
        tellFailure(failure, QStringLiteral("2"), userStoreNoAnswer());
        return nullptr;
    }
    return store;
}

int VisualProjectLogin::getPlaceId()
{
    const QString failure = QStringLiteral("Ошибка запроса id рабочего места!");
    IWemMessageStore *store = activeMessageStore(failure);
    if (!store)
        return -1;
    // Looked up off the GUI thread: the project may be gone after it.
    const QPointer<VisualProjectLogin> self(this);
    const int placeId = store->getPlaceId(m_project->place(), true);
    if (!self)
        return -1;
    m_placeId = placeId;
    // After the box the project may be gone: the answer is the local one.
    if (placeId == -1)
        tellFailure(failure, QStringLiteral("3"), userStoreNoAnswer());
    return placeId;
}

bool VisualProjectLogin::getExtPlaceId()
{
    m_extPlaceIds.clear();
    if (m_extPlaceNames.isEmpty())
        return true;
    IWemMessageStore *store = activeMessageStore(QStringLiteral("Ошибка запроса id дополнительного рабочего места!"));
    if (!store)
        return true;
    // Looked up off the GUI thread one by one: the project may be gone after each.
    const QStringList names = m_extPlaceNames;
    const QPointer<VisualProjectLogin> self(this);
    QList<int> ids;
    for (const QString &name : names) {
        const int id = store->getPlaceId(name, false);
        if (!self)
            return false;
        ids << id;
    }
    m_extPlaceIds = ids;
    return true;
}

void VisualProjectLogin::writeLoginRecord(bool login)
{
    IWemMessageStore *store = linkedInterface<IWemMessageStore>(m_project->userInfoProvider());
    if (!store) {
        VisMessageDialog::alarm(QStringLiteral("Ошибка записи сообщения!"), QString(), window());
        return;
    }
    store->saveMessageText(QString::fromUtf8(login ? kindLogin : kindLogout), kindFirst, kindSecond, m_user->name,
                           QString(), m_user->id, m_placeId);
}
