#include "visual/visrouteline.h"

#include "core/processcontroller.h"
#include "equipment/eqvarset.h"
#include "visual/viscontainer.h"

VisRouteLine::VisRouteLine(QObject *parent)
    : VisBase(parent)
    , m_widget(new VisRouteLineWdg)
{
    setOwnedWidget(m_widget);
    connect(m_widget, &VisRouteLineWdg::mouseRelease, this, &VisBase::activated);
}

QPoint VisRouteLine::pos() const
{
    return m_widget ? m_widget->pos() : QPoint();
}

QSize VisRouteLine::size() const
{
    return m_widget ? m_widget->size() : QSize();
}

QColor VisRouteLine::lineColor() const
{
    return m_widget ? m_widget->lineColor() : QColor();
}

int VisRouteLine::lineWidth() const
{
    return m_widget ? m_widget->lineWidth() : 1;
}

int VisRouteLine::centerV() const
{
    return m_widget ? m_widget->centerV() : 0;
}

VisRouteLine::Option VisRouteLine::option() const
{
    return Option(m_widget ? m_widget->option() : 0);
}

Qt::PenStyle VisRouteLine::style() const
{
    return m_widget ? m_widget->penStyle() : Qt::SolidLine;
}

QColor VisRouteLine::backgroundColor() const
{
    return m_widget ? m_widget->backgroundColor() : QColor();
}

bool VisRouteLine::autoFillBackground() const
{
    return m_widget && m_widget->autoFillBackground();
}

void VisRouteLine::setPos(QPoint pos)
{
    if (m_widget)
        m_widget->move(pos);
}

void VisRouteLine::setSize(QSize size)
{
    if (m_widget)
        m_widget->resize(size);
}

void VisRouteLine::show()
{
    if (m_widget)
        m_widget->show();
}

void VisRouteLine::hide()
{
    if (m_widget)
        m_widget->hide();
}

void VisRouteLine::setOption(int option)
{
    if (m_widget)
        m_widget->setOption(option);
}

void VisRouteLine::setStyle(Qt::PenStyle style)
{
    if (m_widget)
        m_widget->setPenStyle(int(style));
}

void VisRouteLine::setCenterV(int centerV)
{
    if (m_widget)
        m_widget->setCenterV(centerV);
}

void VisRouteLine::setLineWidth(int width)
{
    if (m_widget)
        m_widget->setLineWidth(width);
}

void VisRouteLine::setAutoFillBackground(bool on)
{
    if (!m_widget)
        return;
    m_widget->setAutoFillBackground(on);
    m_widget->update();
}

void VisRouteLine::setBackgroundColor(QColor color)
{
    if (m_widget)
        m_widget->setBackgroundColor(color);
}

void VisRouteLine::setLineColor(QColor color)
{
    if (m_widget)
        m_widget->setLineColor(color);
}

QVariant VisRouteLine::getVar(int idx)
{
    return m_varSet ? m_varSet->value(idx) : 0;
}

void VisRouteLine::refreshState()
{
    if (!m_widget)
        return;
    const int first = m_varSet ? m_varSet->value(0) : 0;
    const int second = m_varSet ? m_varSet->value(1) : 0;
    const QColor target = (first == m_work1 && second == m_work2) ? m_workColor : m_normColor;
    // Most lines keep their colour from one second to the next: no repaint for them.
    if (m_widget->lineColor() != target)
        m_widget->setLineColor(target);
}

void VisRouteLine::start(ProcessController *controller)
{
    if (controller)
        controller->registerRefresh(this);
    VisBase::start(controller);
    m_varSet = qobject_cast<EqVarSet *>(m_link.object());
}

bool VisRouteLine::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisContainer *>(parent) != nullptr;
}

void VisRouteLine::copyContentTo(Component *target)
{
    auto *copy = qobject_cast<VisRouteLine *>(target);
    if (!copy)
        return;
    copy->setWemLink(m_link);
    copy->setPos(pos());
    copy->setSize(size());
    copy->setLineWidth(lineWidth());
    copy->setCenterV(centerV());
    copy->setOption(int(option()));
    copy->setStyle(style());
    copy->setLineColor(lineColor());
    copy->setWorkColor(m_workColor);
    copy->setNormColor(m_normColor);
    copy->setBackgroundColor(backgroundColor());
    copy->setAutoFillBackground(autoFillBackground());
    copy->setStateNorm1(m_norm1);
    copy->setStateNorm2(m_norm2);
    copy->setStateWork1(m_work1);
    copy->setStateWork2(m_work2);
}
