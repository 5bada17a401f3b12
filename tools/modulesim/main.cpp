// modulesim: the plant's serial modules on pseudo-terminal pairs, for trying the module
// screens and the serial lines out. See --help.

#include "core/quitsignals.h"
#include "core/standarderror.h"
#include "tools/modulesim/modulesim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSet>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

// Except for "quit", which main() handles, the commands listed here are parsed in
// ModuleSim::command(), and the configuration items in ModuleSim::parseConfig(). Keep the three in
// step.
const char *const description =
    "Answers as the serial modules of a configuration file, one pseudo-terminal pair\n"
    "per line, and as they answer the module finder.\n"
    "\n"
    "Configuration (one item per line, # starts a comment):\n"
    "  line NAME                        a serial line; the modules below hang on it\n"
    "  dat ADDR | rks ADDR              an input module of 64 channels\n"
    "  dout ADDR [drives ADDR...]       the bench's output module, wired to the inputs\n"
    "                                   of the modules at those addresses\n"
    "  dio ADDR [rise MS] [hold MS]     outputs come back on the inputs after the delays\n"
    "  st5 ADDR [temp T]                ST5 thermometry, every sensor at T degrees\n"
    "  mln ADDR [sensor LINE CODE T]... MLN thermometry with its sensors\n"
    "  (every module also takes \"id TEXT\": its answer to the module finder)\n"
    "\n"
    "On start one line per serial line is printed: \"line NAME PATH\"; PATH is the port\n"
    "the station opens.\n"
    "\n"
    "Commands on standard input, one per line (LINE ADDR name a module):\n"
    "  silent|short|long|badsum|split|nocr LINE ADDR on|off\n"
    "  busy LINE ADDR SLINE on|off      an MLN sensor line reports itself busy\n"
    "  break LINE ADDR CH [0|1|off]     input channel CH stuck at 0 (or 1); off mends it\n"
    "  temp LINE ADDR SLINE SENSOR T    a thermometry sensor reads T degrees\n"
    "  codes LINE ADDR SLINE C0..C5 LOW HIGH   raw ST5 codes of a line\n"
    "  state LINE ADDR VALUE            ST5 line state word, or the DIO's state byte\n"
    "  delays LINE ADDR RISE HOLD       DIO feedback delays in ms\n"
    "  id LINE ADDR TEXT|-              the finder answer (- for none)\n"
    "  requests LINE ADDR               requests the module answered so far\n"
    "  outputs LINE ADDR                the outputs last written, and the frequency\n"
    "  (each module is reported once, \"line NAME: module ADDR asked\", when first asked)\n"
    "  quit                             end the program\n"
    "SIGTERM, SIGINT and SIGHUP end it as quit does.\n";

// The flush lets a program at the other end of a pipe see each path and reply as soon as it is
// printed.
void say(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

// Loads the configuration, opens the lines, prints their ports and then handles typed commands in
// the event loop, while ModuleSim answers the station on a thread of its own.
int main(int argc, char *argv[])
{
    // Before any thread, the standard-input reader's among them.
    QuitSignals::blockInAllThreads();
    QCoreApplication app(argc, argv);
    StandardError::takeQtMessages();
    QCoreApplication::setApplicationName(QStringLiteral("modulesim"));
    // SIGTERM, SIGINT and SIGHUP end it as "quit" does, its server or lines closed.
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &app, &QCoreApplication::quit);

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(description));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("config"), QStringLiteral("The configuration file."));
    parser.process(app);
    // Exactly one configuration file is expected; showHelp() prints the help and ends the program
    // with code 2.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    ModuleSim sim;
    QString error;
    // start() runs only when the configuration was read, and whichever step fails has filled in
    // error. Line pairs already opened are closed by sim's destructor on return.
    if (!sim.loadConfig(parser.positionalArguments().at(0), &error) || !sim.start(&error)) {
        StandardError::writeLine(QStringLiteral("modulesim: ") + error);
        return 1;
    }
    // The paths exist only after start(), which opens the pseudo-terminals.
    for (const QString &line : sim.lineNames())
        say(QStringLiteral("line %1 %2").arg(line, sim.slavePath(line)));

    // Standard input is read on a thread of its own; each line is handled on the main one.
    std::thread([&sim] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString text = QString::fromStdString(line);
            QMetaObject::invokeMethod(
                qApp,
                [&sim, text] {
                    // Handled here because ModuleSim::command() refuses lines of fewer than three
                    // words.
                    if (text.trimmed() == QLatin1String("quit")) {
                        QCoreApplication::quit();
                        return;
                    }
                    if (text.trimmed().isEmpty())
                        return;
                    QString reply;
                    // The result is not needed: reply is filled on success ("ok" or the data asked
                    // for) and on failure ("error: ...").
                    sim.command(text, &reply);
                    say(reply);
                },
                Qt::QueuedConnection);
        }
    }).detach();

    // Whoever runs the demo sees the lines come up: each module is reported once, when it
    // is first asked.
    QSet<QString> asked;
    // Declared after sim and asked, so it is destroyed before the objects its handler refers to.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&sim, &asked] {
        for (const QString &line : sim.lineNames()) {
            for (int address : sim.addresses(line)) {
                const QString key = QStringLiteral("%1 %2").arg(line).arg(address);
                // The key, such as "A 17", keeps a module from being reported twice. A silent
                // module is reported as well, since its requests are counted although it does not
                // answer.
                if (!asked.contains(key) && sim.requestCount(line, address) > 0) {
                    asked.insert(key);
                    say(QStringLiteral("line %1: module %2 asked").arg(line).arg(address));
                }
            }
        }
    });
    // The counters are polled, as the serving thread does not announce requests; a report can come
    // about half a second after the request.
    watch.start(500);

    const int result = app.exec();
    // Waits for the serving thread to finish and closes the pseudo-terminals before the result is
    // returned.
    sim.stop();
    return result;
}
