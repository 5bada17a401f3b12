// heldstation <end bound ms> <journal host> hold|holdlog|run|attach
// heldstation <end bound ms> <journal host> query <database host> <database path>
//
// The station's end in small, for the quit signals' test: the signals watched as the
// station watches them (with the test's end bound), the station's last words, and a
// journal holding one record that its silent server never takes. It prints "ready" once
// set. With "hold" its GUI thread is then held in a call that never returns; "holdlog"
// holds it so too, and holds every thread but the GUI thread that writes to the log (a
// log on a stalled disk, which the last words of an end by force wait on); with "run"
// it runs its event loop, which a signal ends as it ends the station's, and ends as the
// station ends (with a shorter wait for the journal). "attach" and "query" run so too,
// with a worker of Qt's Firebird driver left at the end: one that attaches to the
// journal's silent server, or one that queries the database given over and over (with
// the login of the environment's WEM_FB_USER and WEM_FB_PASSWORD) until a query fails,
// which a server fallen silent holds inside the driver; it is "ready" once its first
// query has been answered.

#include "app/wemstartup.h"
#include "core/classlogger.h"
#include "core/quitsignals.h"
#include "core/wemclock.h"
#include "core/workerthreads.h"
#include "providers/db/journalwriter.h"
#include "providers/db/qtsqlworker.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

void sayReady()
{
    std::puts("ready");
    std::fflush(stdout);
}

void usage()
{
    std::fputs("usage: heldstation <end bound ms> <journal host> hold|holdlog|run|attach\n"
               "       heldstation <end bound ms> <journal host> query <database host> <database path>\n",
               stderr);
}

} // namespace

int main(int argc, char *argv[])
{
    QuitSignals::blockInAllThreads();
    QCoreApplication app(argc, argv);
    const QByteArray mode = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    const bool plain = argc == 4 && (mode == "hold" || mode == "holdlog" || mode == "run" || mode == "attach");
    if (!plain && !(argc == 6 && mode == "query")) {
        usage();
        return 2;
    }
    initClassLogger(QStringLiteral("./logs/"));
    if (mode == "holdlog") {
        QObject::connect(
            classLogger(), &ClassLogger::saveToLog, classLogger(),
            [](const QString &) {
                if (!WorkerThreads::onEventLoopThread()) {
                    for (;;)
                        ::pause();
                }
            },
            Qt::DirectConnection);
    }

    JournalWriter::Target target;
    target.host = QString::fromLocal8Bit(argv[2]);
    target.path = QStringLiteral("messages.fdb");
    JournalWriter journal(target, JournalWriter::Events());
    JournalWriter::Entry logout;
    logout.kind = JournalWriter::Entry::Kind::Text;
    logout.time = WemClock::now();
    logout.text = QStringLiteral("Выход из системы");
    logout.objectName = QStringLiteral("Оператор");
    logout.ruleText = logout.text;
    logout.tagText = logout.objectName;
    logout.sender = QStringLiteral("heldstation");
    journal.write(logout);

    WemStartup::setJournalLastWords(true);
    QuitSignals quitSignals(nullptr, std::atoi(argv[1]));
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &app, &QCoreApplication::quit);
    QtSqlWorker driver(nullptr, QStringLiteral("heldstation"));
    if (mode == "attach") {
        driver.switchOn(QtSqlWorker::Target{QStringLiteral("QIBASE"), target.host, target.path,
                                            QStringLiteral("SYSDBA"), QString()});
        driver.run(&app, [](QtSqlWorker::Session &) { return QVariant(true); }, nullptr);
    } else if (mode == "query") {
        driver.switchOn(QtSqlWorker::Target{QStringLiteral("QIBASE"), QString::fromLocal8Bit(argv[4]),
                                            QString::fromLocal8Bit(argv[5]), qEnvironmentVariable("WEM_FB_USER"),
                                            qEnvironmentVariable("WEM_FB_PASSWORD")});
        driver.run(
            &app,
            [](QtSqlWorker::Session &session) {
                for (bool answered = false;; answered = true) {
                    QSqlQuery query(session.database());
                    if (!session.run(query, QStringLiteral("SELECT 1 FROM RDB$DATABASE")) || !session.next(query))
                        return QVariant(answered);
                    if (!answered)
                        sayReady();
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            },
            nullptr);
    }

    if (mode != "query")
        sayReady();
    if (mode == "hold" || mode == "holdlog") {
        // The quit signals are blocked in every thread: nothing ends this wait.
        for (;;)
            ::pause();
    }
    const int code = QCoreApplication::exec();
    WemStartup::finish(code, 300);
    return code;
}
