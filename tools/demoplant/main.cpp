// wemdemoplant: the demo's plant on a KvBus simulator. See --help.

#include "tools/demoplant/demoarchive.h"
#include "tools/demoplant/demoplant.h"
#include "core/quitsignals.h"
#include "core/standarderror.h"
#include "tools/kvbussim/kvbussimserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Shown by --help. The start line and the commands described here repeat what main prints and
// accepts, so a change to one needs the same change in the other.
const char *const description =
    "Serves a tag table on 127.0.0.1 through the KvBus protocol and runs a small plant\n"
    "on it: machines (<path>.MCHB_<name>_Sost, _Plata, _Control) start and stop on the\n"
    "station's manual commands, raise and reset alarms on request and now and then trip\n"
    "by themselves; sensors (<path>.MDTA_<name>_Value) drift around their starting\n"
    "value; bells (tags named <path>.Zvonok) ring for a while and fall back to 0.\n"
    "\n"
    "With --archive the plant keeps a tag archive (the station's tag database): a day of\n"
    "made-up history of its machines and sensors on start, then its values every\n"
    "--archive-every seconds while it runs.\n"
    "\n"
    "On start one line is printed: \"wemdemoplant: listening on 127.0.0.1:<port>\".\n"
    "\n"
    "Commands on standard input, one per line:\n"
    "  trip MACHINE   trip a machine now (its tag base, e.g. Line1.MCHB_N1)\n"
    "  list           print the machines, sensors and bells found\n"
    "  quit           end the program\n"
    "SIGTERM, SIGINT and SIGHUP end it as quit does, the archive closed.\n";

// Flushes after each line, since stdout to a pipe is buffered in blocks and a program waiting for
// the start line would not see it in time.
void print(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before anything that may start a thread, because a new thread inherits the
    // signal mask of the one that creates it.
    QuitSignals::blockInAllThreads();
    QCoreApplication app(argc, argv);
    StandardError::takeQtMessages();
    // The archive's engine must not take SIGTERM and SIGINT for itself: the plant ends
    // through the end of main, which closes the archive and the server.
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &app, [](int number) {
        print(QStringLiteral("wemdemoplant: signal %1, ending").arg(number));
        // Only leaves the event loop; the closing work is done after exec() returns, the same way
        // as for the quit command.
        QCoreApplication::quit();
    });
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(description));
    parser.addHelpOption();
    const QCommandLineOption tagsOption(QStringLiteral("tags"), QStringLiteral("Tag table file."),
                                        QStringLiteral("file"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port (0: any free one)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption alarmOption(QStringLiteral("alarm-every"),
                                         QStringLiteral("Mean seconds between trips (0: never)."),
                                         QStringLiteral("seconds"), QStringLiteral("120"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed of the plant's chance."),
                                        QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption archiveOption(QStringLiteral("archive"),
                                           QStringLiteral("Tag archive database to keep (embedded)."),
                                           QStringLiteral("file"));
    const QCommandLineOption archiveEveryOption(QStringLiteral("archive-every"),
                                                QStringLiteral("Seconds between archive rows."),
                                                QStringLiteral("seconds"), QStringLiteral("2"));
    parser.addOptions({tagsOption, portOption, alarmOption, seedOption, archiveOption, archiveEveryOption});
    // Ends the program itself for --help and for unknown options, so nothing below runs in those
    // cases.
    parser.process(app);

    KvBusSimServer sim;
    if (!parser.isSet(tagsOption)) {
        StandardError::writeLine(QStringLiteral("wemdemoplant: --tags is required"));
        // A missing option returns 2, while a table that does not load or a port that cannot be
        // opened returns 1.
        return 2;
    }
    QString error;
    if (!sim.loadTable(parser.value(tagsOption), &error)) {
        StandardError::writeLine(QStringLiteral("wemdemoplant: ") + error);
        return 1;
    }
    DemoPlant::Options options;
    // Text that is not a number converts to 0, which turns trips off.
    options.alarmEveryMs = parser.value(alarmOption).toInt() * 1000;
    options.seed = parser.value(seedOption).toUInt();
    DemoPlant plant(sim, options);
    // Runs before the server starts, so the sensors' starting values come from the table and not
    // from something a client has written.
    plant.scan();

    const int port = sim.start(parser.value(portOption).toInt());
    if (port <= 0) {
        StandardError::writeLine(QStringLiteral("wemdemoplant: cannot listen on port ") + parser.value(portOption));
        return 1;
    }
    // Prints the port that start() returned, not the one asked for: with the default of 0 this
    // line is where a caller learns it.
    print(QStringLiteral("wemdemoplant: listening on 127.0.0.1:%1").arg(port));

    QElapsedTimer clock;
    clock.start();
    QTimer timer;
    // restart() returns the time since the last call and begins the next span at once, so late
    // ticks lose nothing: a tick after 350 ms advances the plant by 350 ms, not by 200.
    QObject::connect(&timer, &QTimer::timeout, [&] { plant.step(int(clock.restart())); });
    timer.start(200);

    // The archive starts once the plant listens: its history takes a few seconds.
    std::unique_ptr<DemoArchive> archive;
    // Declared out here, like the archive pointer, because the callbacks below use both by
    // reference long after this block is left.
    QTimer archiveTimer;
    if (parser.isSet(archiveOption)) {
        const QStringList archived = DemoArchive::archivedTags(plant.machines(), plant.sensors());
        // Keeps its own copy of the tag list and reads the simulator afresh on each call, so every
        // archive row gets the values of its moment.
        auto currentValues = [&sim, archived] {
            QHash<QString, int> values;
            for (const QString &tag : archived)
                values.insert(tag, sim.valueOf(tag).toInt());
            return values;
        };
        // Runs from the event loop once exec() has begun. The list and the reader are copied
        // because they are gone by then, while the rest belongs to main. Opening holds up the
        // loop, so the first plant step afterwards covers the whole pause.
        QTimer::singleShot(0, [&, archived, currentValues] {
            archive.reset(new DemoArchive(QString(), parser.value(archiveOption)));
            if (!archive->open(archived, currentValues(), QDateTime::currentDateTime())) {
                StandardError::writeLine(QStringLiteral("wemdemoplant: archive: ") + archive->errorText());
                // The plant goes on without an archive: the pointer is empty again and the timer
                // below is not started.
                archive.reset();
                return;
            }
            print(QStringLiteral("wemdemoplant: archive of %1 tags, %2 rows of history")
                      .arg(archived.size())
                      .arg(archive->historyRows()));
            QObject::connect(&archiveTimer, &QTimer::timeout, [&, currentValues] {
                // A failed row is reported and the timer keeps running, so the next interval tries
                // again.
                if (archive && !archive->append(currentValues(), QDateTime::currentDateTime()))
                    StandardError::writeLine(QStringLiteral("wemdemoplant: archive: ") + archive->errorText());
            });
            // At least one second: an interval of 0, which text that is not a number would give,
            // makes a QTimer fire on every pass of the event loop.
            archiveTimer.start(qMax(1, parser.value(archiveEveryOption).toInt()) * 1000);
        });
    }

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QTextStream in(stdin);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        const QString line = in.readLine();
        if (line.isNull()) { // end of input: keep serving until killed
            // At its end the input stays readable, so an enabled notifier would fire again and
            // again and keep the processor busy.
            input.setEnabled(false);
            return;
        }
        // Runs of blanks count as one, so extra spaces between "trip" and the machine do not
        // change the number of words. "trip" without a machine, or with two, ends up as an unknown
        // command.
        const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            return;
        if (words.at(0) == QLatin1String("quit")) {
            app.quit();
        } else if (words.at(0) == QLatin1String("list")) {
            for (const QString &m : plant.machines())
                print(QStringLiteral("machine %1").arg(m));
            for (const QString &s : plant.sensors())
                print(QStringLiteral("sensor %1").arg(s));
            for (const QString &b : plant.bells())
                print(QStringLiteral("bell %1").arg(b));
        } else if (words.at(0) == QLatin1String("trip") && words.size() == 2) {
            // The name has to equal the tag base exactly as "list" prints it.
            print(plant.trip(words.at(1)) ? QStringLiteral("tripped %1").arg(words.at(1))
                                          : QStringLiteral("no machine %1").arg(words.at(1)));
        } else {
            print(QStringLiteral("unknown command: %1").arg(line));
        }
    });
    const int rc = app.exec();
    // The timer stops before the archive goes, and the archive closes before the server does. The
    // last line is printed when all of that is done, so a caller can take it as the sign that the
    // archive is closed.
    archiveTimer.stop();
    archive.reset();
    sim.stop();
    print(QStringLiteral("wemdemoplant: ended"));
    return rc;
}
