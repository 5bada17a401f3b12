#include "providers/db/fb/databasedata.h"

#include "providers/db/fb/exception.h"
#include "providers/db/fb/transactiondata.h"

#include <QElapsedTimer>

#include <algorithm>

namespace IBPP {

namespace {

void addParameter(QByteArray &block, char tag, const QByteArray &value, const char *what)
{
    if (value.size() > 255)
        throw Exception(QStringLiteral("Database"),
                        QStringLiteral("the %1 is longer than 255 bytes").arg(QLatin1String(what)));
    block.append(tag);
    block.append(char(value.size()));
    block.append(value);
}

void addNumber(QByteArray &block, char tag, int value)
{
    block.append(tag);
    block.append(char(4));
    for (int i = 0; i < 4; ++i)
        block.append(char((value >> (8 * i)) & 0xff));
}

bool isLostConnection(const ISC_STATUS *status)
{
    for (const ISC_STATUS *s = status; *s != isc_arg_end;) {
        const ISC_STATUS kind = *s++;
        if (kind == isc_arg_gds) {
            switch (*s) {
            case isc_network_error:
            case isc_net_read_err:
            case isc_net_write_err:
            case isc_conn_lost:
            case isc_lost_db_connection:
            case isc_att_shutdown:
            case isc_shutdown:
                return true;
            default:
                break;
            }
        }
        if (kind == isc_arg_cstring)
            ++s;
        ++s;
    }
    return false;
}

} // namespace

DatabaseData::DatabaseData(const QString &server, const QString &path, const QString &user,
                           const QString &password, const QString &role, const QString &charSet)
    : server(server), path(path), user(user), password(password), role(role), charSet(charSet)
{
}

DatabaseData::~DatabaseData()
{
    if (!handle)
        return;
    releaseTransactions(true);
    ISC_STATUS_ARRAY status;
    isc_detach_database(status, &handle);
}

QByteArray DatabaseData::connectionString() const
{
    const QByteArray file = path.toUtf8();
    return server.isEmpty() ? file : server.toUtf8() + ':' + file;
}

QByteArray DatabaseData::parameterBlock(int createDialect) const
{
    QByteArray block;
    block.append(char(isc_dpb_version1));
    // Paths, names and the password travel as UTF-8; the client converts the file name
    // for the system it opens the file on.
    block.append(char(isc_dpb_utf8_filename));
    block.append(char(0));
    if (!user.isEmpty())
        addParameter(block, isc_dpb_user_name, user.toUtf8(), "user name");
    if (!password.isEmpty())
        addParameter(block, isc_dpb_password, password.toUtf8(), "password");
    if (!role.isEmpty())
        addParameter(block, isc_dpb_sql_role_name, role.toUtf8(), "role");
    if (!charSet.isEmpty())
        addParameter(block, isc_dpb_lc_ctype, charSet.toLatin1(), "character set");
    // The client's configuration chooses the providers: a path without a host is the
    // embedded engine's, or the local server's when it holds the file. Whichever server
    // is asked, a host or the local one, one that takes the connection and never answers
    // must not hold the attaching thread for the client's own timeout (minutes).
    addNumber(block, isc_dpb_connect_timeout, connectTimeoutSeconds);
    if (createDialect) {
        addNumber(block, isc_dpb_sql_dialect, createDialect);
        if (!charSet.isEmpty())
            addParameter(block, isc_dpb_set_db_charset, charSet.toLatin1(), "character set");
    }
    return block;
}

void DatabaseData::attach()
{
    if (handle)
        return;
    const QByteArray name = connectionString();
    const QByteArray dpb = parameterBlock(0);
    ISC_STATUS_ARRAY status;
    QElapsedTimer waited;
    waited.start();
    if (isc_attach_database(status, 0, name.constData(), &handle, short(dpb.size()), dpb.constData())) {
        handle = 0;
        const Exception refused = Exception::fromStatus(QStringLiteral("Database::connect"), status);
        // A server that took the connection and never answered is given up at the
        // connect timeout as "connection rejected by remote interface": said as the
        // silence it was, not as a refusal.
        if (refused.engineCode() == isc_connect_reject && waited.elapsed() >= connectTimeoutSeconds * 1000 - 500)
            throw Exception(refused.context(),
                            QStringLiteral("the server did not answer within %1 s").arg(connectTimeoutSeconds),
                            refused.sqlCode(), refused.engineCode());
        throw refused;
    }
    ++attachment;
    readDialect();
}

void DatabaseData::create(int dialect)
{
    if (handle)
        throw Exception(QStringLiteral("Database::create"), QStringLiteral("the handle is connected"));
    const QByteArray name = connectionString();
    const QByteArray dpb = parameterBlock(dialect);
    ISC_STATUS_ARRAY status;
    if (isc_create_database(status, 0, name.constData(), &handle, short(dpb.size()), dpb.constData(), 0)) {
        handle = 0;
        throw Exception::fromStatus(QStringLiteral("Database::create"), status);
    }
    ++attachment;
    readDialect();
}

void DatabaseData::detach()
{
    if (!handle)
        return;
    releaseTransactions(true);
    ISC_STATUS_ARRAY status;
    if (isc_detach_database(status, &handle)) {
        // A lost attachment is released by the client all the same.
        if (handle)
            throw Exception::fromStatus(QStringLiteral("Database::disconnect"), status);
    }
    handle = 0;
}

void DatabaseData::drop()
{
    if (!handle)
        throw Exception(QStringLiteral("Database::drop"), QStringLiteral("the database is not connected"));
    releaseTransactions(true);
    ISC_STATUS_ARRAY status;
    if (isc_drop_database(status, &handle)) {
        if (handle)
            throw Exception::fromStatus(QStringLiteral("Database::drop"), status);
    }
    handle = 0;
}

void DatabaseData::forgetIfLost(const ISC_STATUS *status)
{
    if (!handle || !isLostConnection(status))
        return;
    releaseTransactions(false);
    ISC_STATUS_ARRAY ignored;
    isc_detach_database(ignored, &handle);
    handle = 0;
}

void DatabaseData::registerTransaction(const std::shared_ptr<TransactionData> &transaction)
{
    transactions.erase(std::remove_if(transactions.begin(), transactions.end(),
                                      [](const std::weak_ptr<TransactionData> &t) { return t.expired(); }),
                       transactions.end());
    transactions.push_back(transaction);
}

void DatabaseData::readDialect()
{
    const char items[] = {char(isc_info_db_sql_dialect), char(isc_info_end)};
    char answer[32];
    ISC_STATUS_ARRAY status;
    dialect = SQL_DIALECT_V6;
    if (isc_database_info(status, &handle, short(sizeof items), items, short(sizeof answer), answer))
        return;
    if (answer[0] == char(isc_info_db_sql_dialect)) {
        const short length = short(isc_vax_integer(answer + 1, 2));
        dialect = int(isc_vax_integer(answer + 3, length));
    }
}

void DatabaseData::releaseTransactions(bool rollback)
{
    // A failing rollback may find the attachment lost and come back here.
    std::vector<std::weak_ptr<TransactionData>> list;
    list.swap(transactions);
    for (const std::weak_ptr<TransactionData> &weak : list) {
        if (const std::shared_ptr<TransactionData> t = weak.lock()) {
            if (rollback)
                t->rollback();
            else
                t->forget();
        }
    }
}

} // namespace IBPP
