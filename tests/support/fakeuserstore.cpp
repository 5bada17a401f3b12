/*
 * Answers the user-store interface from plain in-memory lists, so a test can script state first
 * and inspect it afterwards. An interface operation first writes itself to calls, even when it
 * then fails, and after that looks at active and, for some operations, at silentOperations through
 * fallsSilent. Lookups by id go through user, which hands out a pointer into users, so password
 * and rights changes land directly in the list that later queries read. fallsSilent also leaves
 * behind the text that noAnswerText reports.
 */
#include "tests/support/fakeuserstore.h"

FakeUserStore::FakeUserStore(QObject *parent)
    : WemDataProvider(parent)
{
}

int FakeUserStore::addScriptedUser(const QString &name, int id, const QString &password, const QList<int> &rights)
{
    User u;
    u.id = id;
    u.name = name;
    u.password = password;
    u.rights = rights;
    users.append(u);
    return id;
}

// The first user with the id wins. The pointer refers to an element of users, so it must not be
// kept across adding or removing users.
FakeUserStore::User *FakeUserStore::user(int id)
{
    for (User &u : users) {
        if (u.id == id)
            return &u;
    }
    return nullptr;
}

bool FakeUserStore::isUserStoreActive()
{
    calls << QStringLiteral("isUserStoreActive");
    return active;
}

void FakeUserStore::noOperation()
{
    calls << QStringLiteral("noOperation");
}

QMap<QString, int> FakeUserStore::getUsers()
{
    calls << QStringLiteral("getUsers");
    QMap<QString, int> result;
    if (fallsSilent(QStringLiteral("getUsers")) || !active)
        return result;
    for (const User &u : users)
        result.insert(u.name, u.id);
    return result;
}

bool FakeUserStore::isUserPasswordCorrect(int id, const QString &password)
{
    calls << QStringLiteral("isUserPasswordCorrect %1").arg(id);
    // Recorded before the checks, so a test sees the password even when the operation falls silent
    // or the store is off.
    lastPassword = password;
    if (fallsSilent(QStringLiteral("isUserPasswordCorrect")))
        return false;
    const User *u = active ? user(id) : nullptr;
    return u && u->password == password;
}

QList<WemUser::Privilege> FakeUserStore::getUserPrivileges(int id)
{
    calls << QStringLiteral("getUserPrivileges %1").arg(id);
    QList<WemUser::Privilege> result;
    const User *u = active && !fallsSilent(QStringLiteral("getUserPrivileges")) ? user(id) : nullptr;
    if (u) {
        for (int right : u->rights)
            result << static_cast<WemUser::Privilege>(right);
    }
    return result;
}

bool FakeUserStore::addUser(const QString &name, const QString &password, const QString &info)
{
    calls << QStringLiteral("addUser %1").arg(name);
    if (fallsSilent(QStringLiteral("addUser")) || !active || name.isEmpty())
        return false;
    // One above the highest id in use, so gaps are not refilled: ids 3 and 7 give 8, and an empty
    // list gives 1.
    int id = 1;
    for (const User &u : users)
        id = qMax(id, u.id + 1);
    addScriptedUser(name, id, password);
    // addScriptedUser appends, so the last element is the user just added.
    users.last().info = info;
    return true;
}

bool FakeUserStore::remUser(int id)
{
    calls << QStringLiteral("remUser %1").arg(id);
    if (!active)
        return false;
    // Walks backwards so that a removal does not shift the indexes still to be visited. An unknown
    // id removes nothing and still answers true.
    for (int i = users.size() - 1; i >= 0; --i) {
        if (users.at(i).id == id)
            users.removeAt(i);
    }
    return true;
}

bool FakeUserStore::setUserPsw(int id, const QString &password)
{
    calls << QStringLiteral("setUserPsw %1").arg(id);
    if (!active)
        return false;
    if (User *u = user(id))
        u->password = password;
    return true;
}

int FakeUserStore::getUserId(const QString &name)
{
    calls << QStringLiteral("getUserId %1").arg(name);
    if (fallsSilent(QStringLiteral("getUserId")) || !active || !canLookUpIds)
        return -1;
    // The first of two equal names answers here, whereas getUsers keeps the last.
    for (const User &u : users) {
        if (u.name == name)
            return u.id;
    }
    return -1;
}

bool FakeUserStore::createUserPriveleges()
{
    calls << QStringLiteral("createUserPriveleges");
    if (!active)
        return false;
    const QStringList &texts = userRightsList();
    for (int i = 0; i < texts.size(); ++i) {
        // Ids count from 1 while the texts count from 0: a first text "a;b" becomes privilege 1
        // named "a". Names already present stay.
        if (!privileges.contains(i + 1))
            privileges.insert(i + 1, texts.at(i).section(QLatin1Char(';'), 0, 0));
    }
    return true;
}

QMap<QString, int> FakeUserStore::getAllPrivileges()
{
    calls << QStringLiteral("getAllPrivileges");
    QMap<QString, int> result;
    if (!active)
        return result;
    // Turns id-to-name around; ids come in ascending order, so the highest id wins when two share
    // a name.
    for (auto it = privileges.cbegin(); it != privileges.cend(); ++it)
        result.insert(it.value(), it.key());
    return result;
}

QString FakeUserStore::getPrivById(int id)
{
    calls << QStringLiteral("getPrivById %1").arg(id);
    return active ? privileges.value(id) : QString();
}

bool FakeUserStore::setUserPriveleges(int id, const QList<int> &rights)
{
    calls << QStringLiteral("setUserPriveleges %1").arg(id);
    if (!active)
        return false;
    if (User *u = user(id)) {
        // Adds to the rights held and skips those present: 1, 2 given 2, 5 become 1, 2, 5.
        for (int right : rights) {
            if (!u->rights.contains(right))
                u->rights << right;
        }
    }
    return true;
}

bool FakeUserStore::resetUserPriveleges(int id, const QList<int> &rights)
{
    calls << QStringLiteral("resetUserPriveleges %1").arg(id);
    if (!active)
        return false;
    if (User *u = user(id)) {
        for (int right : rights)
            u->rights.removeAll(right);
    }
    return true;
}

bool FakeUserStore::fallsSilent(const QString &operation)
{
    const bool silent = silentOperations.contains(operation);
    // Written on both outcomes, so the next checked operation that answers clears the earlier
    // text.
    m_noAnswer = silent ? silentText : QString();
    return silent;
}
