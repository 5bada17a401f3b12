#include "visual/vissimpleline.h"

#include "visual/viscontainer.h"

VisSimpleLine::VisSimpleLine(QObject *parent)
    : VisBase(parent)
    , m_widget(new VisSimpleLineWidget)
{
    setOwnedWidget(m_widget);
}

QPoint VisSimpleLine::pos() const
{
    return m_widget ? m_widget->pos() : QPoint();
}

QSize VisSimpleLine::size() const
{
    return m_widget ? m_widget->size() : QSize();
}

int VisSimpleLine::lineWidth() const
{
    return m_widget ? m_widget->lineWidth() : 1;
}

int VisSimpleLine::centerH() const
{
    return m_widget ? m_widget->centerH() : 0;
}

int VisSimpleLine::centerV() const
{
    return m_widget ? m_widget->centerV() : 0;
}

VisSimpleLine::Option VisSimpleLine::option() const
{
    return Option(m_widget ? m_widget->option() : 0);
}

QColor VisSimpleLine::lineColor() const
{
    return m_widget ? m_widget->lineColor() : QColor();
}

Qt::PenStyle VisSimpleLine::style() const
{
    return m_widget ? m_widget->penStyle() : Qt::SolidLine;
}

QColor VisSimpleLine::backgroundColor() const
{
    return m_widget ? m_widget->backgroundColor() : QColor();
}

bool VisSimpleLine::autoFillBackground() const
{
    return m_widget && m_widget->autoFillBackground();
}

void VisSimpleLine::setPos(QPoint pos)
{
    if (m_widget)
        m_widget->move(pos);
}

void VisSimpleLine::setSize(QSize size)
{
    if (m_widget)
        m_widget->resize(size);
}

void VisSimpleLine::setOption(int option)
{
    if (m_widget)
        m_widget->setOption(option);
}

void VisSimpleLine::setStyle(Qt::PenStyle style)
{
    if (m_widget)
        m_widget->setPenStyle(int(style));
}

void VisSimpleLine::setCenterH(int newCenterH)
{
    if (m_widget)
        m_widget->setCenterH(newCenterH);
}

void VisSimpleLine::setCenterV(int centerV)
{
    if (m_widget)
        m_widget->setCenterV(centerV);
}

void VisSimpleLine::setLineWidth(int width)
{
    if (m_widget)
        m_widget->setLineWidth(width);
}

void VisSimpleLine::setAutoFillBackground(bool on)
{
    if (!m_widget)
        return;
    m_widget->setAutoFillBackground(on);
    m_widget->update();
}

void VisSimpleLine::setBackgroundColor(QColor color)
{
    if (m_widget)
        m_widget->setBackgroundColor(color);
}

void VisSimpleLine::setLineColor(QColor color)
{
    if (m_widget)
        m_widget->setLineColor(color);
}

bool VisSimpleLine::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    auto *container = qobject_cast<VisContainer *>(parent);
    return container && !container->isStructural();
}

void VisSimpleLine::copyContentTo(Component *target)
{
    VisBase::copyContentTo(target);
    auto *copy = qobject_cast<VisSimpleLine *>(target);
    if (!copy)
        return;
    copy->setPos(pos());
    copy->setSize(size());
    copy->setLineWidth(lineWidth());
    copy->setCenterV(centerV());
    copy->setOption(int(option()));
    copy->setStyle(style());
    copy->setLineColor(lineColor());
    copy->setBackgroundColor(backgroundColor());
    copy->setAutoFillBackground(autoFillBackground());
}
