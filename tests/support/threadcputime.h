#pragma once

#include <QTest>
#include <QVector>
#include <QtGlobal>
#include <time.h>

// The processor time this thread has spent, in nanoseconds: what a step costs, whatever
// else the machine runs meanwhile.
inline qint64 threadCpuTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// How the processor time of one step grows from n to 4n: in proportion four times, as the
// square sixteen. At each size it keeps the least of a few rounds, the one least disturbed.
// A factor of 8 (8 against 64) keeps the two apart where a busy machine blurs one size's
// time, or where the step's cost in proportion is large beside what the square adds.
//
//     CpuTimeGrowth cpu(n, 3);
//     for (const int size : cpu.sizes()) {
//         ...set up at the size...
//         if (!cpu.measure(size, [&] { ...checks...; cpu.time([&] { step(); }); ...checks... }))
//             return;
//     }
//     const double growth = cpu.growth("clean-up", "parts");
class CpuTimeGrowth
{
public:
    CpuTimeGrowth(int n, int rounds, int factor = 4) : m_n(n), m_rounds(rounds), m_factor(factor) {}

    // n, then the factor times n (4n unless given).
    QVector<int> sizes() const { return {m_n, m_factor * m_n}; }

    // Runs `round` the given number of times at `size` (n or the larger). Each round times
    // its step through time() once and may check with QVERIFY and QCOMPARE around it; false
    // where a check failed, and the test function should return.
    template <typename Round>
    bool measure(int size, Round round)
    {
        qint64 &least = m_cost[size == m_n ? 0 : 1];
        for (int i = 0; i < m_rounds; ++i) {
            m_spent = -1;
            round();
            if (QTest::currentTestFailed())
                return false;
            if (m_spent < 0) {
                QTest::qFail("the round timed no step", __FILE__, __LINE__);
                return false;
            }
            least = i == 0 ? m_spent : qMin(least, m_spent);
        }
        return true;
    }

    // Measures `step` alone, within a round.
    template <typename Step>
    void time(Step step)
    {
        const qint64 start = threadCpuTime();
        step();
        m_spent = threadCpuTime() - start;
    }

    // How many times the least time at the larger size is that at n; logged as
    // "<what> of n <unit>: … ms, of 4n <unit>: … ms, growth …".
    double growth(const char *what, const char *unit) const
    {
        const double growth = double(m_cost[1]) / double(qMax<qint64>(m_cost[0], 1));
        qInfo("%s of %d %s: %.1f ms, of %d %s: %.1f ms, growth %.1f", what, m_n, unit, m_cost[0] / 1e6, m_factor * m_n,
              unit, m_cost[1] / 1e6, growth);
        return growth;
    }

private:
    const int m_n;
    const int m_rounds;
    const int m_factor;
    qint64 m_cost[2] = {0, 0};
    qint64 m_spent = -1;
};
