/*
 * Acts as a user database held in lists, covering users, cards, groups, access rules and the card
 * log. Each store operation first adds a line to calls, so the test sees it even when it is
 * refused. Queries need a prior successful connectUserDb and otherwise answer empty, false or -1;
 * changes must pass canWrite() before they touch a list. An update or delete with an unknown id
 * still answers true, since success means that the store took the request, not that a record was
 * found.
 */
#include "tests/support/fakeuserexstore.h"

#include "core/wemclock.h"
#include "core/wemfunctions.h"

#include <algorithm>

namespace {

// Drops the milliseconds, so 12:30:45.678 becomes 12:30:45. An invalid time is returned as it
// came, since it has no hour or minute to rebuild from.
QDateTime wholeSeconds(const QDateTime &time)
{
    if (!time.isValid())
        return time;
    QDateTime result = time;
    result.setTime(QTime(time.time().hour(), time.time().minute(), time.time().second()));
    return result;
}

} // namespace

FakeUserExStore::FakeUserExStore(QObject *parent)
    : WemDataProvider(parent)
{
}

// Writes straight to the list, with no connection needed and no entry in calls. The id is not
// checked for duplicates, and user() finds the first one. Card codes are stored as given, so they
// must be upper-case for getUserIdByCardCode to match them.
int FakeUserExStore::addScriptedUser(int id, const QString &name, const QString &password, const QString &places,
                                     const WemUserCardList &cards)
{
    User u;
    u.id = id;
    u.name = name;
    u.password = password;
    u.places = places;
    u.cards = cards;
    users.append(u);
    return id;
}

// Finds deleted users too; callers that care must test the flag. The pointer is good only until
// the users list changes.
FakeUserExStore::User *FakeUserExStore::user(int id)
{
    for (User &u : users) {
        if (u.id == id)
            return &u;
    }
    return nullptr;
}

void FakeUserExStore::setPrivileges(int userId, const QList<WemAccessRuleList> &lists)
{
    m_privileges.insert(userId, lists);
}

// Lists set here replace the user's general ones for exactly this place string; the two are not
// merged.
void FakeUserExStore::setPrivilegesAt(int userId, const QString &place, const QList<WemAccessRuleList> &lists)
{
    m_privilegesAt.insert(qMakePair(userId, place), lists);
}

void FakeUserExStore::addScriptedCardConfirm(const QString &places, const QString &expr)
{
    Rule rule;
    rule.id = nextRuleId(cardRules);
    rule.places = places;
    rule.expr = expr;
    cardRules.append(rule);
}

bool FakeUserExStore::connectUserDb()
{
    calls << QStringLiteral("connectUserDb");
    // A refused or silent connect also ends a connection that was up before.
    m_connected = connectSucceeds && !fallsSilent(QStringLiteral("connectUserDb"));
    return m_connected;
}

void FakeUserExStore::disconnectUserDb()
{
    calls << QStringLiteral("disconnectUserDb");
    m_connected = false;
}

bool FakeUserExStore::isUserPasswordCorrect(const QString &name, const QString &password)
{
    calls << QStringLiteral("isUserPasswordCorrect %1").arg(name);
    // Kept before any check, so a refused attempt can be inspected as well. The calls entry holds
    // only the name.
    lastPassword = password;
    // fallsSilent comes first so that the no-answer text is brought up to date even when the store
    // is not connected.
    if (fallsSilent(QStringLiteral("isUserPasswordCorrect")) || !m_connected || name.isEmpty())
        return false;
    // The search goes on after a wrong password, so with two users of the same name either one's
    // password is accepted.
    for (const User &u : users) {
        if (u.name == name && !u.deleted && u.password == password)
            return true;
    }
    return false;
}

void FakeUserExStore::getUserPrivileges(int userId, const QString &place, QList<WemAccessRuleList> &lists)
{
    calls << QStringLiteral("getUserPrivileges %1 %2").arg(userId).arg(place);
    // Emptied before the early return, so a caller's old lists never pass for an answer.
    lists.clear();
    if (fallsSilent(QStringLiteral("getUserPrivileges")) || !m_connected)
        return;
    const QPair<int, QString> key(userId, place);
    // Tests for the key and not for content: an empty list set for a place counts, and hides the
    // general privileges there.
    if (m_privilegesAt.contains(key))
        lists = m_privilegesAt.value(key);
    else
        lists = m_privileges.value(userId);
}

QMap<QString, int> FakeUserExStore::getUsers(const QString &place, bool all)
{
    calls << QStringLiteral("getUsers %1 %2").arg(place).arg(all ? 1 : 0);
    QMap<QString, int> result;
    if (!m_connected)
        return result;
    for (const User &u : users) {
        // Names are trimmed before they become keys. If two users end up with the same name, the
        // later one's id replaces the earlier.
        const QString name = u.name.trimmed();
        if (u.deleted || name.isEmpty())
            continue;
        // The all flag lifts only the place filter; deleted and nameless users are left out either
        // way.
        if (all || matchWildcardList(place, u.places))
            result.insert(name, u.id);
    }
    return result;
}

int FakeUserExStore::addUserInfo(const QString &name, const QString &descr, const QString &psw,
                                 const QString &places)
{
    calls << QStringLiteral("addUserInfo %1").arg(name);
    if (!canWrite())
        return -1;
    // One above the highest id, so 1, 2 and 5 give 6 and an empty list gives 1. Deleted users stay
    // in the list and count, so their ids are not handed out again.
    int id = 1;
    for (const User &u : users)
        id = qMax(id, u.id + 1);
    addScriptedUser(id, name, psw, places);
    users.last().descr = descr;
    // Zero reports success and is not the new user's id; a refusal gives -1.
    return 0;
}

bool FakeUserExStore::getUserInfo(int id, QString &name, QString &descr, QString &psw, QString &places)
{
    calls << QStringLiteral("getUserInfo %1").arg(id);
    if (!m_connected)
        return false;
    // An unknown id leaves the output arguments as the caller passed them and still answers true.
    // A deleted user's data is still given.
    if (const User *u = user(id)) {
        name = u->name;
        descr = u->descr;
        // Like the real store, it never gives a password back.
        psw.clear();
        places = u->places;
    }
    return true;
}

bool FakeUserExStore::updateUserInfo(int id, const QString &name, const QString &descr, const QString &psw,
                                     const QString &places)
{
    calls << QStringLiteral("updateUserInfo %1").arg(id);
    if (!canWrite())
        return false;
    if (User *u = user(id)) {
        u->name = name;
        u->descr = descr;
        // An empty password keeps the one stored, as in the real store.
        if (!psw.isEmpty())
            u->password = psw;
        u->places = places;
    }
    return true;
}

bool FakeUserExStore::deleteUserInfo(int id)
{
    calls << QStringLiteral("deleteUserInfo %1").arg(id);
    if (!canWrite())
        return false;
    // The record is only marked. Log-in, getUsers and card look-up then skip it, while its id
    // stays taken and getUserInfo can still read it.
    if (User *u = user(id))
        u->deleted = true;
    return true;
}

int FakeUserExStore::getUserIdByCardCode(const QString &code, QString &name)
{
    calls << QStringLiteral("getUserIdByCardCode");
    lastCardCode = code;
    if (fallsSilent(QStringLiteral("getUserIdByCardCode")))
        return -1;
    // No card read resolves to nobody, as in the real store.
    if (code.isEmpty())
        return -1;
    if (!m_connected)
        return -1;
    // Upper-cased like the codes stored by addUserCard, so the case in which a card is read does
    // not matter.
    const QString upper = code.toUpper();
    // A deleted user's card opens nothing.
    for (const User &u : users) {
        if (!u.deleted && u.cards.contains(upper)) {
            name = u.name;
            return u.id;
        }
    }
    // Only a completed search clears the name; the earlier -1 exits leave it unchanged.
    name.clear();
    return -1;
}

WemUserCardList FakeUserExStore::getUserCardList(int userId)
{
    calls << QStringLiteral("getUserCardList %1").arg(userId);
    const User *u = m_connected ? user(userId) : nullptr;
    return u ? u->cards : WemUserCardList();
}

bool FakeUserExStore::addUserCard(int userId, const QString &code)
{
    calls << QStringLiteral("addUserCard %1").arg(userId);
    if (!canWrite())
        return false;
    // Kept upper-cased, the form every look-up compares, as in the real store.
    if (User *u = user(userId))
        u->cards.append(code.toUpper());
    return true;
}

bool FakeUserExStore::delUserCard(int userId, const QString &code)
{
    calls << QStringLiteral("delUserCard %1").arg(userId);
    if (!canWrite())
        return false;
    if (User *u = user(userId))
        u->cards.removeAll(code);
    return true;
}

WemCardConfirmList FakeUserExStore::getCardConfirmList()
{
    calls << QStringLiteral("getCardConfirmList");
    WemCardConfirmList result;
    if (!m_connected)
        return result;
    // Given in the order the rules were added, unlike getCardRules, which sorts them by places.
    for (const Rule &rule : cardRules)
        result.append(WemCardConfirm{rule.places, rule.expr});
    return result;
}

WemCardLogRecordList FakeUserExStore::getCardLogList()
{
    calls << QStringLiteral("getCardLogList");
    return m_connected ? cardLog : WemCardLogRecordList();
}

bool FakeUserExStore::clearCardLogList()
{
    calls << QStringLiteral("clearCardLogList");
    if (!canWrite())
        return false;
    cardLog.clear();
    return true;
}

bool FakeUserExStore::bindCardLogCode(const QString &code)
{
    calls << QStringLiteral("bindCardLogCode");
    if (!canWrite())
        return false;
    // Taken once before the loop, so all records of this code get the same bind time.
    const QDateTime now = wholeSeconds(WemClock::now());
    for (WemCardLogRecord &record : cardLog) {
        // Records that were bound before are stamped again with the new time.
        if (record.code == code)
            record.bindTime = now;
    }
    return true;
}

bool FakeUserExStore::logCardNumber(const QString &code, const QDateTime &time, const QString &place)
{
    calls << QStringLiteral("logCardNumber %1").arg(place);
    if (!canWrite())
        return false;
    // The bind time is not set here; bindCardLogCode fills it in later.
    WemCardLogRecord record;
    record.code = code;
    record.place = place;
    record.readTime = wholeSeconds(time);
    cardLog.append(record);
    return true;
}

WemUserGroupList FakeUserExStore::getUserGroups(int userId)
{
    calls << QStringLiteral("getUserGroups %1").arg(userId);
    WemUserGroupList result;
    if (!m_connected)
        return result;
    for (const WemUserGroup &membership : memberships) {
        if (membership.userId != userId)
            continue;
        // A membership of a group that no longer exists is not listed.
        for (const WemRulesGroup &group : groups) {
            if (group.id == membership.groupId) {
                // The name is put into a copy from the group as it is now, so a renamed group
                // shows its new name at the next call and the stored membership stays unchanged.
                WemUserGroup entry = membership;
                entry.groupName = group.name;
                result.append(entry);
                // Stops at the first group with this id, so one membership gives at most one
                // entry.
                break;
            }
        }
    }
    return result;
}

bool FakeUserExStore::addUserGroup(int userId, int groupId, const QString &places)
{
    calls << QStringLiteral("addUserGroup %1 %2").arg(userId).arg(groupId);
    if (!canWrite())
        return false;
    // The group is not checked for existence; a membership of a missing group is stored but not
    // listed by getUserGroups.
    WemUserGroup membership;
    membership.id = 1;
    for (const WemUserGroup &m : memberships)
        membership.id = qMax(membership.id, m.id + 1);
    membership.userId = userId;
    membership.groupId = groupId;
    membership.places = places;
    memberships.append(membership);
    return true;
}

bool FakeUserExStore::updateUserGroup(int id, int userId, int groupId, const QString &places)
{
    calls << QStringLiteral("updateUserGroup %1").arg(id);
    if (!canWrite())
        return false;
    for (WemUserGroup &m : memberships) {
        if (m.id == id) {
            m.userId = userId;
            m.groupId = groupId;
            m.places = places;
        }
    }
    return true;
}

bool FakeUserExStore::delUserGroup(int id)
{
    calls << QStringLiteral("delUserGroup %1").arg(id);
    if (!canWrite())
        return false;
    // Runs from the end because removeAt moves the later entries down; going forward would skip
    // the one after each removal. The other delete loops below do the same.
    for (int i = memberships.size() - 1; i >= 0; --i) {
        if (memberships.at(i).id == id)
            memberships.removeAt(i);
    }
    return true;
}

WemRulesGroupList FakeUserExStore::getGroups()
{
    calls << QStringLiteral("getGroups");
    return m_connected ? groups : WemRulesGroupList();
}

bool FakeUserExStore::addGroup(const QString &name, int parentId)
{
    calls << QStringLiteral("addGroup %1").arg(name);
    if (!canWrite())
        return false;
    WemRulesGroup group;
    group.id = 1;
    for (const WemRulesGroup &g : groups)
        group.id = qMax(group.id, g.id + 1);
    group.name = name;
    group.parentId = parentId;
    groups.append(group);
    return true;
}

bool FakeUserExStore::updateGroup(int id, const QString &name, int parentId)
{
    calls << QStringLiteral("updateGroup %1").arg(id);
    if (!canWrite())
        return false;
    for (WemRulesGroup &g : groups) {
        if (g.id == id) {
            g.name = name;
            g.parentId = parentId;
        }
    }
    return true;
}

bool FakeUserExStore::delGroup(int id)
{
    calls << QStringLiteral("delGroup %1").arg(id);
    if (!canWrite())
        return false;
    // Only the group itself goes. Its memberships, rules and child groups stay in their lists, and
    // getUserGroups leaves out memberships whose group is gone.
    for (int i = groups.size() - 1; i >= 0; --i) {
        if (groups.at(i).id == id)
            groups.removeAt(i);
    }
    return true;
}

WemRuleRecord FakeUserExStore::toRecord(const Rule &rule)
{
    WemRuleRecord record;
    record.id = rule.id;
    record.ownerId = rule.ownerId;
    record.ord = rule.ord;
    record.places = rule.places;
    record.expr = rule.expr;
    // The access number is given in two forms: 2 becomes true here and stays 2 in accessValue.
    record.access = rule.access != 0;
    record.accessValue = rule.access;
    return record;
}

WemRuleRecordList FakeUserExStore::rulesOf(const QList<Rule> &rules, int ownerId)
{
    QList<Rule> owned;
    for (const Rule &rule : rules) {
        if (rule.ownerId == ownerId)
            owned.append(rule);
    }
    // The stable sort keeps rules with equal ord in the order they were stored. It works on a
    // copy, so the stored list is not reordered.
    std::stable_sort(owned.begin(), owned.end(), [](const Rule &a, const Rule &b) { return a.ord < b.ord; });
    WemRuleRecordList result;
    for (const Rule &rule : owned)
        result.append(toRecord(rule));
    return result;
}

// Points into the caller's list, so use it before anything is added or removed.
FakeUserExStore::Rule *FakeUserExStore::ruleById(QList<Rule> &rules, int id)
{
    for (Rule &rule : rules) {
        if (rule.id == id)
            return &rule;
    }
    return nullptr;
}

// Looks only at the list passed in, so user, group and card rules are numbered separately and may
// share ids. Ids 1, 2 and 5 give 6; once 5 is deleted, the next is 3.
int FakeUserExStore::nextRuleId(const QList<Rule> &rules)
{
    int id = 1;
    for (const Rule &rule : rules)
        id = qMax(id, rule.id + 1);
    return id;
}

WemRuleRecordList FakeUserExStore::getUserRules(int userId)
{
    calls << QStringLiteral("getUserRules %1").arg(userId);
    return m_connected ? rulesOf(userRules, userId) : WemRuleRecordList();
}

bool FakeUserExStore::addUserRule(int userId, int ord, const QString &expr, const QString &places, int access)
{
    calls << QStringLiteral("addUserRule %1").arg(userId);
    if (!canWrite())
        return false;
    // The values follow the field order of Rule, with expr before places. Both are strings, so
    // swapping them would still compile.
    userRules.append(Rule{nextRuleId(userRules), userId, ord, expr, places, access});
    return true;
}

bool FakeUserExStore::updateUserRule(int id, int userId, int ord, const QString &expr, const QString &places,
                                     int access)
{
    calls << QStringLiteral("updateUserRule %1").arg(id);
    if (!canWrite())
        return false;
    // Replaces the whole rule where it stands, so its place among rules of equal ord is kept.
    // Another userId moves the rule to that user.
    if (Rule *rule = ruleById(userRules, id))
        *rule = Rule{id, userId, ord, expr, places, access};
    return true;
}

bool FakeUserExStore::delUserRule(int id)
{
    calls << QStringLiteral("delUserRule %1").arg(id);
    if (!canWrite())
        return false;
    for (int i = userRules.size() - 1; i >= 0; --i) {
        if (userRules.at(i).id == id)
            userRules.removeAt(i);
    }
    return true;
}

WemRuleRecordList FakeUserExStore::getGroupRules(int groupId)
{
    calls << QStringLiteral("getGroupRules %1").arg(groupId);
    return m_connected ? rulesOf(groupRules, groupId) : WemRuleRecordList();
}

bool FakeUserExStore::addGroupRule(int groupId, int ord, const QString &expr, int access)
{
    calls << QStringLiteral("addGroupRule %1").arg(groupId);
    if (!canWrite())
        return false;
    // Group rules are stored with empty places; places are given per membership in addUserGroup.
    groupRules.append(Rule{nextRuleId(groupRules), groupId, ord, expr, QString(), access});
    return true;
}

bool FakeUserExStore::updateGroupRule(int id, int groupId, int ord, const QString &expr, int access)
{
    calls << QStringLiteral("updateGroupRule %1").arg(id);
    if (!canWrite())
        return false;
    if (Rule *rule = ruleById(groupRules, id))
        *rule = Rule{id, groupId, ord, expr, QString(), access};
    return true;
}

bool FakeUserExStore::delGroupRule(int id)
{
    calls << QStringLiteral("delGroupRule %1").arg(id);
    if (!canWrite())
        return false;
    for (int i = groupRules.size() - 1; i >= 0; --i) {
        if (groupRules.at(i).id == id)
            groupRules.removeAt(i);
    }
    return true;
}

WemRuleRecordList FakeUserExStore::getCardRules()
{
    calls << QStringLiteral("getCardRules");
    WemRuleRecordList result;
    if (!m_connected)
        return result;
    QList<Rule> sorted = cardRules;
    // Compares places as plain text, and rules with equal places keep the order in which they were
    // added.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Rule &a, const Rule &b) { return a.places < b.places; });
    for (const Rule &rule : sorted) {
        // Filled by hand instead of through toRecord, so owner, order and access keep the record's
        // defaults.
        WemRuleRecord record;
        record.id = rule.id;
        record.expr = rule.expr;
        record.places = rule.places;
        result.append(record);
    }
    return result;
}

bool FakeUserExStore::addCardRule(const QString &expr, const QString &places)
{
    calls << QStringLiteral("addCardRule");
    if (!canWrite())
        return false;
    // The helper takes places first and expr second, the reverse of this method's arguments.
    addScriptedCardConfirm(places, expr);
    return true;
}

bool FakeUserExStore::updateCardRule(int id, const QString &expr, const QString &places)
{
    calls << QStringLiteral("updateCardRule %1").arg(id);
    if (!canWrite())
        return false;
    // Only these two fields change; the rule keeps its id and its position in the list.
    if (Rule *rule = ruleById(cardRules, id)) {
        rule->expr = expr;
        rule->places = places;
    }
    return true;
}

bool FakeUserExStore::delCardRule(int id)
{
    calls << QStringLiteral("delCardRule %1").arg(id);
    if (!canWrite())
        return false;
    for (int i = cardRules.size() - 1; i >= 0; --i) {
        if (cardRules.at(i).id == id)
            cardRules.removeAt(i);
    }
    return true;
}

// Tells whether the test has scripted this operation to give no answer; the caller then returns
// its failure value. The name must equal the scripted one exactly, without the arguments that
// calls adds.
bool FakeUserExStore::fallsSilent(const QString &operation)
{
    const bool silent = silentOperations.contains(operation);
    // Overwritten at each check, so the text belongs to the last operation checked, and one that
    // does answer clears it.
    m_noAnswer = silent ? silentText : QString();
    return silent;
}
