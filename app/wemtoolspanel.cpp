/*
 * Keeps a horizontal row of child widgets in step with the component tree. addChild() and
 * moveChild() let the base class change the tree first and then bring the layout into the same
 * order. The size limits are held twice, as stored values and as what the strip is given, and the
 * getters return the stored ones.
 */
#include "app/wemtoolspanel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPalette>

WemToolsPanel::WemToolsPanel(QObject *parent)
    : VisContainer(parent)
    , m_strip(new QFrame)
    , m_layout(new QHBoxLayout(m_strip))
{
    setOwnedWidget(m_strip);
    QPalette palette = m_strip->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::lightGray, Qt::SolidPattern));
    m_strip->setPalette(palette);
    m_strip->setAutoFillBackground(true);
    m_strip->setFixedHeight(40);
    m_strip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_strip->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Read after the height was fixed, so both limits start with a height of 40, in place of the
    // defaults in the header.
    m_minimumSize = m_strip->minimumSize();
    m_maximumSize = m_strip->maximumSize();
}

WemToolsPanel::WemToolsPanel()
    : WemToolsPanel(nullptr)
{
}

WemToolsPanel::~WemToolsPanel()
{
    // The children go while the strip and its layout still exist.
    deleteChildren();
}

QSize WemToolsPanel::minimumSize() const
{
    return m_minimumSize;
}

QSize WemToolsPanel::maximumSize() const
{
    return m_maximumSize;
}

void WemToolsPanel::setMinimumSize(QSize size)
{
    m_minimumSize = size;
    // The strip gets the size adjusted by shownMinimumSize; the property keeps it exactly as it
    // was set.
    m_strip->setMinimumSize(shownMinimumSize(size));
}

void WemToolsPanel::setMaximumSize(QSize size)
{
    m_maximumSize = size;
    m_strip->setMaximumSize(shownMaximumSize(size));
}

bool WemToolsPanel::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    auto *container = qobject_cast<VisContainer *>(parent);
    return container && container->isStructural() && nestsWithinBound(parent, this);
}

bool WemToolsPanel::canAddChild(Component *child)
{
    return qobject_cast<VisBase *>(child) != nullptr;
}

Component *WemToolsPanel::addChild(Component *child)
{
    Component *added = VisContainer::addChild(child);
    auto *visual = qobject_cast<VisBase *>(added);
    // A child that was not added, or has no widget, leaves the layout alone.
    if (QWidget *w = visual ? visual->widget() : nullptr)
        m_layout->addWidget(w);
    return added;
}

void WemToolsPanel::moveChild(int from, int to)
{
    VisContainer::moveChild(from, to);
    // Taking a widget out of the layout and adding it again puts it last, so adding
    // all of them in child order gives the child order.
    for (int i = 0; i < childCount(); ++i) {
        auto *visual = qobject_cast<VisBase *>(child(i));
        if (QWidget *w = visual ? visual->widget() : nullptr) {
            // With the layout at A, B, C and the child order now B, C, A, the passes give A C B,
            // then A B C, then B C A.
            m_layout->removeWidget(w);
            m_layout->addWidget(w);
        }
    }
}

void WemToolsPanel::copyContentTo(Component *target)
{
    VisContainer::copyContentTo(target);
    auto *panel = qobject_cast<WemToolsPanel *>(target);
    if (!panel)
        return;
    panel->setMaximumSize(maximumSize());
    panel->setMinimumSize(minimumSize());
}
