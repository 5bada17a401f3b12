#pragma once

#include "core/iwemprocessserver.h"
#include "providers/db/fb/database.h"
#include "providers/db/fb/transaction.h"
#include "providers/db/dbfaultepisode.h"
#include "providers/db/fbattacher.h"
#include "providers/db/fbreads.h"
#include "providers/db/iwemuser.h"
#include "providers/db/messagedbprovider.h"
#include "providers/db/messagerulesrequests.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ProcessController;

namespace IBPP {
class Statement;
}

// The message database (messages, message rules and their tags, the journal, users,
// privileges and work places) and the tag archive of a project, over our Firebird layer.
//
// Attaching runs on a worker thread, so a server that does not answer never freezes
// the operator's screen: open() returns at once, the provider reports itself in fault
// with the connection text while it attaches, gives up on an attach after
// connectTimeoutMs, and while it is open but not attached tries again every
// retryIntervalMs by itself. Every data operation runs only while its database is
// attached; otherwise it answers its failure value at once. The message journal is
// written off the GUI thread, in order (JournalWriter), and the journal window reads
// through journalReader on a worker; the message processing's rules are read on a worker
// and answered by callback (requestMessagesRules); the login's operations (the password
// check, the users and rights it reads, the mirror user and the work place) and
// fillMessagesRules run on a worker over an attachment of their own while the caller
// waits with the event loop turning; the other operations run on the GUI thread, and
// their callers ask them only while the provider is not attached (the journal window and
// the trends read through journalReader and historyReader, the users page through
// userStoreHandle): then they answer at once.
//
// Each data operation runs in a transaction of its own, up to three attempts; after the
// third failed one the provider reports the fault (isFault, faultText, the operation's
// name as stateText) until a later operation succeeds. An attach that keeps failing, a
// server that leaves the worker's reads unanswered, and rules that cannot be read while
// the message processing asks for them at every refresh, are logged when the fault begins
// and when it ends.
//
// An empty dbUserName or dbPassword is taken from the station's "wem.ini" (see
// StationDbLogin), so the project file need not carry database credentials.
class DpIBPPDB : public MessageDbProvider,
                 public IWemProcessServer,
                 public IWemUser,
                 public MessageDbStoreBase,
                 public MessageDbHistoryBase
{
    Q_OBJECT
    Q_INTERFACES(IWemProcessServer IWemUser IWemMessageStore IWemTagHistory)
    Q_PROPERTY(QString host READ host WRITE setHost)
    Q_PROPERTY(QString dbMessages READ dbMessages WRITE setDbMessages)
    Q_PROPERTY(QString dbTags READ dbTags WRITE setDbTags)
    Q_PROPERTY(QString dbUserName READ dbUserName WRITE setDbUserName)
    Q_PROPERTY(QString dbPassword READ dbPassword WRITE setDbPassword)
public:
    static constexpr int connectTimeoutMs = FbAttacher::connectTimeoutMs;
    static constexpr int retryIntervalMs = FbAttacher::retryIntervalMs;
    // Longest operator message text and object name written to the database.
    static constexpr int maxTextLength = 127;
    // Text-message kinds have ids from here up; lower ids are configured rules.
    static constexpr int firstTextKindId = 100000;

    Q_INVOKABLE explicit DpIBPPDB(QObject *parent);
    Q_INVOKABLE DpIBPPDB();
    ~DpIBPPDB() override;

    QString host() const { return m_host; }
    void setHost(const QString &host) { m_host = host; }
    QString dbMessages() const { return m_dbMessages; }
    void setDbMessages(const QString &path) { m_dbMessages = path; }
    QString dbTags() const { return m_dbTags; }
    void setDbTags(const QString &path) { m_dbTags = path; }
    QString dbUserName() const { return m_dbUserName; }
    void setDbUserName(const QString &name) { m_dbUserName = name; }
    QString dbPassword() const { return m_dbPassword; }
    void setDbPassword(const QString &password) { m_dbPassword = password; }

    // Component
    bool canBeChildOf(Component *parent, int mode) override;
    void start(ProcessController *controller) override;
    void workStop() override;

    // IWemProcessServer
    void open() override;
    void close() override;
    bool isOpen() override;
    bool isOnline() override;
    bool isFault() override;
    QString faultText() override;
    QString stateText() override;

    // IWemUser
    bool isUserStoreActive() override;
    void noOperation() override;
    QMap<QString, int> getUsers() override;
    QMap<QString, int> getLoginUsers() override;
    QList<WemUser::Privilege> getLoginPrivileges(int id) override;
    // The look-up and the check run off the GUI thread (PasswordCheck), over an attachment
    // of their own, while the caller waits with the event loop turning: the caller checks
    // that it still lives after the call. A read that fails, or a server that does not
    // answer within connectTimeoutMs, refuses and puts the provider in fault as a failed
    // query does.
    bool isUserPasswordCorrect(int id, const QString &password) override;
    QList<WemUser::Privilege> getUserPrivileges(int id) override;
    // A new password's hash is made off the GUI thread in the same way, and the user is
    // written there (runAside).
    bool addUser(const QString &name, const QString &password, const QString &info) override;
    bool remUser(int id) override;
    bool setUserPsw(int id, const QString &password) override;
    // Off the GUI thread (runAside).
    int getUserId(const QString &name) override;
    bool createUserPriveleges() override;
    QMap<QString, int> getAllPrivileges() override;
    QString getPrivById(int id) override;
    bool setUserPriveleges(int id, const QList<int> &rights) override;
    bool resetUserPriveleges(int id, const QList<int> &rights) override;
    IBPP::Database userStoreHandle() override;
    // Set by the password check and the calls that run aside; while the message database
    // is not attached, why not.
    QString noAnswerText() override;
    bool addPrivelege(int id, const QString &name, const QString &info);

    // IWemMessageStore
    // The look-up and the insert off the GUI thread (runAside), each of its steps.
    int getPlaceId(const QString &placeName, bool create) override;
    void saveMessageText(const QString &messageText, int textColor, int backColor, const QString &objectName,
                         const QString &data, int userId, int placeId) override;
    bool fillMessagesRules(QList<MessageTag *> &tags, QList<MessageRule *> &rules) override;
    // Off the GUI thread, over runAside's attachment; a read not answered within
    // connectTimeoutMs, refused after three attempts, or forgotten by a close is answered
    // as not read, and the first two put the provider in fault as a failed query does.
    void requestMessagesRules(QObject *context, RulesAnswer answer) override;
    bool saveMessage(WemMessage *message) override;
    int fillMessagesJournal(QList<WemJournalRecord> &records, const QString &unused, const QDateTime &from,
                            const QDateTime &to, const QString &ruleFilter, const QString &descriptionFilter,
                            const QString &dataFilter, const QString &userFilter, const QString &placeFilter) override;
    // A reader on an attachment of its own to the message database the provider is
    // attached to now; null while it is not attached.
    std::shared_ptr<JournalReader> journalReader() override;

    // IWemTagHistory
    bool getTagHistory(const QString &tagName, const QDateTime &from, const QDateTime &to,
                       QVector<TagHistoryPoint> &values) override;
    // A reader on an attachment of its own to the tag archive the provider is attached
    // to now; null while it is not attached.
    std::shared_ptr<TagHistoryReader> historyReader() override;

    // Run-time settings "Host", "TagsDB" and "MessagesDB" under the full name; nothing
    // before start or without a settings file.
    void loadRuntimeSettings();
    bool saveRuntimeSettings();

    // See FbAttacher::prepareEmbeddedEngine.
    static QString prepareEmbeddedEngine() { return FbAttacher::prepareEmbeddedEngine(); }

protected:
    bool isMessageStoreActive() override;
    bool isTagHistoryActive() override;
    // The second half of a good check of a plain password: replaces it by its hash, but
    // only where the stored value is still that plain password (it may have been changed
    // since it was read). columnBytes: the width of USERS.PSW.
    void upgradePlainPassword(int id, const QString &password, int columnBytes);

private:
    enum class Db { Messages, Tags };

    // How an operation runs its attempts.
    struct QueryOptions
    {
        IBPP::AccessMode access = IBPP::AccessMode::Read;
        int attempts = 3;
        // The outcome sets or clears queryFault and the fault texts (getUserId and the
        // work-place helpers leave them alone).
        bool recordsFault = true;
    };
    // One attempt of an operation on a started transaction: answers whether it worked;
    // a failure it answers false for has been logged already. Driver exceptions are
    // caught, rolled back and logged by runQuery.
    using Attempt = std::function<bool(IBPP::Statement &)>;

    IBPP::Database &handle(Db db) { return db == Db::Messages ? messagesDb : tagsDb; }
    static QString title(Db db);
    static QString queryFailureText(Db db, const QString &detail);
    bool isConnected(Db db) const;
    // Logs the not-connected warning under the operation's name when the database is
    // not attached.
    bool guard(Db db, const QString &operation);
    // The query procedure: a transaction per attempt, rollback and log on failure, the
    // fault recorded after the last attempt. `reset` runs before every attempt and after
    // the last failed one, to empty what a failed attempt left.
    bool runQuery(Db db, const QString &operation, const QueryOptions &options, const Attempt &attempt,
                  const std::function<void()> &reset = {});
    void setFault(const QString &fault, const QString &state);
    // The query procedure on the message database for the login's operations: the
    // attempts run on a worker over m_aside's attachment while the caller waits with the
    // event loop turning (FbReads::readAndWait), so the attempt holds what it reads and
    // writes by value or shared pointer, nothing of the caller's by reference, nothing of
    // the provider's. A server that does not answer within connectTimeoutMs fails the
    // operation as its last attempt would, fault recorded whatever the options say: the
    // operator is to read that the database is lost. The provider may be gone after the
    // call, which then answers false: on false the caller answers its failure value and
    // touches nothing of its own.
    // `beforeEach` runs on the worker before every attempt.
    bool runAside(const QString &operation, const QueryOptions &options, const Attempt &attempt,
                  const std::function<void()> &beforeEach = {});
    // A handle, not attached, on the database with the provider's login.
    IBPP::Database databaseHandle(Db db) const;

    // Attaching.
    void attachNext();
    void startAttach(Db db);
    void attachFinished(FbAttacher::Outcome &outcome);
    void dbClose(Db db);

    // Message storage: the journal writer's target and outcomes.
    JournalWriter::Target journalTarget() const;
    JournalWriter::Events journalEvents() override;
    bool requestPlaceId(const QString &name, int &id);
    bool insertPlaceId(const QString &name);

    // Rules.
    struct RulesRead;
    // One attempt of the rules' read on the worker, into `read`.
    static Attempt rulesAttempt(const std::shared_ptr<RulesRead> &read);
    void rulesAnswered(const MessageRulesRequests::Ticket &ticket, const std::shared_ptr<RulesRead> &read,
                       const std::shared_ptr<QStringList> &failures, bool answered, bool worked,
                       const QString &error);

    // Users.
    // The write of a checked plain password's hash, on the handle given (a check's own
    // attachment on its worker).
    static void replacePlainPassword(const IBPP::Database &database, int id, const QString &password,
                                     const QString &hashed, int columnBytes);
    // Off the GUI thread; the caller checks that the provider still lives after it.
    QString hashOfNewPassword(const QString &password);
    bool runUserWrite(const QString &operation, const Attempt &attempt);

    QString m_host = QStringLiteral("localhost");
    QString m_dbMessages;
    QString m_dbTags;
    QString m_dbUserName;
    QString m_dbPassword;

    ProcessController *controller = nullptr;
    bool connectFault = false;
    bool queryFault = false;
    QString lastError;
    QString lastStateText;
    IBPP::Database messagesDb;
    IBPP::Database tagsDb;

    // Switched on from open() to close(): the provider keeps trying to attach.
    FbAttacher *m_attacher = nullptr;
    // The worker and the attachment of runAside: switched on while the message database
    // is attached, and off with it.
    FbReads *m_aside = nullptr;
    QString m_usersNoAnswer;
    // Why the message database, which holds the users, did not open at its last attach.
    QString m_messagesNotOpened;
    // A database cannot be attached; runAside's server does not answer; the rules cannot
    // be read.
    DbFaultEpisode m_attachFault;
    DbFaultEpisode m_asideSilence;
    DbFaultEpisode m_rulesFault;
    // The journal's and the archive's readers' faults, one for all the windows that read
    // each.
    std::shared_ptr<DbFaultEpisode> m_journalUnreachable = std::make_shared<DbFaultEpisode>();
    std::shared_ptr<DbFaultEpisode> m_archiveUnreachable = std::make_shared<DbFaultEpisode>();
    // Rules asked for and not answered: a close answers them, since the worker forgets them.
    MessageRulesRequests m_rulesRequests;
};
