#pragma once

#include <QFrame>
#include <QPalette>

#include <array>

class QGridLayout;

// The 64 channels of a module under test as two columns of small squares per group of 8:
// what the tester drives (the output) and what the module reports back (the input).
// Group g sits in columns 3g (labels), 3g+1 (outputs) and 3g+2 (inputs); bit i of the
// group in row 7 - i, so bit 0 is at the bottom. Before the first update the outputs show
// red and the inputs yellow; afterwards a set bit is yellow and a clear one light gray.
class TestIndicatorFrame : public QFrame
{
    Q_OBJECT
public:
    static constexpr int groups = 8;
    static constexpr int squareSize = 10;

    // A group above 7 changes nothing; only the low 8 bits count.
    void showOutputs(uint group, uint bits);

    QFrame *outputSquare(int channel) const { return m_outputs[size_t(channel)]; }
    QFrame *inputSquare(int channel) const { return m_inputs[size_t(channel)]; }

protected:
    // channelLabels: the rows read the channel number 8g + i + 1, else the bit number i + 1.
    TestIndicatorFrame(bool channelLabels, QWidget *parent);

    void showInputBit(int channel, bool on);

private:
    std::array<QFrame *, 64> m_outputs{};
    std::array<QFrame *, 64> m_inputs{};
    QPalette m_start;
    QPalette m_on;
    QPalette m_off;
};
