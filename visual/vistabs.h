#pragma once

#include "visual/viscontainer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

class QScrollArea;
class QTabWidget;
class QWidget;
class VisualProject;

// Follows the project's "UseScrollArea" setting for one tab set and owns the scroll areas
// in which the tab set wraps its pages. The setting is looked up lazily, at the first page
// added, because a tab set is built before the project has read its settings.
class VisTabScrollWrapper : public QObject
{
    Q_OBJECT
public:
    explicit VisTabScrollWrapper(QObject *parent = nullptr);
    // Releases the scroll areas with deleteLater().
    ~VisTabScrollWrapper() override;

    bool useIt() const { return m_useIt; }
    bool looked() const { return m_looked; }

    // Once per run: finds the project above the visual, follows its settings and takes
    // its setting. Without a project the setting counts as off and is looked up again at
    // the next call.
    void lookUp(Component *from);
    // Forgets the setting and the project (stop of work).
    void reset();
    // A new scroll area holding the page, of the project's scroll-area size when the page
    // lies under a project.
    QScrollArea *wrap(VisBase *page);
    // The scroll area of this wrapper that holds the widget; null when none.
    QScrollArea *areaOf(QWidget *widget) const;
    // Gives every page back (out of its area, on no parent) and releases the areas.
    void releaseAreas();
    // Whether the area still holds a page (a deleted or detached page leaves it empty).
    static bool holdsPage(QScrollArea *area);

signals:
    void applySettings(bool newState);

public slots:
    void checkIfUseIt(VisualProject *prj);

private:
    bool m_useIt = false;
    bool m_looked = false;
    QPointer<VisualProject> m_project;
    QList<QPointer<QScrollArea>> m_areas;
};

// A set of tabs, one per child container, titled with the child's title. At run time the
// pages may lie in scroll areas: always with useScroll, else as the project's setting
// says.
class VisTabs : public VisContainer
{
    Q_OBJECT
    Q_PROPERTY(int useScroll READ useScroll WRITE setUseScroll)
    Q_PROPERTY(int currentPage READ currentPage WRITE setCurrentPage)
public:
    Q_INVOKABLE explicit VisTabs(QObject *parent = nullptr);
    // Children first, then the scroll areas, then the tab widget.
    ~VisTabs() override;

    QTabWidget *tabWidget() const { return m_tabs; }
    VisTabScrollWrapper *scrollWrapper() const { return m_wrapper.get(); }

    int useScroll() const { return m_useScroll; }
    void setUseScroll(int useScroll) { m_useScroll = useScroll; }
    int currentPage() const;
    void setCurrentPage(int index);
    // The tab that shows the child, directly or in a scroll area; -1 when none does.
    int tabOf(VisBase *child) const;

    void start(ProcessController *controller) override;
    void workStop() override;
    bool canBeChildOf(Component *parent, int mode) override;
    bool canAddChild(Component *child) override;
    // The new page gets a tab of its own.
    Component *addChild(Component *child) override;
    // A page that leaves takes its scroll area's tab along.
    void removeChild(Component *child) override;
    // The tabs follow the new order.
    void moveChild(int from, int to) override;

public slots:
    void showChildComponent(VisBase *child) override;
    void refreshChildInfo(VisBase *child) override;
    void applyScrollOnWidgets(bool bWayToApply);

public:
    // Takes away the tabs of the pages a work place hides; the pages stay.
    void removeHiddenTabs();

private:
    void addTab(VisContainer *page, bool wrapped);
    void clearTabs();

    QTabWidget *m_tabs;
    std::unique_ptr<VisTabScrollWrapper> m_wrapper;
    int m_useScroll = 0;
};
