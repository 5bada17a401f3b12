#pragma once

// Shared set-up of every test program: offscreen platform, a fresh temporary working
// folder, the virtual clock, and modal windows that fail the test unless a test
// answers them (see ModalScript). The folder goes when the program ends, whatever its
// tests' verdict (a crash leaves it); what is to be kept is written elsewhere, as with
// WEM_SCREENSHOT_DIR, which a relative path takes from where the program was started.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace wemtest {

// Prepares the process before QApplication exists, in the folder it was started in: makes
// its temporary working folder (removed as the program ends, also through exit()), which
// holds its settings folder too.
void initProcess();
// Prepares it once the application object exists: enters the temporary working folder
// (removed as the application object goes), test clock, default answerer for modal windows.
void initApplication();
// Makes every modal window that no ModalScript answers fail the running test.
void failUnansweredModals();
// The temporary working folder of this test program; in one that QTEST_MAIN starts (no
// initProcess), a temporary folder of its own all the same, made at the first call.
QString workDir();
// Waits in real time, processing events, until done() answers true or ms pass; for the
// work of other threads (a database attach, a client's cycle) while the test clock
// stands still. False on the timeout.
bool waitUntil(const std::function<bool()> &done, int ms = 30000);

} // namespace wemtest

#define WEM_TEST_MAIN(TestObject)                                   \
    int main(int argc, char *argv[])                                \
    {                                                               \
        wemtest::initProcess();                                     \
        QApplication app(argc, argv);                               \
        app.setAttribute(Qt::AA_Use96Dpi, true);                    \
        wemtest::initApplication();                                 \
        TestObject tc;                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                  \
        return QTest::qExec(&tc, argc, argv);                       \
    }
