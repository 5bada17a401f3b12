#pragma once

#include <QTest>
#include <QVector>
#include <QtGlobal>
#include <limits>
#include <malloc.h>
#include <time.h>

// The processor time this thread has spent, in nanoseconds: what a step costs, whatever
// else the machine runs meanwhile.
inline qint64 threadCpuTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// How the processor time of one step grows from n to the factor times n: in proportion by
// the factor, as the square by its square. A factor of 8 (8 against 64) keeps the two
// apart where the step's cost in proportion is large beside what the square adds.
//
// What a ratio of two times of a millisecond measures is the machine: on a loaded machine
// such a step is slowed by the caches its neighbours took and by the pages it is given
// anew, the larger size more than the smaller. So a sample repeats its round until the
// steps have taken tens of milliseconds (or the rounds with what they do around the step
// a tenth of a second), both sizes are sampled twice in turn (n, the larger, n, the larger: a
// machine that grows busier meanwhile slows both), and the least time of a step in a
// sample is kept at each size, the least disturbed. Memory that a step frees stays with
// the process, so that a round does not pay for fresh pages from the system, whose cost
// follows the machine's load and not the step's work.
//
//     CpuTimeGrowth cpu(n, 3);
//     for (const int size : cpu.sizes()) {
//         ...set up at the size...
//         if (!cpu.measure(size, [&] { ...checks...; cpu.time([&] { step(); }); ...checks... }))
//             return;
//     }
//     const double growth = cpu.growth("clean-up", "parts");
//
// A round may run many times over: it must leave what its step works on as it found it,
// or change it alike at either size.
class CpuTimeGrowth
{
public:
    // The processor time of a sample's steps, and of its whole rounds, at least: a sample
    // ends on whichever comes first (in nanoseconds).
    static constexpr qint64 sampleTime = 30 * 1000 * 1000;
    static constexpr qint64 sampleRoundsTime = 100 * 1000 * 1000;
    // Rounds of a sample at most, where a round takes next to nothing.
    static constexpr int maxRepeats = 2000;
    // What the samples of a size take at a turn at most, from the second sample on: only
    // a step that grows as the square comes near it, and one sample shows it as well.
    static constexpr qint64 turnTime = qint64(10) * 1000 * 1000 * 1000;
    static constexpr int turns = 2;

    // Samples: `rounds` at each size in all, half of them at each turn.
    CpuTimeGrowth(int n, int rounds, int factor = 4)
        : m_n(n), m_samples(qMax(1, (rounds + turns - 1) / turns)), m_factor(factor)
    {
        // Freed memory is kept, not given back (up to the largest threshold the allocator
        // takes; a block beyond it comes from the system anyway).
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    }

    // n and the factor times n, in turn, twice: a test sets up and measures at each.
    QVector<int> sizes() const
    {
        QVector<int> sizes;
        for (int turn = 0; turn < turns; ++turn)
            sizes << m_n << m_factor * m_n;
        return sizes;
    }

    // Runs `round` at `size` (n or the larger), sample after sample. Each round times its
    // step through time() once and may check with QVERIFY and QCOMPARE around it; false
    // where a check failed, and the test function should return.
    template <typename Round>
    bool measure(int size, Round round)
    {
        const int at = size == m_n ? 0 : 1;
        qint64 turn = 0;
        for (int sample = 0; sample < m_samples && turn < turnTime; ++sample) {
            qint64 steps = 0;
            qint64 rounds = 0;
            int repeats = 0;
            do {
                const qint64 start = threadCpuTime();
                m_spent = -1;
                round();
                rounds += threadCpuTime() - start;
                if (QTest::currentTestFailed())
                    return false;
                if (m_spent < 0) {
                    QTest::qFail("the round timed no step", __FILE__, __LINE__);
                    return false;
                }
                steps += m_spent;
                ++repeats;
            } while (steps < sampleTime && rounds < sampleRoundsTime && repeats < maxRepeats);
            turn += rounds;
            const qint64 each = steps / repeats;
            if (m_cost[at] < 0 || each < m_cost[at]) {
                m_cost[at] = each;
                m_repeats[at] = repeats;
            }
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
    // "<what> of n <unit>: … ms a step in a sample of … rounds, of 8n <unit>: …, growth …".
    double growth(const char *what, const char *unit) const
    {
        if (m_cost[0] < 0 || m_cost[1] < 0) {
            QTest::qFail("a size was not measured", __FILE__, __LINE__);
            return std::numeric_limits<double>::infinity();
        }
        const double growth = double(m_cost[1]) / double(qMax<qint64>(m_cost[0], 1));
        qInfo("%s of %d %s: %.3f ms a step in a sample of %d rounds, of %d %s: %.3f ms a step in a sample of %d "
              "rounds, growth %.1f",
              what, m_n, unit, m_cost[0] / 1e6, m_repeats[0], m_factor * m_n, unit, m_cost[1] / 1e6, m_repeats[1],
              growth);
        return growth;
    }

private:
    const int m_n;
    const int m_samples;
    const int m_factor;
    qint64 m_cost[2] = {-1, -1};
    int m_repeats[2] = {0, 0};
    qint64 m_spent = -1;
};
