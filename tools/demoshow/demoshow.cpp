/*
 * Polls the application's top-level windows on a timer until a visible project inspector holds a
 * project, then selects the component at the given path there and triggers the show action on it.
 * start() begins the polling, and the first inspector that qualifies ends it, whether or not the
 * component is found.
 */
#include "tools/demoshow/demoshow.h"

#include "app/wemproject.h"
#include "core/component.h"
#include "core/standarderror.h"
#include "core/wemtimer.h"
#include "editor/projecteditor.h"
#include "editor/projectinspector.h"
#include "editor/visualeditor.h"

#include <QAction>
#include <QApplication>
#include <QWidget>


DemoShow::DemoShow(const QString &path, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_timer(new WemTimer(this))
{
    m_timer->setInterval(500);
    connect(m_timer, &WemTimer::timeout, this, &DemoShow::lookForTheInspector);
}

void DemoShow::start()
{
    m_timer->start();
}

void DemoShow::lookForTheInspector()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *inspector = qobject_cast<ProjectInspector *>(window);
        if (!inspector || !inspector->isVisible() || !inspector->project())
            continue;
        // Stopped before the work below, so that a triggered action running an event loop of its
        // own cannot start a second round.
        m_timer->stop();
        Component *visual = findByRelativePath(inspector->project(), QLatin1Char('/') + m_path);
        if (!visual) {
            StandardError::writeLine(QStringLiteral("demo show: no component \"%1\" in the project").arg(m_path));
            return;
        }
        inspector->editor()->selectComponent(visual);
        if (QAction *show = inspector->action(QStringLiteral("Отобразить")))
            show->trigger();
        m_shown = inspector->visualEditor() && inspector->visualEditor()->isVisible();
        if (!m_shown)
            StandardError::writeLine(QStringLiteral("demo show: \"%1\" is no visual on the screens").arg(m_path));
        return;
    }
}
