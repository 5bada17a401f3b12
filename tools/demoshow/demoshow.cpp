#include "tools/demoshow/demoshow.h"

#include "app/wemproject.h"
#include "core/component.h"
#include "core/wemtimer.h"
#include "editor/projecteditor.h"
#include "editor/projectinspector.h"
#include "editor/visualeditor.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

#include <cstdio>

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
        m_timer->stop();
        Component *visual = findByRelativePath(inspector->project(), QLatin1Char('/') + m_path);
        if (!visual) {
            std::fprintf(stderr, "demo show: no component \"%s\" in the project\n", m_path.toUtf8().constData());
            return;
        }
        inspector->editor()->selectComponent(visual);
        if (QAction *show = inspector->action(QStringLiteral("Отобразить")))
            show->trigger();
        m_shown = inspector->visualEditor() && inspector->visualEditor()->isVisible();
        if (!m_shown)
            std::fprintf(stderr, "demo show: \"%s\" is no visual on the screens\n", m_path.toUtf8().constData());
        return;
    }
}
