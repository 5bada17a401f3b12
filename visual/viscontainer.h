#pragma once

#include "visual/visbase.h"

#include <QString>

// A visual that holds visuals: the project's screen root, panels, tab sets, pages and
// page boxes. Structural containers only arrange other containers; free pages (tab
// pages, panels) carry the units and lines at their own positions.
class VisContainer : public VisBase
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
public:
    explicit VisContainer(QObject *parent = nullptr);
    // The children go before the widget they lie on is released.
    ~VisContainer() override;

    QString title() const { return m_title; }

    virtual bool isStructural();

    // How deep containers may nest, the screen root counted as 1. Each level is a widget
    // inside the last one, and Qt sizes nested widgets in time that grows with the cube
    // of their depth: a station with tabs 400 deep took 17 s to start, 999 deep more than
    // a minute, while a screen shows a few dozen levels at most.
    static constexpr int maxScreenNesting = 64;
    // Whether the container, with the containers it holds, may stand under the parent
    // without nesting deeper than maxScreenNesting. Every container asks it of the parent
    // it is offered, so that neither a file nor the editor builds a deeper screen.
    static bool nestsWithinBound(Component *parent, VisContainer *container);
    // The depth, where nestsWithinBound refuses the parent.
    QString placementRefusal(Component *parent) override;

    void copyContentTo(Component *target) override;

public slots:
    void setTitle(QString arg);
    // Makes the child visible inside this container; the base brings the container
    // itself into view, so the request climbs to the root.
    virtual void showChildComponent(VisBase *child);
    // A child container's title changed.
    virtual void refreshChildInfo(VisBase *child);

private:
    QString m_title;
};
