/*
 * Shows an integer on a QLCDNumber laid inside a label and turns mouse releases and double clicks
 * into signals.
 */
#include "visual/lcdpanel.h"

#include <QHBoxLayout>
#include <QLCDNumber>

LCDPanel::LCDPanel(QWidget *parent)
    : QLabel(parent)
    , m_number(new QLCDNumber)
{
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_number);
    m_number->setSegmentStyle(QLCDNumber::Flat);
    m_number->display(123);
}

QString LCDPanel::colourName(const QColor &colour)
{
    return colour.isValid() ? colour.name() : QColor(Qt::black).name();
}

void LCDPanel::setColour(const QColor &colour, bool dark)
{
    m_number->setStyleSheet(QStringLiteral("background-color: %1;").arg(colourName(colour)));
    // QPalette derives its other roles from this button colour: black yields light text, white
    // yields dark, and the flat segments are drawn in that text colour.
    m_number->setPalette(QPalette(dark ? QColor(Qt::black) : QColor(Qt::white)));
}

void LCDPanel::updateValue(int ival)
{
    m_number->display(ival);
}

void LCDPanel::mouseReleaseEvent(QMouseEvent *)
{
    emit mouseRelease();
}

void LCDPanel::mouseDoubleClickEvent(QMouseEvent *)
{
    emit mouseDoubleClick();
}
