#pragma once

#include <QList>
#include <QtGlobal>

#include <array>

// The check of the output and input module tester: every input wired back from its own
// output must follow it, coming within the rise time after the output switched on and
// going within the hold time after it switched off.
class FeedbackCheck
{
public:
    struct Failure
    {
        int channel = 0; // 0 .. 7 within the group
        int output = 0;
        int input = 0;
        qint64 offMs = 0; // how long the output has been off (its off clock)
        qint64 onMs = 0;  // how long it has been on
    };

    void reset(qint64 now);
    // Group e (0 .. 7) with its output and input bytes; the failing channels in order.
    QList<Failure> checkGroup(int e, quint8 out, quint8 in, int holdMs, int riseMs, qint64 now);

private:
    std::array<qint64, 64> m_onClock{};  // restarted while the output is 0
    std::array<qint64, 64> m_offClock{}; // restarted while the output is 1
};
