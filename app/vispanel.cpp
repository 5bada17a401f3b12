/*
 * Backs a panel visual with a real frame widget: position, size, shadow, shape and colour are read
 * from and written to the frame, while the two size limits are also kept as requested. A mouse
 * release on the frame becomes the panel's own activated signal. Child visuals are entered in the
 * component tree by the base container, and their widgets are then put on the same frame.
 */
#include "app/vispanel.h"

#include <QPalette>

VisPanelWidget::VisPanelWidget(QWidget *parent)
    : QFrame(parent)
{
}

// The event stays accepted, so a release on an inner panel does not travel on to the panel around
// it. The button is not checked: any of them activates the panel.
void VisPanelWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // The frame's own release handling is deliberately skipped: the click belongs to
    // the panel.
    Q_UNUSED(event)
    emit activated();
}

VisPanel::VisPanel(QObject *parent)
    : VisContainer(parent)
    , m_frame(new VisPanelWidget)
{
    setOwnedWidget(m_frame);
    setColor(QColor(Qt::darkCyan));
    // Without this the frame would not paint the Window brush that setColor fills, and the colour
    // would not show.
    m_frame->setAutoFillBackground(true);
    m_frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_frame->resize(40, 30);
    setObjectName(QStringLiteral("VisPanel"));
    connect(m_frame, &VisPanelWidget::activated, this, &VisBase::activated);
    m_minimumSize = m_frame->minimumSize();
    m_maximumSize = m_frame->maximumSize();
}

VisPanel::VisPanel()
    : VisPanel(nullptr)
{
}

VisPanel::~VisPanel()
{
    // The children's widgets lie on the frame: they go first.
    deleteChildren();
}

QPoint VisPanel::pos() const
{
    return m_frame->pos();
}

QSize VisPanel::size() const
{
    return m_frame->geometry().size();
}

QSize VisPanel::minimumSize() const
{
    return m_minimumSize;
}

QSize VisPanel::maximumSize() const
{
    return m_maximumSize;
}

QFrame::Shadow VisPanel::shadow() const
{
    return m_frame->frameShadow();
}

QFrame::Shape VisPanel::shape() const
{
    return m_frame->frameShape();
}

QColor VisPanel::color() const
{
    return m_frame->palette().brush(QPalette::Window).color();
}

void VisPanel::showMe()
{
    VisContainer::showMe();
}

void VisPanel::setPos(QPoint pos)
{
    m_frame->move(pos);
}

void VisPanel::setSize(QSize size)
{
    m_frame->resize(size);
}

void VisPanel::setMinimumSize(QSize size)
{
    m_minimumSize = size;
    // The getter returns the stored size, so a limit the widget can't show as given still survives
    // being read and written back.
    m_frame->setMinimumSize(shownMinimumSize(size));
}

void VisPanel::setMaximumSize(QSize size)
{
    m_maximumSize = size;
    m_frame->setMaximumSize(shownMaximumSize(size));
}

void VisPanel::setShadow(QFrame::Shadow shadow)
{
    m_frame->setFrameShadow(shadow);
}

void VisPanel::setShape(QFrame::Shape shape)
{
    m_frame->setFrameShape(shape);
}

void VisPanel::setColor(QColor color)
{
    QPalette palette = m_frame->palette();
    // Set for every colour group, so the panel looks the same active, inactive or disabled.
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(color, Qt::SolidPattern));
    m_frame->setPalette(palette);
    m_frame->update();
}

bool VisPanel::isStructural()
{
    return false;
}

bool VisPanel::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisContainer *>(parent) != nullptr && nestsWithinBound(parent, this);
}

bool VisPanel::canAddChild(Component *child)
{
    return qobject_cast<VisBase *>(child) != nullptr;
}

Component *VisPanel::addChild(Component *child)
{
    Component *added = VisContainer::addChild(child);
    auto *visual = qobject_cast<VisBase *>(added);
    // A null result from the base passes through the cast and is returned as it is; a visual
    // without a widget is added to the tree only.
    if (QWidget *w = visual ? visual->widget() : nullptr) {
        w->setParent(m_frame);
        // Qt hides a widget when its parent changes, so it has to be shown again.
        w->show();
    }
    return added;
}

void VisPanel::copyContentTo(Component *target)
{
    VisContainer::copyContentTo(target);
    auto *panel = qobject_cast<VisPanel *>(target);
    if (!panel)
        return;
    panel->setPos(pos());
    panel->setSize(size());
    panel->setMinimumSize(minimumSize());
    panel->setMaximumSize(maximumSize());
    panel->setShadow(shadow());
    panel->setShape(shape());
    panel->setColor(color());
}
