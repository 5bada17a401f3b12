#pragma once

#include "core/wemdataprovider.h"
#include "providers/db/answersout.h"
#include "providers/db/fb/database.h"
#include "providers/db/fbattacher.h"
#include "providers/db/fbreads.h"
#include "users/iwemuserex.h"
#include "users/userexstatements.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class ProcessController;

namespace IBPP {
class Statement;
} // namespace IBPP

// The extended user store in a Firebird database (schema: providers/db/schema/userex.sql).
//
// No process server: its callers connect it when they need it and may disconnect it
// afterwards. Every operation runs in a transaction of its own (read committed, no
// waiting on locks, read-only when it only reads; UserExStatements). A failed statement,
// or a write while the store is not connected, is logged with the operation as sender;
// from the fourth failure in a row on, each further one also opens an alarm dialog, until
// an operation succeeds.
//
// The plain operations run on the caller's thread over the store's own attachment; the
// screens hand their work to submit instead, which runs it on a worker.
//
// An empty userName or password is taken from the station's "wem.ini" (StationDbLogin),
// as the other database providers do.
//
// Passwords are kept as salted hashes (core/passwordhash.h). A plain password left by an
// older database still logs the user in once and is then replaced by its hash.
class DpFBUserEx : public WemDataProvider, public IWemUserEx
{
    Q_OBJECT
    Q_INTERFACES(IWemUserEx)
    // The database server; run-time setting "Host".
    Q_PROPERTY(QString host READ host WRITE setHost)
    // Database path or alias on the server; run-time setting "Database".
    Q_PROPERTY(QString dbName READ dbName WRITE setDbName)
    Q_PROPERTY(QString userName READ userName WRITE setUserName)
    Q_PROPERTY(QString password READ password WRITE setPassword)
public:
    Q_INVOKABLE explicit DpFBUserEx(QObject *parent = nullptr);
    ~DpFBUserEx() override;

    QString host() const { return m_host; }
    QString dbName() const { return m_dbName; }
    QString userName() const { return m_userName; }
    QString password() const { return m_password; }

    // Failed operations since the last successful one.
    int failCount() const { return m_failCount; }

    // Keeps the controller and loads the run-time settings before the base start.
    void start(ProcessController *controller) override;
    // Only a DataProvidersGroup; when really placed there it becomes the Qt parent.
    bool canBeChildOf(Component *parent, int mode) override;

    // "Host" and "Database" under the component's full name in the project's run-time
    // settings; nothing without a controller.
    void loadSettings();
    // False when nothing could be written: no running project with a settings file, or
    // the file could not be written.
    bool saveSettings();
    // Whether saveSettings has a running project's settings file to write to.
    bool canSaveSettings() const;

    // The code as the text log may show it: every character but the last four masked.
    static QString maskedCardCode(const QString &code);

    // The job runs on m_aside's worker over its attachment, after the jobs and reads handed
    // over before it; a store not connected runs it on the GUI thread once the event loop
    // comes back, over no attachment, so that every operation fails at once. The job's
    // failures are reported as the store's own when it answers. A server that has not
    // answered within FbAttacher::connectTimeoutMs, and a disconnect meanwhile, answer
    // not answered, with the text the operator reads (noAnswerText, closedText).
    void submit(QObject *context, Job job, Done done) override;
    // What the operator reads when the store's database did not answer: the database and
    // its server, and why.
    QString noAnswerText(const QString &reason) const;
    QString closedText() const;

    bool connectUserDb() override;
    // Attaches on a worker (FbAttacher): a server that does not answer is given up after
    // FbAttacher::connectTimeoutMs, and while its worker still waits no second attach
    // starts (those asking meanwhile hear false at once). Callers that ask while an
    // attach is under way all get its outcome.
    void connectUserDbLater(QObject *context, std::function<void(bool connected)> done) override;
    void disconnectUserDb() override;
    // An attach of connectUserDbLater is under way.
    bool isConnecting() const { return m_attacher->isBusy(); }
    // The look-up and the check run off the GUI thread (PasswordCheck), over an attachment
    // of their own, while the caller waits with the event loop turning: the caller checks
    // that it still lives after the call. A server that does not answer within
    // FbAttacher::connectTimeoutMs refuses the login, reported as a failure.
    bool isUserPasswordCorrect(const QString &name, const QString &password) override;
    // Set by the login's calls (the password check and those that run aside).
    QString noAnswerText() override { return m_noAnswer; }
    void getUserPrivileges(int userId, const QString &place, QList<WemAccessRuleList> &lists) override;
    // Off the GUI thread, over m_aside's attachment: a server that does not answer within
    // FbAttacher::connectTimeoutMs leaves the lists empty, reported as a failure.
    void getLoginRecords(int userId, const QString &place, QList<WemAccessRuleList> &lists, WemUserCardList &cards,
                         WemCardConfirmList &confirmations) override;
    QMap<QString, int> getUsers(const QString &place, bool all) override;
    // Off the GUI thread (runAside), as the two below.
    QMap<QString, int> getLoginUsers(const QString &place) override;
    int getLoginCardUser(const QString &code, const QDateTime &time, const QString &place, QString &name) override;
    // A new password's hash is made off the GUI thread in the same way, before the write.
    int addUserInfo(const QString &name, const QString &descr, const QString &psw, const QString &places) override;
    // Never gives the password: psw is emptied when the user is found.
    bool getUserInfo(int id, QString &name, QString &descr, QString &psw, QString &places) override;
    // An empty psw keeps the stored password.
    bool updateUserInfo(int id, const QString &name, const QString &descr, const QString &psw,
                        const QString &places) override;
    bool deleteUserInfo(int id) override;
    // -1 for an empty code and for a card of a deleted user.
    int getUserIdByCardCode(const QString &code, QString &name) override;
    WemUserCardList getUserCardList(int userId) override;
    // Stores the code upper-cased, the form every look-up compares.
    bool addUserCard(int userId, const QString &code) override;
    bool delUserCard(int userId, const QString &code) override;
    WemCardConfirmList getCardConfirmList() override;
    WemCardLogRecordList getCardLogList() override;
    bool clearCardLogList() override;
    bool bindCardLogCode(const QString &code) override;
    bool logCardNumber(const QString &code, const QDateTime &time, const QString &place) override;
    WemUserGroupList getUserGroups(int userId) override;
    bool addUserGroup(int userId, int groupId, const QString &places) override;
    bool updateUserGroup(int id, int userId, int groupId, const QString &places) override;
    bool delUserGroup(int id) override;
    WemRulesGroupList getGroups() override;
    bool addGroup(const QString &name, int parentId) override;
    bool updateGroup(int id, const QString &name, int parentId) override;
    bool delGroup(int id) override;
    WemRuleRecordList getUserRules(int userId) override;
    bool addUserRule(int userId, int ord, const QString &expr, const QString &places, int access) override;
    bool updateUserRule(int id, int userId, int ord, const QString &expr, const QString &places,
                        int access) override;
    bool delUserRule(int id) override;
    WemRuleRecordList getGroupRules(int groupId) override;
    bool addGroupRule(int groupId, int ord, const QString &expr, int access) override;
    bool updateGroupRule(int id, int groupId, int ord, const QString &expr, int access) override;
    bool delGroupRule(int id) override;
    WemRuleRecordList getCardRules() override;
    bool addCardRule(const QString &expr, const QString &places) override;
    bool updateCardRule(int id, const QString &expr, const QString &places) override;
    bool delCardRule(int id) override;

public slots:
    void setHost(const QString &host) { m_host = host; }
    void setDbName(const QString &dbName) { m_dbName = dbName; }
    void setUserName(const QString &userName) { m_userName = userName; }
    void setPassword(const QString &password) { m_password = password; }

private:
    using Access = UserExStatements::Access;

    // Runs the operation over the store's own attachment and reports its outcomes.
    template <class Call>
    auto onOwnAttachment(Call call);
    // Reports the failures (a card code in the message masked) and counts the successes,
    // in the order they came; from the fourth failure in a row a report opens a window,
    // and the store may be gone after it.
    void tell(const QList<UserExStatements::Outcome> &outcomes);
    // Hands a job's answer to its caller, unless a disconnect has answered it already.
    void answerSubmitted(const AnswersOut<Done>::Ticket &ticket, bool answered, bool ok, const QString &reason,
                         const QList<UserExStatements::Outcome> &outcomes);
    // An operation of the login, for a store that is connected, on a worker over m_aside's
    // attachment while the caller waits with the event loop turning: the body holds what it reads and
    // writes by value or shared pointer, nothing of the caller's by reference. A server
    // that does not answer within FbAttacher::connectTimeoutMs is reported as a failure.
    // The store may be gone after the call, which then answers false: on false the caller
    // answers its failure value and touches nothing of its own.
    bool runAside(Access access, const QString &source, const std::function<void(IBPP::Statement &)> &body,
                  const QString &cardCode = QString());

    bool isConnected() const;
    void attachFinished(FbAttacher::Outcome &outcome);
    // Hands the outcome to everybody waiting for the attach.
    void answerWaiting(bool connected);
    // An empty userName or password is the station's own (StationDbLogin), so that the
    // project file need not carry database credentials.
    QString effectiveUser() const;
    QString effectivePassword() const;
    // Counts the failure, logs it (a card code in the message masked) and, from the
    // fourth in a row on, shows the alarm dialog.
    void reportError(const QString &message, const QString &source, const QString &cardCode = QString());
    // The report of an operation that needs the store connected.
    QString notActiveText() const;
    // A handle, not attached, on the store's database with its login.
    IBPP::Database databaseHandle() const;

    // Made off the GUI thread, before the write's transaction: the caller checks that the
    // store still lives after it.
    QString hashOfNewPassword(const QString &password);

    QString m_host;
    QString m_dbName;
    QString m_userName;
    QString m_password;
    ProcessController *m_controller = nullptr;
    IBPP::Database m_database;
    FbAttacher *m_attacher = nullptr;
    // The login's reads and the screens' jobs off the GUI thread, over an attachment of
    // their own: switched on while the store is connected.
    FbReads *m_aside = nullptr;
    struct Waiting
    {
        QPointer<QObject> context;
        std::function<void(bool)> done;
    };
    QList<Waiting> m_waiting;
    // The screens' jobs handed over and not answered yet.
    AnswersOut<Done> m_submitted;
    int m_failCount = 0;
    QString m_noAnswer;
};
