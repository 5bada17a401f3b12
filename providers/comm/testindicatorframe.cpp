/*
 * Builds a grid of 64 output and 64 input squares once, then shows every later state by giving a
 * square one of the palettes prepared in the constructor. The squares are children of the frame,
 * so Qt deletes them with it and the arrays only refer to them.
 */
#include "providers/comm/testindicatorframe.h"

#include <QGridLayout>
#include <QLabel>

namespace {

QPalette testIndicatorPalette(const QPalette &base, Qt::GlobalColor color)
{
    QPalette palette = base;
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(color));
    return palette;
}

QFrame *testIndicatorSquare(QWidget *parent, const QPalette &palette)
{
    auto *square = new QFrame(parent);
    square->setMinimumSize(TestIndicatorFrame::squareSize, TestIndicatorFrame::squareSize);
    // Without auto fill a plain QFrame does not paint its Window brush, and the palette's colour
    // would not show.
    square->setAutoFillBackground(true);
    square->setPalette(palette);
    return square;
}

} // namespace

TestIndicatorFrame::TestIndicatorFrame(bool channelLabels, QWidget *parent)
    : QFrame(parent)
    , m_start(testIndicatorPalette(palette(), Qt::red))
    , m_on(testIndicatorPalette(palette(), Qt::yellow))
    , m_off(testIndicatorPalette(palette(), Qt::lightGray))
{
    auto *grid = new QGridLayout(this);
    for (int g = 0; g < groups; ++g) {
        for (int i = 0; i < 8; ++i) {
            const int channel = 8 * g + i;
            // Group 2, bit 3 gives channel 19 in row 4, columns 6 to 8.
            const int row = 7 - i;
            grid->addWidget(new QLabel(QString::number(channelLabels ? channel + 1 : i + 1), this), row, 3 * g);
            m_outputs[size_t(channel)] = testIndicatorSquare(this, m_start);
            m_inputs[size_t(channel)] = testIndicatorSquare(this, m_on);
            grid->addWidget(m_outputs[size_t(channel)], row, 3 * g + 1);
            grid->addWidget(m_inputs[size_t(channel)], row, 3 * g + 2);
        }
    }
}

void TestIndicatorFrame::showOutputs(uint group, uint bits)
{
    if (group >= uint(groups))
        return;
    for (int i = 0; i < 8; ++i)
        m_outputs[size_t(8 * group + i)]->setPalette(bits & (1u << i) ? m_on : m_off);
}

// The channel indexes the array unchecked: callers keep it within 0 to 63.
void TestIndicatorFrame::showInputBit(int channel, bool on)
{
    m_inputs[size_t(channel)]->setPalette(on ? m_on : m_off);
}
