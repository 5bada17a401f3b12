#pragma once

#include "reports/engine/ilsfilterclass.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

class ReportDrawBox;
class RpDataStorage;
class RpGraphicObject;
class RpPageFix;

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

    // Prepares every memo and shape in order (storage is the report's data storage);
    // false at the first failure.
    virtual bool prepare(QObject *storage, ReportDrawBox *drawBox, QString *errorString);
    // Lays the band's memos and shapes out in the strip freeArea (device pixels), each
    // relative to its top-left corner and clipped to it, and appends them to the page.
    // The placement kinds and the data band override it to take their strip from the
    // free area first; they set noSpace, and print nothing, when it is too low.
    virtual bool generate(QRectF *freeArea, RpDataStorage *storage, RpPageFix *page, bool onlyOnePass,
                          ReportDrawBox *drawBox, QString *errorString, bool *noSpace);
    // The band's height in device pixels.
    int stripHeight(ReportDrawBox *drawBox) const;

protected:
    // A strip of the band's height at the top (or the bottom) of the free area, which
    // shrinks by it; noSpace when the band does not fit, and nothing is taken then.
    bool takeStrip(QRectF *freeArea, bool atBottom, ReportDrawBox *drawBox, QRectF *strip, bool *noSpace) const;
    // A placement band: takes its strip and lays itself out in it.
    bool generatePlaced(QRectF *freeArea, bool atBottom, RpDataStorage *storage, RpPageFix *page, bool onlyOnePass,
                        ReportDrawBox *drawBox, QString *errorString, bool *noSpace);

private:
    double m_height = 2.0;
    QList<RpGraphicObject *> m_objects;
};
