/*
 * Provides a container page that places its children's widgets in one box layout. The widget owns
 * the layout and turns mouse releases and show events into a signal, which the component passes on
 * as its own activation. Most properties are read from and written to the widget directly, so it
 * holds the only copy; the size limits are also stored in the component.
 */
#include "visual/vislayoutpage.h"

#include <QBoxLayout>
#include <QPalette>

VisLayoutPageWidget::VisLayoutPageWidget(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    QPalette palette = this->palette();
    // Set for all colour groups, so the page keeps its grey when it is disabled or inactive.
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::gray));
    setPalette(palette);
    // A child widget does not paint its palette background unless this is on.
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setObjectName(QStringLiteral("VisLayoutPage"));
    m_layout->setSpacing(3);
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void VisLayoutPageWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    emit activated();
}

void VisLayoutPageWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    emit activated();
}

VisLayoutPage::VisLayoutPage(QObject *parent)
    : VisContainer(parent)
    , m_page(new VisLayoutPageWidget)
{
    setOwnedWidget(m_page);
    connect(m_page, &VisLayoutPageWidget::activated, this, &VisBase::activated);
    // Starts from the widget's own limits, so the getters agree with it before a limit is set.
    m_minimumSize = m_page->minimumSize();
    m_maximumSize = m_page->maximumSize();
}

QPoint VisLayoutPage::pos() const
{
    return m_page->pos();
}

void VisLayoutPage::setPos(QPoint pos)
{
    m_page->move(pos);
}

QSize VisLayoutPage::size() const
{
    return m_page->size();
}

void VisLayoutPage::setSize(QSize size)
{
    m_page->resize(size);
}

QSize VisLayoutPage::minimumSize() const
{
    return m_minimumSize;
}

void VisLayoutPage::setMinimumSize(QSize size)
{
    // The value is kept as given, because shownMinimumSize may adapt what the widget gets; reading
    // or copying the property then returns what was set. The maximum works the same way.
    m_minimumSize = size;
    m_page->setMinimumSize(shownMinimumSize(size));
}

QSize VisLayoutPage::maximumSize() const
{
    return m_maximumSize;
}

void VisLayoutPage::setMaximumSize(QSize size)
{
    m_maximumSize = size;
    m_page->setMaximumSize(shownMaximumSize(size));
}

QColor VisLayoutPage::color() const
{
    return m_page->palette().brush(QPalette::Window).color();
}

void VisLayoutPage::setColor(const QColor &color)
{
    QPalette palette = m_page->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(color));
    m_page->setPalette(palette);
}

bool VisLayoutPage::isHorizontal() const
{
    return m_page->boxLayout()->direction() == QBoxLayout::LeftToRight;
}

void VisLayoutPage::setIsHorizontal(bool horizontal)
{
    m_page->boxLayout()->setDirection(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

int VisLayoutPage::spacing() const
{
    return m_page->boxLayout()->spacing();
}

void VisLayoutPage::setSpacing(int spacing)
{
    m_page->boxLayout()->setSpacing(spacing);
}

int VisLayoutPage::margin() const
{
    // One side can stand for all four, since setMargin writes the same value to each.
    return m_page->boxLayout()->contentsMargins().left();
}

void VisLayoutPage::setMargin(int margin)
{
    m_page->boxLayout()->setContentsMargins(margin, margin, margin, margin);
}

void VisLayoutPage::copyContentTo(Component *target)
{
    if (auto *page = qobject_cast<VisLayoutPage *>(target)) {
        page->setPos(pos());
        page->setSize(size());
        page->setMinimumSize(minimumSize());
        page->setMaximumSize(maximumSize());
        page->setColor(color());
        page->setIsHorizontal(isHorizontal());
        page->setSpacing(spacing());
        page->setMargin(margin());
    }
    // Runs for any target, even one that is not a layout page and so skipped the look above.
    VisContainer::copyContentTo(target);
}

bool VisLayoutPage::canBeChildOf(Component *parent, int)
{
    return qobject_cast<VisContainer *>(parent) != nullptr && nestsWithinBound(parent, this);
}

bool VisLayoutPage::canAddChild(Component *child)
{
    return qobject_cast<VisBase *>(child) != nullptr;
}

Component *VisLayoutPage::addChild(Component *child)
{
    Component *added = VisContainer::addChild(child);
    auto *visual = qobject_cast<VisBase *>(added);
    // The cast yields null for a null or non-visual result, and a visual may have no widget; in
    // those cases the layout is left alone and the result is still returned.
    if (QWidget *w = visual ? visual->widget() : nullptr)
        m_page->boxLayout()->addWidget(w);
    return added;
}

void VisLayoutPage::moveChild(int, int)
{
}
