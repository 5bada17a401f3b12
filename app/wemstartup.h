#pragma once

#include <QString>

class MainWindow;

// The program from its entry to the end of its event loop; main() only calls run().
class WemStartup
{
public:
    // Creates the application object (which takes Qt's own options, such as
    // "-platform offscreen", out of argv before the program reads its options), reads
    // the command line, builds the main window, applies "./style.qss", hands over the
    // project path and the switches, and runs the event loop; returns its exit code.
    static int run(int &argc, char **argv);

    // The station's last words should a quit signal have to end it by force (its GUI
    // thread held past the end bound, see QuitSignals): the journal's records not written
    // yet, to the log and to standard error. Off once the journal has been finished, before
    // the program's static objects go.
    static void setJournalLastWords(bool on);

    // The station's end once its window has gone, while the application object still
    // lives: the logout and the last operator actions are given journalWaitMs for a
    // message server that may have fallen silent, then what is unwritten is told in the
    // log and on standard error; the workers are given what is left of the end's one
    // bound (WorkerThreads::exitWaitLeftMs), and one left inside a client library ends the
    // process here with code (WorkerThreads::finish). Returns when the program may go on
    // to its normal exit.
    static void finish(int code, int journalWaitMs);

    // Shows the window and runs the event loop until the program ends: told by a quit
    // signal (endWork), or when the window has nothing left to show, which ends it the
    // same way. Returns the loop's exit code once the projects that ended are deleted.
    static int exec(MainWindow &window);

    // Sets the style sheet file as the application's style sheet: its bytes up to the
    // first zero byte, as Latin-1. A missing file changes nothing; one that cannot be
    // read is ignored with a log line. True when a sheet was applied.
    static bool applyStyleSheet(const QString &path);

    // Installs Qt's own Russian translation ("qtbase_ru" of Qt's translations folder), so
    // that the standard buttons and dialogs of Qt read in Russian like the rest of the
    // program; the locale, and with it the number format, stays as it is. False when
    // the translation is not installed on this machine: Qt's texts then stay English.
    static bool loadQtTranslation();
};
