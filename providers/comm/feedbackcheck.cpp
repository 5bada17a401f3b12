/*
 * Judges each output against its feedback input, allowing a disagreement for a limited time after
 * the output switches. The clocks hold when an output was last seen on and off, so reset has to
 * set them before the first check.
 */
#include "providers/comm/feedbackcheck.h"

void FeedbackCheck::reset(qint64 now)
{
    m_onClock.fill(now);
    m_offClock.fill(now);
}

QList<FeedbackCheck::Failure> FeedbackCheck::checkGroup(int e, quint8 out, quint8 in, int holdMs, int riseMs,
                                                        qint64 now)
{
    QList<Failure> failures;
    for (int k = 0; k < 8; ++k) {
        const size_t c = size_t(8 * e + k);
        const int o = (out >> k) & 1;
        const int i = (in >> k) & 1;
        if (o == 0)
            m_onClock[c] = now;
        else
            m_offClock[c] = now;
        bool passes;
        // With holdMs 200, an input still on 150 ms after the output was last seen on passes; at
        // 200 ms it fails.
        if (o == 0 && i == 1)
            passes = now - m_offClock[c] < holdMs;
        else if (o == 1 && i == 0)
            passes = now - m_onClock[c] < riseMs;
        else
            passes = i == o;
        if (!passes)
            failures.append(Failure{k, o, i, now - m_offClock[c], now - m_onClock[c]});
    }
    return failures;
}
