/*
 * Gives access to one Firebird database along three paths: doQuery() reads on the calling thread
 * over the attachment held here, queryFirstValue() goes through m_reads, and the updates, inserts
 * and lookups go through runOperation() to m_operations. An attach started by attach() ends in
 * attachFinished(), which stores the database and switches both workers on. dbClose() undoes that
 * and answers the operations still out. recordOutcome() and attachFinished() keep the fault flags
 * and texts that isFault(), faultText() and stateText() show.
 */
#include "providers/db/dpbasedb.h"

#include "core/classlogger.h"
#include "core/dataprovidersgroup.h"
#include "core/processcontroller.h"
#include "providers/db/dbfaults.h"
#include "providers/db/fb/columnvalue.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fbattempts.h"
#include "providers/db/fbdetach.h"
#include "providers/db/runtimesettingkeys.h"
#include "providers/db/stationdblogin.h"

#include <memory>
#include <utility>

#include <QPointer>

namespace {

const QString dpBaseDBConnectSender = QStringLiteral("bool DpBaseDB::dbConnect(IBPP::Database&, QString, QString)");
const QString dpBaseDBCloseSender = QStringLiteral("void DpBaseDB::dbClose(IBPP::Database&, QString)");
const QString dpBaseDBConnecting = QStringLiteral("Подключение к базе данных.");

} // namespace

// The attacher gets two callbacks, one to ask for an attach while the database is closed and one
// to take the outcome. The workers get a callable instead of a handle, so host and login are read
// when it is called and not here, before loadRuntimeSettings() has run.
DpBaseDB::DpBaseDB(QObject *parent)
    : WemDataProvider(parent)
    , m_attacher(new FbAttacher(
          this,
          [this] {
              if (!isOpen())
                  attach();
          },
          [this](FbAttacher::Outcome &outcome) { attachFinished(outcome); }))
    , m_reads(new FbReads(this, [this] { return unattachedDatabase(); }))
    , m_operations(new FbReads(this, [this] { return unattachedDatabase(); }))
{
}

// Describes the database with the current settings but does not connect it, so that a worker has a
// handle apart from the one doQuery() reads with.
IBPP::Database DpBaseDB::unattachedDatabase() const
{
    const StationDbLogin login = StationDbLogin::resolve(m_dbUserName, m_dbPassword);
    return IBPP::Database(m_host, m_db, login.user, login.password, QString(), QStringLiteral("WIN1251"));
}

DpBaseDB::DpBaseDB()
    : DpBaseDB(nullptr)
{
}

DpBaseDB::~DpBaseDB()
{
    // The same order as in close(): the attacher is switched off before the database is given up.
    m_attacher->switchOff();
    dbClose();
}

bool DpBaseDB::canBeChildOf(Component *parent, int mode)
{
    return DataProvidersGroup::placesProvider(this, parent, mode);
}

void DpBaseDB::start(ProcessController *processController)
{
    controller = processController;
    if (controller)
        controller->addServer(this);
    loadRuntimeSettings();
    // Whatever is still open was attached with the former settings. It is closed once the new ones
    // are loaded, so the next attach uses them.
    close();
    // close() resets the two fault episodes but not this flag.
    queryFault = false;
    WemDataProvider::start(processController);
}

void DpBaseDB::workStop()
{
    WemDataProvider::workStop();
    close();
}

void DpBaseDB::loadRuntimeSettings()
{
    // The keys are loaded straight into the members. saveRuntimeSettings() has the same list, so a
    // setting added to one belongs in the other too.
    RuntimeSettingKeys::load(controller, fullName(),
                             {{QStringLiteral("Host"), &m_host}, {QStringLiteral("DataBase"), &m_db}});
}

bool DpBaseDB::saveRuntimeSettings()
{
    return RuntimeSettingKeys::save(controller, fullName(),
                             {{QStringLiteral("Host"), &m_host}, {QStringLiteral("DataBase"), &m_db}});
}

// --- IWemProcessServer ---

void DpBaseDB::open()
{
    // open() does not wait for the connection: isOpen() turns true when attachFinished() stores
    // the database.
    m_attacher->switchOn();
    attach();
}

void DpBaseDB::close()
{
    m_attacher->switchOff();
    dbClose();
    // A fault of before the close is not carried into the next open.
    m_attachFault.reset();
    m_silence.reset();
}

bool DpBaseDB::isOpen()
{
    return !database.isNull() && database.connected();
}

bool DpBaseDB::isOnline()
{
    // Tells how the last attach ended, not whether the database is attached now: close() leaves
    // the flag as it is.
    return !connectFault;
}

bool DpBaseDB::isFault()
{
    // While an attach is under way the controller waits, and shows what for.
    return connectFault || queryFault || m_attacher->isBusy() || isUnanswered();
}

// The order decides: an attach under way comes first, then a silent server, then the stored text.
// A later success does not clear lastError, so the text counts only while isFault() is true.
QString DpBaseDB::faultText()
{
    if (m_attacher->isBusy())
        return dpBaseDBConnecting;
    // A server fallen silent while attached is named as one silent from the start.
    if (!connectFault && isUnanswered())
        return DbFaults::connectionFailed();
    return lastError;
}

// Goes through the same cases as faultText(), so that text and source belong together: the
// database path while connecting or silent, otherwise what was stored along with lastError.
QString DpBaseDB::stateText()
{
    if (m_attacher->isBusy() || (!connectFault && isUnanswered()))
        return m_db;
    return lastErrorSource;
}

bool DpBaseDB::isUnanswered() const
{
    return m_reads->isUnanswered() || m_operations->isUnanswered();
}

void DpBaseDB::attach()
{
    // announce() stands last, so the controller is told of an attach only when the attacher is
    // idle and the database closed. Its refusal ends the call as well.
    if (!m_attacher->isIdle() || isOpen() || !m_attacher->announce(controller, dpBaseDBConnecting))
        return;
    queryFault = false;
    // The handle may be set although its connection is lost. Its queries and the operations still
    // out are cleared away before a new attach begins.
    dbClose();
    const StationDbLogin login = StationDbLogin::resolve(m_dbUserName, m_dbPassword);
    // The same parameters as in unattachedDatabase(). The two have to stay alike, or the workers
    // would read another database than doQuery().
    m_attacher->start(0, IBPP::Database(m_host, m_db, login.user, login.password, QString(),
                                        QStringLiteral("WIN1251")));
}

void DpBaseDB::attachFinished(FbAttacher::Outcome &outcome)
{
    if (outcome.connected) {
        // An outcome can be connected and still carry an error text; that is logged and the attach
        // counts as a success.
        if (!outcome.error.isEmpty())
            logError(QStringLiteral("%1\n%2").arg(m_title, outcome.error), dpBaseDBConnectSender);
        // An attach ends both faults, the failure to connect and the silence of a server once
        // attached. Only an episode that is on writes a line.
        m_attachFault.worked(DbFaults::answersAgain(m_title), dpBaseDBConnectSender);
        m_silence.worked(DbFaults::answersAgain(m_title), dpBaseDBConnectSender);
        // Statements prepared on a former attachment cannot serve the new one.
        dropQueries();
        database = outcome.database;
        connectFault = false;
        // The counterpart is dbClose(), which switches both workers off before it gives the
        // database up.
        m_reads->switchOn();
        m_operations->switchOn();
        return;
    }
    // Tried again every few seconds: logged as the fault begins.
    m_attachFault.failed(QStringLiteral("%1\n%2").arg(m_title, outcome.error), dpBaseDBConnectSender);
    lastError = DbFaults::connectionFailed();
    lastErrorSource = outcome.faultState();
    connectFault = true;
}

void DpBaseDB::dropQueries()
{
    // The statements were prepared in this transaction, so they are let go before it is rolled
    // back.
    m_queries.clear();
    m_queryTransaction.rollback();
    // The null handle makes the next doQuery() create and start a transaction on the attachment of
    // that time.
    m_queryTransaction = IBPP::Transaction();
}

void DpBaseDB::dbClose()
{
    m_reads->switchOff();
    m_operations->switchOff();
    // The worker forgets them: they are answered here, as not answered, since whether they
    // ran is not known.
    m_operationsOut.refuseAll([](const Answer &answer) { answer(Outcome::NotAnswered, QVariant()); });
    // The prepared queries and their transaction keep the attachment: they go with it.
    auto queries = std::make_shared<QHash<QString, IBPP::Statement>>(std::move(m_queries));
    // Makes the cache surely empty, whatever the move left in it.
    m_queries.clear();
    // Held by shared pointers so that the closure, its copies inside std::function and the cleanup
    // passed on below all refer to one hash and one transaction, and none of them keeps a second
    // set alive.
    auto transaction = std::make_shared<IBPP::Transaction>(std::exchange(m_queryTransaction, IBPP::Transaction()));
    // Captures values and no this, so it can still run after the provider is deleted, as happens
    // when a doQuery() callback deletes it. Once database is exchanged here, isOpen() is false.
    auto release = [database = std::exchange(database, IBPP::Database()), title = m_title, queries,
                    transaction]() mutable {
        releaseAttachment(std::move(database), title, dpBaseDBCloseSender, [queries, transaction] {
            // The order of dropQueries(): statements, rollback, then the transaction handle.
            queries->clear();
            transaction->rollback();
            *transaction = IBPP::Transaction();
        });
    };
    // Inside a doQuery() the release is only stored, since the fetch loop there still uses its
    // statement. The loop sees isOpen() false after the callback and ends.
    if (m_heldReleases)
        m_heldReleases->push_back(std::move(release));
    else
        release();
}

// --- operations ---

bool DpBaseDB::runOperation(const QString &operation, IBPP::AccessMode access, bool quiet, QObject *context,
                            Work work, Answer answer)
{
    // False means that nothing was asked and the answer will not be called. After true it is
    // called once, by operationAnswered() or by the refusal in dbClose(), unless its context goes
    // first.
    if (!isOpen())
        return false;
    // Made before the worker is asked, because the callback below captures the ticket. Through the
    // same list dbClose() finds what is still out.
    const AnswersOut<Answer>::Ticket ticket = m_operationsOut.add(context, std::move(answer));
    // No key: every operation asked for runs, in the order asked.
    const bool asked = m_operations->read(
        QString(), this,
        [access, work = std::move(work)](IBPP::Database &db) {
            // Runs on the worker and uses its database, so it captures no this: what it needs
            // comes by value.
            QVariant value;
            QString failure;
            const bool worked = FbAttempts::run(
                db, access, 1,
                [&](IBPP::Statement &statement) {
                    value = work(statement);
                    return true;
                },
                [&](const QString &message) { failure = message; });
            // An SQL failure travels as a result, leaving answered == false for a server that gave
            // no answer. operationAnswered() unpacks by position: 0 worked, 1 value, 2 failure
            // text.
            return QVariant(QVariantList{worked, value, failure});
        },
        [this, ticket, operation, quiet](bool answered, const QVariant &result, const QString &error) {
            // Queued also when it failed at once, inside read(): the caller is not
            // answered before it has returned.
            QMetaObject::invokeMethod(
                this,
                [this, ticket, operation, quiet, answered, result, error] {
                    operationAnswered(ticket, operation, quiet, answered, result, error);
                },
                Qt::QueuedConnection);
        });
    // Switched off: nothing was asked, and nothing is answered.
    if (!asked)
        m_operationsOut.take(ticket);
    return asked;
}

void DpBaseDB::operationAnswered(const AnswersOut<Answer>::Ticket &ticket, const QString &operation, bool quiet,
                                 bool answered, const QVariant &result, const QString &error)
{
    // Answered at the close already.
    if (!m_operationsOut.take(ticket))
        return;
    Outcome outcome = Outcome::NotAnswered;
    QVariant value;
    if (!answered) {
        // queryFault is left alone here: a silent server shows in isFault() through
        // isUnanswered().
        noteUnanswered(error, operation);
    } else {
        noteAnswered(operation);
        const QVariantList parts = result.toList();
        // value() past the end of the list gives an empty QVariant, so a result of another shape
        // counts as refused.
        const bool worked = parts.value(0).toBool();
        // Logged for a quiet operation too: quiet only keeps the failure out of the fault state.
        if (!worked)
            logError(DbFaults::queryFailed(m_title, parts.value(2).toString()), operation);
        recordOutcome(operation, worked, quiet);
        outcome = worked ? Outcome::Done : Outcome::Refused;
        value = parts.value(1);
    }
    // Comes last because the caller's code may close or delete the provider. No member is used
    // after it.
    AnswersOut<Answer>::answer(ticket, outcome, value);
}

// Reads and operations share this episode, so one silence gives one log line, under the name of
// the operation that met it first.
void DpBaseDB::noteUnanswered(const QString &error, const QString &operation)
{
    m_silence.failed(DbFaults::queryFailed(m_title, error), operation);
}

void DpBaseDB::noteAnswered(const QString &operation)
{
    m_silence.worked(DbFaults::answersAgain(m_title), operation);
}

bool DpBaseDB::recordOutcome(const QString &operation, bool worked, bool quiet)
{
    // A quiet failure clears the fault of an earlier query just as a success does, while the
    // caller still gets false.
    if (worked || quiet) {
        queryFault = false;
        return worked;
    }
    queryFault = true;
    lastError = DbFaults::queryFailed(m_title, QString());
    lastErrorSource = operation;
    return false;
}

QVariant DpBaseDB::columnValue(const IBPP::Statement &statement, int column)
{
    return IBPP::columnValue(statement, column, nullptr, {IBPP::ColumnType::Blob});
}

// Runs the select on the calling thread and hands each row to the callback before fetching the
// next. The callback may set stop, call doQuery() again, or close or delete the provider; self and
// the held releases exist for these cases.
bool DpBaseDB::doQuery(const QString &sql, QObject *receiver, FuncSetField callback, bool quiet)
{
    const QString operation = QStringLiteral("bool DpBaseDB::doQuery(QString, QObject*, DpBaseDB::FuncSetField, bool)");
    if (!isOpen())
        return false;
    const QPointer<DpBaseDB> self(this);
    // The outermost doQuery holds a close back until its statement is gone (see
    // m_heldReleases); it runs what was held however it returns.
    std::shared_ptr<std::vector<std::function<void()>>> held;
    // Only the outermost call finds no list and makes one. A nested call leaves held null, so its
    // releaseHeld() does nothing and a close made inside it waits for the outermost.
    if (!m_heldReleases)
        held = m_heldReleases = std::make_shared<std::vector<std::function<void()>>>();
    IBPP::Statement statement;
    const auto releaseHeld = [&] {
        if (!held)
            return;
        // The order matters: the statement goes before the attachment it belongs to is released,
        // and the member is reset before the releases run, so that a further close releases at
        // once instead of adding to this list.
        statement = IBPP::Statement();
        if (self)
            m_heldReleases.reset();
        // held owns the list, so it can be run through even when the provider, and its member with
        // it, is gone.
        for (std::function<void()> &release : *held)
            release();
        held->clear();
    };
    QString failure;
    try {
        // Read-only: a statement that would change the database fails.
        if (m_queryTransaction.isNull())
            m_queryTransaction = IBPP::Transaction(database, IBPP::AccessMode::Read,
                                                   IBPP::Isolation::ReadCommittedNoRecordVersion,
                                                   IBPP::LockResolution::NoWait);
        // The transaction stays started between calls, which keeps the cached statements usable.
        // Under read committed each execute still sees what others have committed since.
        if (!m_queryTransaction.started())
            m_queryTransaction.start();
        // A nested query with the same text would get the very statement whose rows the outer loop
        // is still fetching, and executing it would end that loop's rows. Nested queries therefore
        // prepare their own.
        const bool cached = m_queryDepth == 0;
        statement = cached ? m_queries.value(sql) : IBPP::Statement();
        if (statement.isNull()) {
            statement = IBPP::Statement(database, m_queryTransaction);
            statement.prepare(sql);
            if (cached) {
                // Screens run a bounded set of selects; a project that makes them up as
                // it goes does not grow this without end.
                if (m_queries.size() >= 256)
                    m_queries.clear();
                // Stored only after prepare() has succeeded, so a text the server refuses does not
                // get into the cache.
                m_queries.insert(sql, statement);
            }
        }
        statement.execute();
        bool stop = false;
        QVector<QVariant> row;
        // Counted just while rows are handed out, which is when a callback can come back into
        // doQuery().
        ++m_queryDepth;
        while (!stop && statement.fetch()) {
            row.clear();
            // The driver numbers columns from 1 and the row from 0: column 1 becomes row[0].
            for (int c = 1; c <= statement.columns(); ++c)
                row.append(columnValue(statement, c));
            if (callback) {
                callback(receiver, row, stop);
                // The caller's code may have closed or deleted the provider: the rows
                // end there.
                if (!self || !isOpen()) {
                    if (self)
                        --m_queryDepth;
                    // No outcome is recorded on this way out. The caller gets false, although the
                    // receiver has already had the rows up to here.
                    releaseHeld();
                    return false;
                }
            }
        }
        --m_queryDepth;
        statement.close();
    } catch (const IBPP::Exception &e) {
        // Only noted here: the held releases come first, and recording the failure needs a
        // provider that is still alive.
        failure = e.message();
    }
    releaseHeld();
    if (!self)
        return false;
    if (failure.isEmpty())
        return recordOutcome(operation, true, quiet);
    m_queryDepth = 0;
    dropQueries();
    logError(DbFaults::queryFailed(m_title, failure), operation);
    return recordOutcome(operation, false, quiet);
}

bool DpBaseDB::queryFirstValue(const QString &sql, QObject *receiver, FirstValue answer, bool quiet)
{
    if (!isOpen())
        return false;
    const QPointer<DpBaseDB> self(this);
    // The receiver's address serves as the key, so repeated requests of one receiver fall under
    // one key. runOperation() passes an empty key because each of its requests has to run.
    const QString key = QStringLiteral("%1").arg(quintptr(receiver));
    return m_reads->read(
        key, receiver,
        [sql](IBPP::Database &db) {
            // Read-only: a statement that would change the database fails.
            IBPP::Transaction transaction(db, IBPP::AccessMode::Read, IBPP::Isolation::ReadCommittedNoRecordVersion,
                                          IBPP::LockResolution::NoWait);
            // Transaction and statement belong to this one read on the worker's database; the
            // cache of doQuery() is tied to the other attachment.
            transaction.start();
            IBPP::Statement statement(db, transaction);
            statement.prepare(sql);
            statement.execute();
            QVariant first;
            // Without a row, first stays invalid; a row with NULL in its first column gives an
            // empty string. The answer can thus tell "no row" from "no value".
            if (statement.fetch()) {
                // A NULL is a value too: the module simply has none.
                first = statement.columns() > 0 ? columnValue(statement, 1) : QVariant();
                if (!first.isValid())
                    first = QString();
            }
            statement.close();
            transaction.commit();
            return first;
        },
        [self, answer = std::move(answer), quiet](bool ok, const QVariant &value, const QString &error) {
            if (!self)
                return;
            const QString operation = QStringLiteral("bool DpBaseDB::queryFirstValue(QString, QObject*, bool)");
            // Every label asks at every refresh: a server that does not answer is logged
            // as it falls silent and as it answers again.
            if (self->m_reads->isUnanswered()) {
                self->noteUnanswered(error, operation);
            } else {
                self->noteAnswered(operation);
                // The server did answer here, so the failure is that of the query itself and is
                // logged each time.
                if (!ok)
                    logError(DbFaults::queryFailed(self->m_title, error), operation);
            }
            self->recordOutcome(operation, ok, quiet);
            // The answer may delete the provider, so it follows the last use of self.
            answer(ok, value);
        });
}

// Executes the text as it stands; the overload below binds values instead. Done comes with an
// invalid QVariant, as there is nothing to return.
bool DpBaseDB::doUpdate(const QString &sql, bool quiet, QObject *context, Answer answer)
{
    return runOperation(
        QStringLiteral("bool DpBaseDB::doUpdate(QString, QObject*, bool)"), IBPP::AccessMode::Write, quiet, context,
        [sql](IBPP::Statement &statement) {
            statement.execute(sql);
            return QVariant();
        },
        std::move(answer));
}

// Binds the values by position, values[0] to the first question mark, choosing the set() overload
// by each value's type.
bool DpBaseDB::doUpdate(const QString &sql, const QVariantList &values, bool quiet, QObject *context, Answer answer)
{
    return runOperation(
        QStringLiteral("bool DpBaseDB::doUpdate(QString, QVariantList, QObject*, bool)"), IBPP::AccessMode::Write,
        quiet, context,
        [sql, values](IBPP::Statement &statement) {
            statement.prepare(sql);
            for (int i = 0; i < values.size(); ++i) {
                const QVariant &value = values.at(i);
                switch (value.userType()) {
                // An invalid QVariant becomes NULL. A null QString still has the string type and
                // goes through the default case as text.
                case QMetaType::UnknownType:
                    statement.setNull(i + 1);
                    break;
                case QMetaType::Int:
                case QMetaType::Short:
                case QMetaType::UInt:
                case QMetaType::UShort:
                case QMetaType::Bool:
                    statement.set(i + 1, value.toInt());
                    break;
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                    statement.set(i + 1, value.toLongLong());
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    statement.set(i + 1, value.toDouble());
                    break;
                // Other types, dates among them, are bound as the text QVariant makes of them, and
                // the server converts it.
                default:
                    statement.set(i + 1, value.toString());
                    break;
                }
            }
            statement.execute();
            return QVariant();
        },
        std::move(answer));
}

// Answers Done with -1 when no batch has this description, so the caller has to check the id as
// well as the outcome. Among several matches the first one fetched counts, in no set order.
bool DpBaseDB::batchFindIdByDescr(const QString &description, bool quiet, QObject *context, Answer answer)
{
    return runOperation(
        QStringLiteral("bool DpBaseDB::batchFindIdByDescr(QString, int&, bool)"), IBPP::AccessMode::Read, quiet,
        context,
        [description](IBPP::Statement &statement) {
            statement.prepare(QStringLiteral("SELECT IDBATCH FROM BATCHES WHERE DESCR = ?"));
            statement.set(1, description);
            statement.execute();
            int id = -1;
            if (statement.fetch())
                statement.get(1, id);
            return QVariant(id);
        },
        std::move(answer));
}

bool DpBaseDB::batchGetNewID(bool quiet, QObject *context, Answer answer)
{
    return runOperation(
        QStringLiteral("bool DpBaseDB::batchGetNewID(int&, bool)"), IBPP::AccessMode::Read, quiet, context,
        [](IBPP::Statement &statement) {
            // RDB$DATABASE has exactly one row, so the generator steps once: from 41 it gives 42.
            // Generators stand outside transactions, so this works in a read-only one, and a
            // number taken is not given back if it goes unused.
            statement.execute(QStringLiteral("SELECT GEN_ID(GEN_BATCHES_ID, 1) FROM RDB$DATABASE"));
            int id = -1;
            if (statement.fetch())
                statement.get(1, id);
            return QVariant(id);
        },
        std::move(answer));
}

// The id comes from the caller, and batchGetNewID() can supply it. An id that the table refuses as
// a duplicate comes back as Refused.
bool DpBaseDB::batchInsert(int id, const QString &description, const QDateTime &time, bool quiet, QObject *context,
                           Answer answer)
{
    return runOperation(
        QStringLiteral("bool DpBaseDB::batchInsert(int, QString, QDateTime, bool)"), IBPP::AccessMode::Write, quiet,
        context,
        [id, description, time](IBPP::Statement &statement) {
            statement.prepare(QStringLiteral("INSERT INTO BATCHES (IDBATCH, DT, DESCR) VALUES (?, ?, ?)"));
            statement.set(1, id);
            statement.set(2, IBPP::Timestamp::fromQDateTime(time));
            statement.set(3, description);
            statement.execute();
            return QVariant();
        },
        std::move(answer));
}

// Sets only NAME and DESCR; IDPROD, which modulesChangeProduct() looks up, is left to the
// database.
bool DpBaseDB::productInsert(const QString &name, const QString &description, bool quiet, QObject *context,
                             Answer answer)
{
    return runOperation(
        QStringLiteral("bool DpBaseDB::productInsert(QString, QString, bool)"), IBPP::AccessMode::Write, quiet,
        context,
        [name, description](IBPP::Statement &statement) {
            statement.prepare(QStringLiteral("INSERT INTO PRODUCT (NAME, DESCR) VALUES (?, ?)"));
            statement.set(1, name);
            statement.set(2, description);
            statement.execute();
            return QVariant();
        },
        std::move(answer));
}

bool DpBaseDB::productGetNames(bool quiet, QObject *context, Answer answer)
{
    return runOperation(
        QStringLiteral("bool DpBaseDB::productGetNames(QStringList&, bool)"), IBPP::AccessMode::Read, quiet, context,
        [](IBPP::Statement &statement) {
            QStringList names;
            statement.execute(QStringLiteral("SELECT NAME FROM PRODUCT ORDER BY NAME"));
            while (statement.fetch()) {
                // New for each row, so a NULL name gives an empty entry and not the name of the
                // row before.
                QString name;
                statement.get(1, name);
                names.append(name);
            }
            return QVariant(names);
        },
        std::move(answer));
}

bool DpBaseDB::modulesChangeBatch(int batchId, const QString &moduleName, bool quiet, QObject *context,
                                  Answer answer)
{
    return runOperation(
        QStringLiteral("bool DpBaseDB::modulesChangeBatch(int, QString, bool)"), IBPP::AccessMode::Write, quiet,
        context,
        [batchId, moduleName](IBPP::Statement &statement) {
            statement.prepare(QStringLiteral("UPDATE MODULES SET IDBATCH = ? WHERE NAME = ?"));
            statement.set(1, batchId);
            statement.set(2, moduleName);
            // An UPDATE that matches no row is no error: an unknown module name is answered with
            // Done too.
            statement.execute();
            return QVariant();
        },
        std::move(answer));
}

// The worker looks the product up and changes the module in one operation, with a bool as its
// result. The answer is wrapped so that a missing product reaches the caller as Refused.
bool DpBaseDB::modulesChangeProduct(const QString &productName, const QString &moduleName, bool quiet,
                                    QObject *context, Answer answer)
{
    const QString operation = QStringLiteral("bool DpBaseDB::modulesChangeProduct(QString, QString, bool)");
    return runOperation(
        operation, IBPP::AccessMode::Write, quiet, context,
        [productName, moduleName](IBPP::Statement &statement) {
            // A module keeps its product when the new one is not in PRODUCT.
            statement.prepare(QStringLiteral("SELECT FIRST 1 IDPROD FROM PRODUCT WHERE NAME = ?"));
            statement.set(1, productName);
            statement.execute();
            qint64 productId = 0;
            // A missing product is a result, not an SQL failure: runOperation() sees Done, no
            // query fault is raised, and the wrapper below turns it into a refusal.
            if (!statement.fetch() || !statement.get(1, productId))
                return QVariant(false);
            // The same statement takes the UPDATE next, so the open select is closed first.
            statement.close();
            statement.prepare(QStringLiteral("UPDATE MODULES SET IDPROD = ? WHERE NAME = ?"));
            statement.set(1, productId);
            statement.set(2, moduleName);
            statement.execute();
            return QVariant(true);
        },
        [title = m_title, operation, productName, moduleName, answer = std::move(answer)](Outcome outcome,
                                                                                          const QVariant &known) {
            // Only Done carries a flag worth reading; Refused and NotAnswered pass through
            // unchanged. The title is captured by value because this may run after the provider is
            // gone, from the refusal queued by dbClose().
            if (outcome == Outcome::Done && !known.toBool()) {
                logWarning(QStringLiteral("%1\nПродукт \"%2\" не найден: продукт модуля \"%3\" не изменён.")
                               .arg(title, productName, moduleName),
                           operation);
                outcome = Outcome::Refused;
            }
            // The flag was for this wrapper alone: the caller gets an empty value, as from the
            // other updates.
            answer(outcome, QVariant());
        });
}
