#include "visual/vistabs.h"

#include "app/visualproject.h"
#include "core/filetext.h"
#include "visual/vistabpage.h"

#include <QScrollArea>
#include <QTabWidget>

namespace {

// A page's title from the project file as its tab shows it: the tab bar lays out every
// tab's text at each paint.
QString tabCaption(const VisContainer *page)
{
    return filetext::caption(page->title());
}

} // namespace

VisTabScrollWrapper::VisTabScrollWrapper(QObject *parent)
    : QObject(parent)
{
}

VisTabScrollWrapper::~VisTabScrollWrapper()
{
    for (const QPointer<QScrollArea> &area : qAsConst(m_areas)) {
        if (area)
            area->deleteLater();
    }
}

void VisTabScrollWrapper::lookUp(Component *from)
{
    for (QObject *o = from; qobject_cast<Component *>(o); o = o->parent()) {
        auto *project = qobject_cast<VisualProject *>(o);
        if (!project)
            continue;
        connect(project, &VisualProject::settingsLoaded, this, &VisTabScrollWrapper::checkIfUseIt,
                Qt::UniqueConnection);
        m_project = project;
        m_looked = true;
        m_useIt = project->useScrollArea();
        return;
    }
    m_useIt = false;
}

void VisTabScrollWrapper::reset()
{
    if (m_project)
        disconnect(m_project, nullptr, this, nullptr);
    m_project = nullptr;
    m_looked = false;
    m_useIt = false;
}

QScrollArea *VisTabScrollWrapper::wrap(VisBase *page)
{
    auto *area = new QScrollArea;
    m_areas.append(area);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setWidgetResizable(false);
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    area->setWidget(page->widget());
    // A side the settings leave out (or at 0) keeps the page's own: a page of no size
    // would show nothing.
    if (VisualProject *project = page->visualProject()) {
        const QSize configured = project->scrollAreaSize();
        QSize size = page->widget()->size();
        if (configured.width() > 0)
            size.setWidth(configured.width());
        if (configured.height() > 0)
            size.setHeight(configured.height());
        page->widget()->resize(size);
    }
    return area;
}

bool VisTabScrollWrapper::holdsPage(QScrollArea *area)
{
    QWidget *page = area ? area->widget() : nullptr;
    return page && page->parentWidget() == area->viewport();
}

QScrollArea *VisTabScrollWrapper::areaOf(QWidget *widget) const
{
    if (!widget)
        return nullptr;
    for (const QPointer<QScrollArea> &area : m_areas) {
        if (area && area->widget() == widget && holdsPage(area))
            return area;
    }
    return nullptr;
}

void VisTabScrollWrapper::releaseAreas()
{
    for (const QPointer<QScrollArea> &area : qAsConst(m_areas)) {
        if (!area)
            continue;
        // An area keeps watching its page; the page must not be moved about by an area
        // that is on its way out.
        if (holdsPage(area)) {
            QWidget *page = area->takeWidget();
            page->removeEventFilter(area);
        }
        area->deleteLater();
    }
    m_areas.clear();
}

void VisTabScrollWrapper::checkIfUseIt(VisualProject *prj)
{
    if (!prj || prj->useScrollArea() == m_useIt)
        return;
    m_useIt = prj->useScrollArea();
    emit applySettings(m_useIt);
}

VisTabs::VisTabs(QObject *parent)
    : VisContainer(parent)
    , m_tabs(new QTabWidget)
    , m_wrapper(new VisTabScrollWrapper)
{
    m_tabs->setFocusPolicy(Qt::NoFocus);
    setOwnedWidget(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, &VisBase::activated);
    connect(m_wrapper.get(), &VisTabScrollWrapper::applySettings, this, &VisTabs::applyScrollOnWidgets);
}

VisTabs::~VisTabs()
{
    // Pages that leave switch the current tab; nobody is to hear of it from a tab set
    // that is going.
    if (QWidget *w = widget())
        disconnect(w, nullptr, this, nullptr);
    deleteChildren();
}

int VisTabs::currentPage() const
{
    return m_tabs->currentIndex();
}

void VisTabs::setCurrentPage(int index)
{
    m_tabs->setCurrentIndex(index);
}

int VisTabs::tabOf(VisBase *child) const
{
    QWidget *page = child ? child->widget() : nullptr;
    if (!page)
        return -1;
    const int direct = m_tabs->indexOf(page);
    if (direct >= 0)
        return direct;
    QScrollArea *area = m_wrapper->areaOf(page);
    return area ? m_tabs->indexOf(area) : -1;
}

void VisTabs::start(ProcessController *controller)
{
    removeHiddenTabs();
    m_tabs->setFocusPolicy(Qt::WheelFocus);
    VisContainer::start(controller);
}

void VisTabs::workStop()
{
    m_wrapper->reset();
    m_tabs->setFocusPolicy(Qt::NoFocus);
    VisContainer::workStop();
}

bool VisTabs::canBeChildOf(Component *parent, int)
{
    auto *container = qobject_cast<VisContainer *>(parent);
    return container && container->isStructural() && nestsWithinBound(parent, this);
}

bool VisTabs::canAddChild(Component *child)
{
    return qobject_cast<VisContainer *>(child) != nullptr;
}

Component *VisTabs::addChild(Component *child)
{
    Component *added = VisContainer::addChild(child);
    auto *page = qobject_cast<VisContainer *>(added);
    if (!page)
        return added;
    bool wrapped = m_useScroll != 0;
    if (!wrapped) {
        if (!m_wrapper->looked())
            m_wrapper->lookUp(page);
        wrapped = m_wrapper->useIt();
    }
    addTab(page, wrapped);
    return added;
}

void VisTabs::removeChild(Component *child)
{
    VisContainer::removeChild(child);
    // A page leaves its widget's parent before it leaves the list: a bare page's tab went
    // with it, a wrapped page's scroll area stayed behind empty.
    for (int i = m_tabs->count() - 1; i >= 0; --i) {
        auto *area = qobject_cast<QScrollArea *>(m_tabs->widget(i));
        if (area && !VisTabScrollWrapper::holdsPage(area))
            m_tabs->removeTab(i);
    }
}

void VisTabs::moveChild(int from, int to)
{
    Component::moveChild(from, to);
    clearTabs();
    for (int i = 0; i < childCount(); ++i) {
        if (auto *page = qobject_cast<VisContainer *>(child(i)))
            addTab(page, false);
    }
}

void VisTabs::showChildComponent(VisBase *child)
{
    VisContainer::showChildComponent(child);
    const int tab = tabOf(child);
    if (tab >= 0)
        m_tabs->setCurrentIndex(tab);
}

void VisTabs::refreshChildInfo(VisBase *child)
{
    auto *page = qobject_cast<VisContainer *>(child);
    if (!page)
        return;
    const int tab = tabOf(page);
    if (tab >= 0)
        m_tabs->setTabText(tab, tabCaption(page));
}

void VisTabs::applyScrollOnWidgets(bool bWayToApply)
{
    // A tab set told to scroll always scrolls, whatever the project says.
    const bool wrapped = bWayToApply || m_useScroll != 0;
    clearTabs();
    for (int i = 0; i < childCount(); ++i) {
        if (auto *page = qobject_cast<VisContainer *>(child(i)))
            addTab(page, wrapped);
    }
    // The settings may come again while the project runs; a page that the work place
    // hid must not get its tab back.
    removeHiddenTabs();
}

void VisTabs::removeHiddenTabs()
{
    for (QObject *o : children()) {
        auto *page = qobject_cast<VisTabPage *>(o);
        if (!page || page->tabVisible())
            continue;
        const int tab = tabOf(page);
        if (tab >= 0)
            m_tabs->removeTab(tab);
    }
}

void VisTabs::addTab(VisContainer *page, bool wrapped)
{
    QWidget *w = page->widget();
    if (!w)
        return;
    if (wrapped)
        m_tabs->addTab(m_wrapper->wrap(page), tabCaption(page));
    else
        m_tabs->addTab(w, tabCaption(page));
}

void VisTabs::clearTabs()
{
    m_tabs->clear();
    m_wrapper->releaseAreas();
}
