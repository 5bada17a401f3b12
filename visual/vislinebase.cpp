/*
 * Gives line visuals a shared set of properties by forwarding them to one line widget. The widget
 * is passed in at construction and handed to the base as the owned widget, while a guarded pointer
 * here serves the accessors. If the widget is gone, getters return defaults and setters do
 * nothing. copyFigureTo builds on these accessors to transfer the whole appearance.
 */
#include "visual/vislinebase.h"

VisLineBase::VisLineBase(VisSimpleLineWidget *widget, QObject *parent)
    : VisBase(parent)
    , m_figure(widget)
{
    setOwnedWidget(widget);
}

QPoint VisLineBase::pos() const
{
    return m_figure ? m_figure->pos() : QPoint();
}

QSize VisLineBase::size() const
{
    return m_figure ? m_figure->size() : QSize();
}

int VisLineBase::lineWidth() const
{
    // The fallback is 1, not 0, so a lost widget still reports a drawable width.
    return m_figure ? m_figure->lineWidth() : 1;
}

int VisLineBase::centerV() const
{
    return m_figure ? m_figure->centerV() : 0;
}

VisLineBase::Option VisLineBase::option() const
{
    // The widget keeps the option as a plain integer, so it is cast back to the enumeration here,
    // with 0 as the fallback.
    return Option(m_figure ? m_figure->option() : 0);
}

QColor VisLineBase::lineColor() const
{
    return m_figure ? m_figure->lineColor() : QColor();
}

Qt::PenStyle VisLineBase::style() const
{
    return m_figure ? m_figure->penStyle() : Qt::SolidLine;
}

QColor VisLineBase::backgroundColor() const
{
    return m_figure ? m_figure->backgroundColor() : QColor();
}

bool VisLineBase::autoFillBackground() const
{
    return m_figure && m_figure->autoFillBackground();
}

void VisLineBase::setPos(QPoint pos)
{
    if (m_figure)
        m_figure->move(pos);
}

void VisLineBase::setSize(QSize size)
{
    if (m_figure)
        m_figure->resize(size);
}

void VisLineBase::setOption(int option)
{
    if (m_figure)
        m_figure->setOption(option);
}

void VisLineBase::setStyle(Qt::PenStyle style)
{
    if (m_figure)
        m_figure->setPenStyle(int(style));
}

void VisLineBase::setCenterV(int centerV)
{
    if (m_figure)
        m_figure->setCenterV(centerV);
}

void VisLineBase::setLineWidth(int width)
{
    if (m_figure)
        m_figure->setLineWidth(width);
}

void VisLineBase::setAutoFillBackground(bool on)
{
    if (!m_figure)
        return;
    m_figure->setAutoFillBackground(on);
    m_figure->update();
}

void VisLineBase::setBackgroundColor(QColor color)
{
    if (m_figure)
        m_figure->setBackgroundColor(color);
}

void VisLineBase::setLineColor(QColor color)
{
    if (m_figure)
        m_figure->setLineColor(color);
}

// The target must not be null, as it is used unchecked. If this line's own widget is gone, the
// target receives the getters' defaults, such as width 1 and a solid pen; if the target's is gone,
// nothing changes.
void VisLineBase::copyFigureTo(VisLineBase *target) const
{
    target->setPos(pos());
    target->setSize(size());
    target->setLineWidth(lineWidth());
    target->setCenterV(centerV());
    target->setOption(int(option()));
    target->setStyle(style());
    target->setLineColor(lineColor());
    target->setBackgroundColor(backgroundColor());
    target->setAutoFillBackground(autoFillBackground());
}
