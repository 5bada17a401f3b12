/*
 * Runs the top-level window of a project's screens through its life: start loads the station's
 * settings, registers with the controller, shows the window and begins the login, and workStop
 * undoes this and saves the settings. Child visuals are mirrored into the window's layout in child
 * order. Login calls are forwarded to the login object, which shares one user object with the
 * project, and searches go to the search object, only in run mode. Dialogs run the event loop, so
 * methods that open one guard themselves and recheck afterwards that the project still exists.
 */
#include "app/visualproject.h"

#include "app/visadditionalscreen.h"

#include "app/cardconfirmdialog.h"
#include "app/searchvisualdialog.h"
#include "app/visualprojectwidget.h"
#include "app/wemproject.h"
#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/vismessagedialog.h"
#include "core/visprocessctrlmessagebox.h"
#include "core/wemfunctions.h"
#include "core/wemmodal.h"
#include "core/wemsettings.h"
#include "users/iwemcardreader.h"

#include <QLayout>
#include <QPointer>
#include <QRect>
#include <QVariant>
#include <QWindow>
#include <type_traits>

namespace {
// The same names serve reading and writing, so changing a spelling makes the values already stored
// under it unreachable.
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
} // namespace

// The user is created before the login because the login receives it; the member declaration order
// in the class has to keep it that way.
VisualProject::VisualProject(QObject *parent)
    : VisContainer(parent)
    , m_user(new WemUser(this))
    , m_login(new VisualProjectLogin(this, m_user))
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
    return m_login->isActive();
}

void VisualProject::showMessage(const QString &title, const QString &text)
{
    // The box is created on the window and can go with it; the guarded pointer is null then.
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
    m_login->copyPlaceOf(*other.m_login);
}

WemUser *VisualProject::user()
{
    return m_user;
}

// The order matters: the children start first, then the settings are loaded, and only then is the
// window shown, so that full screen and geometry follow the station's settings rather than the
// project file.
void VisualProject::start(ProcessController *controller)
{
    m_controller = controller;
    VisContainer::start(controller);
    // The children already listen to settingsLoaded (the work places among them).
    loadSettings();
    if (controller) {
        controller->addClient(this);
        connect(this, &VisualProject::stopRun, controller, &ProcessController::workStopRequest);
        // This connection starts at the controller, so it is not among those the base cuts.
        // Unique, so that a repeated start can't schedule the login twice for one signal.
        connect(controller, &ProcessController::allServersConnected, m_login, &VisualProjectLogin::scheduleLogin,
                Qt::UniqueConnection);
    }
    if (m_window) {
        m_window->setWindowTitle(filetext::cut(title()));
        m_window->setRunMode();
        // Adds the full-screen flag to the present state, leaving other state flags as they are.
        if (m_runInFullScreen)
            m_window->setWindowState(m_window->windowState() | Qt::WindowFullScreen);
        m_window->show();
    }
    // One second window is opened for any positive count, so 3 has the same effect as 1. The null
    // check keeps a repeated start from creating another.
    if (m_additionalScrens > 0 && !m_additionalScreen) {
        auto *screen = new VisAdditionalScreen;
        m_additionalScreen = screen;
        screen->setup(this, 2);
        screen->start(controller);
    }
    // Comes last, when the settings, the controller connections and the window are in place.
    m_login->startRun();
}

void VisualProject::workStop()
{
    if (m_additionalScreen) {
        m_additionalScreen->workStop();
        // The guarded pointer turns null here, which lets the next start create the window again.
        delete m_additionalScreen;
    }
    // Has to come before the base's workStop: saving emits settingsLoaded, and the base cuts the
    // signals this project sends.
    saveSettings();
    // The hits are screens of this run; the editor may change the tree afterwards.
    m_search.clear();
    VisContainer::workStop();
    // The base cuts only what this project sends; a stopped project must not log in
    // when the controller runs again.
    if (m_controller)
        disconnect(m_controller, &ProcessController::allServersConnected, m_login,
                   &VisualProjectLogin::scheduleLogin);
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
    // Without a window the child still belongs to the tree; only the layout step is skipped.
    if (!added || !m_window)
        return added;
    if (auto *visual = qobject_cast<VisBase *>(added)) {
        if (QWidget *w = visual->widget())
            m_window->layout()->addWidget(w);
    }
    return added;
}

// Rebuilds the whole column instead of computing one layout position, since children without a
// widget have no place in the layout and the indexes can differ.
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
        // Taking a widget out of the layout neither deletes nor hides it. Each one is put back at
        // the end, so after the loop the column follows the child order: A, B, C with A moved last
        // becomes B, C, A.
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

// Does nothing without project settings, and then settingsLoaded is not emitted either.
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
        // The field's own type picks the conversion, so a stored "true" becomes a bool for a bool
        // field. The decay strips the reference that decltype gives here.
        if (v.isValid())
            field = v.value<std::decay_t<decltype(field)>>();
    };
    readInto(keyFullScreen, m_runInFullScreen);
    const QVariant geometry = read(keyGeometry);
    // The window is placed directly and not through setSize, so m_size keeps the project's own
    // size while the window takes the station's.
    if (geometry.isValid() && m_window)
        placeOnScreen(m_window, geometry.toRect());
    readInto(keyCurrentPlace, m_place);
    readInto(keyUseUserEx, m_useUserEx);
    readInto(keyLogUserEx, m_logUserEx);
    // The login holds this value, so it goes through a local copy; with the key missing, the old
    // name is written back unchanged.
    QString lastUser = m_login->lastUser();
    readInto(keyLastUser, lastUser);
    m_login->setLastUser(lastUser);
    readInto(keyUseScrollArea, m_useScrollArea);
    readInto(keyScrollAreaSizeX, m_scrollAreaSizeX);
    readInto(keyScrollAreaSizeY, m_scrollAreaSizeY);
    // Unlike the values above, a missing key clears this one: the invalid variant converts to an
    // empty name.
    m_login->setAutoLoginUserName(read(keyAutoLoginUserName).toString());

    // Cleared before the signal because the work places that listen to it set their additional
    // places anew; clearing later would wipe them.
    m_login->clearExtPlaces();
    emit settingsLoaded(this);
}

// The automatic login name is read by loadSettings but not written here, so saving leaves that
// entry of the settings as it is.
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
    // Stores the window's real geometry, not the size that size() reports. Without a window an
    // empty rectangle is written.
    write(keyGeometry, m_window ? m_window->geometry() : QRect());
    write(keyCurrentPlace, m_place);
    write(keyUseUserEx, m_useUserEx);
    write(keyLogUserEx, m_logUserEx);
    write(keyLastUser, m_login->lastUser());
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
    if (!m_window)
        return QSize();
    const QSize shown = m_window->geometry().size();
    // A window the screen made smaller than the project's size still has that size as
    // its own: a project saved on a station with a smaller screen keeps it.
    if (m_size.isValid() && shown != m_size && shown.width() <= m_size.width() && shown.height() <= m_size.height()) {
        // The margins are known only once the native window exists; until then they count as zero.
        QMargins frame;
        if (m_window->windowHandle())
            frame = m_window->windowHandle()->frameMargins();
        // Repeats the fitting to find out who made the window smaller. With a project size of
        // 1920x1080 and a window of 1280x980, a fitted size of 1280x980 means the screen did it,
        // and 1920x1080 is returned. Any other fitted size means the window was resized otherwise,
        // and the size shown is returned.
        const QRect fitted = fitOnDesktop(QRect(m_window->pos(), m_size), desktopAreas(m_window), frame);
        if (fitted.size() == shown)
            return m_size;
    }
    return shown;
}

void VisualProject::setSize(const QSize &size)
{
    if (!m_window)
        return;
    // Remembered before the window is fitted, so size() can still report it. An invalid size is
    // stored too and switches that comparison off.
    m_size = size;
    if (size.isValid())
        placeOnScreen(m_window, QRect(m_window->pos(), size));
    else
        m_window->resize(size);
}

void VisualProject::login()
{
    m_login->login();
}

void VisualProject::logout()
{
    // The logout record may tell of a missing store in a modal window.
    const QPointer<VisualProject> self(this);
    m_login->logout();
    // Sent only after the login has finished its logout, and not at all if the project was deleted
    // meanwhile.
    if (self)
        emit loggedOut();
}

void VisualProject::exitRequest()
{
    const QPointer<VisualProject> self(this);
    // Only the answer 2 goes on; any other result, or a project deleted while the question was
    // open, ends the request here.
    if (VisMessageDialog::query(QStringLiteral("Завершить работу?"), QString(), m_window) != 2 || !self)
        return;
    // The logout comes before stopRun, which asks the controller to stop the work. It can open a
    // window itself, hence the second check.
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
    // These let the dialog search while it is still open; the accepted result below is a separate
    // path to the same search.
    connect(dialog, &SearchVisualDialog::findFirst, this, &VisualProject::findElement);
    connect(dialog, &SearchVisualDialog::findNext, this, &VisualProject::nextFound);
    const QPointer<VisualProject> self(this);
    const int result = WemModal::exec(dialog);
    // The window, and the dialog with it, go after the project: both guards count.
    if (!self || !dialog)
        return;
    if (result == QDialog::Accepted) {
        // Stored first because the next call takes its pattern and options from the search object,
        // which also fills the dialog next time.
        m_search.remember(dialog->pattern(), dialog->options());
        findElement(m_search.lastText(), m_search.lastOptions());
    }
    // The dialog is a child of the window, so without this each search would leave one behind
    // until the window goes.
    dialog->deleteLater();
}

void VisualProject::findNextVisuslComponent()
{
    nextFound();
}

// Collects the hits for a new search and at once shows the first through nextFound. The run mode
// is checked here as well, since an open dialog can call this after the project has stopped.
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

void VisualProject::loginUser()
{
    m_login->loginUser();
}

void VisualProject::loginUserClassic()
{
    m_login->loginUserClassic();
}

void VisualProject::loginUserEx(IWemUserEx *dpUserEx)
{
    m_login->loginUserEx(dpUserEx);
}

bool VisualProject::loginUserExPassword(IWemUserEx *dpUserEx, int id, QString userName, QString password)
{
    return m_login->loginUserExPassword(dpUserEx, id, userName, password);
}

bool VisualProject::loginUserExCard(IWemUserEx *dpUserEx, QString cardCode)
{
    return m_login->loginUserExCard(dpUserEx, cardCode);
}

bool VisualProject::loginUserExBase(IWemUserEx *dpUserEx, int id, QString userName, QString &error)
{
    return m_login->loginUserExBase(dpUserEx, id, userName, error);
}

int VisualProject::getUserId(QString userName)
{
    return m_login->getUserId(userName);
}

int VisualProject::createNewUser(QString userName)
{
    return m_login->createNewUser(userName);
}

int VisualProject::getPlaceId()
{
    return m_login->getPlaceId();
}

bool VisualProject::getExtPlaceId()
{
    return m_login->getExtPlaceId();
}

bool VisualProject::checkRight(WemUser::Privilege right, const QString &operation, QWidget *parent)
{
    QPointer<VisualProject> self(this);
    // Taken before the card wait, which can outlive the parent widget; the alarm then gets null
    // instead of a dangling pointer.
    QPointer<QWidget> parentGuard(parent ? parent : m_window.data());
    // A refusal at this step returns without a further message, because confirmByCard has already
    // reported a foreign card itself.
    if (!confirmByCard(operation, parent) || !self)
        return false;
    // user() is read only now, after the wait, so the right is checked against the user present at
    // this moment.
    if (user()->isPermitted(right, operation))
        return true;
    VisMessageDialog::alarm(QStringLiteral("Недостаточно прав на выполнение операции!"), QStringLiteral("WEM"),
                            parentGuard.data());
    return false;
}

// True at once when the user's rules ask for no card. Otherwise a modal wait follows, and only a
// card owned by the user present after that wait confirms the operation.
bool VisualProject::confirmByCard(const QString &operation, QWidget *parent)
{
    if (!parent)
        parent = m_window;
    QPointer<QWidget> parentGuard(parent);
    WemUser *current = user();
    if (!current->needsCardConfirm(operation))
        return true;
    // Copied before the wait, since the user object may not outlive it and the log entry below
    // still needs the name.
    const QString name = current->name;
    const QString prompt = QStringLiteral("Ожидание подтверждения ЭЛЕКТРОННОЙ КАРТОЙ от: \n\n %1").arg(name);
    // The cast gives null when nothing is linked or the linked object is no card reader.
    IWemCardReader *reader = qobject_cast<IWemCardReader *>(m_cardReader.object());
    QPointer<VisualProject> self(this);
    const QString code = CardConfirmDialog::confirm(reader, prompt);
    // The wait ran the event loop: the project, its user or the window may be gone.
    if (code.isEmpty() || !self)
        return false;
    if (!user()->ownsCard(code)) {
        // The code goes into the log only in masked form, and the names are cut to a bounded
        // length.
        logWarning(QStringLiteral("Карта %1 не принадлежит пользователю %2 (операция %3)")
                       .arg(CardConfirmDialog::maskedCode(code), filetext::cut(name), filetext::cut(operation)),
                   WEM_SENDER);
        VisMessageDialog::alarm(QStringLiteral("Карта не пренадлежит ползователю. Действие запрещено!"),
                                QStringLiteral("WEM"), parentGuard.data());
        return false;
    }
    return true;
}
