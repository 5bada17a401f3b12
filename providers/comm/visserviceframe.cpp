#include "providers/comm/visserviceframe.h"

#include "visual/viscontainer.h"

#include <QFrame>

VisServiceFrame::VisServiceFrame(QObject *parent)
    : VisBase(parent)
    , m_frame(new QFrame)
{
    setOwnedWidget(m_frame);
}

QWidget *VisServiceFrame::widget()
{
    return m_frame;
}

bool VisServiceFrame::canBeChildOf(Component *parent, int)
{
    return qobject_cast<VisContainer *>(parent) != nullptr;
}

QPoint VisServiceFrame::pos() const
{
    return m_frame->pos();
}

void VisServiceFrame::setPos(QPoint pos)
{
    if (m_frame->pos() == pos)
        return;
    m_frame->move(pos);
    emit posChanged();
}

QSize VisServiceFrame::size() const
{
    return m_frame->size();
}

void VisServiceFrame::setSize(QSize size)
{
    if (m_frame->size() == size)
        return;
    m_frame->resize(size);
    emit sizeChanged();
}
