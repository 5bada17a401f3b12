/*
 * Shows a light as a small box of one colour, blue when made and black after a refresh. The
 * position is kept in the box alone.
 */
#include "app/acsvetofor.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace {
const QSize boxSize(30, 20);
}

AcSvetofor::AcSvetofor(QObject *parent)
    : Component(parent)
    , m_box(new QWidget)
{
    m_box->setFixedSize(boxSize);
    // paint() changes only the palette; the colour shows because the box fills its own background.
    m_box->setAutoFillBackground(true);
    paint(Qt::blue);
}

AcSvetofor::~AcSvetofor()
{
    // The box was made without a parent, so it is deleted here.
    delete m_box;
}

int AcSvetofor::x() const
{
    return m_box->x();
}

void AcSvetofor::setX(int x)
{
    m_box->move(x, m_box->y());
}

int AcSvetofor::y() const
{
    return m_box->y();
}

void AcSvetofor::setY(int y)
{
    m_box->move(m_box->x(), y);
}

void AcSvetofor::start(ProcessController *controller)
{
    Q_UNUSED(controller)
    m_tagIndex = -1;
    m_phase = 0;
    m_calls = 0;
}

void AcSvetofor::refreshState()
{
    ++m_calls;
    // No state source is bound to the light: the phases would only step while one is.
    m_tagIndex = -1;
    m_phase = 0;
    m_calls = 0;
    paint(Qt::black);
    m_phase = 1;
}

void AcSvetofor::paint(const QColor &colour)
{
    QPalette palette = m_box->palette();
    palette.setBrush(QPalette::All, QPalette::Window, colour);
    m_box->setPalette(palette);
}
