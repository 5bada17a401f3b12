#pragma once

#include "core/wemuser.h"
#include "providers/db/fb/database.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QtPlugin>

// Users, passwords and numbered rights kept in the message database. A store that is
// not connected answers the failure value of each operation (false, -1, an empty text,
// list or map).
class IWemUser
{
public:
    virtual ~IWemUser() = default;

    virtual bool isUserStoreActive() = 0;
    // Does nothing; the login calls it when it has finished with the store.
    virtual void noOperation() = 0;
    // User name to user id.
    virtual QMap<QString, int> getUsers() = 0;
    // Exact, case-sensitive comparison. A store over a database server reads and checks
    // off the GUI thread while the caller waits with the event loop turning: the caller
    // checks that it still lives after the call.
    virtual bool isUserPasswordCorrect(int id, const QString &password) = 0;
    virtual QList<WemUser::Privilege> getUserPrivileges(int id) = 0;
    // Refuses an empty name. A store over a database server hashes the password, and
    // writes the user, off the GUI thread in the same way.
    virtual bool addUser(const QString &name, const QString &password, const QString &info) = 0;
    virtual bool remUser(int id) = 0;
    // The hash of the password is made off the GUI thread in the same way.
    virtual bool setUserPsw(int id, const QString &password) = 0;
    // -1 when no user has the name, or when the store cannot look names up. Asked by the
    // login alone: a store over a database server looks it up off the GUI thread in the
    // same way.
    virtual int getUserId(const QString &name) = 0;
    // Makes sure every entry of the user rights list exists under its right number.
    virtual bool createUserPriveleges() = 0;
    // Privilege name to privilege id.
    virtual QMap<QString, int> getAllPrivileges() = 0;
    // Empty when no privilege has the id.
    virtual QString getPrivById(int id) = 0;
    virtual bool setUserPriveleges(int id, const QList<int> &rights) = 0;
    virtual bool resetUserPriveleges(int id, const QList<int> &rights) = 0;

    // getUsers and getUserPrivileges as the login asks them: a store over a database
    // server runs them off the GUI thread in the same way. The screens, which do not
    // expect the event loop to turn there, keep the plain ones.
    virtual QMap<QString, int> getLoginUsers() { return getUsers(); }
    virtual QList<WemUser::Privilege> getLoginPrivileges(int id) { return getUserPrivileges(id); }

    // Empty while the users' database answers. Once a call found it not answering (no
    // answer in time, or a failure where an answer was due) and until a call is answered
    // again: what the operator reads, naming the database and its server. While the store
    // is not active: why, naming the database (not opened, with its path and the engine's
    // reason, not answering, or closed). The login asks it after a refusal, so that a
    // silent database is not taken for a wrong password, nor a closed one told by a number.
    virtual QString noAnswerText() { return QString(); }

    // A handle, not attached, on the users' database with the store's login, for a
    // screen's work off the GUI thread over an attachment of its own (UserStatements); a
    // null handle while the store is not attached, or for a store used only on the GUI
    // thread.
    virtual IBPP::Database userStoreHandle() { return IBPP::Database(); }
};

Q_DECLARE_INTERFACE(IWemUser, "wem.dataprovider.IWemUser/1.0")
