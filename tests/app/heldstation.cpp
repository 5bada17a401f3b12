// heldstation <end bound ms> <journal host> hold|run
//
// The station's end in small, for the quit signals' test: the signals watched as the
// station watches them (with the test's end bound), the station's last words, and a
// journal holding one record that its silent server never takes. It prints "ready" once
// set. With "hold" its GUI thread is then held in a call that never returns; with "run"
// it runs its event loop, which a signal ends as it ends the station's, the journal
// finished after it.

#include "app/wemstartup.h"
#include "core/classlogger.h"
#include "core/quitsignals.h"
#include "core/wemclock.h"
#include "providers/db/journalwriter.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QuitSignals::blockInAllThreads();
    QCoreApplication app(argc, argv);
    if (argc != 4 || (std::strcmp(argv[3], "hold") != 0 && std::strcmp(argv[3], "run") != 0)) {
        std::fputs("usage: heldstation <end bound ms> <journal host> hold|run\n", stderr);
        return 2;
    }
    initClassLogger(QStringLiteral("./logs/"));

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
    std::puts("ready");
    std::fflush(stdout);
    if (std::strcmp(argv[3], "hold") == 0) {
        // The quit signals are blocked in every thread: nothing ends this wait.
        for (;;)
            ::pause();
    }
    const int code = QCoreApplication::exec();
    JournalWriter::finishAll(300);
    WemStartup::setJournalLastWords(false);
    return code;
}
