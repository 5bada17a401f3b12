#pragma once

#include "app/visualprojectlogin.h"
#include "app/visualsearch.h"
#include "core/iwemprocessclient.h"
#include "core/wemlink.h"
#include "core/wemuser.h"
#include "visual/viscontainer.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

class ProcessController;
class VisProcessCtrlMessageBox;
class VisualProjectWidget;
class IWemUserEx;
class WemSettings;

// The root of a project's screens: a container under the project root whose top-level
// window shows its child visuals one below the other. At run time it is the process
// controller's client: it shows the controller's state texts, tells it whether the
// station wants its connections, starts the login once every server is connected, and
// keeps the screen and login settings of the operator place in the project INI, whose
// values win over those of the project file. The login flows and their state are its
// VisualProjectLogin's; the project holds the user they fill, checks the rights and
// keeps the login's stored properties.
class VisualProject : public VisContainer, public IWemProcessClient
{
    Q_OBJECT
    Q_INTERFACES(IWemProcessClient)
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(bool runInFullScreen READ runInFullScreen WRITE setRunInFullScreen)
    Q_PROPERTY(WemLink userInfoProvider READ userInfoProvider WRITE setUserInfoProvider)
    Q_PROPERTY(bool dontUseMessDB READ dontUseMessDB WRITE setDontUseMessDB)
    Q_PROPERTY(WemLink userEx READ userEx WRITE setUserEx)
    Q_PROPERTY(bool useUserEx READ useUserEx WRITE setUseUserEx)
    Q_PROPERTY(bool logUserEx READ logUserEx WRITE setLogUserEx)
    Q_PROPERTY(QString place READ place WRITE setPlace)
    Q_PROPERTY(WemLink cardReader READ cardReader WRITE setCardReader)
    Q_PROPERTY(int additionalScrens READ additionalScrens WRITE setAdditionalScrens)
public:
    Q_INVOKABLE explicit VisualProject(QObject *parent = nullptr);
    ~VisualProject() override;

    // Whether a login is wanted or a user is logged in: the controller keeps the
    // connections open only then.
    bool isActive() override;
    // The controller's state texts; an empty title hides the box, whatever the text.
    void showMessage(const QString &title, const QString &text) override;
    // Never null while the project exists.
    virtual WemUser *user();
    // Whether the logged-in user may carry out the operation; waits for the user's own
    // access card first where the user store wants that, and tells the operator a
    // refusal (not a cancelled card). A null parent means the project's window.
    bool checkRight(WemUser::Privilege right, const QString &operation, QWidget *parent = nullptr);
    // The card step of checkRight alone, for the callers that then ask
    // WemUser::isPermitted themselves: true when the user's rules want no card for the
    // operation or the user presented a card of their own; a foreign card is told to
    // the operator, a cancelled wait is not. It runs a modal window: the caller checks
    // that it is itself still alive afterwards, and re-reads user().
    bool confirmByCard(const QString &operation, QWidget *parent = nullptr);

    void start(ProcessController *controller) override;
    void workStop() override;
    bool canBeChildOf(Component *parent, int mode) override;
    bool canAddChild(Component *child) override;
    // The child's widget goes to the end of the window's column.
    Component *addChild(Component *child) override;
    // The column of widgets follows the child order.
    void moveChild(int from, int to) override;

    VisualProjectWidget *projectWidget() const;
    // The controller's project settings; null without a controller (in the editor).
    WemSettings *projectSettings() const;
    // Reads the operator place's settings and emits settingsLoaded; the work places
    // apply the current place then.
    void loadSettings();
    // Also called by the administration panel after the operator changed the screen
    // settings.
    void saveSettings();

    // The tab sets wrap their pages in scroll areas of this size when it is set.
    bool useScrollArea() const { return m_useScrollArea; }
    QSize scrollAreaSize() const { return QSize(m_scrollAreaSizeX, m_scrollAreaSizeY); }
    void setUseScrollArea(bool on) { m_useScrollArea = on; }
    void setScrollAreaSize(const QSize &size)
    {
        m_scrollAreaSizeX = size.width();
        m_scrollAreaSizeY = size.height();
    }

    QPoint pos() const;
    void setPos(const QPoint &pos);
    QSize size() const;
    void setSize(const QSize &size);
    bool runInFullScreen() const { return m_runInFullScreen; }
    void setRunInFullScreen(bool on) { m_runInFullScreen = on; }
    WemLink userInfoProvider() const { return m_userInfoProvider; }
    void setUserInfoProvider(const WemLink &link) { m_userInfoProvider = link; }
    bool dontUseMessDB() const { return m_dontUseMessDB; }
    void setDontUseMessDB(bool on) { m_dontUseMessDB = on; }
    WemLink userEx() const { return m_userEx; }
    void setUserEx(const WemLink &link) { m_userEx = link; }
    bool useUserEx() const { return m_useUserEx; }
    void setUseUserEx(bool on) { m_useUserEx = on; }
    bool logUserEx() const { return m_logUserEx; }
    void setLogUserEx(bool on) { m_logUserEx = on; }
    QString place() const { return m_place; }
    void setPlace(const QString &place) { m_place = place; }
    WemLink cardReader() const { return m_cardReader; }
    void setCardReader(const WemLink &link) { m_cardReader = link; }
    int additionalScrens() const { return m_additionalScrens; }
    void setAdditionalScrens(int count) { m_additionalScrens = count; }

    // Login state: the work place's id in the message database (-1 until looked up),
    // the additional work places that the work places set, and their ids.
    virtual int placeId() const { return m_login->placeId(); }
    QStringList extPlaceNames() const { return m_login->extPlaceNames(); }
    void setExtPlaceNames(const QStringList &names) { m_login->setExtPlaceNames(names); }
    QList<int> extPlaceIds() const { return m_login->extPlaceIds(); }
    QString lastUser() const { return m_login->lastUser(); }
    // The operator's last search and its hits still to show.
    const VisualSearch &search() const { return m_search; }
    QString autoLoginUserName() const { return m_login->autoLoginUserName(); }
    // A login is under way: its dialogs and pauses run the event loop, and it closes the
    // extended user store when it ends.
    bool isLoginRunning() const { return m_login->isLoginRunning(); }
    // The second window of the screens while the project runs with one; null otherwise.
    VisualProject *additionalScreen() const { return m_additionalScreen; }

signals:
    void stopRun();
    void settingsLoaded(VisualProject *prj);
    // The user has been logged out (the user object is cleared already).
    void loggedOut();

public slots:
    // Asks for a login: the controller connects, and the login follows once every
    // server is connected.
    void login();
    void logout();
    // The operator wants to end the run (the window's close button).
    virtual void exitRequest();
    // The operator's search (Ctrl+F) and its next hit (F3); only while the project runs.
    void findVisuslComponent();
    void findNextVisuslComponent();
    void findElement(QString strElm, SearchVisualDialog::Options opt);
    void nextFound();

private slots:
    // The login's steps, kept callable through the project's meta-object; the login
    // object does the work.
    void loginUser();
    void loginUserClassic();
    void loginUserEx(IWemUserEx *dpUserEx);
    bool loginUserExPassword(IWemUserEx *dpUserEx, int id, QString userName, QString password);
    bool loginUserExCard(IWemUserEx *dpUserEx, QString cardCode);
    bool loginUserExBase(IWemUserEx *dpUserEx, int id, QString userName, QString &error);
    int getUserId(QString userName);
    int createNewUser(QString userName);
    int getPlaceId();
    bool getExtPlaceId();

protected:
    // The login state of the operator place, taken over from another screen of it.
    void copyPlaceOf(const VisualProject &other);

private:
    QPointer<VisualProjectWidget> m_window;
    WemUser *m_user = nullptr;
    // A child of the project: it goes with it.
    VisualProjectLogin *m_login = nullptr;
    QPointer<VisProcessCtrlMessageBox> m_stateBox;
    QPointer<ProcessController> m_controller;
    bool m_useScrollArea = false;
    int m_scrollAreaSizeX = 0;
    int m_scrollAreaSizeY = 0;
    // The project's own window size, as its file gives it; the window may be smaller,
    // fitted to the screen.
    QSize m_size;

    bool m_runInFullScreen = false;
    WemLink m_userInfoProvider;
    bool m_dontUseMessDB = false;
    WemLink m_userEx;
    bool m_useUserEx = false;
    bool m_logUserEx = false;
    QString m_place;
    WemLink m_cardReader;
    int m_additionalScrens = 0;

    VisualSearch m_search;
    // The second window of the screens while the project runs.
    QPointer<VisualProject> m_additionalScreen;
};
