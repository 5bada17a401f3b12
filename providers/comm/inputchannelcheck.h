#pragma once

#include <QtGlobal>

#include <array>

// The channel check of the DAT and RKS testers: whether an input follows the output
// that drives it, with the settle times a real input needs. At a test frequency a driven
// channel must measure that frequency within the allowed deviation; at frequency 0 it
// must be valid exactly while driven. A channel that starts failing is reported once;
// after it has passed again a new failure is reported again.
class InputChannelCheck
{
public:
    enum Comparison {
        Word16, // DAT: 16-bit values; the deviation widens at 400 (x3) and 950 (x16)
        Byte8,  // RKS: the low bytes
    };
    struct Settings
    {
        int logicalSettleMs = 200;
        int frequencySettleMs = 1500;
        int tolerance = 1;
    };
    struct Outcome
    {
        bool newFailure = false;
        int expected = 0;
        int actual = 0;
    };

    explicit InputChannelCheck(Comparison comparison);

    // Every clock restarted, no channel failing.
    void reset(qint64 now);
    // A new test frequency was chosen.
    void restartFrequencyClock(qint64 now) { m_frequencyClock = now; }
    // Channel c (0 .. 63) driven by bit at frequency, reading value and valid.
    Outcome check(int c, bool bit, int frequency, int value, bool valid, const Settings &settings, qint64 now);
    bool failing(int c) const { return m_failing[size_t(c)]; }

    static int allowedDeviation(Comparison comparison, int frequency, int tolerance);

private:
    Outcome compare(int c, int expected, int actual);

    Comparison m_comparison;
    qint64 m_frequencyClock = 0;
    std::array<qint64, 64> m_onClock{};
    std::array<qint64, 64> m_offClock{};
    std::array<bool, 64> m_failing{};
};
