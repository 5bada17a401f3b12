/*
 * Gives a container visual a coloured widget, on which child visuals lie and which a tab set can
 * show as one page. A click on the widget or its showing leaves the page as the visual's own
 * activated() signal. The tab colour is kept in the widget's palette, while the hidden flag takes
 * effect through the parent tab set.
 */
#include "visual/vistabpage.h"

#include "core/wemfunctions.h"
#include "visual/vistabs.h"

#include <QPalette>
#include <QTabWidget>

VisTabPageWidget::VisTabPageWidget(const QColor &color, QWidget *parent)
    : QWidget(parent)
{
    setWindowColour(this, color);
    setAutoFillBackground(true);
}

void VisTabPageWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    emit activated();
}

void VisTabPageWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    emit activated();
}

VisTabPage::VisTabPage(QObject *parent)
    : VisContainer(parent)
    , m_page(new VisTabPageWidget(QColor(Qt::darkCyan)))
{
    setOwnedWidget(m_page);
    connect(m_page, &VisTabPageWidget::activated, this, &VisBase::activated);
}

QColor VisTabPage::bgTabColor() const
{
    return m_page->palette().brush(QPalette::Window).color();
}

void VisTabPage::setBgTabColor(const QColor &color)
{
    setWindowColour(m_page, color);
    m_page->update();
}

bool VisTabPage::isStructural()
{
    return false;
}

void VisTabPage::applyPlaceMode(int mode)
{
    if (mode != 1)
        return;
    auto *tabs = qobject_cast<VisTabs *>(parent());
    if (!tabs) {
        VisContainer::applyPlaceMode(mode);
        return;
    }
    // Cleared first, because removeHiddenTabs() skips a page whose tabVisible() is still true.
    m_tabVisible = false;
    tabs->removeHiddenTabs();
}

void VisTabPage::copyContentTo(Component *target)
{
    VisContainer::copyContentTo(target);
    auto *page = qobject_cast<VisTabPage *>(target);
    if (!page)
        return;
    page->setTabVisible(m_tabVisible);
    page->setBgTabColor(bgTabColor());
}

bool VisTabPage::canBeChildOf(Component *parent, int)
{
    auto *visual = qobject_cast<VisBase *>(parent);
    // The test is on the parent's widget, so a visual without a tab widget is refused.
    return visual && qobject_cast<QTabWidget *>(visual->widget()) && nestsWithinBound(parent, this);
}

bool VisTabPage::canAddChild(Component *child)
{
    return qobject_cast<VisBase *>(child) != nullptr;
}

Component *VisTabPage::addChild(Component *child)
{
    Component *added = VisContainer::addChild(child);
    auto *visual = qobject_cast<VisBase *>(added);
    if (QWidget *w = visual ? visual->widget() : nullptr) {
        // Qt hides a widget when its parent changes; without show() the child would stay invisible
        // on a page already in view.
        w->setParent(m_page);
        w->show();
    }
    return added;
}
