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
