#include "providers/comm/visserviceframe.h"

#include "visual/viscontainer.h"

#include <QEvent>
#include <QFrame>
#include <QScrollArea>

VisServiceFrame::VisServiceFrame(QObject *parent)
    : VisBase(parent)
    , m_frame(new QFrame)
    , m_room(new QScrollArea)
{
    m_room->setFrameShape(QFrame::NoFrame);
    m_room->setWidgetResizable(true);
    m_room->setWidget(m_frame);
    m_size = m_room->size();
    // Projects made for a wider screen place the frame beyond the edge of the page: it is
    // cut to the page's room, and follows the page as it is resized.
    m_room->installEventFilter(this);
    setOwnedWidget(m_room);
}

QWidget *VisServiceFrame::widget()
{
    return m_room;
}

bool VisServiceFrame::canBeChildOf(Component *parent, int)
{
    return qobject_cast<VisContainer *>(parent) != nullptr;
}

QPoint VisServiceFrame::pos() const
{
    return m_pos;
}

void VisServiceFrame::setPos(QPoint pos)
{
    if (m_pos == pos)
        return;
    m_pos = pos;
    fitRoom();
    emit posChanged();
}

QSize VisServiceFrame::size() const
{
    return m_size;
}

void VisServiceFrame::setSize(QSize size)
{
    if (m_size == size)
        return;
    m_size = size;
    fitRoom();
    emit sizeChanged();
}

bool VisServiceFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_room && event->type() == QEvent::ParentChange) {
        if (m_container)
            m_container->removeEventFilter(this);
        m_container = m_room->parentWidget();
        if (m_container)
            m_container->installEventFilter(this);
        fitRoom();
    } else if (watched == m_container && event->type() == QEvent::Resize) {
        fitRoom();
    }
    return VisBase::eventFilter(watched, event);
}

void VisServiceFrame::fitRoom()
{
    QSize shown = m_size;
    if (const QWidget *container = m_room->parentWidget())
        shown = shown.boundedTo(
            QSize(qMax(0, container->width() - m_pos.x()), qMax(0, container->height() - m_pos.y())));
    m_room->setGeometry(QRect(m_pos, shown));
}
