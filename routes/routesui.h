#pragma once

#include <QWidget>

class QStatusBar;
class QTabWidget;

// The shell of the route editor: a central widget with a tab widget and a status bar
// built inside a host window, which the administration page sizes. The route tables go
// into the tabs.
class RoutesUI : public QWidget
{
public:
    // A null host: a main window of its own, not shown until its creator shows it.
    explicit RoutesUI(QWidget *host = nullptr);
    ~RoutesUI() override;

    QWidget *host() const { return m_host; }

    QWidget *centralwidget = nullptr;
    QTabWidget *tabWidget = nullptr;
    QStatusBar *statusbar = nullptr;

private:
    QWidget *m_host = nullptr;
    // The host made here when none was given; the given one is not owned.
    QWidget *m_ownHost = nullptr;
};
