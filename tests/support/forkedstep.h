#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// A step run in a child process of the test program, for a step that, where its repair is
// missing, crashes, runs out of memory or runs for minutes: then the test that asked
// fails, telling how the child ended, and the other tests go on. The child sends back the
// bytes the step returns. It may run for the given time and use the given memory above
// what the test program had at the fork; past either it ends (a memory request refused,
// or killed at the time). An exception out of the step ends it as a crash (SIGABRT).
//
// The step runs in a copy of the test program that has only the calling thread: it
// computes and returns, and checks nothing with QVERIFY or QCOMPARE (those would report
// in the child); the caller compares what came back.
class ForkedStep
{
public:
    // Threw: the step let an exception out, std::bad_alloc where a memory request was
    // refused; the child ends there rather than run the rest of the tests as a second
    // test program.
    enum Ending { Returned, Crashed, ExitedOtherwise, TimedOut, NotStarted, Threw };

    static ForkedStep run(const std::function<QByteArray()> &step, int timeoutMs = 60000,
                          qint64 extraMemory = qint64(1) << 30);

    Ending ending() const { return m_ending; }
    bool returned() const { return m_ending == Returned; }
    QByteArray output() const { return m_output; }
    // "returned", "killed by signal 11 (Segmentation fault)", "still running after 60 s",
    // "ended on an exception", for a failure message.
    QString description() const;

private:
    Ending m_ending = NotStarted;
    int m_code = 0; // the signal when Crashed, the exit code when ExitedOtherwise, errno when NotStarted
    int m_timeoutMs = 0;
    QByteArray m_output;
};
