#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class IWemMessageStore;
class IWemUser;
class IWemUserEx;
class QWidget;
class VisualProject;
class WemUser;

// The operator's login and logout on a running project's screens: the classic login by
// password against the users of the message database, the extended user store's login
// by password or by access card, and the fixed user of a project without the message
// database. The project owns it (as a child) and calls it; it reads the stores, the work
// place and the card reader from the project's properties, fills the project's user and
// writes the logins and logouts to the project's journal.
//
// It keeps the login's state: whether a login is wanted (the activity the project reports
// to the process controller), the login under way, the work place ids it looked up, the
// last user and the one automatic login of a run.
//
// The login dialog, the messages and the pauses of the information board run the event
// loop, and the project (this object with it) may be deleted meanwhile: after each of
// them a flow checks that it still lives before it goes on, and so does its caller.
class VisualProjectLogin : public QObject
{
    Q_OBJECT
public:
    // user is the project's own user object.
    VisualProjectLogin(VisualProject *project, WemUser *user);

    // Whether a login is wanted or a user is logged in.
    bool isActive() const { return m_activeFlag; }
    // A login is wanted: the next report that every server is connected runs it.
    void login() { m_activeFlag = true; }
    // A new run wants a login at once only when it has an automatic one.
    void startRun() { m_activeFlag = !m_autoLoginUserName.isEmpty(); }
    // Journals the logout of a logged-in user, empties the user and wants no login.
    void logout();

    // Runs loginUser from the controller's report that every server is connected, but
    // only once that tick has ended: a login inside the tick would hold the plant refresh
    // while the login dialog is open.
    void scheduleLogin();

    // The flows; a flow that shows a window or a board, or waits for a store that reads
    // off the GUI thread, may end with this object gone.
    void loginUser();
    void loginUserClassic();
    // Asks the store to connect and returns; the rest of the login, and its end (see
    // isLoginRunning), follow when the store has answered, at once for a store that
    // cannot wait on a peer.
    void loginUserEx(IWemUserEx *dpUserEx);
    bool loginUserExPassword(IWemUserEx *dpUserEx, int id, const QString &userName, const QString &password);
    bool loginUserExCard(IWemUserEx *dpUserEx, const QString &cardCode);
    bool loginUserExBase(IWemUserEx *dpUserEx, int id, const QString &userName, QString &error);
    // The user's id in the message database; -1, told to the operator, without the store.
    int getUserId(const QString &userName);
    // Adds the user to the message database and answers the new id, or -1.
    int createNewUser(const QString &userName);
    // Looks up the work place's id, adding the place when the database lacks it.
    int getPlaceId();
    // Looks up the additional work places' ids without adding any; true unless this
    // object went meanwhile.
    bool getExtPlaceId();

    bool isLoginRunning() const { return m_loginRunning; }
    int placeId() const { return m_placeId; }
    QStringList extPlaceNames() const { return m_extPlaceNames; }
    void setExtPlaceNames(const QStringList &names) { m_extPlaceNames = names; }
    QList<int> extPlaceIds() const { return m_extPlaceIds; }
    // A new operator place: its additional work places are set again by the work places.
    void clearExtPlaces();
    // The work place of another screen of the same operator place.
    void copyPlaceOf(const VisualProjectLogin &other);
    QString lastUser() const { return m_lastUser; }
    void setLastUser(const QString &name) { m_lastUser = name; }
    QString autoLoginUserName() const { return m_autoLoginUserName; }
    void setAutoLoginUserName(const QString &name) { m_autoLoginUserName = name; }

private:
    class Board;

    QWidget *window() const;
    // The login under way has ended: nobody logged in now wants no login any more.
    void endLogin();
    // The extended login after the store's answer to its connect.
    void userDbAnswered(IWemUserEx *dpUserEx, bool connected);
    // failUserList, and the login under way ends.
    void failExtendedLogin(const QString &caption, const QString &why = QString());
    // No user list to offer (the caption tells where it failed): no login is wanted
    // any more, and the operator is told, with why when the store said so.
    void failUserList(const QString &caption, const QString &why = QString());
    // Tells the operator of a failed step: with why, when the store said so, in a box
    // titled as the login's others; else under the caption that tells where it failed.
    void tellFailure(const QString &text, const QString &caption, const QString &why);
    // The stores behind userInfoProvider, or null after telling the operator why not.
    IWemUser *activeUserStore();
    // What the message database's user store says of a call it did not answer; empty
    // without one.
    QString userStoreNoAnswer() const;
    IWemMessageStore *activeMessageStore(const QString &failure);
    // The rest of an extended login once the store named the user, with its outcome on
    // the attempt's board.
    bool finishOnBoard(Board &board, IWemUserEx *dpUserEx, int id, const QString &userName);
    void writeLoginRecord(bool login);

    VisualProject *m_project;
    WemUser *m_user;
    bool m_activeFlag = false;
    bool m_loginScheduled = false;
    bool m_loginRunning = false;
    int m_placeId = -1;
    QStringList m_extPlaceNames;
    QList<int> m_extPlaceIds;
    QString m_lastUser;
    QString m_autoLoginUserName;
};
