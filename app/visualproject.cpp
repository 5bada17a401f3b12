#include "app/visualproject.h"

#include "app/visadditionalscreen.h"

#include "app/cardconfirmdialog.h"
#include "app/logindialog.h"
#include "app/searchvisualdialog.h"
#include "app/visinfoboard.h"
#include "app/visualprojectwidget.h"
#include "app/wemproject.h"
#include "core/classlogger.h"
#include "core/processcontroller.h"
#include "core/vismessagedialog.h"
#include "core/visprocessctrlmessagebox.h"
#include "core/wemclock.h"
#include "core/wemfunctions.h"
#include "core/wemmodal.h"
#include "core/wemsettings.h"
#include "core/wemtimer.h"
#include "core/wemuser.h"
#include "providers/db/iwemmessagestore.h"
#include "providers/db/iwemuser.h"
#include "users/iwemcardreader.h"
#include "users/iwemuserex.h"

#include <QLayout>
#include <QPointer>
#include <QRandomGenerator>
#include <QRect>
#include <QVariant>
#include <type_traits>

namespace {
const char *const keyFullScreen = "FullScreen";
const char *const keyGeometry = "Geometry";
const char *const keyCurrentPlace = "CurrentPlace";
const char *const keyUseUserEx = "UseUserEx";
const char *const keyLogUserEx = "LogUserEx";
const char *const keyLastUser = "LastUser";
const char *const keyUseScrollArea = "UseScrollArea";
const char *const keyScrollAreaSizeX = "ScrollAreaSizeX";
const char *const keyScrollAreaSizeY = "ScrollAreaSizeY";
const char *const keyAutoLoginUserName = "AutoLoginUserName";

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

const QColor boardText(Qt::white);
const QColor boardOk(Qt::darkGreen);
const QColor boardFailed(Qt::red);
} // namespace

VisualProject::VisualProject(QObject *parent)
    : VisContainer(parent)
    , m_user(new WemUser(this))
{
    m_window = new VisualProjectWidget;
    setOwnedWidget(m_window);
    connect(m_window, &VisualProjectWidget::onClose, this, &VisualProject::exitRequest);
    connect(m_window, &VisualProjectWidget::findVisComp, this, &VisualProject::findVisuslComponent);
    connect(m_window, &VisualProjectWidget::findNextVisComp, this, &VisualProject::findNextVisuslComponent);
    m_stateBox = new VisProcessCtrlMessageBox(m_window);
}

// The window goes with the base (deferred, after the children).
VisualProject::~VisualProject()
{
    // A project deleted while running takes its second window along.
    delete m_additionalScreen;
}

bool VisualProject::isActive()
{
    return m_activeFlag;
}

void VisualProject::showMessage(const QString &title, const QString &text)
{
    if (!m_stateBox)
        return;
    if (title.isEmpty()) {
        m_stateBox->hide();
        return;
    }
    m_stateBox->setTitle(title);
    m_stateBox->setText(text);
    placeWidgetOver(m_stateBox, m_window, 0);
    m_stateBox->show();
    // The controller goes on with blocking work right after this: the box must be
    // painted now.
    ProcessController::pauseForStateText();
}

void VisualProject::copyPlaceOf(const VisualProject &other)
{
    m_placeId = other.m_placeId;
    m_extPlaceNames = other.m_extPlaceNames;
    m_extPlaceIds = other.m_extPlaceIds;
}

WemUser *VisualProject::user()
{
    return m_user;
}

void VisualProject::start(ProcessController *controller)
{
    m_controller = controller;
    VisContainer::start(controller);
    // The children already listen to settingsLoaded (the work places among them).
    loadSettings();
    if (controller) {
        controller->addClient(this);
        connect(this, &VisualProject::stopRun, controller, &ProcessController::workStopRequest);
        connect(controller, &ProcessController::allServersConnected, this, &VisualProject::scheduleLogin,
                Qt::UniqueConnection);
    }
    if (m_window) {
        m_window->setWindowTitle(title());
        m_window->setRunMode();
        if (m_runInFullScreen)
            m_window->setWindowState(m_window->windowState() | Qt::WindowFullScreen);
        m_window->show();
    }
    if (m_additionalScrens > 0 && !m_additionalScreen) {
        auto *screen = new VisAdditionalScreen;
        m_additionalScreen = screen;
        screen->setup(this, 2);
        screen->start(controller);
    }
    m_activeFlag = !m_autoLoginUserName.isEmpty();
}

void VisualProject::workStop()
{
    if (m_additionalScreen) {
        m_additionalScreen->workStop();
        delete m_additionalScreen;
    }
    saveSettings();
    // The hits are screens of this run; the editor may change the tree afterwards.
    m_search.clear();
    VisContainer::workStop();
    // The base cuts only what this project sends; a stopped project must not log in
    // when the controller runs again.
    if (m_controller)
        disconnect(m_controller, &ProcessController::allServersConnected, this, &VisualProject::scheduleLogin);
    if (m_window)
        m_window->setEditMode();
}

bool VisualProject::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<WemProject *>(parent) != nullptr;
}

bool VisualProject::canAddChild(Component *child)
{
    return qobject_cast<VisBase *>(child) != nullptr;
}

Component *VisualProject::addChild(Component *child)
{
    Component *added = VisContainer::addChild(child);
    if (!added || !m_window)
        return added;
    if (auto *visual = qobject_cast<VisBase *>(added)) {
        if (QWidget *w = visual->widget())
            m_window->layout()->addWidget(w);
    }
    return added;
}

void VisualProject::moveChild(int from, int to)
{
    VisContainer::moveChild(from, to);
    if (!m_window)
        return;
    QLayout *layout = m_window->layout();
    for (int i = 0; i < childCount(); ++i) {
        auto *visual = qobject_cast<VisBase *>(child(i));
        QWidget *w = visual ? visual->widget() : nullptr;
        if (!w)
            continue;
        layout->removeWidget(w);
        layout->addWidget(w);
    }
}

VisualProjectWidget *VisualProject::projectWidget() const
{
    return m_window;
}

WemSettings *VisualProject::projectSettings() const
{
    return m_controller ? m_controller->projectSettings() : nullptr;
}

void VisualProject::loadSettings()
{
    WemSettings *settings = projectSettings();
    if (!settings)
        return;
    const QString group = fullName();
    const auto read = [settings, &group](const char *key) {
        return settings->value(group, QString::fromLatin1(key), QVariant());
    };

    // A key missing from the file leaves the value loaded from the project file.
    const auto readInto = [&read](const char *key, auto &field) {
        const QVariant v = read(key);
        if (v.isValid())
            field = v.value<std::decay_t<decltype(field)>>();
    };
    readInto(keyFullScreen, m_runInFullScreen);
    const QVariant geometry = read(keyGeometry);
    if (geometry.isValid() && m_window)
        m_window->setGeometry(geometry.toRect());
    readInto(keyCurrentPlace, m_place);
    readInto(keyUseUserEx, m_useUserEx);
    readInto(keyLogUserEx, m_logUserEx);
    readInto(keyLastUser, m_lastUser);
    readInto(keyUseScrollArea, m_useScrollArea);
    readInto(keyScrollAreaSizeX, m_scrollAreaSizeX);
    readInto(keyScrollAreaSizeY, m_scrollAreaSizeY);
    m_autoLoginUserName = read(keyAutoLoginUserName).toString();

    m_extPlaceNames.clear();
    m_extPlaceIds.clear();
    emit settingsLoaded(this);
}

void VisualProject::saveSettings()
{
    WemSettings *settings = projectSettings();
    if (!settings)
        return;
    const QString group = fullName();
    const auto write = [settings, &group](const char *key, const QVariant &value) {
        settings->setValue(group, QString::fromLatin1(key), value);
    };
    write(keyFullScreen, m_runInFullScreen);
    write(keyGeometry, m_window ? m_window->geometry() : QRect());
    write(keyCurrentPlace, m_place);
    write(keyUseUserEx, m_useUserEx);
    write(keyLogUserEx, m_logUserEx);
    write(keyLastUser, m_lastUser);
    write(keyUseScrollArea, m_useScrollArea);
    write(keyScrollAreaSizeX, m_scrollAreaSizeX);
    write(keyScrollAreaSizeY, m_scrollAreaSizeY);
    // A failed write is logged by the settings themselves.
    settings->sync();
    emit settingsLoaded(this);
}

QPoint VisualProject::pos() const
{
    return m_window ? m_window->pos() : QPoint();
}

void VisualProject::setPos(const QPoint &pos)
{
    if (m_window)
        m_window->move(pos);
}

QSize VisualProject::size() const
{
    return m_window ? m_window->geometry().size() : QSize();
}

void VisualProject::setSize(const QSize &size)
{
    if (m_window)
        m_window->resize(size);
}

void VisualProject::login()
{
    m_activeFlag = true;
}

void VisualProject::logout()
{
    // Nobody logged in, nobody logs out: no record for user 0, and no store is missed.
    if (m_user->kind != 0 && !m_dontUseMessDB) {
        const QPointer<VisualProject> self(this);
        // Without a store it tells the operator in a modal window.
        writeLoginRecord(false);
        if (!self)
            return;
    }
    m_user->clear();
    m_activeFlag = false;
    emit loggedOut();
}

void VisualProject::exitRequest()
{
    const QPointer<VisualProject> self(this);
    if (VisMessageDialog::query(QStringLiteral("Завершить работу?"), QString(), m_window) != 2 || !self)
        return;
    logout();
    if (self)
        emit stopRun();
}

void VisualProject::findVisuslComponent()
{
    // The search shows hits on the running screens; in the editor the tree is being
    // changed under it.
    if (!m_window || !m_window->isRunMode())
        return;
    QPointer<SearchVisualDialog> dialog = new SearchVisualDialog(m_window);
    dialog->setPattern(m_search.lastText());
    dialog->setOptions(m_search.lastOptions());
    connect(dialog, &SearchVisualDialog::findFirst, this, &VisualProject::findElement);
    connect(dialog, &SearchVisualDialog::findNext, this, &VisualProject::nextFound);
    const QPointer<VisualProject> self(this);
    const int result = WemModal::exec(dialog);
    // The window, and the dialog with it, go after the project: both guards count.
    if (!self || !dialog)
        return;
    if (result == QDialog::Accepted) {
        m_search.remember(dialog->pattern(), dialog->options());
        findElement(m_search.lastText(), m_search.lastOptions());
    }
    dialog->deleteLater();
}

void VisualProject::findNextVisuslComponent()
{
    nextFound();
}

void VisualProject::findElement(QString strElm, SearchVisualDialog::Options opt)
{
    if (!m_window || !m_window->isRunMode())
        return;
    m_search.find(this, strElm, opt);
    nextFound();
}

void VisualProject::nextFound()
{
    if (!m_window || !m_window->isRunMode())
        return;
    m_search.showNext(m_window);
}

void VisualProject::scheduleLogin()
{
    if (m_loginScheduled)
        return;
    m_loginScheduled = true;
    WemTimer::singleShot(0, this, [this] {
        m_loginScheduled = false;
        loginUser();
    });
}

void VisualProject::loginUser()
{
    if (!m_activeFlag)
        return;
    // The dialogs of a login run the event loop, and the controller may report again
    // meanwhile: one login at a time.
    if (m_loginRunning)
        return;
    // A project without the message database runs with a fixed user holding every right.
    if (m_dontUseMessDB) {
        m_user->setClassic(QStringLiteral("?"), 1, {});
        m_activeFlag = true;
        return;
    }
    m_loginRunning = true;
    // Every step below may show a modal window: the project may be gone after any of them.
    const QPointer<VisualProject> self(this);
    const auto run = [&] {
        const int placeId = getPlaceId();
        if (!self)
            return;
        if (placeId < 0) {
            m_activeFlag = false;
            return;
        }
        getExtPlaceId();
        if (!self)
            return;
        m_user->logChecks = m_logUserEx;
        if (m_useUserEx) {
            if (IWemUserEx *store = linkedInterface<IWemUserEx>(m_userEx))
                loginUserEx(store);
            else
                VisMessageDialog::alarm(QStringLiteral("Не определена база прав пользователей!"),
                                        QStringLiteral("WEM"), m_window);
        } else {
            loginUserClassic();
        }
    };
    run();
    if (!self)
        return;
    m_loginRunning = false;
    if (m_user->kind == 0)
        m_activeFlag = false;
}

void VisualProject::loginUserClassic()
{
    const QString listError = QStringLiteral("Ошибка запроса списка пользователей!");
    // The state is settled before each message: after a modal window nothing of the
    // project, nor the store in it, is touched unless the guard says it lives.
    const QPointer<VisualProject> self(this);
    IWemUser *store = linkedInterface<IWemUser>(m_userInfoProvider);
    if (!store) {
        m_activeFlag = false;
        VisMessageDialog::alarm(listError, QStringLiteral("1"), m_window);
        return;
    }
    if (!store->isUserStoreActive()) {
        m_activeFlag = false;
        VisMessageDialog::alarm(listError, QStringLiteral("2"), m_window);
        return;
    }
    const QMap<QString, int> users = store->getUsers();
    if (users.isEmpty()) {
        store->noOperation();
        m_activeFlag = false;
        VisMessageDialog::alarm(listError, QStringLiteral("3"), m_window);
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
        VisMessageDialog::alarm(QStringLiteral("Пользователь не найден"), QString(), m_window);
        return;
    }
    if (!m_activeFlag)
        return;
    if (store->isUserPasswordCorrect(id, password)) {
        QList<int> rights;
        for (WemUser::Privilege right : store->getUserPrivileges(id))
            rights << int(right);
        m_user->setClassic(name, id, rights);
        m_lastUser = m_user->name;
        logInfo(QStringLiteral("Вход пользователя %1 (id %2)").arg(name).arg(id), WEM_SENDER);
        store->noOperation();
        writeLoginRecord(true);
    } else {
        logInfo(QStringLiteral("Неправильный пароль пользователя %1").arg(name), WEM_SENDER);
        store->noOperation();
        VisMessageDialog::alarm(QStringLiteral("Неправильный пароль!"), QString(), m_window);
    }
}

void VisualProject::loginUserEx(IWemUserEx *dpUserEx)
{
    const QString listError = QStringLiteral("Ошибка запроса списка пользователей!");
    if (!dpUserEx) {
        m_activeFlag = false;
        VisMessageDialog::alarm(listError, QStringLiteral("1"), m_window);
        return;
    }
    if (!dpUserEx->connectUserDb()) {
        m_activeFlag = false;
        VisMessageDialog::alarm(listError, QStringLiteral("2"), m_window);
        return;
    }
    const QMap<QString, int> users = dpUserEx->getUsers(m_place, false);
    if (users.isEmpty()) {
        dpUserEx->disconnectUserDb();
        m_activeFlag = false;
        VisMessageDialog::alarm(listError, QStringLiteral("3"), m_window);
        return;
    }
    auto *dialog = new LoginDialog;
    for (auto it = users.constBegin(); it != users.constEnd(); ++it)
        dialog->appendUser(it.key());
    dialog->setCurrentUser(m_lastUser);
    dialog->cardReader = linkedInterface<IWemCardReader>(m_cardReader);

    const QPointer<VisualProject> self(this);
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
        if (dialog->isCardLogin()) {
            success = loginUserExCard(dpUserEx, dialog->cardCode());
        } else {
            const QString name = dialog->userName();
            success = loginUserExPassword(dpUserEx, users.value(name, -1), name, dialog->password());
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
}

bool VisualProject::loginUserExPassword(IWemUserEx *dpUserEx, int id, QString userName, QString password)
{
    // The board's pauses and the messages run the event loop: the caller checks that the
    // project still lives before it takes the answer.
    const QPointer<VisualProject> self(this);
    QPointer<VisInfoBoard> board = new VisInfoBoard(m_window);
    board->showInfo(userName, QStringLiteral("Вход в ситему..."), boardText, boardOk);
    board->show();
    board->pause(100);
    if (!self) {
        delete board.data();
        return false;
    }
    bool success = false;
    if (id >= 0 && dpUserEx->isUserPasswordCorrect(userName, password)) {
        QString error;
        success = loginUserExBase(dpUserEx, id, userName, error);
        if (!self) {
            delete board.data();
            return false;
        }
        if (board) {
            board->showInfo(userName, success ? QStringLiteral("Ok") : error, boardText,
                            success ? boardOk : boardFailed);
            board->pause(success ? 1000 : 3000);
        }
    } else {
        logInfo(QStringLiteral("Неправильный пароль пользователя %1").arg(userName), WEM_SENDER);
        if (board) {
            board->showInfo(userName, QStringLiteral("Неправильный пароль!"), boardText, boardFailed);
            board->pause(3000);
        }
    }
    delete board.data();
    return success;
}

bool VisualProject::loginUserExCard(IWemUserEx *dpUserEx, QString cardCode)
{
    // As loginUserExPassword: the caller checks that the project still lives.
    const QPointer<VisualProject> self(this);
    QPointer<VisInfoBoard> board = new VisInfoBoard(m_window);
    board->showInfo(QString(), QStringLiteral("Вход в ситему..."), boardText, boardOk);
    board->show();
    board->pause(10);
    if (!self) {
        delete board.data();
        return false;
    }
    // Every card login attempt goes to the store's card log, found or not.
    dpUserEx->logCardNumber(cardCode.toUpper(), WemClock::now(), m_place);
    QString name;
    const int id = dpUserEx->getUserIdByCardCode(cardCode, name);
    const QString masked = CardConfirmDialog::maskedCode(cardCode);
    if (id < 0) {
        logInfo(QStringLiteral("Вход по карте %1: пользователь не найден").arg(masked), WEM_SENDER);
        if (m_user->logChecks)
            writeLogFile(QStringLiteral("Вход по карте %1: пользователь не найден").arg(masked),
                         QStringLiteral("bool VisualProject::loginUserExCard(IWemUserEx*, QString)"));
        if (board) {
            board->showInfo(QStringLiteral("Вход не выполнен"), QStringLiteral("Пользователь не найден"), boardText,
                            boardFailed);
            board->pause(3000);
        }
        delete board.data();
        return false;
    }
    logInfo(QStringLiteral("Вход по карте %1: %2").arg(masked, name), WEM_SENDER);
    QString error;
    const bool success = loginUserExBase(dpUserEx, id, name, error);
    if (!self) {
        delete board.data();
        return false;
    }
    if (board) {
        board->showInfo(name, success ? QStringLiteral("Ok") : error, boardText, success ? boardOk : boardFailed);
        board->pause(success ? 1000 : 3000);
    }
    delete board.data();
    return success;
}

bool VisualProject::loginUserExBase(IWemUserEx *dpUserEx, int id, QString userName, QString &error)
{
    QList<WemAccessRuleList> rules;
    dpUserEx->getUserPrivileges(id, m_place, rules);
    const WemUserCardList cards = dpUserEx->getUserCardList(id);
    // Both may tell the operator of a missing store in a modal window.
    const QPointer<VisualProject> self(this);
    int mirrorId = getUserId(userName);
    if (!self)
        return false;
    if (mirrorId < 0)
        mirrorId = createNewUser(userName);
    if (!self)
        return false;
    if (mirrorId < 0) {
        error = QStringLiteral("Ошибка синхронизации информации о пользователе!");
        return false;
    }
    const WemCardConfirmList confirmations = dpUserEx->getCardConfirmList();
    m_user->setExtended(userName, mirrorId, m_place, rules, cards, confirmations);
    m_lastUser = m_user->name;
    logInfo(QStringLiteral("Вход пользователя %1 (id %2)").arg(userName).arg(mirrorId), WEM_SENDER);
    writeLoginRecord(true);
    return true;
}

int VisualProject::getUserId(QString userName)
{
    IWemUser *store = linkedInterface<IWemUser>(m_userInfoProvider);
    if (!store) {
        VisMessageDialog::alarm(QStringLiteral("Не определён источник данных"), QStringLiteral("WEM"), m_window);
        return -1;
    }
    if (!store->isUserStoreActive()) {
        VisMessageDialog::alarm(QStringLiteral("Источние данных не открыт"), QStringLiteral("WEM"), m_window);
        return -1;
    }
    const int id = store->getUserId(userName);
    store->noOperation();
    return id;
}

int VisualProject::createNewUser(QString userName)
{
    IWemUser *store = linkedInterface<IWemUser>(m_userInfoProvider);
    if (!store) {
        VisMessageDialog::alarm(QStringLiteral("Не определён источник данных"), QStringLiteral("WEM"), m_window);
        return -1;
    }
    if (!store->isUserStoreActive()) {
        VisMessageDialog::alarm(QStringLiteral("Источние данных не открыт"), QStringLiteral("WEM"), m_window);
        return -1;
    }
    store->addUser(userName, unknowablePassword(), QString());
    store->noOperation();
    return store->getUserId(userName);
}

int VisualProject::getPlaceId()
{
    const QString text = QStringLiteral("Ошибка запроса id рабочего места!");
    IWemMessageStore *store = linkedInterface<IWemMessageStore>(m_userInfoProvider);
    if (!store) {
        VisMessageDialog::alarm(text, QStringLiteral("1"), m_window);
        return -1;
    }
    if (!store->isActive()) {
        VisMessageDialog::alarm(text, QStringLiteral("2"), m_window);
        return -1;
    }
    m_placeId = store->getPlaceId(m_place, true);
    if (m_placeId == -1)
        VisMessageDialog::alarm(text, QStringLiteral("3"), m_window);
    return m_placeId;
}

bool VisualProject::getExtPlaceId()
{
    m_extPlaceIds.clear();
    if (m_extPlaceNames.isEmpty())
        return true;
    const QString text = QStringLiteral("Ошибка запроса id дополнительного рабочего места!");
    IWemMessageStore *store = linkedInterface<IWemMessageStore>(m_userInfoProvider);
    if (!store) {
        VisMessageDialog::alarm(text, QStringLiteral("1"), m_window);
        return true;
    }
    if (!store->isActive()) {
        VisMessageDialog::alarm(text, QStringLiteral("2"), m_window);
        return true;
    }
    for (const QString &name : qAsConst(m_extPlaceNames))
        m_extPlaceIds << store->getPlaceId(name, false);
    return true;
}

void VisualProject::writeLoginRecord(bool login)
{
    IWemMessageStore *store = linkedInterface<IWemMessageStore>(m_userInfoProvider);
    if (!store) {
        VisMessageDialog::alarm(QStringLiteral("Ошибка записи сообщения!"), QString(), m_window);
        return;
    }
    store->saveMessageText(QString::fromUtf8(login ? kindLogin : kindLogout), kindFirst, kindSecond, m_user->name,
                           QString(), m_user->id, m_placeId);
}

bool VisualProject::checkRight(WemUser::Privilege right, const QString &operation, QWidget *parent)
{
    QPointer<VisualProject> self(this);
    QPointer<QWidget> parentGuard(parent ? parent : m_window.data());
    if (!confirmByCard(operation, parent) || !self)
        return false;
    if (user()->isPermitted(right, operation))
        return true;
    VisMessageDialog::alarm(QStringLiteral("Недостаточно прав на выполнение операции!"), QStringLiteral("WEM"),
                            parentGuard.data());
    return false;
}

bool VisualProject::confirmByCard(const QString &operation, QWidget *parent)
{
    if (!parent)
        parent = m_window;
    QPointer<QWidget> parentGuard(parent);
    WemUser *current = user();
    if (!current->needsCardConfirm(operation))
        return true;
    const QString name = current->name;
    const QString prompt = QStringLiteral("Ожидание подтверждения ЭЛЕКТРОННОЙ КАРТОЙ от: \n\n %1").arg(name);
    IWemCardReader *reader = linkedInterface<IWemCardReader>(m_cardReader);
    QPointer<VisualProject> self(this);
    const QString code = CardConfirmDialog::confirm(reader, prompt);
    // The wait ran the event loop: the project, its user or the window may be gone.
    if (code.isEmpty() || !self)
        return false;
    if (!user()->ownsCard(code)) {
        logWarning(QStringLiteral("Карта %1 не принадлежит пользователю %2 (операция %3)")
                       .arg(CardConfirmDialog::maskedCode(code), name, operation),
                   WEM_SENDER);
        VisMessageDialog::alarm(QStringLiteral("Карта не пренадлежит ползователю. Действие запрещено!"),
                                QStringLiteral("WEM"), parentGuard.data());
        return false;
    }
    return true;
}
