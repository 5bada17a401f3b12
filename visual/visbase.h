#pragma once

#include "core/component.h"

#include <QPointer>
#include <QString>

class QWidget;
class VisualProject;

// Base of everything an engineer places on a mimic screen. A visual owns one companion
// widget, created without a parent; the container that receives the visual gives the
// widget its parent, and the stored geometry lives in the widget, not in the visual.
// The widget is released with deleteLater() when the visual goes, so that a widget
// destroyed in the middle of its own event never pulls the ground from under Qt.
class VisBase : public Component
{
    Q_OBJECT
public:
    explicit VisBase(QObject *parent = nullptr);
    // Releases the owned widget (after the subclasses' destructors, so containers can
    // delete their children first).
    ~VisBase() override;

    // The companion widget; null for a visual without one.
    virtual QWidget *widget();
    // Raises the widget above its siblings.
    virtual void raiseWidget();

    // Mode 1 hides the widget (a work place that does not show this visual).
    void applyPlaceMode(int mode) override;
    // The widget leaves its parent widget first.
    Component *detachFromParent() override;
    // The widgets of a free page are stacked in child order: the last child on top.
    void moveChild(int from, int to) override;

    // The run-time project root above the visual (the visual itself included); null when
    // the climb meets an object that is no visual first.
    VisualProject *visualProject();
    // The folder of the project file above the component; empty when there is none.
    static QString projectDirPath(Component *component);
    // The visual of the subtree whose widget is the given one, the root tested first,
    // then the children depth first in child order.
    static VisBase *findByWidget(VisBase *visual, QWidget *widget);

    // A minimum and a maximum size from a file as a widget takes them; the property keeps
    // the stored one. A minimum is held within the desktop of all screens: more cannot be
    // shown, and a strip of 16 777 215 pixels covered the window and took seconds at each
    // layout. A maximum past Qt's largest size means no limit. Negative sides count as 0.
    static QSize shownMinimumSize(QSize stored);
    static QSize shownMaximumSize(QSize stored);

signals:
    void activated();

public slots:
    // Asks the parent container to bring this visual into view.
    virtual void showMe();

protected:
    // Makes the widget the companion widget: widget() answers it and the visual
    // releases it.
    void setOwnedWidget(QWidget *widget);

private:
    QPointer<QWidget> m_widget;
};
