/*
 * Judges one channel per call by replacing a reading that is still settling with the expected
 * value, so that it passes. The clocks and failure flags persist between calls, so reset comes
 * before the first check, and check must also run while a channel is undriven, because that is
 * what restarts its on clock.
 */
#include "providers/comm/inputchannelcheck.h"

#include <cstdlib>

InputChannelCheck::InputChannelCheck(Comparison comparison)
    : m_comparison(comparison)
{
}

void InputChannelCheck::reset(qint64 now)
{
    m_frequencyClock = now;
    m_onClock.fill(now);
    m_offClock.fill(now);
    m_failing.fill(false);
}

int InputChannelCheck::allowedDeviation(Comparison comparison, int frequency, int tolerance)
{
    if (comparison == Byte8)
        return tolerance;
    if (frequency == 400)
        return tolerance * 3;
    // With a tolerance of 1, readings from 934 to 966 pass here.
    if (frequency == 950)
        return tolerance * 16;
    return tolerance;
}

InputChannelCheck::Outcome InputChannelCheck::check(int c, bool bit, int frequency, int value, bool valid,
                                                    const Settings &settings, qint64 now)
{
    const size_t i = size_t(c);
    if (frequency != 0) {
        int actual;
        if (bit) {
            actual = m_comparison == Word16 ? (value & 0xFFFF) : (value & 0xFF);
        } else {
            m_onClock[i] = now;
            actual = frequency;
        }
        // Both the frequency and the drive must have stood long enough; an undriven channel has
        // just restarted its clock and passes here.
        if (now - m_frequencyClock < settings.frequencySettleMs || now - m_onClock[i] < settings.frequencySettleMs)
            actual = frequency;
        int expected = frequency;
        if (m_comparison == Byte8) {
            expected &= 0xFF;
            actual &= 0xFF;
        }
        if (std::abs(expected - actual) <= allowedDeviation(m_comparison, frequency, settings.tolerance)) {
            m_failing[i] = false;
            return Outcome();
        }
        return compare(c, expected, actual);
    }
    const int state = valid ? 1 : 0;
    if (bit) {
        m_offClock[i] = now;
        // A missing input counts as present until the output has been on for logicalSettleMs.
        const int actual = state == 0 && now - m_onClock[i] < settings.logicalSettleMs ? 1 : state;
        return compare(c, 1, actual);
    }
    m_onClock[i] = now;
    const int actual = state == 1 && now - m_offClock[i] < settings.logicalSettleMs ? 0 : state;
    return compare(c, 0, actual);
}

InputChannelCheck::Outcome InputChannelCheck::compare(int c, int expected, int actual)
{
    const bool fails = expected != actual;
    Outcome outcome;
    // Only the step from passing to failing counts as new.
    outcome.newFailure = fails && !m_failing[size_t(c)];
    outcome.expected = expected;
    outcome.actual = actual;
    m_failing[size_t(c)] = fails;
    return outcome;
}
