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
    // What the page and its objects hold (RpGraphicObjectFix::heldBytes), as they were
    // appended, and after the second pass, which fills in the texts.
    qint64 heldBytes() const { return m_heldBytes; }

    // The second pass of every object in order; false at the first that fails, or once
    // the page holds more than heldLimit bytes (when it is not negative), which overLimit
    // then tells.
    bool secondPass(ICaclStorage *storage, ReportDrawBox *drawBox, QString &errorString, qint64 heldLimit = -1,
                    bool *overLimit = nullptr);
    // Every object in order; each sets the pen and clip it needs.
    void paint(QPainter *painter, ReportDrawBox *drawBox);

private:
    int m_width = -1;
    int m_height = -1;
    QList<RpGraphicObjectFix *> m_objects;
    qint64 m_heldBytes;
};
