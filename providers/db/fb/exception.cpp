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
    return Exception(context, lines.join(QLatin1Char('\n')), int(isc_sqlcode(status)), engineCode);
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

const char *Exception::what() const noexcept
{
    return whatText.constData();
}

} // namespace IBPP
