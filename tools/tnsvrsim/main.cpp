// tnsvrsim: serves the TnSvr text protocol from the server's side on 127.0.0.1.
#include "core/quitsignals.h"
#include "core/standarderror.h"
#include "tools/tnsvrsim/tnsvrsimserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>

namespace {

// Returns the fallback for an option that was not given. A bad number only ever clears *ok and
// nothing here sets it, so the caller can pass one flag through many calls and test it once. With
// "--delay abc" toInt gives 0 and *ok turns false, so the 0 must not be used.
int intOption(const QCommandLineParser &parser, const QString &name, int fallback, bool *ok)
{
    if (!parser.isSet(name))
        return fallback;
    bool parsed = false;
    const int value = parser.value(name).toInt(&parsed);
    if (!parsed)
        *ok = false;
    return value;
}

// One command of standard input: "set <name> <value>", "reload", "drop" or "quit".
void runCommand(TnSvrSimServer &server, const QString &line, QTextStream &out)
{
    // simplified() strips the newline that fgets leaves and folds runs of blanks, so "set  A 5\n"
    // yields exactly three words.
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    // A "set" with more or fewer than three words falls through to the error at the end. The other
    // commands look at their first word only.
    if (words.at(0) == QLatin1String("set") && words.size() == 3) {
        bool ok = false;
        const int value = words.at(2).toInt(&ok);
        // The && keeps setValue from being called with the 0 of a failed conversion. Qt::endl also
        // flushes, so a program reading through a pipe gets each reply at once.
        out << (ok && server.setValue(words.at(1), value) ? "ok" : "error: no such tag or no number") << Qt::endl;
    } else if (words.at(0) == QLatin1String("reload")) {
        server.raiseReload();
        out << "ok" << Qt::endl;
    } else if (words.at(0) == QLatin1String("drop")) {
        // Only the present connections end; the server goes on listening.
        server.dropClients();
        out << "ok" << Qt::endl;
    } else if (words.at(0) == QLatin1String("quit")) {
        // Only asks the event loop to end, so main returns normally and its objects are destroyed.
        // No "ok" is printed.
        QCoreApplication::quit();
    } else {
        out << "error: commands are set <name> <value>, reload, drop, quit" << Qt::endl;
    }
}

} // namespace

// Exit code 2 means a bad option value or tag table, 1 that the port could not be opened;
// otherwise it is what the event loop returns.
int main(int argc, char *argv[])
{
    // Before any thread exists: every later one inherits the mask.
    QuitSignals::blockInAllThreads();
    QCoreApplication app(argc, argv);
    StandardError::takeQtMessages();
    QCoreApplication::setApplicationName(QStringLiteral("tnsvrsim"));
    // SIGTERM, SIGINT and SIGHUP end it as "quit" does, its server or lines closed.
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &app, &QCoreApplication::quit);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves the TnSvr text protocol on 127.0.0.1 from a tag table.\n"
                       "On start it prints \"tnsvrsim listening on 127.0.0.1 port <port>\".\n"
                       "Standard input takes: set <name> <value>, reload, drop, quit.\n"
                       "SIGTERM, SIGINT and SIGHUP end it as quit does.\n\n")
        + TnSvrSimServer::tableFormatHelp());
    parser.addHelpOption();
    parser.addOption({QStringLiteral("port"), QStringLiteral("TCP port; 0 takes a free one (default)."),
                      QStringLiteral("port"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("table"), QStringLiteral("Tag table file (see below)."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("page-size"), QStringLiteral("Names or values per page (default 100)."),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("close-after"), QStringLiteral("Close the connection after n answers (once)."),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("corrupt-crc"), QStringLiteral("Give the next n protected answers a wrong CRC."),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("delay"), QStringLiteral("Send every answer this many ms late."),
                      QStringLiteral("ms")});
    parser.addOption({QStringLiteral("split"), QStringLiteral("Send lines in pieces of n bytes."), QStringLiteral("n")});
    parser.addOption({QStringLiteral("reload"), QStringLiteral("Answer the first GETMSG with \"RELOAD\".")});
    parser.addOption({QStringLiteral("no-greeting"), QStringLiteral("Send no greeting line 100.")});
    // Prints the help or an option error and ends the process by itself, so the code below sees
    // only known options.
    parser.process(app);

    QTextStream out(stdout);
    bool ok = true;
    const int port = intOption(parser, QStringLiteral("port"), 0, &ok);
    const int pageSize = intOption(parser, QStringLiteral("page-size"), 100, &ok);
    // -1 leaves the closing switched off, because the server counts down only from values above 0.
    const int closeAfter = intOption(parser, QStringLiteral("close-after"), -1, &ok);
    const int corrupt = intOption(parser, QStringLiteral("corrupt-crc"), 0, &ok);
    const int delay = intOption(parser, QStringLiteral("delay"), 0, &ok);
    const int split = intOption(parser, QStringLiteral("split"), 0, &ok);
    // Only the port's range is checked here: the cast to quint16 further down would turn 65536
    // into 0, a free port. Page size, delay and split are clamped by their setters.
    if (!ok || port < 0 || port > 65535) {
        StandardError::writeLine(QStringLiteral("tnsvrsim: a number option is not a number or out of range"));
        return 2;
    }

    // Declared after app, so it is destroyed before it. Without --table it serves an empty tag
    // table.
    TnSvrSimServer server;
    if (parser.isSet(QStringLiteral("table")) && !server.loadTable(parser.value(QStringLiteral("table")))) {
        StandardError::writeLine(QStringLiteral("tnsvrsim: ") + server.errorString());
        return 2;
    }
    // All settings are made before listen(), so that the first connection already meets them, the
    // greeting included.
    server.setPageSize(pageSize);
    server.setCloseAfterAnswers(closeAfter);
    server.setCorruptCrc(corrupt);
    server.setAnswerDelay(delay);
    server.setSplitBytes(split);
    server.setGreeting(!parser.isSet(QStringLiteral("no-greeting")));
    if (parser.isSet(QStringLiteral("reload")))
        server.raiseReload();
    if (!server.listen(quint16(port))) {
        StandardError::writeLine(QStringLiteral("tnsvrsim: cannot listen: ") + server.errorString());
        return 1;
    }
    // Asks the server for the port, because with --port 0 the system has picked it. The flush lets
    // a waiting parent process read the line.
    out << "tnsvrsim listening on 127.0.0.1 port " << server.port() << Qt::endl;

    // Commands are read from the event loop of the server's own thread, so they need no locking
    // against the network code.
    QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[1024];
        // Null means end of input or a read error. At end of input the descriptor stays readable,
        // so the notifier must be switched off or it would fire without end.
        if (!std::fgets(buffer, sizeof buffer, stdin)) {
            // Standard input closed: keep serving until killed.
            input.setEnabled(false);
            return;
        }
        runCommand(server, QString::fromUtf8(buffer), out);
    });
    return app.exec();
}
