/*
 * Keeps bunkers and their states in a Firebird table and reaches it either directly or through a
 * worker. open() switches the attacher on and starts an attach; the result comes to
 * attachFinished, which takes over the handle and switches the background reads on. From then on
 * lookUpLater and storeLater queue work and answer by callback, while the direct methods run the
 * same statements on the provider's own handle. Without a connected handle no statement runs.
 * Attach faults are kept as state that the controller can ask for.
 */
#include "providers/db/dpibpbunkdb.h"

#include "core/classlogger.h"
#include "core/dataprovidersgroup.h"
#include "core/processcontroller.h"
#include "providers/db/dbfaults.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fbattempts.h"
#include "providers/db/fbdetach.h"
#include "providers/db/runtimesettingkeys.h"
#include "providers/db/stationdblogin.h"

#include <memory>
#include <utility>


#include <cstdio>

namespace {

const QString dpIBPBunkDBConnectSender = QStringLiteral("BunksDB::dbConnect");
const QString dpIBPBunkDBCloseSender = QStringLiteral("BunksDB::dbClose");
const QString dpIBPBunkDBSelect = QStringLiteral("bool DpIBPBunkDB::select_bunk_with_state(QString&, int&, int&)");
const QString dpIBPBunkDBInsert = QStringLiteral("bool DpIBPBunkDB::insert_bunk(QString&, int&, int&)");
const QString dpIBPBunkDBUpdate = QStringLiteral("bool DpIBPBunkDB::update_bunk_db(int&, int&)");
const QString dpIBPBunkDBConnecting = QStringLiteral("Подключение к базе данных состояний бункеров.");
const QString dpIBPBunkDBTitle = QStringLiteral("База данных BunksDB");

} // namespace

DpIBPBunkDB::DpIBPBunkDB(QObject *parent)
    : WemDataProvider(parent)
    , m_attacher(new FbAttacher(
          this,
          [this] {
              if (!isOpen())
                  attach();
          },
          [this](FbAttacher::Outcome &outcome) { attachFinished(outcome); }))
    , m_reads(new FbReads(this, [this] {
        // Runs when the reads ask for a handle, so it takes the host, path and login as they are
        // then, not as they were at construction, before loadRuntimeSettings was called.
        const StationDbLogin login = StationDbLogin::resolve(m_dbUserName, m_dbPassword);
        return IBPP::Database(m_host, m_dbPath, login.user, login.password, QString(), QStringLiteral("WIN1251"));
    }))
{
}

DpIBPBunkDB::DpIBPBunkDB()
    : DpIBPBunkDB(nullptr)
{
}

DpIBPBunkDB::~DpIBPBunkDB()
{
    m_attacher->switchOff();
    closeDBBunks();
}

bool DpIBPBunkDB::canBeChildOf(Component *parent, int mode)
{
    return DataProvidersGroup::placesProvider(this, parent, mode);
}

void DpIBPBunkDB::start(ProcessController *processController)
{
    controller = processController;
    if (controller)
        controller->addServer(this);
    // The settings are loaded through controller, so it must be set before this line. The close
    // that follows lets a new host and path take effect, because attach() does nothing while an
    // attachment is open. No attach is started here; open() does that.
    loadRuntimeSettings();
    m_attacher->switchOff();
    closeDBBunks();
    WemDataProvider::start(processController);
}

void DpIBPBunkDB::workStop()
{
    WemDataProvider::workStop();
    close();
}

void DpIBPBunkDB::loadRuntimeSettings()
{
    RuntimeSettingKeys::load(controller, fullName(),
                             {{QStringLiteral("Host"), &m_host}, {QStringLiteral("BunksDB"), &m_dbPath}});
}

void DpIBPBunkDB::trace(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// --- IWemProcessServer ---

void DpIBPBunkDB::open()
{
    m_attacher->switchOn();
    attach();
    trace(QStringLiteral("virtual void DpIBPBunkDB::open()"));
}

void DpIBPBunkDB::close()
{
    m_attacher->switchOff();
    closeDBBunks();
    // A fault of before the close is not carried into the next open.
    m_attachFault.reset();
    m_silence.reset();
}

bool DpIBPBunkDB::isOpen()
{
    return !database.isNull() && database.connected();
}

bool DpIBPBunkDB::isOnline()
{
    // True does not mean that there is an attachment: closeDBBunks and the start of an attach both
    // clear connectFault, so it also holds after a close and while an attach is under way. Ask
    // isOpen before relying on the database.
    return !connectFault;
}

bool DpIBPBunkDB::isFault()
{
    // While an attach is under way the controller waits, and shows what for. A server
    // fallen silent while attached is a lost connection, not a failed statement.
    return connectFault || m_attacher->isBusy() || m_reads->isUnanswered();
}

QString DpIBPBunkDB::faultText()
{
    if (m_attacher->isBusy())
        return dpIBPBunkDBConnecting;
    // Named as a server silent from the start is.
    if (!connectFault && m_reads->isUnanswered())
        return DbFaults::connectionFailed();
    return lastError;
}

QString DpIBPBunkDB::stateText()
{
    return connectFault ? m_faultState : QStringLiteral("none_info");
}

void DpIBPBunkDB::attach()
{
    // announce() stands last so that it is called only when the attacher is idle and nothing is
    // open. A false from it stops the attach as well.
    if (!m_attacher->isIdle() || isOpen() || !m_attacher->announce(controller, dpIBPBunkDBConnecting))
        return;
    connectFault = false;
    database = IBPP::Database();
    const StationDbLogin login = StationDbLogin::resolve(m_dbUserName, m_dbPassword);
    m_attacher->start(0, IBPP::Database(m_host, m_dbPath, login.user, login.password, QString(),
                                        QStringLiteral("WIN1251")));
}

void DpIBPBunkDB::attachFinished(FbAttacher::Outcome &outcome)
{
    if (outcome.connected) {
        m_attachFault.worked(DbFaults::answersAgain(dpIBPBunkDBTitle), dpIBPBunkDBConnectSender);
        m_silence.worked(DbFaults::answersAgain(dpIBPBunkDBTitle), dpIBPBunkDBConnectSender);
        database = outcome.database;
        connectFault = false;
        m_reads->switchOn();
        return;
    }
    // Tried again every few seconds: logged as the fault begins.
    if (!outcome.error.isEmpty())
        m_attachFault.failed(QStringLiteral("%1\n%2").arg(outcome.path, outcome.error), dpIBPBunkDBConnectSender);
    lastError = DbFaults::connectionFailed();
    m_faultState = outcome.faultState();
    connectFault = true;
}

void DpIBPBunkDB::closeDBBunks()
{
    trace(QStringLiteral("void DpIBPBunkDB::closeDBBunks()"));
    m_reads->switchOff();
    connectFault = false;
    // The exchange empties database before the old handle is passed on for release, so isOpen is
    // already false during the release. The reads were switched off first, while the handle was
    // still in place.
    releaseAttachment(std::exchange(database, IBPP::Database()), QStringLiteral("Database bunks"), dpIBPBunkDBCloseSender);
}

// --- bunkers ---
//
// The statements run on a handle given: the provider's own on the GUI thread, or the
// reads' attachment on their worker (lookUpLater, storeLater).

bool DpIBPBunkDB::runBunkStatement(const IBPP::Database &db, const QString &operation, bool write,
                                   const std::function<bool(IBPP::Statement &)> &attempt,
                                   const std::function<void()> &failedAttempt)
{
    // Without a connection the answer is false, with nothing logged and no attempt made. selectOn
    // turns that into LookUp::Failed, not Missing, so ensureOn does not try to add a row.
    if (db.isNull() || !db.connected())
        return false;
    // The attempt may be run more than once, so each lambda passed in has to begin afresh and must
    // not build on what a failed try left behind.
    return FbAttempts::run(
        db, write ? IBPP::AccessMode::Write : IBPP::AccessMode::Read, attempts, attempt,
        [&](const QString &message) {
            logError(QStringLiteral("Ошибка запроса к базе  данных BunksDB\n%1").arg(message), operation);
            if (failedAttempt)
                failedAttempt();
        });
}

DpIBPBunkDB::LookUp DpIBPBunkDB::selectOn(const IBPP::Database &db, const QString &name, int &id, int &state)
{
    bool found = false;
    const bool ran = runBunkStatement(db, dpIBPBunkDBSelect, false, [&](IBPP::Statement &statement) {
        // Reset for each try, since an earlier one may have found the row and failed after that,
        // for example in close().
        found = false;
        statement.prepare(QStringLiteral("SELECT ID_BUNK, NAME, ID_STATE FROM BUNKS WHERE NAME = ?"));
        statement.set(1, name);
        statement.execute();
        if (statement.fetch()) {
            // Read into copies first: if the second get() throws, the caller's id and state are
            // both as before and not half changed.
            int foundId = id;
            int foundState = state;
            statement.get(1, foundId);
            statement.get(3, foundState);
            id = foundId;
            state = foundState;
            found = true;
        }
        statement.close();
        return true;
    });
    if (!ran)
        return LookUp::Failed;
    return found ? LookUp::Found : LookUp::Missing;
}

bool DpIBPBunkDB::insertOn(const IBPP::Database &db, const QString &name, int &id, int &state)
{
    // A new row begins with state 0. The INSERT does not hand back its id, so the look-up at the
    // end fetches it.
    const bool inserted = runBunkStatement(db, dpIBPBunkDBInsert, true, [&](IBPP::Statement &statement) {
        statement.prepare(QStringLiteral("INSERT INTO BUNKS (NAME, ID_STATE) VALUES (?, 0)"));
        statement.set(1, name);
        statement.execute();
        return true;
    });
    if (inserted)
        trace(QStringLiteral(" added bunker ") + name);
    // Also after failed attempts: another station may have made it meanwhile.
    return selectOn(db, name, id, state) == LookUp::Found;
}

// Without rowFound, true says only that the UPDATE ran. With it, the row is looked for in the same
// attempt. A failed update may leave *rowFound unwritten, so the caller sets it to false
// beforehand.
bool DpIBPBunkDB::updateOn(const IBPP::Database &db, int id, int state, bool *rowFound)
{
    return runBunkStatement(
        db, dpIBPBunkDBUpdate, true,
        [&](IBPP::Statement &statement) {
            statement.prepare(QStringLiteral("UPDATE BUNKS SET ID_STATE = ? WHERE ID_BUNK = ?"));
            statement.set(1, state);
            statement.set(2, id);
            statement.execute();
            if (rowFound) {
                // An update of no row runs as well as one that changed the state.
                statement.prepare(QStringLiteral("SELECT ID_BUNK FROM BUNKS WHERE ID_BUNK = ?"));
                statement.set(1, id);
                statement.execute();
                *rowFound = statement.fetch();
                statement.close();
            }
            return true;
        },
        [] { trace(QStringLiteral(" can`t update bunker ")); });
}

// Gives the bunker's state and makes the row if needed; -1 means that the state is not known. For
// a new name the look-up says Missing, insertOn adds the row with state 0 and reads it back, and 0
// is returned unless another station has changed it meanwhile.
int DpIBPBunkDB::ensureOn(const IBPP::Database &db, const QString &name)
{
    // A visual without a bunker name names no row.
    if (name.isEmpty())
        return -1;
    int id = 0;
    int state = -1;
    switch (selectOn(db, name, id, state)) {
    case LookUp::Found:
        trace(QStringLiteral("Bunk found %1 id = %2, state =%3").arg(name).arg(id).arg(state));
        return state;
    case LookUp::Failed:
        // Not knowing is no missing bunker: a second row of the same name would follow.
        return -1;
    case LookUp::Missing:
        break;
    }
    trace(QStringLiteral("Bunk not found "));
    if (!insertOn(db, name, id, state))
        return -1;
    return state;
}

// Makes no row, unlike ensureOn: a missing bunker ends as NoRow. The look-up serves to get the id;
// the stored state is not compared, so an equal state is written again.
DpIBPBunkDB::Store DpIBPBunkDB::storeOn(const IBPP::Database &db, const QString &name, int state)
{
    if (name.isEmpty())
        return Store::NoRow;
    int id = 0;
    int stored = 0;
    switch (selectOn(db, name, id, stored)) {
    case LookUp::Failed:
        return Store::Failed;
    case LookUp::Missing:
        return Store::NoRow;
    case LookUp::Found:
        break;
    }
    bool rowFound = false;
    if (!updateOn(db, id, state, &rowFound))
        return Store::Failed;
    return rowFound ? Store::Stored : Store::NoRow;
}

// Runs on the provider's own handle and holds up the calling thread until the attempts are over.
// The same goes for insert_bunk, update_bunk_db, ensureBunk and storeBunkState.
DpIBPBunkDB::LookUp DpIBPBunkDB::select_bunk_with_state(const QString &name, int &id, int &state)
{
    return selectOn(database, name, id, state);
}

bool DpIBPBunkDB::insert_bunk(const QString &name, int &id, int &state)
{
    return insertOn(database, name, id, state);
}

bool DpIBPBunkDB::update_bunk_db(int id, int state, bool *rowFound)
{
    return updateOn(database, id, state, rowFound);
}

int DpIBPBunkDB::getBunkState(const QString &name)
{
    if (name.isEmpty())
        return -1;
    int id = 0;
    int state = 0;
    // A missing bunker reads as 0, the state a new row would get, but no row is made. The -1 is
    // kept for an empty name and a failed look-up.
    switch (select_bunk_with_state(name, id, state)) {
    case LookUp::Found:
        return state;
    case LookUp::Missing:
        return 0;
    case LookUp::Failed:
        break;
    }
    return -1;
}

int DpIBPBunkDB::ensureBunk(const QString &name)
{
    return ensureOn(database, name);
}

DpIBPBunkDB::Store DpIBPBunkDB::storeBunkState(const QString &name, int state)
{
    return storeOn(database, name, state);
}

bool DpIBPBunkDB::lookUpLater(const QString &name, QObject *context, std::function<void(int state)> answer)
{
    // False means that nothing was queued and that answer will not be called.
    if (!isOpen())
        return false;
    return m_reads->read(
        QStringLiteral("look-up ") + name, context, [name](IBPP::Database &db) { return QVariant(ensureOn(db, name)); },
        [this, answer = std::move(answer)](bool ok, const QVariant &value, const QString &error) {
            // A -1 reaches the caller from two sides: ok was false, or ensureOn itself returned
            // it. Only the first is noted as a silent server.
            noteAnswer(ok, error, dpIBPBunkDBSelect);
            answer(ok ? value.toInt() : -1);
        });
}

bool DpIBPBunkDB::storeLater(const QString &name, int state, QObject *context, std::function<void(Store store)> answer)
{
    if (!isOpen())
        return false;
    // No key: every change the operator asked for is made, in the order asked.
    return m_reads->read(
        QString(), context, [name, state](IBPP::Database &db) { return QVariant(int(storeOn(db, name, state))); },
        [this, answer = std::move(answer)](bool ok, const QVariant &value, const QString &error) {
            // The Store value travels from the worker as an int inside a QVariant and is cast back
            // here. When ok is false there is no value to cast, and the caller gets Store::Failed.
            noteAnswer(ok, error, dpIBPBunkDBUpdate);
            answer(ok ? Store(value.toInt()) : Store::Failed);
        });
}

void DpIBPBunkDB::noteAnswer(bool answered, const QString &error, const QString &operation)
{
    // The controller asks for every bunker at every refresh: a server that does not answer
    // is logged as it falls silent and as it answers again. The runner answers only while
    // the provider lives.
    if (answered)
        m_silence.worked(DbFaults::answersAgain(dpIBPBunkDBTitle), operation);
    else
        m_silence.failed(QStringLiteral("Ошибка запроса к базе  данных BunksDB\n%1").arg(error), operation);
}
