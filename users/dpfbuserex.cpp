#include "users/dpfbuserex.h"

#include "core/classlogger.h"
#include "core/passwordcheck.h"
#include "core/passwordhash.h"
#include "core/processcontroller.h"
#include "core/vismessagedialog.h"
#include "core/wemclock.h"
#include "core/wemfunctions.h"
#include "core/wemsettings.h"
#include "core/dataprovidersgroup.h"
#include "providers/db/dbfaults.h"
#include "providers/db/fbdetach.h"
#include "providers/db/stationdblogin.h"
#include "providers/db/fb/columnvalue.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/timestamp.h"
#include "providers/db/fb/transaction.h"

#include <QTime>

#include <utility>

namespace {

// Every failure report of the store ends with this; log filters look for it as it stands.
const QString connectionName = QStringLiteral("coonection name - UserExDB");

// NULL reads as an empty text and as 0.
QString textOf(const IBPP::Statement &statement, int column)
{
    QString value;
    statement.get(column, value);
    return value;
}

int intOf(const IBPP::Statement &statement, int column)
{
    int value = 0;
    statement.get(column, value);
    return value;
}

// Whole seconds; invalid for NULL.
QDateTime timeOf(const IBPP::Statement &statement, int column)
{
    return IBPP::columnValue(statement, column).toDateTime();
}

// The server converts this text to a timestamp.
QString databaseTimeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// Card codes are compared upper-cased everywhere: the login, the store and the rights check.
QString cardCodeKey(const QString &code)
{
    return code.toUpper();
}

IBPP::Transaction newTransaction(const IBPP::Database &database, bool write)
{
    return IBPP::Transaction(database, write ? IBPP::AccessMode::Write : IBPP::AccessMode::Read,
                             IBPP::Isolation::ReadCommittedNoRecordVersion, IBPP::LockResolution::NoWait);
}

// One operation in a transaction of its own on the handle given, on whichever thread has
// it: false, rolled back, with the driver's message, when the driver threw.
bool runIn(const IBPP::Database &database, bool write, const std::function<void(IBPP::Statement &)> &body,
           QString &failure)
{
    IBPP::Transaction transaction;
    try {
        transaction = newTransaction(database, write);
        IBPP::Statement statement(database, transaction);
        transaction.start();
        body(statement);
        transaction.commit();
    } catch (const IBPP::Exception &e) {
        transaction.rollback();
        failure = e.message();
        return false;
    }
    return true;
}

// The reads of getUserPrivileges, for the GUI thread and the login's worker alike. Each
// names itself in `step` (the failure's sender) before it runs; a driver failure throws.

void readGroupRules(IBPP::Statement &statement, int groupId, QSet<int> &chain, WemAccessRuleList &list,
                    QString &step)
{
    step = QStringLiteral("DpFBUserEx::getGroupRulesRecursive");
    chain.insert(groupId);
    int parentId = -1;
    bool hasParent = false;
    // A parent id that names no group yields no row: the chain ends there.
    statement.prepare(
        QStringLiteral("select g.parent_id from groups g inner join groups gp on (g.parent_id = gp.id) where g.id= %1")
            .arg(groupId));
    statement.execute();
    if (statement.fetch())
        hasParent = statement.get(1, parentId);
    statement.close();
    // Parents that lead back into the chain end it, so every group counts once.
    if (hasParent && !chain.contains(parentId))
        readGroupRules(statement, parentId, chain, list, step);
    step = QStringLiteral("DpFBUserEx::getGroupRulesRecursive");
    statement.prepare(
        QStringLiteral("select expr, access from grouprules where access<2 and group_id = %1  order by ord").arg(groupId));
    statement.execute();
    while (statement.fetch()) {
        WemAccessRule rule;
        rule.expr = textOf(statement, 1);
        rule.allowed = intOf(statement, 2) == 1;
        list.append(rule);
    }
    statement.close();
}

void readRuleLists(IBPP::Statement &statement, int userId, const QString &place, QList<WemAccessRuleList> &lists,
                   QString &step)
{
    step = QStringLiteral("DpFBUserEx::getGroupsRules");
    QList<int> groupIds;
    // A membership of a deleted group grants nothing.
    statement.prepare(QStringLiteral("select ug.group_id, ug.places from usergroups ug "
                                     "inner join groups g on (ug.group_id = g.id) where ug.user_id = %1")
                          .arg(userId));
    statement.execute();
    while (statement.fetch()) {
        if (matchWildcardList(place, textOf(statement, 2)))
            groupIds << intOf(statement, 1);
    }
    statement.close();
    for (int groupId : qAsConst(groupIds)) {
        lists.append(WemAccessRuleList());
        QSet<int> chain;
        readGroupRules(statement, groupId, chain, lists.last(), step);
    }
    step = QStringLiteral("DpFBUserEx::getUserRules");
    statement.prepare(
        QStringLiteral("select expr, places, access, ord from userrules where access<2 and user_id = %1  order by ord")
            .arg(userId));
    statement.execute();
    while (statement.fetch()) {
        WemAccessRule rule;
        rule.expr = textOf(statement, 1);
        rule.places = textOf(statement, 2);
        rule.allowed = intOf(statement, 3) == 1;
        // The user's own rules close every list, so they override the group rules.
        for (WemAccessRuleList &list : lists)
            list.append(rule);
    }
    statement.close();
}

// The statements of the login's other reads and of the card log, for both threads alike.

QMap<QString, int> usersOf(IBPP::Statement &statement, const QString &place, bool all)
{
    QMap<QString, int> users;
    statement.execute(QStringLiteral("select name, places, id from users where deleted is null"));
    while (statement.fetch()) {
        const QString name = textOf(statement, 1);
        if (name.trimmed().isEmpty())
            continue;
        if (!all && !matchWildcardList(place, textOf(statement, 2)))
            continue;
        users.insert(name, intOf(statement, 3));
    }
    return users;
}

struct CardOwner
{
    int id = -1;
    QString name;
};

CardOwner cardOwnerOf(IBPP::Statement &statement, const QString &code)
{
    CardOwner owner;
    // The card of a deleted user opens nothing.
    statement.prepare(QStringLiteral("select u.id, u.name from users u, cards c where (u.id = c.user_id) "
                                     "and (c.code = ?) and (u.deleted is null)"));
    statement.set(1, cardCodeKey(code));
    statement.execute();
    if (statement.fetch()) {
        owner.id = intOf(statement, 1);
        owner.name = textOf(statement, 2);
    }
    return owner;
}

void logCard(IBPP::Statement &statement, const QString &code, const QDateTime &time, const QString &place)
{
    statement.prepare(QStringLiteral("insert into cardlog (code, dt, place) values (?, ?, ?)"));
    statement.set(1, code);
    statement.set(2, databaseTimeText(time));
    statement.set(3, place);
    statement.execute();
}

// The senders of the card operations, as the log has always named them.
const QString logCardNumberSender =
    QStringLiteral("virtual bool DpFBUserEx::logCardNumber(const QString&, const QDateTime&, const QString&)");
const QString cardOwnerSender = QStringLiteral("virtual int DpFBUserEx::getUserIdByCardCode(const QString&, QString&)");

WemUserCardList cardListOf(IBPP::Statement &statement, int userId)
{
    WemUserCardList codes;
    statement.prepare(QStringLiteral("select code from cards where user_id = ?"));
    statement.set(1, userId);
    statement.execute();
    while (statement.fetch())
        codes << textOf(statement, 1);
    return codes;
}

WemCardConfirmList cardConfirmListOf(IBPP::Statement &statement)
{
    WemCardConfirmList entries;
    statement.execute(QStringLiteral("select places, expr from cardconfirmlist"));
    while (statement.fetch()) {
        WemCardConfirm entry;
        entry.places = textOf(statement, 1);
        entry.expr = textOf(statement, 2);
        entries << entry;
    }
    return entries;
}

} // namespace

DpFBUserEx::DpFBUserEx(QObject *parent)
    : WemDataProvider(parent)
    // No retries of its own: the store has no process server, its callers ask again.
    , m_attacher(new FbAttacher(
          this, [] {}, [this](FbAttacher::Outcome &outcome) { attachFinished(outcome); }))
    , m_aside(new FbReads(this, [this] { return databaseHandle(); }))
{
}

DpFBUserEx::~DpFBUserEx()
{
    m_attacher->switchOff();
    // Not left to the handle's destructor, which would detach on the GUI thread.
    disconnectUserDb();
}

void DpFBUserEx::start(ProcessController *controller)
{
    m_controller = controller;
    loadSettings();
    Component::start(controller);
}

bool DpFBUserEx::canBeChildOf(Component *parent, int mode)
{
    if (!qobject_cast<DataProvidersGroup *>(parent))
        return false;
    if (mode == 0)
        setParent(parent);
    return true;
}

void DpFBUserEx::loadSettings()
{
    if (!m_controller || !m_controller->projectSettings())
        return;
    WemSettings *settings = m_controller->projectSettings();
    const QString group = fullName();
    const QVariant host = settings->value(group, QStringLiteral("Host"));
    if (host.isValid())
        m_host = host.toString();
    const QVariant database = settings->value(group, QStringLiteral("Database"));
    if (database.isValid())
        m_dbName = database.toString();
}

bool DpFBUserEx::canSaveSettings() const
{
    return m_controller && m_controller->projectSettings() && m_controller->projectSettings()->hasFile();
}

bool DpFBUserEx::saveSettings()
{
    if (!canSaveSettings())
        return false;
    WemSettings *settings = m_controller->projectSettings();
    const QString group = fullName();
    settings->setValue(group, QStringLiteral("Host"), m_host);
    settings->setValue(group, QStringLiteral("Database"), m_dbName);
    return settings->sync();
}

QString DpFBUserEx::maskedCardCode(const QString &code)
{
    // A code too short to hide anything is hidden whole.
    const int shown = code.size() > 4 ? 4 : 0;
    return QString(code.size() - shown, QLatin1Char('*')) + code.right(shown);
}

bool DpFBUserEx::connectUserDb()
{
    try {
        m_database = databaseHandle();
        m_database.connect();
        if (!m_database.connected())
            return false;
        m_aside->switchOn();
        return true;
    } catch (const IBPP::Exception &) {
        // The caller decides what a store it cannot reach means; nothing to log here.
        return false;
    }
}

void DpFBUserEx::connectUserDbLater(QObject *context, std::function<void(bool connected)> done)
{
    m_waiting.append(Waiting{context, std::move(done)});
    if (m_attacher->isBusy())
        return;
    m_attacher->switchOn();
    if (m_attacher->start(0, databaseHandle()))
        return;
    // The worker of an attach given up on still waits for its host.
    m_attacher->switchOff();
    answerWaiting(false);
}

void DpFBUserEx::attachFinished(FbAttacher::Outcome &outcome)
{
    // Until the next ask: a late attachment of a silent host is not waited for.
    m_attacher->switchOff();
    if (outcome.connected) {
        disconnectUserDb();
        m_database = outcome.database;
        m_aside->switchOn();
    }
    answerWaiting(outcome.connected);
}

void DpFBUserEx::answerWaiting(bool connected)
{
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    const QPointer<DpFBUserEx> self(this);
    for (const Waiting &one : waiting) {
        // An answer may delete the store, or what waits on it.
        if (!self)
            return;
        if (one.context)
            one.done(connected);
    }
}

void DpFBUserEx::disconnectUserDb()
{
    m_noAnswer.clear();
    // The reads' attachment first: the store's own is then the last, whose detach is the
    // one that closes an embedded engine's file.
    m_aside->switchOff();
    // A detach asks the server, which may have stopped answering: off the GUI thread. So
    // does the embedded engine's, closing the file as its last attachment goes, which it
    // does at the end of every login. A refusal is a connection that is gone anyway, and
    // only logged.
    releaseAttachmentOffThread(std::exchange(m_database, IBPP::Database()), connectionName,
                               QStringLiteral("DpFBUserEx::disconnectUserDb"));
}

QString DpFBUserEx::effectiveUser() const
{
    return m_userName.isEmpty() ? StationDbLogin::read().user : m_userName;
}

IBPP::Database DpFBUserEx::databaseHandle() const
{
    return IBPP::Database(m_host, m_dbName, effectiveUser(), effectivePassword());
}

QString DpFBUserEx::notActiveText() const
{
    return QStringLiteral("\n База %1 не активна.\n %2").arg(connectionName, m_dbName);
}

QString DpFBUserEx::effectivePassword() const
{
    return m_password.isEmpty() ? StationDbLogin::read().password : m_password;
}

bool DpFBUserEx::isConnected() const
{
    return !m_database.isNull() && m_database.connected();
}

QString DpFBUserEx::driverMessage(const QString &engineMessage)
{
    return engineMessage + QLatin1Char(' ') + connectionName;
}

void DpFBUserEx::reportError(const QString &message, const QString &source, const QString &cardCode)
{
    ++m_failCount;
    QString text = message;
    // The engine quotes key values in some of its messages.
    if (!cardCode.isEmpty())
        text.replace(cardCode, maskedCardCode(cardCode), Qt::CaseInsensitive);
    logError(text, source);
    if (m_failCount > 3)
        VisMessageDialog::alarm(source, QStringLiteral("\nIBPP data prov"), nullptr);
}

bool DpFBUserEx::run(Access access, WhenClosed whenClosed, const QString &source,
                     const std::function<void(IBPP::Statement &)> &body, const QString &cardCode)
{
    if (whenClosed != WhenClosed::Try && !isConnected()) {
        if (whenClosed == WhenClosed::Report)
            reportError(QStringLiteral("DB not open"), source);
        return false;
    }
    QString failure;
    if (!runIn(m_database, access == Access::Write, body, failure)) {
        reportError(driverMessage(failure), source, cardCode);
        return false;
    }
    m_failCount = 0;
    return true;
}

bool DpFBUserEx::runAside(Access access, const QString &source, const std::function<void(IBPP::Statement &)> &body,
                          const QString &cardCode)
{
    // Filled by the worker; read here only once it has answered.
    auto failure = std::make_shared<QString>();
    const QPointer<DpFBUserEx> self(this);
    QVariant ran;
    QString noAnswer;
    const bool answered = m_aside->readAndWait(
        [access, body, failure](IBPP::Database &database) {
            return QVariant(runIn(database, access == Access::Write, body, *failure));
        },
        &ran, &noAnswer);
    if (!self)
        return false;
    if (!answered) {
        // Nothing when the store was disconnected meanwhile.
        if (!noAnswer.isEmpty()) {
            // The server is named, whether this call or one before it went unanswered.
            m_noAnswer = DbFaults::usersNotAnswered(FbAttacher::noAnswerText(m_host));
            reportError(driverMessage(noAnswer), source, cardCode);
        }
        return false;
    }
    if (!ran.toBool()) {
        m_noAnswer = DbFaults::usersNotAnswered(DbFaults::requestFailed(m_host));
        reportError(driverMessage(*failure), source, cardCode);
        return false;
    }
    m_noAnswer.clear();
    m_failCount = 0;
    return true;
}

// Users

bool DpFBUserEx::isUserPasswordCorrect(const QString &name, const QString &password)
{
    if (name.isEmpty() || !isConnected())
        return false;
    const QString source = QStringLiteral("DpFBUserEx::isUserPasswordCorrect");
    // The look-up, the check and a plain password's replacement run on a worker over an
    // attachment of their own (PasswordCheck): the store's stays with the GUI thread.
    struct Row
    {
        int userId = -1;
        int columnWidth = 0;
        QString failure;
    };
    auto row = std::make_shared<Row>();
    auto attachment = std::make_shared<IBPP::Database>(databaseHandle());
    PasswordCheck::Fetch fetch = [row, attachment, name](QString &stored) {
        bool found = false;
        IBPP::Transaction transaction;
        try {
            attachment->connect();
            transaction = newTransaction(*attachment, false);
            IBPP::Statement statement(*attachment, transaction);
            transaction.start();
            statement.prepare(QStringLiteral("select psw, id from users where (deleted is null ) and (name = ?)"));
            statement.set(1, name);
            statement.execute();
            row->columnWidth = statement.columnSize(1);
            // Of two active users of one name the one fetched last counts.
            while (statement.fetch()) {
                found = true;
                stored = textOf(statement, 1);
                row->userId = intOf(statement, 2);
            }
            transaction.commit();
        } catch (const IBPP::Exception &e) {
            transaction.rollback();
            row->failure = e.message();
            return false;
        }
        return found;
    };
    PasswordCheck::Upgrade upgrade = [row, attachment = std::move(attachment)](const QString &plain) {
        replacePlainPassword(*attachment, row->userId, plain, row->columnWidth);
    };
    const QPointer<DpFBUserEx> self(this);
    const PasswordCheck::Outcome outcome =
        PasswordCheck::wait(password, std::move(fetch), std::move(upgrade), FbAttacher::connectTimeoutMs);
    if (!self)
        return false;
    if (outcome == PasswordCheck::Outcome::Unchecked) {
        m_noAnswer = DbFaults::usersNotAnswered(FbAttacher::noAnswerText(m_host));
        reportError(driverMessage(FbAttacher::noAnswerText(m_host)), source);
        return false;
    }
    // The fetch has ended: what it left is the worker's no more.
    if (!row->failure.isEmpty()) {
        m_noAnswer = DbFaults::usersNotAnswered(DbFaults::requestFailed(m_host));
        reportError(driverMessage(row->failure), source);
        return false;
    }
    m_noAnswer.clear();
    m_failCount = 0;
    return outcome == PasswordCheck::Outcome::Match;
}

void DpFBUserEx::replacePlainPassword(IBPP::Database &database, int userId, const QString &password,
                                      int columnWidth)
{
    if (columnWidth < PasswordHash::maxHashLength) {
        logWarning(QStringLiteral("Пароль пользователя %1 остаётся открытым текстом: поле PSW (%2 символов) "
                                  "слишком узкое для хэша")
                       .arg(userId)
                       .arg(columnWidth),
                   WEM_SENDER);
        return;
    }
    const QString hashed = PasswordHash::hash(password);
    IBPP::Transaction transaction;
    try {
        transaction = newTransaction(database, true);
        IBPP::Statement statement(database, transaction);
        transaction.start();
        // Only while it still holds the plain value that was checked.
        statement.prepare(QStringLiteral("update users set psw = ? where id = %1 and psw = ?").arg(userId));
        statement.set(1, hashed);
        statement.set(2, password);
        statement.execute();
        transaction.commit();
    } catch (const IBPP::Exception &e) {
        transaction.rollback();
        // On the worker: logged, not counted among the store's failures, since the
        // check itself has succeeded.
        logError(driverMessage(e.message()), WEM_SENDER);
    }
}

QString DpFBUserEx::storedPassword(IBPP::Statement &statement, const QString &password, const QString &hashed)
{
    // Only described, never run: the width tells an older database from ours.
    statement.prepare(QStringLiteral("select psw from users"));
    const int columnWidth = statement.columnSize(1);
    if (columnWidth >= PasswordHash::maxHashLength)
        return hashed;
    logWarning(QStringLiteral("Пароль сохранён открытым текстом: поле PSW (%1 символов) слишком узкое для хэша")
                   .arg(columnWidth),
               WEM_SENDER);
    return password;
}

void DpFBUserEx::getUserPrivileges(int userId, const QString &place, QList<WemAccessRuleList> &lists)
{
    const QString source = QStringLiteral("DpFBUserEx::getUserPrivileges");
    lists.clear();
    if (!isConnected()) {
        reportError(notActiveText(), source);
        return;
    }
    QString step = source;
    QString failure;
    const bool read = runIn(
        m_database, false,
        [&](IBPP::Statement &statement) {
            readRuleLists(statement, userId, place, lists, step);
            step = source;
        },
        failure);
    if (read)
        return;
    lists.clear();
    reportError(driverMessage(failure), step);
}

void DpFBUserEx::getLoginRecords(int userId, const QString &place, QList<WemAccessRuleList> &lists,
                                 WemUserCardList &cards, WemCardConfirmList &confirmations)
{
    const QString source = QStringLiteral("DpFBUserEx::getUserPrivileges");
    lists.clear();
    cards.clear();
    confirmations.clear();
    if (!isConnected()) {
        reportError(notActiveText(), source);
        return;
    }
    // Filled on the worker; read here only once it has answered.
    struct Records
    {
        QList<WemAccessRuleList> lists;
        bool rulesRead = false;
        QString rulesStep;
        QString rulesFailure;
        WemUserCardList cards;
        bool cardsRead = false;
        QString cardsFailure;
        WemCardConfirmList confirmations;
        bool confirmationsRead = false;
        QString confirmationsFailure;
    };
    auto records = std::make_shared<Records>();
    const QPointer<DpFBUserEx> self(this);
    QString noAnswer;
    const bool answered = m_aside->readAndWait(
        [records, userId, place, source](IBPP::Database &database) {
            Records &r = *records;
            r.rulesStep = source;
            r.rulesRead = runIn(
                database, false,
                [&](IBPP::Statement &statement) {
                    readRuleLists(statement, userId, place, r.lists, r.rulesStep);
                    r.rulesStep = source;
                },
                r.rulesFailure);
            r.cardsRead = runIn(
                database, false, [&](IBPP::Statement &statement) { r.cards = cardListOf(statement, userId); },
                r.cardsFailure);
            r.confirmationsRead = runIn(
                database, false, [&](IBPP::Statement &statement) { r.confirmations = cardConfirmListOf(statement); },
                r.confirmationsFailure);
            return QVariant();
        },
        nullptr, &noAnswer);
    if (!self)
        return;
    if (!answered) {
        // Nothing when the store was disconnected meanwhile.
        if (!noAnswer.isEmpty()) {
            // The server is named, whether this call or one before it went unanswered.
            m_noAnswer = DbFaults::usersNotAnswered(FbAttacher::noAnswerText(m_host));
            reportError(driverMessage(noAnswer), source);
        }
        return;
    }
    // A record the login keeps that could not be read leaves the user without it: the
    // login refuses rather than let the user in so.
    if (records->rulesRead && records->cardsRead && records->confirmationsRead)
        m_noAnswer.clear();
    else
        m_noAnswer = DbFaults::usersNotAnswered(DbFaults::requestFailed(m_host));
    // Told in the order the login used to read them, each a store operation of its own;
    // from the fourth failure in a row a report opens a window, and the store may go with it.
    if (!records->rulesRead) {
        reportError(driverMessage(records->rulesFailure), records->rulesStep);
        if (!self)
            return;
    } else {
        lists = records->lists;
    }
    if (!records->cardsRead) {
        reportError(driverMessage(records->cardsFailure), QStringLiteral("DpFBUserEx::getUserCardList"));
        if (!self)
            return;
    } else {
        cards = records->cards;
        m_failCount = 0;
    }
    if (!records->confirmationsRead) {
        reportError(driverMessage(records->confirmationsFailure), QStringLiteral("DpFBUserEx::getCardConfirmList"));
    } else {
        confirmations = records->confirmations;
        m_failCount = 0;
    }
}

QMap<QString, int> DpFBUserEx::getUsers(const QString &place, bool all)
{
    QMap<QString, int> users;
    run(Access::Read, WhenClosed::Quiet, QStringLiteral("DpFBUserEx::getUsers"),
        [&](IBPP::Statement &statement) { users = usersOf(statement, place, all); });
    return users;
}

QMap<QString, int> DpFBUserEx::getLoginUsers(const QString &place)
{
    // A closed store answers at once, as getUsers does.
    if (!isConnected())
        return getUsers(place, false);
    auto users = std::make_shared<QMap<QString, int>>();
    if (!runAside(Access::Read, QStringLiteral("DpFBUserEx::getUsers"),
                  [users, place](IBPP::Statement &statement) { *users = usersOf(statement, place, false); }))
        return QMap<QString, int>();
    return *users;
}

QString DpFBUserEx::hashOfNewPassword(const QString &password)
{
    // A closed store writes nothing: no hash is made for it.
    return isConnected() ? PasswordCheck::hashOf(password) : QString();
}

int DpFBUserEx::addUserInfo(const QString &name, const QString &descr, const QString &psw, const QString &places)
{
    const QPointer<DpFBUserEx> self(this);
    const QString hashed = hashOfNewPassword(psw);
    if (!self)
        return -1;
    const bool done = run(Access::Write, WhenClosed::Report, WEM_SENDER, [&](IBPP::Statement &statement) {
        const QString stored = storedPassword(statement, psw, hashed);
        statement.prepare(QStringLiteral("insert into users (name, descr, psw, places) values (?, ?, ?, ?)"));
        statement.set(1, name);
        statement.set(2, descr);
        statement.set(3, stored);
        statement.set(4, places);
        statement.execute();
    });
    return done ? 0 : -1;
}

bool DpFBUserEx::getUserInfo(int id, QString &name, QString &descr, QString &psw, QString &places)
{
    return run(Access::Read, WhenClosed::Report, WEM_SENDER, [&](IBPP::Statement &statement) {
        statement.execute(
            QStringLiteral("SELECT a.NAME, a.DESCR, a.PLACES FROM USERS a WHERE a.ID = %1").arg(id));
        while (statement.fetch()) {
            name = textOf(statement, 1);
            descr = textOf(statement, 2);
            // A stored password, hashed or not, never leaves the store.
            psw.clear();
            places = textOf(statement, 3);
        }
    });
}

bool DpFBUserEx::updateUserInfo(int id, const QString &name, const QString &descr, const QString &psw,
                                const QString &places)
{
    const QPointer<DpFBUserEx> self(this);
    const QString hashed = psw.isEmpty() ? QString() : hashOfNewPassword(psw);
    if (!self)
        return false;
    return run(Access::Write, WhenClosed::Report, WEM_SENDER, [&](IBPP::Statement &statement) {
        if (psw.isEmpty()) {
            // The editors read no password back, so an empty one means "keep it".
            statement.prepare(
                QStringLiteral("update users set name = ?, descr = ?, places = ? where id = %1").arg(id));
            statement.set(1, name);
            statement.set(2, descr);
            statement.set(3, places);
        } else {
            const QString stored = storedPassword(statement, psw, hashed);
            statement.prepare(
                QStringLiteral("update users set name = ?, descr = ?, psw = ?, places = ? where id = %1").arg(id));
            statement.set(1, name);
            statement.set(2, descr);
            statement.set(3, stored);
            statement.set(4, places);
        }
        statement.execute();
    });
}

bool DpFBUserEx::deleteUserInfo(int id)
{
    return run(Access::Write, WhenClosed::Report, WEM_SENDER, [&](IBPP::Statement &statement) {
        statement.prepare(QStringLiteral("update users set deleted = ? where id = %1").arg(id));
        statement.set(1, databaseTimeText(WemClock::now()));
        statement.execute();
    });
}

// Cards

int DpFBUserEx::getUserIdByCardCode(const QString &code, QString &name)
{
    // No card read must never resolve to a user.
    if (code.isEmpty())
        return -1;
    CardOwner owner;
    if (!run(
            Access::Read, WhenClosed::Quiet, cardOwnerSender,
            [&](IBPP::Statement &statement) { owner = cardOwnerOf(statement, code); }, code))
        return -1;
    name = owner.name;
    return owner.id;
}

int DpFBUserEx::getLoginCardUser(const QString &code, const QDateTime &time, const QString &place, QString &name)
{
    // A closed store answers at once, as the plain operations do.
    if (!isConnected())
        return IWemUserEx::getLoginCardUser(code, time, place, name);
    const QString key = cardCodeKey(code);
    const QPointer<DpFBUserEx> self(this);
    // Every card presented goes to the log, found or not.
    runAside(
        Access::Write, logCardNumberSender,
        [key, time, place](IBPP::Statement &statement) { logCard(statement, key, time, place); }, key);
    // No card read must never resolve to a user.
    if (!self || code.isEmpty())
        return -1;
    auto owner = std::make_shared<CardOwner>();
    if (!runAside(
            Access::Read, cardOwnerSender, [owner, code](IBPP::Statement &statement) { *owner = cardOwnerOf(statement, code); },
            code))
        return -1;
    name = owner->name;
    return owner->id;
}

WemUserCardList DpFBUserEx::getUserCardList(int userId)
{
    WemUserCardList codes;
    const bool ran = run(Access::Read, WhenClosed::Quiet, WEM_SENDER,
                         [&](IBPP::Statement &statement) { codes = cardListOf(statement, userId); });
    return ran ? codes : WemUserCardList();
}

bool DpFBUserEx::addUserCard(int userId, const QString &code)
{
    return run(
        Access::Write, WhenClosed::Report, WEM_SENDER,
        [&](IBPP::Statement &statement) {
            statement.prepare(QStringLiteral("insert into cards (user_id, code) values (?, ?)"));
            statement.set(1, userId);
            statement.set(2, cardCodeKey(code));
            statement.execute();
        },
        code);
}

bool DpFBUserEx::delUserCard(int userId, const QString &code)
{
    return run(
        Access::Write, WhenClosed::Report, WEM_SENDER,
        [&](IBPP::Statement &statement) {
            statement.prepare(QStringLiteral("delete from cards where user_id = ? and code = ?"));
            statement.set(1, userId);
            statement.set(2, code);
            statement.execute();
        },
        code);
}

WemCardConfirmList DpFBUserEx::getCardConfirmList()
{
    WemCardConfirmList entries;
    const bool ran = run(Access::Read, WhenClosed::Quiet, WEM_SENDER,
                         [&](IBPP::Statement &statement) { entries = cardConfirmListOf(statement); });
    return ran ? entries : WemCardConfirmList();
}

// Card log

WemCardLogRecordList DpFBUserEx::getCardLogList()
{
    WemCardLogRecordList records;
    const bool ran = run(Access::Read, WhenClosed::Quiet, WEM_SENDER, [&](IBPP::Statement &statement) {
        statement.execute(QStringLiteral("SELECT CODE, PLACE, DT, DTBIND FROM CARDLOG"));
        while (statement.fetch()) {
            WemCardLogRecord record;
            record.code = textOf(statement, 1);
            record.place = textOf(statement, 2);
            record.readTime = timeOf(statement, 3);
            record.bindTime = timeOf(statement, 4);
            records << record;
        }
    });
    return ran ? records : WemCardLogRecordList();
}

bool DpFBUserEx::clearCardLogList()
{
    return run(Access::Write, WhenClosed::Report, WEM_SENDER,
               [&](IBPP::Statement &statement) { statement.execute(QStringLiteral("DELETE FROM CARDLOG")); });
}

bool DpFBUserEx::bindCardLogCode(const QString &code)
{
    return run(
        Access::Write, WhenClosed::Report, WEM_SENDER,
        [&](IBPP::Statement &statement) {
            statement.prepare(QStringLiteral("update cardlog set dtbind = ? where code = ?"));
            statement.set(1, databaseTimeText(WemClock::now()));
            statement.set(2, code);
            statement.execute();
        },
        code);
}

bool DpFBUserEx::logCardNumber(const QString &code, const QDateTime &time, const QString &place)
{
    // No connected test: a closed store shows up as a transaction that cannot start.
    return run(
        Access::Write, WhenClosed::Try, logCardNumberSender,
        [&](IBPP::Statement &statement) { logCard(statement, code, time, place); }, code);
}

// Memberships

WemUserGroupList DpFBUserEx::getUserGroups(int userId)
{
    WemUserGroupList memberships;
    const bool ran = run(Access::Read, WhenClosed::Quiet, WEM_SENDER, [&](IBPP::Statement &statement) {
        statement.execute(QStringLiteral("SELECT ug.ID, ug.USER_ID, ug.GROUP_ID, u.NAME, g.NAME, ug.PLACES FROM "
                                         "USERGROUPS ug, USERS u, GROUPS g WHERE ug.USER_ID = u.ID and "
                                         "ug.GROUP_ID = g.ID and u.ID = %1")
                              .arg(userId));
        while (statement.fetch()) {
            WemUserGroup membership;
            membership.id = intOf(statement, 1);
            membership.userId = intOf(statement, 2);
            membership.groupId = intOf(statement, 3);
            membership.groupName = textOf(statement, 5);
            membership.places = textOf(statement, 6);
            memberships << membership;
        }
    });
    return ran ? memberships : WemUserGroupList();
}

bool DpFBUserEx::addUserGroup(int userId, int groupId, const QString &places)
{
    return run(Access::Write, WhenClosed::Report, WEM_SENDER, [&](IBPP::Statement &statement) {
        statement.prepare(QStringLiteral("insert into usergroups (user_id, group_id, places) values (?, ?, ?)"));
        statement.set(1, userId);
        statement.set(2, groupId);
        statement.set(3, places);
        statement.execute();
    });
}

bool DpFBUserEx::updateUserGroup(int id, int userId, int groupId, const QString &places)
{
    return run(Access::Write, WhenClosed::Report, WEM_SENDER, [&](IBPP::Statement &statement) {
        statement.prepare(
            QStringLiteral("update usergroups set user_id = ?, group_id = ?, places = ? where id = %1").arg(id));
        statement.set(1, userId);
        statement.set(2, groupId);
        statement.set(3, places);
        statement.execute();
    });
}

bool DpFBUserEx::delUserGroup(int id)
{
    return run(Access::Write, WhenClosed::Report, WEM_SENDER, [&](IBPP::Statement &statement) {
        statement.execute(QStringLiteral("DELETE FROM USERGROUPS WHERE ID = %1").arg(id));
    });
}

// Groups

WemRulesGroupList DpFBUserEx::getGroups()
{
    WemRulesGroupList groups;
    const bool ran = run(Access::Read, WhenClosed::Quiet, WEM_SENDER, [&](IBPP::Statement &statement) {
        statement.execute(QStringLiteral("SELECT ID, NAME, PARENT_ID FROM GROUPS"));
        while (statement.fetch()) {
            WemRulesGroup group;
            group.id = intOf(statement, 1);
            group.name = textOf(statement, 2);
            // NULL: no parent, as the editors write it (0).
            group.parentId = intOf(statement, 3);
            groups << group;
        }
    });
    return ran ? groups : WemRulesGroupList();
}

bool DpFBUserEx::addGroup(const QString &name, int parentId)
{
    return run(Access::Write, WhenClosed::Report, WEM_SENDER, [&](IBPP::Statement &statement) {
        statement.prepare(QStringLiteral("insert into groups (name, parent_id) values (?, ?)"));
        statement.set(1, name);
        statement.set(2, parentId);
        statement.execute();
    });
}

bool DpFBUserEx::updateGroup(int id, const QString &name, int parentId)
{
    return run(Access::Write, WhenClosed::Report, WEM_SENDER, [&](IBPP::Statement &statement) {
        statement.prepare(QStringLiteral("update groups set name = ?, parent_id = ? where id = %1").arg(id));
        statement.set(1, name);
        statement.set(2, parentId);
        statement.execute();
    });
}

bool DpFBUserEx::delGroup(int id)
{
    return run(Access::Write, WhenClosed::Report, WEM_SENDER, [&](IBPP::Statement &statement) {
        statement.execute(QStringLiteral("DELETE FROM GROUPS WHERE ID = %1").arg(id));
    });
}

// Rules of users and groups

namespace {

// Any ACCESS but 0 shows as true, so rules that take no part in the rights show too.
WemRuleRecord ruleRecord(int id, int ownerId, int ord, const QString &expr, const QString &places, int access)
{
    WemRuleRecord record;
    record.id = id;
    record.ownerId = ownerId;
    record.ord = ord;
    record.expr = expr;
    record.places = places;
    record.access = access != 0;
    record.accessValue = access;
    return record;
}

} // namespace

WemRuleRecordList DpFBUserEx::getUserRules(int userId)
{
    WemRuleRecordList rules;
    const bool ran = run(Access::Read, WhenClosed::Quiet, WEM_SENDER, [&](IBPP::Statement &statement) {
        statement.execute(QStringLiteral("SELECT ID, USER_ID, ORD, EXPR, PLACES, ACCESS FROM USERRULES WHERE "
                                         "USER_ID = %1 ORDER BY ORD")
                              .arg(userId));
        while (statement.fetch())
            rules << ruleRecord(intOf(statement, 1), intOf(statement, 2), intOf(statement, 3),
                                textOf(statement, 4), textOf(statement, 5), intOf(statement, 6));
    });
    return ran ? rules : WemRuleRecordList();
}

bool DpFBUserEx::addUserRule(int userId, int ord, const QString &expr, const QString &places, int access)
{
    return run(Access::Write, WhenClosed::Report, WEM_SENDER, [&](IBPP::Statement &statement) {
        statement.prepare(QStringLiteral(
            "insert into userrules (user_id, ord, expr, places, access) values (?, ?, ?, ?, ?)"));
        statement.set(1, userId);
        statement.set(2, ord);
        statement.set(3, expr);
        statement.set(4, places);
        statement.set(5, access);
        statement.execute();
    });
}

bool DpFBUserEx::updateUserRule(int id, int userId, int ord, const QString &expr, const QString &places, int access)
{
    return run(Access::Write, WhenClosed::Report, WEM_SENDER, [&](IBPP::Statement &statement) {
        statement.prepare(QStringLiteral("update userrules set user_id = ?, ord = ?, expr = ?, places = ?, "
                                         "access = ? where id = %1")
                              .arg(id));
        statement.set(1, userId);
        statement.set(2, ord);
        statement.set(3, expr);
        statement.set(4, places);
        statement.set(5, access);
        statement.execute();
    });
}

bool DpFBUserEx::delUserRule(int id)
{
    return run(Access::Write, WhenClosed::Report, WEM_SENDER, [&](IBPP::Statement &statement) {
        statement.execute(QStringLiteral("DELETE FROM USERRULES WHERE ID = %1").arg(id));
    });
}

WemRuleRecordList DpFBUserEx::getGroupRules(int groupId)
{
    WemRuleRecordList rules;
    const bool ran = run(Access::Read, WhenClosed::Quiet, WEM_SENDER, [&](IBPP::Statement &statement) {
        statement.execute(
            QStringLiteral("SELECT ID, GROUP_ID, ORD, EXPR, ACCESS FROM GROUPRULES WHERE GROUP_ID = %1 ORDER BY ORD")
                .arg(groupId));
        while (statement.fetch())
            rules << ruleRecord(intOf(statement, 1), intOf(statement, 2), intOf(statement, 3),
                                textOf(statement, 4), QString(), intOf(statement, 5));
    });
    return ran ? rules : WemRuleRecordList();
}

bool DpFBUserEx::addGroupRule(int groupId, int ord, const QString &expr, int access)
{
    return run(Access::Write, WhenClosed::Report, WEM_SENDER, [&](IBPP::Statement &statement) {
        statement.prepare(
            QStringLiteral("insert into grouprules (group_id, ord, expr, access) values (?, ?, ?, ?)"));
        statement.set(1, groupId);
        statement.set(2, ord);
        statement.set(3, expr);
        statement.set(4, access);
        statement.execute();
    });
}

bool DpFBUserEx::updateGroupRule(int id, int groupId, int ord, const QString &expr, int access)
{
    return run(Access::Write, WhenClosed::Report, WEM_SENDER, [&](IBPP::Statement &statement) {
        statement.prepare(
            QStringLiteral("update grouprules set group_id = ?, ord = ?, expr = ?, access = ? where id = %1")
                .arg(id));
        statement.set(1, groupId);
        statement.set(2, ord);
        statement.set(3, expr);
        statement.set(4, access);
        statement.execute();
    });
}

bool DpFBUserEx::delGroupRule(int id)
{
    return run(Access::Write, WhenClosed::Report, WEM_SENDER, [&](IBPP::Statement &statement) {
        statement.execute(QStringLiteral("DELETE FROM GROUPRULES WHERE ID = %1").arg(id));
    });
}

// Card confirmations for the editor

WemRuleRecordList DpFBUserEx::getCardRules()
{
    WemRuleRecordList rules;
    const bool ran = run(Access::Read, WhenClosed::Quiet, WEM_SENDER, [&](IBPP::Statement &statement) {
        statement.execute(QStringLiteral("SELECT ID, EXPR, PLACES FROM CARDCONFIRMLIST ORDER BY PLACES"));
        while (statement.fetch())
            rules << ruleRecord(intOf(statement, 1), 0, 0, textOf(statement, 2), textOf(statement, 3), 0);
    });
    return ran ? rules : WemRuleRecordList();
}

bool DpFBUserEx::addCardRule(const QString &expr, const QString &places)
{
    return run(Access::Write, WhenClosed::Report, WEM_SENDER, [&](IBPP::Statement &statement) {
        statement.prepare(QStringLiteral("insert into cardconfirmlist (expr, places) values (?, ?)"));
        statement.set(1, expr);
        statement.set(2, places);
        statement.execute();
    });
}

bool DpFBUserEx::updateCardRule(int id, const QString &expr, const QString &places)
{
    return run(Access::Write, WhenClosed::Report, WEM_SENDER, [&](IBPP::Statement &statement) {
        statement.prepare(QStringLiteral("update cardconfirmlist set expr = ?, places = ? where id = %1").arg(id));
        statement.set(1, expr);
        statement.set(2, places);
        statement.execute();
    });
}

bool DpFBUserEx::delCardRule(int id)
{
    return run(Access::Write, WhenClosed::Report, WEM_SENDER, [&](IBPP::Statement &statement) {
        statement.execute(QStringLiteral("DELETE FROM CARDCONFIRMLIST WHERE ID = %1").arg(id));
    });
}
