#pragma once

#include "core/iwemprocessserver.h"
#include "core/passwordcheck.h"
#include "providers/db/dbfaultepisode.h"
#include "providers/db/fbattacher.h"
#include "providers/db/iwemuser.h"
#include "providers/db/messagedbprovider.h"
#include "providers/db/messagerulesrequests.h"
#include "providers/db/qtsqlworker.h"
#include "providers/db/stationdblogin.h"

#include <QString>

#include <memory>

class ProcessController;

// The message database (messages, message rules and their tags, the journal, users and
// privileges) and the tag archive of a project over Qt's SQL module and its InterBase
// driver "QIBASE": the same tables as DpIBPPDB, so either provider reads what the other
// wrote. It keeps no work places: getPlaceId answers 0, and messages carry no user or
// place; getUserId finds a user by name, as the extended login's mirror user needs.
// Every statement runs once, in the driver's own transaction; a failure sets the fault
// state with a fixed text.
//
// Nothing of Qt's driver runs on the GUI thread. A Qt connection serves only the thread
// that made it, so each database has a QtSqlWorker whose threads make, use and remove
// connections of their own, named after "MESDB" and "TAGDB", the instance and the batch.
// Attaching, FbAttacher first attaches the database off the GUI thread, and the worker
// then opens its connection there: a server that does not answer costs the screen
// nothing. While open and not attached the provider tries again every
// FbAttacher::retryIntervalMs by itself; a failure shows one alarm (through the modal
// seam) until the provider attaches or is closed, never from inside the controller's
// tick.
//
// The interfaces' calls are synchronous for their callers (the login, the screens'
// fallbacks): each runs on the database's worker while the caller waits, the event loop
// turning without user input, for the worker's open (QtSqlWorker::openTimeoutMs) and then
// for the server's silence of at most FbAttacher::connectTimeoutMs; the caller
// checks that it still lives after the call. A database that did not answer fails the
// call and is named in the fault text; a write that got no answer is not reported as
// done. The message processing, which asks from inside the controller's refresh, is
// answered its rules by callback instead (requestMessagesRules); a silent server and
// rules that cannot be read, asked again at every refresh, are logged as the fault
// begins and as it ends.
//
// An empty dbUserName or dbPassword is taken from the station's "wem.ini" (see
// StationDbLogin), and where that has none, from defaultUser and defaultPassword.
class DpFirebirdDB : public MessageDbProvider,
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
    // The login of a station whose "wem.ini" names none.
    static QString defaultUser() { return QStringLiteral("SYSDBA"); }
    static QString defaultPassword() { return QStringLiteral("pinewoods"); }
    // Longest operator message text and object name written to the database.
    static constexpr int maxTextLength = 127;

    Q_INVOKABLE explicit DpFirebirdDB(QObject *parent);
    Q_INVOKABLE DpFirebirdDB();
    ~DpFirebirdDB() override;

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

    // What the names of this instance's connections start with; each of its workers'
    // batches adds a number of its own.
    QString messagesConnectionName() const { return m_messagesWork->connectionPrefix(); }
    QString tagsConnectionName() const { return m_tagsWork->connectionPrefix(); }

    // The Qt SQL driver the providers load, "QIBASE"; tests name one that is missing.
    static QString sqlDriver();
    static void setSqlDriver(const QString &driver);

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
    // The look-up and the check run off the GUI thread (PasswordCheck) over our Firebird
    // layer, while the caller waits with the event loop turning: the caller checks that it
    // still lives after the call. A server that does not answer within
    // FbAttacher::connectTimeoutMs, or a look-up that fails, refuses, and noAnswerText
    // says so.
    bool isUserPasswordCorrect(int id, const QString &password) override;
    QList<WemUser::Privilege> getUserPrivileges(int id) override;
    // A new password's hash is made off the GUI thread in the same way, before the write.
    bool addUser(const QString &name, const QString &password, const QString &info) override;
    bool remUser(int id) override;
    bool setUserPsw(int id, const QString &password) override;
    int getUserId(const QString &name) override;
    bool createUserPriveleges() override;
    QMap<QString, int> getAllPrivileges() override;
    QString getPrivById(int id) override;
    bool setUserPriveleges(int id, const QList<int> &rights) override;
    bool resetUserPriveleges(int id, const QList<int> &rights) override;
    IBPP::Database userStoreHandle() override;
    // While the message database is not attached, why not.
    QString noAnswerText() override;
    bool addPrivelege(int id, const QString &name, const QString &info);

    // IWemMessageStore
    int getPlaceId(const QString &placeName, bool create) override;
    void saveMessageText(const QString &messageText, int textColor, int backColor, const QString &objectName,
                         const QString &data, int userId, int placeId) override;
    bool fillMessagesRules(QList<MessageTag *> &tags, QList<MessageRule *> &rules) override;
    // The same read on the message database's worker, answered later; a close or the
    // provider's deletion answers a read still out as not read.
    void requestMessagesRules(QObject *context, RulesAnswer answer) override;
    bool saveMessage(WemMessage *message) override;
    // -1 the database is not attached, -2 the query failed, 1 no rows, 2 rows read.
    int fillMessagesJournal(QList<WemJournalRecord> &records, const QString &unused, const QDateTime &from,
                            const QDateTime &to, const QString &ruleFilter, const QString &descriptionFilter,
                            const QString &dataFilter, const QString &userFilter, const QString &placeFilter) override;
    // The journal read on a worker, over an attachment of the reader's own; null while the
    // message database is not attached.
    std::shared_ptr<JournalReader> journalReader() override;

    // IWemTagHistory: the archive of the tag's first TAGLIST row, its points in time order.
    bool getTagHistory(const QString &tagName, const QDateTime &from, const QDateTime &to,
                       QVector<TagHistoryPoint> &values) override;
    // The same archive read on a worker, over an attachment of the reader's own (a Qt
    // connection serves only the thread that opened it); null while the tag archive is
    // not attached.
    std::shared_ptr<TagHistoryReader> historyReader() override;

    // Stores an operator text message under the kind of that text, made when missing. Like
    // every message it is written off the GUI thread, in order (JournalWriter), over our
    // Firebird layer, whose writer keeps a message the server did not take.
    void saveMessageText(const QString &text, const QString &objectName, const QString &data, int backColor,
                         int textColor);
    // Stores one operator text message under a kind.
    void saveMessage(int kindId, const QString &objectName, const QString &data);
    // The IDTAG of the MESTAGS row with that name; -1 none, -2 the query failed or got no
    // answer, -3 the message database is not attached.
    int searchMesTag(const QString &tagName);

    // Run-time settings "Host", "TagsDB" and "MessagesDB" under the full name; nothing
    // before start or without a settings file. The login is never among them.
    void loadRuntimeSettings();
    bool saveRuntimeSettings();

protected:
    bool isMessageStoreActive() override;
    bool isTagHistoryActive() override;
    // The second half of a good check of a plain password: replaces it by its hash, but
    // only where the stored value is still that plain password (it may have been changed
    // since it was read).
    void upgradePlainPassword(int id, const QString &password);
    JournalWriter::Events journalEvents() override;

private:
    enum class Db { Messages, Tags };
    // What became of work run on a database's worker while the caller waited.
    enum class Ran {
        // It ran and answered true.
        Done,
        // It ran and answered false, or could not run (the database not attached, its
        // attachment gone): the caller records its failure.
        Failed,
        // The database did not answer in time: recorded as the fault already.
        NotAnswered,
        // The provider went meanwhile: the caller answers its failure value and touches
        // nothing of its own.
        Gone
    };

    QtSqlWorker *worker(Db db) const { return db == Db::Messages ? m_messagesWork : m_tagsWork; }
    bool isActive(Db db) const { return db == Db::Messages ? m_messagesAttached : m_tagsAttached; }
    static QString title(Db db);
    // Why a read still out was not answered: the database was closed.
    static QString closedText(Db db);
    // The database is no longer attached; its worker forgets what it was asked.
    void closeDb(Db db);

    // Attaching.
    void attachNext();
    void startAttach(Db db);
    void attachFinished(FbAttacher::Outcome &outcome);
    // The worker's first batch opens a connection of its own before the database counts
    // as attached.
    void openOnWorker(Db db, const QString &path);
    void workerOpened(Db db, const QString &path, const QtSqlWorker::Reply &reply);
    // `unanswered`: the server gave no answer in time; otherwise it refused the database.
    void connectFailed(Db db, const QString &path, const QString &reason, bool unanswered);
    static QString driverMissingText();
    void driverMissing();
    // One alarm per fault: until the provider attaches or is closed, a failure raises none.
    void raiseAlarm(const QString &text);
    void showPendingAlarm();

    // Statements. Runs the work on the database's worker and waits for its reply; a
    // database not attached runs nothing.
    Ran runWaiting(Db db, const QString &sender, QtSqlWorker::Work work);
    // What a reply of the database's worker comes to, whether it was waited for or not:
    // work that found the attachment gone, or a connection refused, closes the database,
    // to be attached anew by the retries; a server that did not answer is the fault, and
    // the users' no-answer text follows. why is set where the reply itself tells why the
    // work failed. With silence, a server that does not answer is logged as the fault
    // begins and as it ends, not at every reply; without it at every reply. A work whose
    // worker failed for itself (memory ran out) fails as a statement does, why naming it,
    // logged here without silence.
    Ran takeReply(Db db, const QString &sender, const QtSqlWorker::Reply &reply, QString &why,
                  DbFaultEpisode *silence = nullptr);
    void setQueryFault(const QString &text);
    QString queryErrorText(const QString &sender, const QString &sql) const;
    bool runRights(const QString &sql, int id, const QList<int> &rights, const QString &failure);
    JournalWriter::Target journalTarget() const;
    StationDbLogin login() const;

    // Rules: read on the message database's worker into rows, made into objects here.
    struct RulesRead;
    static QtSqlWorker::Work rulesWork(const std::shared_ptr<RulesRead> &read);
    static void makeRules(const RulesRead &read, QList<MessageTag *> &tags, QList<MessageRule *> &rules);
    void rulesAnswered(const MessageRulesRequests::Ticket &ticket, const RulesRead &read,
                       const QtSqlWorker::Reply &reply);

    // Passwords. A check's own attachment to the message database, made on its worker.
    std::shared_ptr<IBPP::Database> checkAttachment() const;
    // The replacement of a checked plain password by its hash, on the check's worker.
    static PasswordCheck::Upgrade plainPasswordUpgrade(std::shared_ptr<IBPP::Database> attachment, int id);
    // Off the GUI thread; the caller checks that the provider still lives after it.
    QString hashOfNewPassword(const QString &password);

    QString m_host = QStringLiteral("localhost");
    QString m_dbMessages = QStringLiteral("C://WEM/WEMMES.FDB");
    QString m_dbTags = QStringLiteral("C://WEM/WEMTAG.FDB");
    QString m_dbUserName;
    QString m_dbPassword;

    ProcessController *controller = nullptr;
    bool connectFault = false;
    bool queryFault = false;
    QString lastError;
    // What noAnswerText answers: set when a users' call got no answer, cleared when one
    // is answered.
    QString m_usersNoAnswer;
    // Why the message database, which holds the users, did not open at its last attach.
    QString m_messagesNotOpened;

    QtSqlWorker *m_messagesWork = nullptr;
    QtSqlWorker *m_tagsWork = nullptr;
    bool m_messagesAttached = false;
    bool m_tagsAttached = false;
    // The paths the databases were attached with; the settings may change meanwhile.
    QString m_messagesPath;
    QString m_tagsPath;

    FbAttacher *m_attacher = nullptr;
    // The database being attached, for the controller's box meanwhile.
    Db m_attaching = Db::Messages;
    // A worker opens its first connection: the attach goes on.
    bool m_opening = false;
    bool m_faultAlarmed = false;
    QString m_pendingAlarm;

    // The message processing's reads of the rules: a close answers those still out, since
    // the worker forgets them. Its server silent, its read failing.
    MessageRulesRequests m_rulesRequests;
    DbFaultEpisode m_rulesSilence;
    DbFaultEpisode m_rulesFault;
    // The journal's and the archive's readers' faults, one for all the windows that read
    // each.
    std::shared_ptr<DbFaultEpisode> m_journalUnreachable = std::make_shared<DbFaultEpisode>();
    std::shared_ptr<DbFaultEpisode> m_archiveUnreachable = std::make_shared<DbFaultEpisode>();
};
