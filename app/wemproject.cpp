#include "app/wemproject.h"

#include "app/visualproject.h"
#include "core/classlogger.h"
#include "core/processcontroller.h"
#include "core/projectfilestem.h"
#include "core/runwindows.h"
#include "providers/db/iwemmessagestore.h"

#include <QPointer>

WemProject::WemProject(QObject *parent)
    : Component(parent)
    , m_controller(new ProcessController(this))
{
    connect(m_controller, &ProcessController::workStopRequest, this, &WemProject::workStopRequest);
    connect(m_controller, &ProcessController::showApplicationSettings, this, &WemProject::showApplicationSettings);
    connect(m_controller, &ProcessController::runEditor, this, &WemProject::runEditor);
    setObjectName(QStringLiteral("NewProject"));
}

WemProject::~WemProject()
{
    deleteChildren();
}

void WemProject::start(ProcessController *controller)
{
    Q_UNUSED(controller)
    const QString projectIni = projectFileStem(m_fileName) + QStringLiteral(".project.ini");
    // A bare name: resolved against the working folder.
    const QString adminIni = QStringLiteral("wemadmin.ini");
    IWemMessageStore *store = qobject_cast<IWemMessageStore *>(m_messageStore.object());
    m_controller->setUp(projectIni, adminIni, store);
    Component::start(m_controller);
    m_controller->start();
}

void WemProject::workStop()
{
    // The run's own windows go first, before the providers they read from close.
    RunWindows::closeAll(m_controller);
    m_controller->stop();
    Component::workStop();
    // Every provider has closed its link or database in its own workStop by now.
    logInfo(QStringLiteral("Проект остановлен: %1").arg(m_fileName), WEM_SENDER);
}

bool WemProject::canAddChild(Component *child)
{
    Q_UNUSED(child)
    return true;
}

void WemProject::workStopRequest()
{
    workStop();
    deleteLater();
}

void WemProject::endWork()
{
    const QPointer<WemProject> self(this);
    QList<QPointer<VisualProject>> screens;
    for (VisualProject *screen : findChildren<VisualProject *>(QString(), Qt::FindDirectChildrenOnly))
        screens.append(screen);
    // All users out while the stores are still open; a logout may run a window.
    for (const QPointer<VisualProject> &screen : qAsConst(screens)) {
        if (screen)
            screen->logout();
    }
    if (self && m_controller->isRunning())
        workStopRequest();
}
