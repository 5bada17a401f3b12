/*
 * Forwards the Database handle's calls to the DatabaseData that its copies share. Questions about
 * an empty handle get a default answer, while operations go through checked and throw. A handle
 * can exist unconnected: the constructor stores the login, and connect or create makes the
 * attachment.
 */
#include "providers/db/fb/database.h"

#include "providers/db/fb/databasedata.h"
#include "providers/db/fb/exception.h"

namespace IBPP {

namespace {

DatabaseData &checked(const std::shared_ptr<DatabaseData> &d, const char *operation)
{
    // Names the calling operation in the error, so the exception's context says which call met the
    // empty handle.
    if (!d)
        throw Exception(QLatin1String(operation), QStringLiteral("the database handle is empty"));
    return *d;
}

} // namespace

Database::Database() = default;

Database::Database(const QString &server, const QString &path, const QString &user, const QString &password,
                   const QString &role, const QString &charSet)
    : d(std::make_shared<DatabaseData>(server, path, user, password, role, charSet))
{
}

bool Database::isNull() const
{
    return !d;
}

Database Database::unattachedCopy() const
{
    if (!d)
        return Database();
    // Builds a new DatabaseData instead of sharing d, so connecting or losing one attachment
    // leaves the other alone.
    return Database(d->server, d->path, d->user, d->password, d->role, d->charSet);
}

QString Database::server() const
{
    return d ? d->server : QString();
}

QString Database::path() const
{
    return d ? d->path : QString();
}

QString Database::userName() const
{
    return d ? d->user : QString();
}

QString Database::role() const
{
    return d ? d->role : QString();
}

QString Database::charSet() const
{
    return d ? d->charSet : QString();
}

int Database::dialect() const
{
    return d ? d->dialect : 3;
}

void Database::create(int dialect)
{
    checked(d, "Database::create").create(dialect);
}

void Database::connect()
{
    checked(d, "Database::connect").attach();
}

bool Database::connected() const
{
    return d && d->handle;
}

void Database::disconnect()
{
    checked(d, "Database::disconnect").detach();
}

void Database::drop()
{
    checked(d, "Database::drop").drop();
}

} // namespace IBPP
