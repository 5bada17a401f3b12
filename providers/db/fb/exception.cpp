#include "providers/db/fb/exception.h"

#include "core/cp1251.h"

#include <QStringList>

#include <ibase.h>

namespace IBPP {

Exception::Exception(const QString &context, const QString &message, int sqlCode, long engineCode)
    : contextText(context), messageText(message), sql(sqlCode), engine(engineCode),
      whatText((context + QStringLiteral(": ") + message).toUtf8())
{
}

Exception Exception::fromStatus(const QString &context, const intptr_t *status)
{
    QStringList lines;
    const ISC_STATUS *cursor = status;
    char buffer[1024];
    // The engine words its messages in the connection's character set, which is WIN1251
    // for every database of the program.
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0)
        lines << fromCp1251(QByteArray(buffer));
    const long engineCode = (status[0] == isc_arg_gds) ? long(status[1]) : 0;
    Exception e(context, lines.join(QLatin1Char('\n')), int(isc_sqlcode(status)), engineCode);
    // The vector is a list of (kind, value) pairs, a counted string taking two values.
    for (int i = 0; i < ISC_STATUS_LENGTH - 1 && status[i] != isc_arg_end;) {
        const ISC_STATUS kind = status[i];
        if ((kind == isc_arg_unix || kind == isc_arg_win32) && e.os == 0) {
            e.os = long(status[i + 1]);
            e.osWindows = kind == isc_arg_win32;
        }
        // A server hands the operating system's error on as its text, not its number.
        if (kind == isc_arg_interpreted && e.osText.isEmpty())
            e.osText = QString::fromLocal8Bit(reinterpret_cast<const char *>(status[i + 1]));
        i += kind == isc_arg_cstring ? 3 : 2;
    }
    return e;
}

QString Exception::context() const
{
    return contextText;
}

QString Exception::message() const
{
    return messageText;
}

int Exception::sqlCode() const
{
    return sql;
}

long Exception::engineCode() const
{
    return engine;
}

long Exception::osError() const
{
    return os;
}

bool Exception::isMissingFile() const
{
    // ENOENT on Unix; ERROR_FILE_NOT_FOUND and ERROR_PATH_NOT_FOUND on Windows. From a
    // server only the system's wording of them comes back.
    if (engine != isc_io_error)
        return false;
    if (os != 0)
        return os == 2 || (osWindows && os == 3);
    return osText == QLatin1String("No such file or directory")
           || osText == QLatin1String("The system cannot find the file specified.")
           || osText == QLatin1String("The system cannot find the path specified.");
}

bool Exception::isRefusedByFileRights() const
{
    if (engine == isc_no_priv)
        return true;
    if (engine != isc_io_error)
        return false;
    // EPERM, EACCES and EROFS on Unix; ERROR_ACCESS_DENIED on Windows. From a server only
    // the system's wording of them comes back.
    if (os != 0)
        return osWindows ? os == 5 : (os == 1 || os == 13 || os == 30);
    return osText == QLatin1String("Operation not permitted") || osText == QLatin1String("Permission denied")
           || osText == QLatin1String("Read-only file system") || osText == QLatin1String("Access is denied.");
}

bool Exception::isUnanswered() const
{
    switch (engine) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_net_connect_err:
    case isc_conn_lost:
    case isc_lost_db_connection:
    case isc_att_shutdown:
    case isc_shutdown:
    case isc_connect_reject:
        return true;
    default:
        return false;
    }
}

const char *Exception::what() const noexcept
{
    return whatText.constData();
}

} // namespace IBPP
