// wemdemousers [--rules <script.sql>] <database> <user>...
//
// Gives the named users of the demo's extended user store fresh passwords and prints
// "<user>: <password>", one line each. With --rules it first runs the demo's users, groups
// and rules script on the store (demo/userex-rules.sql), so that a store made by an older
// demo, or one whose administrator deleted a demo user, gets them back with today's
// rights. The database is a path (embedded) or "host[/port]:path"; a server's login comes
// from ISC_USER and ISC_PASSWORD.

#include "core/standarderror.h"
#include "tools/demousers/demousers.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    StandardError::takeQtMessages();
    QStringList arguments = app.arguments().mid(1);
    QString rules;
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--rules")) {
        rules = arguments.at(1);
        arguments = arguments.mid(2);
    }
    if (arguments.size() < 2) {
        StandardError::writeLine(QStringLiteral("usage: wemdemousers [--rules <script.sql>] <database> <user>..."));
        return 2;
    }
    IBPP::Database database(QString(), arguments.first(), QString(), QString(), QString(), QStringLiteral("WIN1251"));
    QMap<QString, QString> passwords;
    QString error;
    if (!rules.isEmpty() && !DemoUsers::applyRules(database, rules, &error)) {
        StandardError::writeLine(QStringLiteral("wemdemousers: ") + error);
        return 1;
    }
    if (!DemoUsers::setPasswords(database, arguments.mid(1), &passwords, &error)) {
        StandardError::writeLine(QStringLiteral("wemdemousers: ") + error);
        return 1;
    }
    for (const QString &name : arguments.mid(1))
        std::printf("%s: %s\n", name.toUtf8().constData(), passwords.value(name).toUtf8().constData());
    return 0;
}
