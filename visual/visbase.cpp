/*
 * Ties a component to its companion widget and climbs or searches the component tree on its
 * behalf. The widget is held in a QPointer, so one that Qt has already deleted along with its
 * parent widget reads as null and is skipped. Raising, hiding and detaching go through the virtual
 * widget(), which a subclass may answer itself, while the destructor releases only what
 * setOwnedWidget was given.
 */
#include "visual/visbase.h"

#include "app/visualproject.h"
#include "app/wemproject.h"
#include "visual/viscontainer.h"

#include <QFileInfo>
#include <QLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

VisBase::VisBase(QObject *parent)
    : Component(parent)
{
}

VisBase::~VisBase()
{
    if (m_widget) {
        // Out of sight at once: deleteLater() only acts when control is back in the event
        // loop, and the parent widget must not paint a visual that is gone.
        m_widget->hide();
        m_widget->setParent(nullptr);
        m_widget->deleteLater();
    }
}

QWidget *VisBase::widget()
{
    return m_widget;
}

void VisBase::setOwnedWidget(QWidget *widget)
{
    m_widget = widget;
}

void VisBase::raiseWidget()
{
    if (QWidget *w = widget())
        w->raise();
}

void VisBase::showMe()
{
    if (auto *container = qobject_cast<VisContainer *>(parent()))
        container->showChildComponent(this);
}

void VisBase::applyPlaceMode(int mode)
{
    if (mode != 1)
        return;
    if (QWidget *w = widget())
        w->hide();
}

Component *VisBase::detachFromParent()
{
    if (QWidget *w = widget())
        w->setParent(nullptr);
    return Component::detachFromParent();
}

void VisBase::moveChild(int from, int to)
{
    Component::moveChild(from, to);
    QWidget *w = widget();
    // A layout arranges the widgets itself, so only a page without one is restacked.
    if (!w || w->layout())
        return;
    // Raising each visual in turn builds the order: A, B, C raised one after another end with C
    // uppermost.
    for (int i = 0; i < childCount(); ++i) {
        if (auto *visual = qobject_cast<VisBase *>(child(i)))
            visual->raiseWidget();
    }
}

VisualProject *VisBase::visualProject()
{
    QObject *current = this;
    while (current) {
        if (auto *project = qobject_cast<VisualProject *>(current))
            return project;
        current = current->parent();
        // The cast of a null parent is null too, so the top of the tree ends the climb here as
        // well. A project is thus reached only through an unbroken chain of visuals.
        if (!qobject_cast<VisBase *>(current))
            return nullptr;
    }
    return nullptr;
}

QString VisBase::projectDirPath(Component *component)
{
    auto *visual = qobject_cast<VisBase *>(component);
    if (!visual)
        return QString();
    VisualProject *project = visual->visualProject();
    if (!project)
        return QString();
    // The path is known only for a project that sits directly under a WemProject, which holds the
    // file name.
    auto *root = qobject_cast<WemProject *>(project->parent());
    if (!root)
        return QString();
    return QFileInfo(root->fileName()).path();
}

QSize VisBase::shownMinimumSize(QSize stored)
{
    QSize desktop(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        desktop = screen->virtualSize();
    // On a desktop of 1920 x 1080 a stored minimum of -5 x 16777215 becomes 0 x 1080.
    return QSize(qBound(0, stored.width(), desktop.width()), qBound(0, stored.height(), desktop.height()));
}

QSize VisBase::shownMaximumSize(QSize stored)
{
    return QSize(qBound(0, stored.width(), QWIDGETSIZE_MAX), qBound(0, stored.height(), QWIDGETSIZE_MAX));
}

VisBase *VisBase::findByWidget(VisBase *visual, QWidget *widget)
{
    if (!visual || !widget)
        return nullptr;
    if (visual->widget() == widget)
        return visual;
    for (int i = 0; i < visual->childCount(); ++i) {
        // A child that is no visual casts to null and the call returns at once, so nothing below
        // it is searched.
        if (VisBase *hit = findByWidget(qobject_cast<VisBase *>(visual->child(i)), widget))
            return hit;
    }
    return nullptr;
}
