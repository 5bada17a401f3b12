// kvbussim: a KvBus tag server on 127.0.0.1 for trying the client out, for tests and for
// the benchmark. See --help.

#include "core/quitsignals.h"
#include "core/standarderror.h"
#include "providers/comm/kvbustag.h"
#include "tools/kvbussim/kvbussimserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

// The command list in this text is matched by hand in command(), and the KIND words in
// malformations(). Nothing ties them together, so a new command has to be added in both places.
const char *const description =
    "Serves the KvBus protocol on 127.0.0.1 from the server's side.\n"
    "\n"
    "Tag table (--tags): one tag per line, \"name type value\"; type is bool, int,\n"
    "long, double or string; the value is the rest of the line (bool: on/off,\n"
    "true/false or a number). Blank lines and lines starting with # are skipped.\n"
    "\n"
    "The client's filter is a list of wildcard patterns separated by \";\" (* and ?),\n"
    "matched against whole names ignoring case; empty, \"*\" and \".*\" select all.\n"
    "\n"
    "On start one line is printed: \"kvbussim: listening on 127.0.0.1:<port>\".\n"
    "\n"
    "Commands on standard input, one per line:\n"
    "  set NAME VALUE        change a tag (VALUE as text, converted to the tag's type)\n"
    "  get NAME              print a tag's value\n"
    "  writes                print the writes taken so far (\"write NAME VALUE\")\n"
    "  drop                  close every connection now\n"
    "  close-after N         close the connection after N more answers\n"
    "  delay MS              answer MS ms late (-1: never answer)\n"
    "  split on|off          send every answer in two pieces\n"
    "  reload                raise the tag-set-changed flag for open connections\n"
    "  changes N             change N tags per client cycle\n"
    "  malform CMD KIND      spoil the next answer to command CMD (0: any); KIND is one of\n"
    "                        magic, number, crc, stale, toolong, count, code, zero, short\n"
    "  quit                  end the program\n"
    "SIGTERM, SIGINT and SIGHUP end it as quit does.\n";

// Turns the KIND word of "malform" into the server's fault: "malform 4 crc" spoils the next answer
// to command 4 with BadCrc. The words are compared exactly, because command() lowers only the
// verb.
const QHash<QString, KvBusSimServer::Malformation> &malformations()
{
    // Built on the first call and kept, so the reference handed out stays valid until the program
    // ends.
    static const QHash<QString, KvBusSimServer::Malformation> table{
        {QStringLiteral("magic"), KvBusSimServer::WrongMagic},
        {QStringLiteral("number"), KvBusSimServer::WrongRequestNumber},
        {QStringLiteral("crc"), KvBusSimServer::BadCrc},
        {QStringLiteral("stale"), KvBusSimServer::StaleAnswer},
        {QStringLiteral("toolong"), KvBusSimServer::TooLong},
        {QStringLiteral("count"), KvBusSimServer::CountTooLarge},
        {QStringLiteral("code"), KvBusSimServer::UnknownValueCode},
        {QStringLiteral("zero"), KvBusSimServer::ZeroCount},
        {QStringLiteral("short"), KvBusSimServer::ShortPayload},
    };
    return table;
}

// Flushed after each line: standard output into a pipe is buffered in blocks, and a program
// waiting for the "listening" line or a reply would otherwise not get it.
void say(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Runs on the main thread, one typed line at a time. Except for a blank line and "quit", each line
// is closed by "ok", "value ..." or "error: ...", so a driving program can tell when a command is
// done. A verb with the wrong number of words fails its condition and ends up at "unknown
// command".
void command(KvBusSimServer &sim, const QString &line)
{
    const QStringList w = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w.isEmpty())
        return;
    const QString verb = w.at(0).toLower();
    // Empty when the word is missing; toInt() below then gives 0, as it does for text that is no
    // number.
    const QString arg = w.value(1);
    if (verb == QLatin1String("set") && w.size() >= 3) {
        // Taken from the line and not from the split words, so that spaces inside a string value
        // survive: "set M1_Text a  b" sets "a  b".
        const QString value = line.trimmed().section(QLatin1Char(' '), 2);
        say(sim.setValue(arg, value) ? QStringLiteral("ok") : QStringLiteral("error: no tag %1").arg(arg));
    } else if (verb == QLatin1String("get") && w.size() == 2) {
        // Validity and not the text tells a missing tag: a string tag holding empty text is still
        // valid and prints as a value.
        const QVariant v = sim.valueOf(arg);
        say(v.isValid() ? QStringLiteral("value %1 %2").arg(arg, v.toString())
                        : QStringLiteral("error: no tag %1").arg(arg));
    } else if (verb == QLatin1String("writes")) {
        // writes() returns a list of its own, so writes arriving meanwhile do not disturb the
        // loop. Nothing is cleared here: a second "writes" prints the earlier ones again, and the
        // closing "ok" marks the end of the list.
        for (const KvBusSimServer::Write &write : sim.writes())
            say(QStringLiteral("write %1 %2").arg(write.name, write.value.toString()));
        say(QStringLiteral("ok"));
    } else if (verb == QLatin1String("drop")) {
        sim.dropConnections();
        say(QStringLiteral("ok"));
    } else if (verb == QLatin1String("close-after")) {
        sim.setCloseAfterAnswers(arg.toInt());
        say(QStringLiteral("ok"));
    } else if (verb == QLatin1String("delay")) {
        sim.setAnswerDelayMs(arg.toInt());
        say(QStringLiteral("ok"));
    } else if (verb == QLatin1String("split")) {
        // Only the exact word "on" switches splitting on; another word, or none, switches it off.
        sim.setSplitFrames(arg == QLatin1String("on"));
        say(QStringLiteral("ok"));
    } else if (verb == QLatin1String("reload")) {
        sim.raiseReloadFlag();
        say(QStringLiteral("ok"));
    } else if (verb == QLatin1String("changes")) {
        sim.setChangesPerCycle(arg.toInt());
        say(QStringLiteral("ok"));
    } else if (verb == QLatin1String("malform") && w.size() == 3 && malformations().contains(w.at(2))) {
        sim.malformNext(arg.toInt(), malformations().value(w.at(2)));
        say(QStringLiteral("ok"));
    } else if (verb == QLatin1String("quit")) {
        // Only asks the event loop to end; main() then stops the server after exec() has returned.
        QCoreApplication::quit();
    } else {
        say(QStringLiteral("error: unknown command"));
    }
}

} // namespace

// Sets up the tags and faults first, then listens, and only then starts reading commands. The exit
// code is 2 for a bad table or port, 1 when the port cannot be opened, and otherwise the event
// loop's.
int main(int argc, char *argv[])
{
    // Before any thread, the standard-input reader's among them.
    QuitSignals::blockInAllThreads();
    QCoreApplication app(argc, argv);
    StandardError::takeQtMessages();
    QCoreApplication::setApplicationName(QStringLiteral("kvbussim"));
    // SIGTERM, SIGINT and SIGHUP end it as "quit" does, its server or lines closed.
    QuitSignals quitSignals;
    // Signals take the same way out as the typed "quit", so sim.stop() below runs for them too.
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &app, &QCoreApplication::quit);

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(description));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free one)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption tagsOption(QStringLiteral("tags"), QStringLiteral("Tag table file."), QStringLiteral("file"));
    const QCommandLineOption generateOption(QStringLiteral("generate"),
                                            QStringLiteral("Add N int tags TAG00000, TAG00001, ..."), QStringLiteral("n"));
    const QCommandLineOption changesOption(QStringLiteral("changes"), QStringLiteral("Tags changed per client cycle."),
                                           QStringLiteral("n"));
    const QCommandLineOption closeOption(QStringLiteral("close-after"),
                                         QStringLiteral("Close the connection after N answers."), QStringLiteral("n"));
    const QCommandLineOption delayOption(QStringLiteral("delay"),
                                         QStringLiteral("Answer MS ms late (-1: never answer)."), QStringLiteral("ms"));
    const QCommandLineOption splitOption(QStringLiteral("split"), QStringLiteral("Send every answer in two pieces."));
    const QCommandLineOption perFrameOption(QStringLiteral("max-per-frame"),
                                            QStringLiteral("At most N tag entries or values per answer."),
                                            QStringLiteral("n"));
    parser.addOptions({portOption, tagsOption, generateOption, changesOption, closeOption, delayOption, splitOption,
                       perFrameOption});
    // Prints the help or a complaint about an unknown option and ends the program itself, so the
    // code below only sees options it knows.
    parser.process(app);

    KvBusSimServer sim;
    // The table and the faults are in place before start(), so the first client to connect meets
    // the finished setup.
    if (parser.isSet(tagsOption)) {
        QString error;
        if (!sim.loadTable(parser.value(tagsOption), &error)) {
            StandardError::writeLine(QStringLiteral("kvbussim: ") + error);
            return 2;
        }
    }
    if (parser.isSet(generateOption))
        sim.generateTags(parser.value(generateOption).toInt());
    if (parser.isSet(changesOption))
        sim.setChangesPerCycle(parser.value(changesOption).toInt());
    if (parser.isSet(closeOption))
        sim.setCloseAfterAnswers(parser.value(closeOption).toInt());
    if (parser.isSet(delayOption))
        sim.setAnswerDelayMs(parser.value(delayOption).toInt());
    // A bare switch whose presence is its value, so the call is made either way.
    sim.setSplitFrames(parser.isSet(splitOption));
    if (parser.isSet(perFrameOption))
        sim.setMaxPerFrame(parser.value(perFrameOption).toInt());

    bool portOk = false;
    const int wanted = parser.value(portOption).toInt(&portOk);
    // toInt() also accepts numbers such as -1 or 70000, hence the range check; 0 is allowed and
    // asks for any free port.
    if (!portOk || wanted < 0 || wanted > 65535) {
        StandardError::writeLine(QStringLiteral("kvbussim: bad port"));
        return 2;
    }
    // With 0 wanted, this result is the only place where the real port is known, so it is the one
    // printed.
    const int port = sim.start(wanted);
    if (port < 0) {
        StandardError::writeLine(QStringLiteral("kvbussim: cannot listen on 127.0.0.1:%1").arg(wanted));
        return 1;
    }
    say(QStringLiteral("kvbussim: listening on 127.0.0.1:%1").arg(port));

    // Standard input is read on a thread of its own; each line is handled on the main one.
    std::thread([&sim] {
        std::string line;
        // Ends at the end of standard input, which ends this thread but not the program: the
        // server goes on until a signal. The thread is detached because it may sit in getline() at
        // exit, where joining it would hang.
        while (std::getline(std::cin, line)) {
            const QString text = QString::fromStdString(line);
            // The text is captured by value because the reader goes on to its next line at once.
            // Queued calls keep the order in which the lines were typed.
            QMetaObject::invokeMethod(
                qApp, [&sim, text] { command(sim, text); }, Qt::QueuedConnection);
        }
    }).detach();

    const int result = app.exec();
    // The event loop has ended, so no typed command can reach the server any more while it stops.
    sim.stop();
    return result;
}
