#pragma once

#include "core/wemuserexrecords.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QtPlugin>

#include <functional>

class QObject;

// The extended user store: users with work places, access cards and their log, groups
// with parent groups, memberships limited to work places, ordered access rules of users
// and groups, and the operations that need a card confirmation.
//
// Reads answer an empty list or map, false or -1 when the store is not connected or the
// read failed; writes answer true when their statement ran and was committed. A write
// on an id that names no row succeeds and changes nothing.
class IWemUserEx
{
public:
    virtual ~IWemUserEx() = default;

    // Work of a screen on the store: the job calls the operations of the store it is
    // handed (a store over a database server hands it one of a worker's own, over an
    // attachment of its own, never itself) and answers whether it did what it asked. It
    // touches nothing of the screen's: what it reads it leaves in what it captured (by
    // value or shared pointer), for the answer to take.
    using Job = std::function<bool(IWemUserEx &store)>;
    // answered false when the store's database did not answer in time or the store closed
    // meanwhile, error then saying to the operator which database and why; otherwise ok
    // is what the job returned, the store having reported its failures as its own.
    using Done = std::function<void(bool answered, bool ok, const QString &error)>;
    // Runs the job and answers, always queued, on the caller's thread and never after the
    // context is gone; jobs run in the order they were handed over. Here the job runs on
    // the calling thread once the event loop comes back, over this store.
    virtual void submit(QObject *context, Job job, Done done);

    // Builds a new connection from the current settings, replacing the old one.
    virtual bool connectUserDb() = 0;
    virtual void disconnectUserDb() = 0;
    // Connects as connectUserDb does, without holding the caller's thread on a server
    // that does not answer: `done` gets whether the store is connected now, on the
    // caller's thread, and never after `context` is gone. A store that cannot wait on a
    // peer answers at once, inside the call.
    virtual void connectUserDbLater(QObject *context, std::function<void(bool connected)> done)
    {
        Q_UNUSED(context)
        done(connectUserDb());
    }
    // False for an empty name and for deleted users. A store over a database server reads
    // and checks off the GUI thread while the caller waits with the event loop turning:
    // the caller checks that it still lives after the call.
    virtual bool isUserPasswordCorrect(const QString &name, const QString &password) = 0;
    // Replaces lists with the user's effective rule lists at the place; empty after any
    // failure, so such a user may run nothing.
    virtual void getUserPrivileges(int userId, const QString &place, QList<WemAccessRuleList> &lists) = 0;
    // The users the login lists (getUsers with all false), and a card presented at the
    // login: logged upper-cased as logCardNumber does, then looked up as
    // getUserIdByCardCode does. A store over a database server runs them off the GUI
    // thread in the same way; the screens hand their work to submit instead.
    virtual QMap<QString, int> getLoginUsers(const QString &place) { return getUsers(place, false); }
    virtual int getLoginCardUser(const QString &code, const QDateTime &time, const QString &place, QString &name)
    {
        logCardNumber(code.toUpper(), time, place);
        return getUserIdByCardCode(code, name);
    }
    // What a login keeps of the user: the lists of getUserPrivileges, getUserCardList and
    // getCardConfirmList, each empty when its read failed. A store over a database server
    // reads them off the GUI thread while the caller waits with the event loop turning:
    // the caller checks that it still lives after the call.
    virtual void getLoginRecords(int userId, const QString &place, QList<WemAccessRuleList> &lists,
                                 WemUserCardList &cards, WemCardConfirmList &confirmations)
    {
        getUserPrivileges(userId, place, lists);
        cards = getUserCardList(userId);
        confirmations = getCardConfirmList();
    }
    // Empty while the store's database answers. Once a login's call, its connect too, found
    // it not answering (no answer in time, or a failure where an answer was due) and until
    // one is answered again: what the operator reads, naming the database and its server.
    // The login asks it after a refusal, so that a silent database is not taken for a
    // wrong password or an unknown card, nor left unnamed.
    virtual QString noAnswerText() { return QString(); }
    // Users not deleted and with a non-blank name; with all false only those whose place
    // list admits the place.
    virtual QMap<QString, int> getUsers(const QString &place, bool all) = 0;
    // 0 on success, -1 on failure; never the new id.
    virtual int addUserInfo(const QString &name, const QString &descr, const QString &psw, const QString &places) = 0;
    // True when the lookup ran, even for an unknown id (the outputs then stay as they were).
    // The password is never given back: psw comes back empty.
    virtual bool getUserInfo(int id, QString &name, QString &descr, QString &psw, QString &places) = 0;
    // An empty psw keeps the stored password.
    virtual bool updateUserInfo(int id, const QString &name, const QString &descr, const QString &psw,
                                const QString &places) = 0;
    // Marks the user deleted; its cards, memberships and rules stay.
    virtual bool deleteUserInfo(int id) = 0;
    // The owner of the card (the code is upper-cased first) and its name; -1 with an
    // empty name when no card of an active user matches; -1 without a lookup, the name
    // untouched, for an empty code.
    virtual int getUserIdByCardCode(const QString &code, QString &name) = 0;
    virtual WemUserCardList getUserCardList(int userId) = 0;
    // The code is stored upper-cased, the form every look-up compares.
    virtual bool addUserCard(int userId, const QString &code) = 0;
    virtual bool delUserCard(int userId, const QString &code) = 0;
    virtual WemCardConfirmList getCardConfirmList() = 0;
    virtual WemCardLogRecordList getCardLogList() = 0;
    virtual bool clearCardLogList() = 0;
    // Sets the bind time of every log record of that exact code to now.
    virtual bool bindCardLogCode(const QString &code) = 0;
    virtual bool logCardNumber(const QString &code, const QDateTime &time, const QString &place) = 0;
    virtual WemUserGroupList getUserGroups(int userId) = 0;
    virtual bool addUserGroup(int userId, int groupId, const QString &places) = 0;
    virtual bool updateUserGroup(int id, int userId, int groupId, const QString &places) = 0;
    virtual bool delUserGroup(int id) = 0;
    virtual WemRulesGroupList getGroups() = 0;
    virtual bool addGroup(const QString &name, int parentId) = 0;
    virtual bool updateGroup(int id, const QString &name, int parentId) = 0;
    // Deletes the group row alone: its rules and memberships stay.
    virtual bool delGroup(int id) = 0;
    // Every rule of the user, whatever its access, by ascending order number.
    virtual WemRuleRecordList getUserRules(int userId) = 0;
    virtual bool addUserRule(int userId, int ord, const QString &expr, const QString &places, int access) = 0;
    virtual bool updateUserRule(int id, int userId, int ord, const QString &expr, const QString &places,
                                int access) = 0;
    virtual bool delUserRule(int id) = 0;
    virtual WemRuleRecordList getGroupRules(int groupId) = 0;
    virtual bool addGroupRule(int groupId, int ord, const QString &expr, int access) = 0;
    virtual bool updateGroupRule(int id, int groupId, int ord, const QString &expr, int access) = 0;
    virtual bool delGroupRule(int id) = 0;
    // The card-confirmation entries for the editor, ordered by places.
    virtual WemRuleRecordList getCardRules() = 0;
    virtual bool addCardRule(const QString &expr, const QString &places) = 0;
    virtual bool updateCardRule(int id, const QString &expr, const QString &places) = 0;
    virtual bool delCardRule(int id) = 0;
};

Q_DECLARE_INTERFACE(IWemUserEx, "wem.dataprovider.IWemUserEx/1.0")
