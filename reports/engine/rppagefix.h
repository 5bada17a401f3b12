#pragma once

#include <QList>
#include <QObject>
#include <QString>

class ICaclStorage;
class QPainter;
class ReportDrawBox;
class RpGraphicObjectFix;

// A generated page: its size in device pixels and its memos and shapes in the order
// they were laid out. It owns them.
class RpPageFix : public QObject
{
    Q_OBJECT
public:
    explicit RpPageFix(QObject *parent = nullptr);

    int width() const { return m_width; }
    int height() const { return m_height; }
    void setWidth(int width) { m_width = width; }
    void setHeight(int height) { m_height = height; }

    const QList<RpGraphicObjectFix *> &objects() const { return m_objects; }
    // The page takes the object.
    void appendObject(RpGraphicObjectFix *object);

    // The second pass of every object in order; false at the first that fails.
    bool secondPass(ICaclStorage *storage, ReportDrawBox *drawBox, QString &errorString);
    // Every object in order; each sets the pen and clip it needs.
    void paint(QPainter *painter, ReportDrawBox *drawBox);

private:
    int m_width = -1;
    int m_height = -1;
    QList<RpGraphicObjectFix *> m_objects;
};
