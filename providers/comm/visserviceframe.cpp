#include "providers/comm/visserviceframe.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "visual/viscontainer.h"

#include <QEvent>
#include <QFrame>
#include <QLayout>
#include <QScrollArea>

#include <climits>

VisServiceFrame::VisServiceFrame(QObject *parent)
    : VisBase(parent)
    , m_frame(new QFrame)
    , m_room(new QScrollArea)
{
    m_room->setFrameShape(QFrame::NoFrame);
    m_room->setWidgetResizable(true);
    m_room->setWidget(m_frame);
    m_size = m_room->size();
    m_madeSize = m_size;
    m_fitted = m_room->geometry();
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

namespace {

// One axis of the stored rectangle after the widget went from `fitted` to `now` (start and
// length), on a page that ends at `pageEnd`: a move carries the stored side along whole. A
// resize puts an end it moved where the widget has it, but an end that lies beyond the page
// shows at the page's edge (at the widget's start, when that too lies beyond): one left
// there, or moved only within the part the page cuts away, keeps its stored place. No
// resize makes the side shorter than the smallest the frame shows.
void follow(int fittedStart, int fittedLength, int nowStart, int nowLength, int pageEnd, int &start, int &length)
{
    if (nowLength != fittedLength) {
        const qint64 fittedEnd = qint64(fittedStart) + fittedLength;
        const qint64 nowEnd = qint64(nowStart) + nowLength;
        const qint64 storedEnd = qint64(start) + length;
        const bool endKept = storedEnd > fittedEnd ? nowEnd >= qMin<qint64>(fittedEnd, pageEnd) : nowEnd == fittedEnd;
        length = int(qBound<qint64>(VisServiceFrame::smallestSide, endKept ? storedEnd - nowStart : nowLength, INT_MAX));
    }
    start = nowStart;
}

} // namespace

QPoint VisServiceFrame::pos() const
{
    QPoint pos;
    QSize size;
    placed(pos, size);
    return pos;
}

void VisServiceFrame::setPos(QPoint pos)
{
    takeEdits();
    if (m_pos == pos)
        return;
    m_pos = pos;
    fitRoom();
    emit posChanged();
}

QSize VisServiceFrame::size() const
{
    QPoint pos;
    QSize size;
    placed(pos, size);
    return size;
}

void VisServiceFrame::setSize(QSize size)
{
    takeEdits();
    if (size.width() < smallestSide || size.height() < smallestSide) {
        const QSize asked = size;
        if (size.width() < smallestSide)
            size.setWidth(m_madeSize.width());
        if (size.height() < smallestSide)
            size.setHeight(m_madeSize.height());
        logWarning(QStringLiteral("%1: size %2 x %3 would hide the frame; it takes %4 x %5")
                       .arg(filetext::cut(fullName()))
                       .arg(asked.width())
                       .arg(asked.height())
                       .arg(size.width())
                       .arg(size.height()),
                   WEM_SENDER);
    }
    if (m_size == size)
        return;
    m_size = size;
    fitRoom();
    emit sizeChanged();
}

bool VisServiceFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_room) {
        switch (event->type()) {
        case QEvent::ParentChange:
            // The widget keeps its geometry through the change: what was done to it on the
            // page it leaves (out of sight, with no event yet) goes along.
            takeEdits();
            if (m_container)
                m_container->removeEventFilter(this);
            m_container = m_room->parentWidget();
            if (m_container)
                m_container->installEventFilter(this);
            m_fitted = m_room->geometry();
            fitRoom();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (m_container && !m_fitting)
                fitRoom();
            break;
        default:
            break;
        }
    } else if (watched == m_container && event->type() == QEvent::Resize) {
        fitRoom();
    }
    return VisBase::eventFilter(watched, event);
}

void VisServiceFrame::placed(QPoint &pos, QSize &size) const
{
    int x = m_pos.x();
    int y = m_pos.y();
    int width = m_size.width();
    int height = m_size.height();
    const QRect now = m_room->geometry();
    // Only on a page does the widget show the stored place: a window's is the desktop's,
    // and a page that lays its children out places them itself.
    if (m_container && !laidOut() && now != m_fitted) {
        follow(m_fitted.x(), m_fitted.width(), now.x(), now.width(), m_container->width(), x, width);
        follow(m_fitted.y(), m_fitted.height(), now.y(), now.height(), m_container->height(), y, height);
    }
    pos = QPoint(x, y);
    size = QSize(width, height);
}

bool VisServiceFrame::laidOut() const
{
    const QLayout *layout = m_container ? m_container->layout() : nullptr;
    return layout && layout->indexOf(m_room) >= 0;
}

void VisServiceFrame::takeEdits()
{
    QPoint pos;
    QSize size;
    placed(pos, size);
    m_fitted = m_room->geometry();
    const bool moved = pos != m_pos;
    const bool resized = size != m_size;
    m_pos = pos;
    m_size = size;
    if (moved)
        emit posChanged();
    if (resized)
        emit sizeChanged();
}

void VisServiceFrame::fitRoom()
{
    // A page resized after an edit cuts the edited rectangle, not the one before it.
    takeEdits();
    if (laidOut())
        return;
    QSize shown = m_size;
    if (m_container)
        shown = shown.boundedTo(
            QSize(qMax(0, m_container->width() - m_pos.x()), qMax(0, m_container->height() - m_pos.y())));
    m_fitting = true;
    m_room->setGeometry(QRect(m_pos, shown));
    m_fitting = false;
    m_fitted = m_room->geometry();
}
