/*
 * Puts the central widget, tabs and status bar into the given host, or into a main window created
 * here.
 */
#include "routes/routesui.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QTabWidget>

RoutesUI::RoutesUI(QWidget *host)
    : QWidget(nullptr), m_host(host)
{
    if (!m_host) {
        m_ownHost = new QMainWindow;
        m_host = m_ownHost;
    }
    if (m_host->objectName().isEmpty())
        m_host->setObjectName(QStringLiteral("MainWindow"));
    m_host->resize(890, 600);
    centralwidget = new QWidget(m_host);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    tabWidget = new QTabWidget(centralwidget);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    statusbar = new QStatusBar(centralwidget);
    statusbar->setObjectName(QStringLiteral("statusbar"));
}

RoutesUI::~RoutesUI()
{
    // This deletion is only queued. With an own host, the delete below destroys the child at once
    // and Qt drops the queued event.
    if (centralwidget)
        centralwidget->deleteLater();
    delete m_ownHost;
}
