#pragma once

#include "reports/engine/ilsfilterclass.h"

#include <QList>
#include <QObject>

class RpGraphicObject;

// A horizontal strip of a page with the memos and shapes it prints, in their order. A
// band is as wide as the printable width of the page; its height is in report units.
class RpBand : public QObject, public ILSFilterClass
{
    Q_OBJECT
    Q_INTERFACES(ILSFilterClass)
    Q_PROPERTY(double height READ height WRITE setHeight)
public:
    Q_INVOKABLE explicit RpBand(QObject *parent = nullptr);

    // Takes a memo or a shape; refuses anything else.
    bool addChild(QObject *child) override;
    QObject *child(int index) override;

    double height() const { return m_height; }
    void setHeight(double height) { m_height = height; }

    RpGraphicObject *graphicObject(int index) const;
    int graphicObjectCount() const { return m_objects.size(); }
    const QList<RpGraphicObject *> &graphicObjects() const { return m_objects; }
    // Take the first occurrence of obj out of the band; neither deletes it. The first
    // says whether it was there, the second returns it (nullptr when it was not).
    bool removeGraphicObject(QObject *obj);
    RpGraphicObject *takeGraphicObject(QObject *obj);

private:
    double m_height = 2.0;
    QList<RpGraphicObject *> m_objects;
};
