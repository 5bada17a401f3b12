#pragma once

#include "reports/engine/ilsfilterclass.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>

class ReportDrawBox;

// Something a band prints: a text cell or a shape. Position and size are in report units
// (centimetres), the position relative to the band's top-left corner.
class RpGraphicObject : public QObject, public ILSFilterClass
{
    Q_OBJECT
    Q_INTERFACES(ILSFilterClass)
    Q_PROPERTY(QPointF pos READ pos WRITE setPos NOTIFY posChanged)
    Q_PROPERTY(QSizeF size READ size WRITE setSize NOTIFY sizeChanged)
public:
    Q_INVOKABLE explicit RpGraphicObject(QObject *parent = nullptr);

    // A graphic object takes no children.
    bool addChild(QObject *child) override;
    QObject *child(int index) override;

    // Readies the object for generation; storage is the report's data storage.
    virtual bool prepare(QObject *storage, ReportDrawBox *drawBox, QString *errorString);

    QPointF pos() const { return m_pos; }
    QSizeF size() const { return m_size; }

public slots:
    // A value equal to the current one (by Qt's fuzzy comparison) changes nothing.
    void setPos(const QPointF &pos);
    void setSize(const QSizeF &size);

signals:
    void posChanged(QPointF pos);
    void sizeChanged(QSizeF size);

private:
    QPointF m_pos;
    QSizeF m_size{4.0, 1.0};
};
