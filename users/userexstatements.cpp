/*
 * Runs the SQL of the user database: password checks, rights, cards, groups, rules and the card
 * log. Most operations pass a body to run, which looks at the connection, has runIn execute the
 * body in one transaction and adds an Outcome to a list that takeOutcomes empties. Helpers that
 * take a statement work inside their caller's transaction and leave commit and reporting to it.
 * The password check and the reading of rights bypass run, since they report by rules of their
 * own.
 */
#include "users/userexstatements.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/passwordhash.h"
#include "core/wemclock.h"
#include "core/wemfunctions.h"
#include "providers/db/fb/columnvalue.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"

#include <QHash>
#include <QPair>

#include <algorithm>
#include <utility>

namespace {

// The log has always named the store's operations after DpFBUserEx, and log filters look
// for them so: the operation's own signature, under that class's name.
QString userExStoreSender(const char *function)
{
    // With GCC, for example, "bool UserExStatements::delGroup(int)" becomes "bool
    // DpFBUserEx::delGroup(int)"; the rest of the signature stays as the compiler gives it.
    return QString::fromLatin1(function).replace(QLatin1String("UserExStatements::"), QLatin1String("DpFBUserEx::"));
}

// Use it in the argument list of run, not inside the body: within the lambda Q_FUNC_INFO would
// describe the lambda and no longer the operation.
#define USEREX_SENDER userExStoreSender(Q_FUNC_INFO)

// NULL reads as an empty text and as 0.
QString userExText(const IBPP::Statement &statement, int column)
{
    QString value;
    statement.get(column, value);
    return value;
}

int userExInt(const IBPP::Statement &statement, int column)
{
    int value = 0;
    statement.get(column, value);
    return value;
}

// Whole seconds; invalid for NULL.
QDateTime userExTime(const IBPP::Statement &statement, int column)
{
    return IBPP::columnValue(statement, column).toDateTime();
}

// The server converts this text to a timestamp.
QString userExTimeText(const QDateTime &time)
{
    // Milliseconds are dropped. Firebird reads a date written with dots as day, month, year; with
    // slashes it would take the month first, so the separators are part of the meaning.
    return time.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

IBPP::Transaction userExTransaction(const IBPP::Database &database, bool write)
{
    // NoWait makes a lock conflict fail at once instead of holding the caller until the other
    // transaction ends. Without record versions even a read can meet such a conflict, on a row
    // that another transaction has changed but not yet committed.
    return IBPP::Transaction(database, write ? IBPP::AccessMode::Write : IBPP::AccessMode::Read,
                             IBPP::Isolation::ReadCommittedNoRecordVersion, IBPP::LockResolution::NoWait);
}

QString userExGroupRulesStep()
{
    return QStringLiteral("DpFBUserEx::getGroupRulesRecursive");
}

// What one read of a user's rights has learnt of the groups: each group's parent and own
// rules are read once, however many memberships and chains hold the group.
struct UserExGroupsRead
{
    // Each group's parent once read: (true, its id), or (false, -1) for a group without one.
    QHash<int, QPair<bool, int>> parents;
    // Holds each group's own rules without those of its parents, so one entry serves every chain
    // that passes through the group.
    QHash<int, WemAccessRuleList> rules;
};

// The groups a membership of groupId draws rules from, the farthest parent first: the
// chain of parents walked upward in a loop, so that no chain in the table reaches the
// stack. A parent id that names no group ends the chain (it yields no row), and so does a
// parent already in it, so every group counts once. A chain longer than maxGroupChain is
// refused, the group named: the rights it grants stay unread, as a failed read leaves them.
QList<int> userExGroupChain(IBPP::Statement &statement, int groupId, UserExGroupsRead &groups)
{
    // With group 5 under 3 and 3 under 1, this grows to 5, 3, 1 and is returned as 1, 3, 5. If 1
    // in turn named 5 as its parent, seen would stop the walk there and the result would be the
    // same.
    QList<int> chain{groupId};
    QSet<int> seen{groupId};
    // The query is prepared at the first group missing from the cache and then executed again with
    // each new id. A chain that is wholly cached costs no query.
    bool prepared = false;
    for (int id = groupId;;) {
        auto known = groups.parents.constFind(id);
        if (known == groups.parents.constEnd()) {
            if (!prepared) {
                // The join with the parent's own row is what ends a chain at a parent_id of NULL
                // or of a deleted group: no row comes back, and found stays false.
                statement.prepare(QStringLiteral(
                    "select g.parent_id from groups g inner join groups gp on (g.parent_id = gp.id) where g.id = ?"));
                prepared = true;
            }
            statement.set(1, id);
            statement.execute();
            int parent = -1;
            const bool found = statement.fetch() && statement.get(1, parent);
            statement.close();
            // A group without a parent is stored too, as (false, -1), so it is not asked for again
            // when another chain reaches it.
            known = groups.parents.insert(id, qMakePair(found, parent));
        }
        const bool hasParent = known->first;
        const int parentId = known->second;
        if (!hasParent || seen.contains(parentId))
            break;
        // Tested before the append: a chain of exactly maxGroupChain groups passes, and only one
        // more new parent is refused. A parent seen before has already left the loop above and
        // does not count towards the limit.
        if (chain.size() == UserExStatements::maxGroupChain) {
            // This replaces the parent query in the shared statement, which is harmless only
            // because the throw below always follows. The name looked up is that of the group the
            // walk began with, not the one where it stopped; the id stands in when no row is
            // found.
            statement.prepare(QStringLiteral("select name from groups where id = ?"));
            statement.set(1, groupId);
            statement.execute();
            const QString name = statement.fetch() ? userExText(statement, 1) : QString::number(groupId);
            statement.close();
            // Reported as a failed read is: the transaction rolled back, the step named.
            throw IBPP::Exception(userExGroupRulesStep(),
                                  QStringLiteral("Группа \"%1\": цепочка родительских групп длиннее %2 групп; "
                                                 "права группы не прочитаны")
                                      .arg(filetext::cut(name))
                                      .arg(UserExStatements::maxGroupChain));
        }
        chain.append(parentId);
        seen.insert(parentId);
        id = parentId;
    }
    // After the reversal the group's own rules come last among the inherited ones, next to the
    // user's own rules that readRuleLists puts at the end.
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// Appends to list the rules of the whole chain, parents before children, and asks the database
// only for groups whose rules are not in the cache. On an exception step keeps the name set here,
// so an overlong chain and a failed query are both reported under it.
void userExReadGroupRules(IBPP::Statement &statement, int groupId, WemAccessRuleList &list, QString &step,
                          UserExGroupsRead &groups)
{
    step = userExGroupRulesStep();
    const QList<int> chain = userExGroupChain(statement, groupId, groups);
    bool prepared = false;
    for (int id : chain) {
        auto known = groups.rules.constFind(id);
        if (known == groups.rules.constEnd()) {
            if (!prepared) {
                // The condition drops rules with an ACCESS of 2 or more, and also those where it
                // is NULL, since a comparison with NULL is not true. Of what remains, 1 allows and
                // any other value, such as 0, does not.
                statement.prepare(QStringLiteral(
                    "select expr, access from grouprules where access<2 and group_id = ? order by ord"));
                prepared = true;
            }
            WemAccessRuleList rules;
            statement.set(1, id);
            statement.execute();
            while (statement.fetch()) {
                WemAccessRule rule;
                rule.expr = userExText(statement, 1);
                rule.allowed = userExInt(statement, 2) == 1;
                rules.append(rule);
            }
            statement.close();
            // An empty list is stored as well, so a group without rules is queried only once.
            known = groups.rules.insert(id, rules);
        }
        list += *known;
    }
}

// Any ACCESS but 0 shows as true, so rules that take no part in the rights show too.
WemRuleRecord userExRuleRecord(int id, int ownerId, int ord, const QString &expr, const QString &places, int access)
{
    // An ACCESS of 2 gives access true and accessValue 2, although the reading of rights skips
    // such a rule. The flag alone could not give the number back, so both are kept.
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

// The text that goes into PSW for a new password: its hash, or the password itself when
// the column is too narrow for a hash (an older database). A hash that could not be made
// (empty) refuses the write as a failed statement does: an empty PSW would be a user
// without a password.
QString userExStoredPassword(IBPP::Statement &statement, const QString &password, const QString &hashed)
{
    // Only described, never run: the width tells an older database from ours.
    statement.prepare(QStringLiteral("select psw from users"));
    // The width is known after prepare alone. It is compared with the longest possible hash, not
    // with this one, so the choice between hash and plain text depends on the database and not on
    // the password.
    const int columnWidth = statement.columnSize(1);
    if (columnWidth >= PasswordHash::maxHashLength) {
        // The exception leaves through the body given to run: runIn rolls the transaction back,
        // and the operation reports a failure with nothing written.
        if (hashed.isEmpty())
            throw IBPP::Exception(QStringLiteral("userExStoredPassword"),
                                  QStringLiteral("Хэш пароля не получен: пароль не записан."));
        return hashed;
    }
    logWarning(QStringLiteral("Пароль сохранён открытым текстом: поле PSW (%1 символов) слишком узкое для хэша")
                   .arg(columnWidth),
               QStringLiteral("QString DpFBUserEx::storedPassword(IBPP::Statement&, const QString&, const QString&)"));
    return password;
}

} // namespace

UserExStatements::UserExStatements(const IBPP::Database &database)
    : m_database(database)
{
}

QList<UserExStatements::Outcome> UserExStatements::takeOutcomes()
{
    // Moves the list out and leaves an empty one in its place, so each outcome is handed over
    // once.
    return std::exchange(m_outcomes, {});
}

QString UserExStatements::connectionName()
{
    return QStringLiteral("coonection name - UserExDB");
}

QString UserExStatements::driverMessage(const QString &engineMessage)
{
    // Added to messages that come from the driver. The "DB not open" text of run goes to fail
    // without it, because fail stores what it is given.
    return engineMessage + QLatin1Char(' ') + connectionName();
}

QString UserExStatements::usersSender()
{
    return QStringLiteral("DpFBUserEx::getUsers");
}

QString UserExStatements::logCardNumberSender()
{
    return QStringLiteral("virtual bool DpFBUserEx::logCardNumber(const QString&, const QDateTime&, const QString&)");
}

QString UserExStatements::cardOwnerSender()
{
    return QStringLiteral("virtual int DpFBUserEx::getUserIdByCardCode(const QString&, QString&)");
}

QString UserExStatements::cardCodeKey(const QString &code)
{
    // addUserCard stores codes in this form and cardOwnerOf searches for them in it, so "ab12" is
    // saved and found as "AB12". Both must keep using the same form, or cards already stored could
    // stop matching.
    return code.toUpper();
}

// Commits when body returns and rolls back when an IBPP::Exception leaves it, with the message put
// into failure; exceptions of other types pass through to the caller. The commit is inside the
// try, so it can fail after body has finished. What body collected must then be dropped, and that
// is why most of the getters return their result only when run gave true.
bool UserExStatements::runIn(const IBPP::Database &database, bool write,
                             const std::function<void(IBPP::Statement &)> &body, QString &failure)
{
    // Declared outside the try so that the handler can roll it back. The statement lives inside
    // the block and is already destroyed when the rollback runs.
    IBPP::Transaction transaction;
    try {
        transaction = userExTransaction(database, write);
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

// Adds one rule list for each membership of the user that matches the place. The phases share one
// statement, so each query is read out and closed before the next: memberships, then the rules of
// each distinct group with its parents, then the user's own rules. step names the phase under way,
// so that the caller can report where an exception came from.
void UserExStatements::readRuleLists(IBPP::Statement &statement, int userId, const QString &place,
                                     QList<WemAccessRuleList> &lists, QString &step)
{
    step = QStringLiteral("DpFBUserEx::getGroupsRules");
    QList<int> groupIds;
    // A membership of a deleted group grants nothing.
    statement.prepare(QStringLiteral("select ug.group_id, ug.places from usergroups ug "
                                     "inner join groups g on (ug.group_id = g.id) where ug.user_id = %1")
                          .arg(userId));
    statement.execute();
    while (statement.fetch()) {
        // Memberships that do not match the place are left out here, before any rule of their
        // groups is read. The ids are collected first because the same statement is needed
        // afterwards for the rules.
        if (matchWildcardList(place, userExText(statement, 2)))
            groupIds << userExInt(statement, 1);
    }
    statement.close();
    // One list per membership; the memberships of one group share one list, read once.
    UserExGroupsRead groups;
    // For memberships of the groups 4, 7 and 4 this holds two entries, 4 and 7, while lists
    // receives three, in the order 4, 7, 4.
    QHash<int, WemAccessRuleList> groupLists;
    for (int groupId : qAsConst(groupIds)) {
        if (groupLists.contains(groupId))
            continue;
        WemAccessRuleList list;
        userExReadGroupRules(statement, groupId, list, step, groups);
        groupLists.insert(groupId, list);
    }
    // From here on a failure belongs to the user's own rules; without this line it would still be
    // reported under the last group step.
    step = QStringLiteral("DpFBUserEx::getUserRules");
    statement.prepare(
        QStringLiteral("select expr, places, access, ord from userrules where access<2 and user_id = %1  order by ord")
            .arg(userId));
    statement.execute();
    WemAccessRuleList own;
    while (statement.fetch()) {
        WemAccessRule rule;
        rule.expr = userExText(statement, 1);
        // The places of an own rule travel with the rule and are not matched here, unlike the
        // places of a membership.
        rule.places = userExText(statement, 2);
        rule.allowed = userExInt(statement, 3) == 1;
        own.append(rule);
    }
    statement.close();
    // The user's own rules close every list, so they override the group rules.
    for (WemAccessRuleList &list : groupLists)
        list += own;
    // Walks groupIds and not the hash, whose order is arbitrary, so the lists keep the order in
    // which the memberships were fetched. A repeated group gets its list again.
    for (int groupId : qAsConst(groupIds))
        lists.append(groupLists.value(groupId));
}

// Maps the names of users not marked as deleted to their ids, sorted by name as QMap keeps its
// keys. With all set, the places of a user are not looked at; otherwise they must match place.
QMap<QString, int> UserExStatements::usersOf(IBPP::Statement &statement, const QString &place, bool all)
{
    QMap<QString, int> users;
    statement.execute(QStringLiteral("select name, places, id from users where deleted is null"));
    while (statement.fetch()) {
        const QString name = userExText(statement, 1);
        // Trimming serves only this test: a name with spaces around it is listed exactly as
        // stored.
        if (name.trimmed().isEmpty())
            continue;
        if (!all && !matchWildcardList(place, userExText(statement, 2)))
            continue;
        // insert replaces the id under a name already present, so of two active users with one
        // name the one fetched last stays, the same choice that fetchPassword makes.
        users.insert(name, userExInt(statement, 3));
    }
    return users;
}

UserExStatements::CardOwner UserExStatements::cardOwnerOf(IBPP::Statement &statement, const QString &code)
{
    CardOwner owner;
    // The card of a deleted user opens nothing.
    statement.prepare(QStringLiteral("select u.id, u.name from users u, cards c where (u.id = c.user_id) "
                                     "and (c.code = ?) and (u.deleted is null)"));
    statement.set(1, cardCodeKey(code));
    statement.execute();
    // One row is enough, and further rows are not read. When there is none, the owner goes back
    // with its default values: an unknown card is an answer, not a failure.
    if (statement.fetch()) {
        owner.id = userExInt(statement, 1);
        owner.name = userExText(statement, 2);
    }
    return owner;
}

void UserExStatements::logCard(IBPP::Statement &statement, const QString &code, const QDateTime &time,
                               const QString &place)
{
    statement.prepare(QStringLiteral("insert into cardlog (code, dt, place) values (?, ?, ?)"));
    // The code is logged as it was read, without cardCodeKey. bindCardLogCode searches for it in
    // the same unaltered form, so a change here has to be made there too.
    statement.set(1, code);
    statement.set(2, userExTimeText(time));
    statement.set(3, place);
    statement.execute();
}

WemUserCardList UserExStatements::cardListOf(IBPP::Statement &statement, int userId)
{
    WemUserCardList codes;
    statement.prepare(QStringLiteral("select code from cards where user_id = ?"));
    statement.set(1, userId);
    statement.execute();
    while (statement.fetch())
        codes << userExText(statement, 1);
    return codes;
}

WemCardConfirmList UserExStatements::cardConfirmListOf(IBPP::Statement &statement)
{
    WemCardConfirmList entries;
    // The same table that getCardRules reads for the editor, but without ids and in no defined
    // order.
    statement.execute(QStringLiteral("select places, expr from cardconfirmlist"));
    while (statement.fetch()) {
        WemCardConfirm entry;
        entry.places = userExText(statement, 1);
        entry.expr = userExText(statement, 2);
        entries << entry;
    }
    return entries;
}

// Looks up the stored password of an active user. The result is false both when no such user
// exists and when the read failed; only row.failure tells the two apart, so a caller has to look
// at it first.
bool UserExStatements::fetchPassword(IBPP::Database &database, const QString &name, PasswordRow &row)
{
    bool found = false;
    IBPP::Transaction transaction;
    try {
        // Unlike runIn, this opens a closed database by itself. It is inside the try, so a refused
        // connection ends in row.failure like any other error.
        if (!database.connected())
            database.connect();
        transaction = userExTransaction(database, false);
        IBPP::Statement statement(database, transaction);
        transaction.start();
        statement.prepare(QStringLiteral("select psw, id from users where (deleted is null ) and (name = ?)"));
        statement.set(1, name);
        statement.execute();
        // Taken before the rows are fetched, so it describes the column whether or not the user
        // exists. replacePlainPassword later decides by this width.
        row.columnWidth = statement.columnSize(1);
        // Of two active users of one name the one fetched last counts.
        while (statement.fetch()) {
            found = true;
            row.stored = userExText(statement, 1);
            row.userId = userExInt(statement, 2);
        }
        // A commit that fails makes the result false even if a row was found, and row then holds
        // both the values and the failure text.
        transaction.commit();
    } catch (const IBPP::Exception &e) {
        transaction.rollback();
        row.failure = e.message();
        return false;
    }
    return found;
}

// Called after a password has matched a plain stored value, to put a hash in its place. It returns
// nothing, because the check has succeeded whatever happens here; problems go to the log only.
void UserExStatements::replacePlainPassword(IBPP::Database &database, int userId, const QString &password,
                                            int columnWidth)
{
    const QString sender =
        QStringLiteral("static void DpFBUserEx::replacePlainPassword(IBPP::Database&, int, const QString&, int)");
    // With a column this narrow nothing is written, so the value stays plain and the warning comes
    // again at each successful check.
    if (columnWidth < PasswordHash::maxHashLength) {
        logWarning(QStringLiteral("Пароль пользователя %1 остаётся открытым текстом: поле PSW (%2 символов) "
                                  "слишком узкое для хэша")
                       .arg(userId)
                       .arg(columnWidth),
                   sender);
        return;
    }
    const QString hashed = PasswordHash::hash(password);
    IBPP::Transaction transaction;
    try {
        transaction = userExTransaction(database, true);
        IBPP::Statement statement(database, transaction);
        transaction.start();
        // Only while it still holds the plain value that was checked.
        statement.prepare(QStringLiteral("update users set psw = ? where id = %1 and psw = ?").arg(userId));
        // If someone changed the password after it was checked, the old text no longer matches,
        // the update touches no row and the newer password stays.
        statement.set(1, hashed);
        statement.set(2, password);
        statement.execute();
        transaction.commit();
    } catch (const IBPP::Exception &e) {
        transaction.rollback();
        // Logged, not counted among the store's failures, since the check itself has
        // succeeded.
        logError(driverMessage(e.message()), sender);
    }
}

bool UserExStatements::isConnected() const
{
    // The null test comes first, so connected is asked only of a database handle that exists.
    return !m_database.isNull() && m_database.connected();
}

void UserExStatements::fail(const QString &source, const QString &failure, const QString &cardCode)
{
    // ok is left at its default here; only the paths that succeed set it to true.
    Outcome outcome;
    outcome.source = source;
    outcome.failure = failure;
    outcome.cardCode = cardCode;
    m_outcomes.append(outcome);
}

// The common path of most operations. On a closed database Quiet returns false without a trace,
// Report adds a failure, and Try goes on to the transaction and lets that fail. Otherwise each
// call adds exactly one outcome, and true means that the body ran and the commit went through. It
// does not mean that a row was found or changed: an update or delete whose id matches nothing is a
// success too.
bool UserExStatements::run(Access access, WhenClosed whenClosed, const QString &source,
                           const std::function<void(IBPP::Statement &)> &body, const QString &cardCode)
{
    if (whenClosed != WhenClosed::Try && !isConnected()) {
        if (whenClosed == WhenClosed::Report)
            fail(source, QStringLiteral("DB not open"));
        return false;
    }
    QString failure;
    if (!runIn(m_database, access == Access::Write, body, failure)) {
        // The card code is passed on only with a failure of the transaction; the outcomes for a
        // closed database and for a success go without it.
        fail(source, driverMessage(failure), cardCode);
        return false;
    }
    Outcome outcome;
    outcome.ok = true;
    outcome.source = source;
    m_outcomes.append(outcome);
    return true;
}

// Users

bool UserExStatements::isUserPasswordCorrect(const QString &name, const QString &password)
{
    // An empty name or a closed database is a plain refusal that leaves no outcome behind.
    if (name.isEmpty() || !isConnected())
        return false;
    const QString source = QStringLiteral("DpFBUserEx::isUserPasswordCorrect");
    PasswordRow row;
    const bool found = fetchPassword(m_database, name, row);
    // Has to come before found is used: after a failed read found is false as well, and the error
    // would pass for an unknown user.
    if (!row.failure.isEmpty()) {
        fail(source, driverMessage(row.failure));
        return false;
    }
    // The outcome tells of the read, not of the password. It is recorded as a success even when
    // the name is unknown or the password turns out wrong.
    Outcome outcome;
    outcome.ok = true;
    outcome.source = source;
    m_outcomes.append(outcome);
    if (!found)
        return false;
    switch (PasswordHash::check(password, row.stored)) {
    case PasswordHash::Result::Match:
        return true;
    case PasswordHash::Result::MatchPlain:
        // The stored value was still plain text and matched, so it is replaced by a hash on this
        // occasion. The answer stays true even if that write fails.
        replacePlainPassword(m_database, row.userId, password, row.columnWidth);
        return true;
    case PasswordHash::Result::Mismatch:
        break;
    }
    return false;
}

// Fills lists with the user's rules for the place, or leaves it empty and records a failure. Old
// content is cleared first, so a caller cannot mistake the rights of an earlier call for an answer
// to this one.
void UserExStatements::getUserPrivileges(int userId, const QString &place, QList<WemAccessRuleList> &lists)
{
    const QString source = QStringLiteral("DpFBUserEx::getUserPrivileges");
    lists.clear();
    if (!isConnected()) {
        fail(source, QStringLiteral("\n База %1 не активна.\n %2").arg(connectionName(), m_database.path()));
        return;
    }
    // Shared by reference with the body: readRuleLists moves it from phase to phase, and after an
    // exception it still names the phase that failed. A transaction that cannot start is reported
    // under the operation itself.
    QString step = source;
    QString failure;
    const bool read = runIn(
        m_database, false,
        [&](IBPP::Statement &statement) {
            readRuleLists(statement, userId, place, lists, step);
            // The reading is done, so a failure of the commit that follows is no longer put down
            // to the last phase.
            step = source;
        },
        failure);
    // The rights of a login count as no success: a read that went well leaves no outcome.
    if (read)
        return;
    // Drops the lists if an error came after they were filled, such as a failed commit, so rights
    // are given whole or not at all.
    lists.clear();
    fail(step, driverMessage(failure));
}

QMap<QString, int> UserExStatements::getUsers(const QString &place, bool all)
{
    QMap<QString, int> users;
    // The map is assigned only after usersOf has read all rows, so a read broken off halfway
    // leaves it empty. A closed database also gives an empty map, without an outcome.
    run(Access::Read, WhenClosed::Quiet, usersSender(),
        [&](IBPP::Statement &statement) { users = usersOf(statement, place, all); });
    return users;
}

int UserExStatements::addUserInfo(const QString &name, const QString &descr, const QString &psw,
                                  const QString &places)
{
    // A closed store writes nothing: no hash is made for it.
    const QString hashed = isConnected() ? PasswordHash::hash(psw) : QString();
    // The hash is made before run starts the transaction, so the transaction is not kept open
    // while hashing. The call goes on even with a closed database, because run then records the
    // failure.
    return addUserInfoHashed(name, descr, psw, hashed, places);
}

int UserExStatements::addUserInfoHashed(const QString &name, const QString &descr, const QString &psw,
                                        const QString &hashed, const QString &places)
{
    // Spelled out, because USEREX_SENDER would give the name of this method with its Hashed ending
    // instead of addUserInfo.
    const QString source =
        QStringLiteral("virtual int DpFBUserEx::addUserInfo(const QString&, const QString&, const QString&, "
                       "const QString&)");
    const bool done = run(Access::Write, WhenClosed::Report, source, [&](IBPP::Statement &statement) {
        // Must come before the insert is prepared: it prepares a query of its own on the same
        // statement to learn the width of PSW.
        const QString stored = userExStoredPassword(statement, psw, hashed);
        statement.prepare(QStringLiteral("insert into users (name, descr, psw, places) values (?, ?, ?, ?)"));
        statement.set(1, name);
        statement.set(2, descr);
        statement.set(3, stored);
        statement.set(4, places);
        statement.execute();
    });
    // 0 only says that the user was written; it is not the new user's id.
    return done ? 0 : -1;
}

bool UserExStatements::getUserInfo(int id, QString &name, QString &descr, QString &psw, QString &places)
{
    return run(Access::Read, WhenClosed::Report, USEREX_SENDER, [&](IBPP::Statement &statement) {
        // No row for the id is still a success: the result is true and the output arguments keep
        // what the caller had in them. Users marked as deleted are found as well, since the query
        // does not test for that.
        statement.execute(
            QStringLiteral("SELECT a.NAME, a.DESCR, a.PLACES FROM USERS a WHERE a.ID = %1").arg(id));
        while (statement.fetch()) {
            name = userExText(statement, 1);
            descr = userExText(statement, 2);
            // A stored password, hashed or not, never leaves the store.
            psw.clear();
            places = userExText(statement, 3);
        }
    });
}

bool UserExStatements::updateUserInfo(int id, const QString &name, const QString &descr, const QString &psw,
                                      const QString &places)
{
    // An empty password means that the old one is kept, so there is nothing to hash. The hash is
    // made here, ahead of the transaction, as in addUserInfo.
    const QString hashed = psw.isEmpty() || !isConnected() ? QString() : PasswordHash::hash(psw);
    return updateUserInfoHashed(id, name, descr, psw, hashed, places);
}

bool UserExStatements::updateUserInfoHashed(int id, const QString &name, const QString &descr, const QString &psw,
                                            const QString &hashed, const QString &places)
{
    const QString source = QStringLiteral(
        "virtual bool DpFBUserEx::updateUserInfo(int, const QString&, const QString&, const QString&, const QString&)");
    return run(Access::Write, WhenClosed::Report, source, [&](IBPP::Statement &statement) {
        if (psw.isEmpty()) {
            // The editors read no password back, so an empty one means "keep it".
            statement.prepare(
                QStringLiteral("update users set name = ?, descr = ?, places = ? where id = %1").arg(id));
            statement.set(1, name);
            statement.set(2, descr);
            statement.set(3, places);
        } else {
            // As with a new user, this uses the statement for its own query, so the update is
            // prepared only afterwards.
            const QString stored = userExStoredPassword(statement, psw, hashed);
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

bool UserExStatements::deleteUserInfo(int id)
{
    return run(Access::Write, WhenClosed::Report, USEREX_SENDER, [&](IBPP::Statement &statement) {
        // The row stays and only gets a time of deletion. The user list, the card lookup and the
        // password check all ask for "deleted is null" and so pass the user over, while the cards,
        // memberships and rules are not touched by this statement.
        statement.prepare(QStringLiteral("update users set deleted = ? where id = %1").arg(id));
        statement.set(1, userExTimeText(WemClock::now()));
        statement.execute();
    });
}

// Cards

int UserExStatements::getUserIdByCardCode(const QString &code, QString &name)
{
    // No card read must never resolve to a user.
    if (code.isEmpty())
        return -1;
    // Filled by the body and read only after run has succeeded. On a failure name keeps the
    // caller's value, and the result is -1.
    CardOwner owner;
    if (!run(
            Access::Read, WhenClosed::Quiet, cardOwnerSender(),
            [&](IBPP::Statement &statement) { owner = cardOwnerOf(statement, code); }, code))
        return -1;
    // Also reached when the card belongs to nobody: name then takes the default of CardOwner and
    // no longer holds the caller's text.
    name = owner.name;
    return owner.id;
}

WemUserCardList UserExStatements::getUserCardList(int userId)
{
    WemUserCardList codes;
    const bool ran = run(Access::Read, WhenClosed::Quiet, USEREX_SENDER,
                         [&](IBPP::Statement &statement) { codes = cardListOf(statement, userId); });
    // The codes may already be complete when the commit fails; an empty list is returned even
    // then, so a failed call never gives a result.
    return ran ? codes : WemUserCardList();
}

bool UserExStatements::addUserCard(int userId, const QString &code)
{
    return run(
        Access::Write, WhenClosed::Report, USEREX_SENDER,
        [&](IBPP::Statement &statement) {
            statement.prepare(QStringLiteral("insert into cards (user_id, code) values (?, ?)"));
            statement.set(1, userId);
            // Stored in the form that cardOwnerOf searches for. The failure outcome still carries
            // the code as the caller gave it.
            statement.set(2, cardCodeKey(code));
            statement.execute();
        },
        code);
}

bool UserExStatements::delUserCard(int userId, const QString &code)
{
    return run(
        Access::Write, WhenClosed::Report, USEREX_SENDER,
        [&](IBPP::Statement &statement) {
            statement.prepare(QStringLiteral("delete from cards where user_id = ? and code = ?"));
            statement.set(1, userId);
            // Compared as given, without cardCodeKey. The caller passes the code as
            // getUserCardList returned it: a card added as "ab12" is stored as "AB12" and has to
            // be removed under that spelling.
            statement.set(2, code);
            statement.execute();
        },
        code);
}

WemCardConfirmList UserExStatements::getCardConfirmList()
{
    WemCardConfirmList entries;
    const bool ran = run(Access::Read, WhenClosed::Quiet, USEREX_SENDER,
                         [&](IBPP::Statement &statement) { entries = cardConfirmListOf(statement); });
    // An empty list can mean that there are no entries, that the database is closed or that the
    // read failed; of these only the failed read leaves a failure outcome.
    return ran ? entries : WemCardConfirmList();
}

// Card log

WemCardLogRecordList UserExStatements::getCardLogList()
{
    WemCardLogRecordList records;
    const bool ran = run(Access::Read, WhenClosed::Quiet, USEREX_SENDER, [&](IBPP::Statement &statement) {
        // The query sets no order, so whoever shows the log newest first has to sort it. A card
        // that has not been bound has NULL in DTBIND and gets an invalid bindTime.
        statement.execute(QStringLiteral("SELECT CODE, PLACE, DT, DTBIND FROM CARDLOG"));
        while (statement.fetch()) {
            WemCardLogRecord record;
            record.code = userExText(statement, 1);
            record.place = userExText(statement, 2);
            record.readTime = userExTime(statement, 3);
            record.bindTime = userExTime(statement, 4);
            records << record;
        }
    });
    return ran ? records : WemCardLogRecordList();
}

bool UserExStatements::clearCardLogList()
{
    // Without a condition the statement removes every entry, bound or not.
    return run(Access::Write, WhenClosed::Report, USEREX_SENDER,
               [&](IBPP::Statement &statement) { statement.execute(QStringLiteral("DELETE FROM CARDLOG")); });
}

bool UserExStatements::bindCardLogCode(const QString &code)
{
    return run(
        Access::Write, WhenClosed::Report, USEREX_SENDER,
        [&](IBPP::Statement &statement) {
            // Marks all log entries with this code, not just the latest, and overwrites the time
            // of an earlier binding. The code is matched as logCard stored it.
            statement.prepare(QStringLiteral("update cardlog set dtbind = ? where code = ?"));
            statement.set(1, userExTimeText(WemClock::now()));
            statement.set(2, code);
            statement.execute();
        },
        code);
}

bool UserExStatements::logCardNumber(const QString &code, const QDateTime &time, const QString &place)
{
    // No connected test: a closed store shows up as a transaction that cannot start.
    return run(
        Access::Write, WhenClosed::Try, logCardNumberSender(),
        [&](IBPP::Statement &statement) { logCard(statement, code, time, place); }, code);
}

// Memberships

WemUserGroupList UserExStatements::getUserGroups(int userId)
{
    WemUserGroupList memberships;
    const bool ran = run(Access::Read, WhenClosed::Quiet, USEREX_SENDER, [&](IBPP::Statement &statement) {
        // The joins leave out a membership whose user or group no longer exists. Values are read
        // by position: column 4 is the user's name, which is not used, so the group's name is 5
        // and the places are 6.
        statement.execute(QStringLiteral("SELECT ug.ID, ug.USER_ID, ug.GROUP_ID, u.NAME, g.NAME, ug.PLACES FROM "
                                         "USERGROUPS ug, USERS u, GROUPS g WHERE ug.USER_ID = u.ID and "
                                         "ug.GROUP_ID = g.ID and u.ID = %1")
                              .arg(userId));
        while (statement.fetch()) {
            WemUserGroup membership;
            membership.id = userExInt(statement, 1);
            membership.userId = userExInt(statement, 2);
            membership.groupId = userExInt(statement, 3);
            membership.groupName = userExText(statement, 5);
            membership.places = userExText(statement, 6);
            memberships << membership;
        }
    });
    return ran ? memberships : WemUserGroupList();
}

bool UserExStatements::addUserGroup(int userId, int groupId, const QString &places)
{
    // Inserts without looking for an existing membership. Should the table hold the same group
    // twice for a user, readRuleLists gives a list for each.
    return run(Access::Write, WhenClosed::Report, USEREX_SENDER, [&](IBPP::Statement &statement) {
        statement.prepare(QStringLiteral("insert into usergroups (user_id, group_id, places) values (?, ?, ?)"));
        statement.set(1, userId);
        statement.set(2, groupId);
        statement.set(3, places);
        statement.execute();
    });
}

bool UserExStatements::updateUserGroup(int id, int userId, int groupId, const QString &places)
{
    // Writes all columns of the membership, so the caller passes the unchanged values along with
    // the new ones.
    return run(Access::Write, WhenClosed::Report, USEREX_SENDER, [&](IBPP::Statement &statement) {
        statement.prepare(
            QStringLiteral("update usergroups set user_id = ?, group_id = ?, places = ? where id = %1").arg(id));
        statement.set(1, userId);
        statement.set(2, groupId);
        statement.set(3, places);
        statement.execute();
    });
}

bool UserExStatements::delUserGroup(int id)
{
    return run(Access::Write, WhenClosed::Report, USEREX_SENDER, [&](IBPP::Statement &statement) {
        // The id is that of the membership, as getUserGroups returns it, not that of the user or
        // the group.
        statement.execute(QStringLiteral("DELETE FROM USERGROUPS WHERE ID = %1").arg(id));
    });
}

// Groups

WemRulesGroupList UserExStatements::getGroups()
{
    WemRulesGroupList groups;
    // Returns the groups flat and in no defined order, each with its parent's id; a tree has to be
    // built from these by the caller.
    const bool ran = run(Access::Read, WhenClosed::Quiet, USEREX_SENDER, [&](IBPP::Statement &statement) {
        statement.execute(QStringLiteral("SELECT ID, NAME, PARENT_ID FROM GROUPS"));
        while (statement.fetch()) {
            WemRulesGroup group;
            group.id = userExInt(statement, 1);
            group.name = userExText(statement, 2);
            // NULL: no parent, as the editors write it (0).
            group.parentId = userExInt(statement, 3);
            groups << group;
        }
    });
    return ran ? groups : WemRulesGroupList();
}

bool UserExStatements::addGroup(const QString &name, int parentId)
{
    return run(Access::Write, WhenClosed::Report, USEREX_SENDER, [&](IBPP::Statement &statement) {
        // No parent is written as 0, not as NULL. The join in userExGroupChain finds no group
        // under that id, so the chain ends there.
        statement.prepare(QStringLiteral("insert into groups (name, parent_id) values (?, ?)"));
        statement.set(1, name);
        statement.set(2, parentId);
        statement.execute();
    });
}

bool UserExStatements::updateGroup(int id, const QString &name, int parentId)
{
    return run(Access::Write, WhenClosed::Report, USEREX_SENDER, [&](IBPP::Statement &statement) {
        // The parent is not checked against the groups below this one. If a loop comes about,
        // userExGroupChain ends the walk at the first group it meets again.
        statement.prepare(QStringLiteral("update groups set name = ?, parent_id = ? where id = %1").arg(id));
        statement.set(1, name);
        statement.set(2, parentId);
        statement.execute();
    });
}

bool UserExStatements::delGroup(int id)
{
    return run(Access::Write, WhenClosed::Report, USEREX_SENDER, [&](IBPP::Statement &statement) {
        // Only the group's own row is named here. A membership or a child group that still refers
        // to it grants nothing through it, since both the membership query and the parent query
        // join with the groups table.
        statement.execute(QStringLiteral("DELETE FROM GROUPS WHERE ID = %1").arg(id));
    });
}

// Rules of users and groups

WemRuleRecordList UserExStatements::getUserRules(int userId)
{
    WemRuleRecordList rules;
    const bool ran = run(Access::Read, WhenClosed::Quiet, USEREX_SENDER, [&](IBPP::Statement &statement) {
        // Unlike readRuleLists, this has no condition on ACCESS, so rules that take no part in the
        // rights can still be seen and edited.
        statement.execute(QStringLiteral("SELECT ID, USER_ID, ORD, EXPR, PLACES, ACCESS FROM USERRULES WHERE "
                                         "USER_ID = %1 ORDER BY ORD")
                              .arg(userId));
        while (statement.fetch())
            rules << userExRuleRecord(userExInt(statement, 1), userExInt(statement, 2), userExInt(statement, 3),
                                      userExText(statement, 4), userExText(statement, 5), userExInt(statement, 6));
    });
    return ran ? rules : WemRuleRecordList();
}

bool UserExStatements::addUserRule(int userId, int ord, const QString &expr, const QString &places, int access)
{
    return run(Access::Write, WhenClosed::Report, USEREX_SENDER, [&](IBPP::Statement &statement) {
        // ord decides the place of the rule when rights are read, and later rules override earlier
        // ones. The value is written as given; other rules are not renumbered.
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

bool UserExStatements::updateUserRule(int id, int userId, int ord, const QString &expr, const QString &places,
                                      int access)
{
    return run(Access::Write, WhenClosed::Report, USEREX_SENDER, [&](IBPP::Statement &statement) {
        // The id is an int and is put into the text, while the values go in as parameters and need
        // no quoting. They must be set in the order of the question marks.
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

bool UserExStatements::delUserRule(int id)
{
    return run(Access::Write, WhenClosed::Report, USEREX_SENDER, [&](IBPP::Statement &statement) {
        statement.execute(QStringLiteral("DELETE FROM USERRULES WHERE ID = %1").arg(id));
    });
}

WemRuleRecordList UserExStatements::getGroupRules(int groupId)
{
    WemRuleRecordList rules;
    const bool ran = run(Access::Read, WhenClosed::Quiet, USEREX_SENDER, [&](IBPP::Statement &statement) {
        // Gives only the group's own rules; those inherited from parents are not included, unlike
        // in the reading of rights. The query reads no places, so the records carry an empty text
        // there.
        statement.execute(
            QStringLiteral("SELECT ID, GROUP_ID, ORD, EXPR, ACCESS FROM GROUPRULES WHERE GROUP_ID = %1 ORDER BY ORD")
                .arg(groupId));
        while (statement.fetch())
            rules << userExRuleRecord(userExInt(statement, 1), userExInt(statement, 2), userExInt(statement, 3),
                                      userExText(statement, 4), QString(), userExInt(statement, 5));
    });
    return ran ? rules : WemRuleRecordList();
}

bool UserExStatements::addGroupRule(int groupId, int ord, const QString &expr, int access)
{
    return run(Access::Write, WhenClosed::Report, USEREX_SENDER, [&](IBPP::Statement &statement) {
        // access is stored as the number given: 0 and 1 take part in the rights, and 2 or more
        // keeps the rule in the table without effect.
        statement.prepare(
            QStringLiteral("insert into grouprules (group_id, ord, expr, access) values (?, ?, ?, ?)"));
        statement.set(1, groupId);
        statement.set(2, ord);
        statement.set(3, expr);
        statement.set(4, access);
        statement.execute();
    });
}

bool UserExStatements::updateGroupRule(int id, int groupId, int ord, const QString &expr, int access)
{
    return run(Access::Write, WhenClosed::Report, USEREX_SENDER, [&](IBPP::Statement &statement) {
        // group_id is written as well, so a rule can be moved to another group under the same id.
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

bool UserExStatements::delGroupRule(int id)
{
    return run(Access::Write, WhenClosed::Report, USEREX_SENDER, [&](IBPP::Statement &statement) {
        statement.execute(QStringLiteral("DELETE FROM GROUPRULES WHERE ID = %1").arg(id));
    });
}

// Card confirmations for the editor

WemRuleRecordList UserExStatements::getCardRules()
{
    WemRuleRecordList rules;
    const bool ran = run(Access::Read, WhenClosed::Quiet, USEREX_SENDER, [&](IBPP::Statement &statement) {
        // These rules have no owner, order or access of their own, so the shared record gets 0 for
        // each and access reads as false. Sorting by places keeps entries for the same places
        // together.
        statement.execute(QStringLiteral("SELECT ID, EXPR, PLACES FROM CARDCONFIRMLIST ORDER BY PLACES"));
        while (statement.fetch())
            rules << userExRuleRecord(userExInt(statement, 1), 0, 0, userExText(statement, 2),
                                      userExText(statement, 3), 0);
    });
    return ran ? rules : WemRuleRecordList();
}

bool UserExStatements::addCardRule(const QString &expr, const QString &places)
{
    return run(Access::Write, WhenClosed::Report, USEREX_SENDER, [&](IBPP::Statement &statement) {
        // Expression first, then places, the reverse of the column order in cardConfirmListOf; the
        // parameter numbers follow this statement.
        statement.prepare(QStringLiteral("insert into cardconfirmlist (expr, places) values (?, ?)"));
        statement.set(1, expr);
        statement.set(2, places);
        statement.execute();
    });
}

bool UserExStatements::updateCardRule(int id, const QString &expr, const QString &places)
{
    return run(Access::Write, WhenClosed::Report, USEREX_SENDER, [&](IBPP::Statement &statement) {
        statement.prepare(QStringLiteral("update cardconfirmlist set expr = ?, places = ? where id = %1").arg(id));
        statement.set(1, expr);
        statement.set(2, places);
        statement.execute();
    });
}

bool UserExStatements::delCardRule(int id)
{
    return run(Access::Write, WhenClosed::Report, USEREX_SENDER, [&](IBPP::Statement &statement) {
        // Takes the id from getCardRules; the entries of getCardConfirmList carry none.
        statement.execute(QStringLiteral("DELETE FROM CARDCONFIRMLIST WHERE ID = %1").arg(id));
    });
}

#undef USEREX_SENDER
