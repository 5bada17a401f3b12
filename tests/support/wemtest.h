#pragma once

// Shared set-up of every test program: offscreen platform, a fresh temporary working
// folder, the virtual clock, and modal windows that fail the test unless a test
// answers them (see ModalScript).

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace wemtest {

// Prepares the process before QApplication exists.
void initProcess();
// Prepares it once the application object exists: temporary working folder,
// test clock, default answerer for modal windows.
void initApplication();
// Makes every modal window that no ModalScript answers fail the running test.
void failUnansweredModals();
// The temporary working folder of this test program.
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
