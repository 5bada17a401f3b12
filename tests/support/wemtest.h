#pragma once

// Shared set-up of every test program: offscreen platform, a fresh temporary working
// folder, the virtual clock, and modal windows that fail the test unless a test
// answers them (see ModalScript).

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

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
