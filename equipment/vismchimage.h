#pragma once

#include "visual/vissubunit.h"

#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>

class VisMachWidget;

// A fixed picture of a unit's device that has no state of its own (a hopper outline, a
// pipe bend): a bitmap from the images folder, optionally scaled.
class VisMchImage : public VisSubUnit
{
    Q_OBJECT
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)
    Q_PROPERTY(QString imageName READ imageName WRITE setImageName)
    Q_PROPERTY(QSize imageSize READ imageSize WRITE setImageSize)
    Q_PROPERTY(QPoint zeroPoint READ zeroPoint WRITE setZeroPoint)
public:
    Q_INVOKABLE explicit VisMchImage(QObject *parent = nullptr);

    QWidget *widget() override;
    VisMachWidget *machWidget() const { return m_widget; }

    // The widget's current size (its stored size is written).
    QSize size() const;
    bool autoSize() const;
    QString imageName() const { return m_imageName; }
    // (0, 0): the picture as loaded.
    QSize imageSize() const { return m_imageSize; }
    QPoint zeroPoint() const;
    // The picture as loaded, before scaling.
    QPixmap picture() const { return m_picture; }

    // The picture file a picture name stands for: a plain name is a bitmap ("valve" and
    // "valve.bmp" both give "valve.bmp"); a name that begins with a sub-folder takes the
    // folder's name as its extension ("png/zdv" gives "png/zdv.png"). storedName gets the
    // name the visual keeps.
    static QString pictureFileName(const QString &name, QString *storedName = nullptr);

    // Hands the loaded picture to the widget, scaled to imageSize when one is set; the
    // project editor calls it after it changes a picture.
    void updatePixmap();

    QPoint pos() override;
    bool canBeChildOf(Component *parent, int mode) override;
    void copyContentTo(Component *target) override;

public slots:
    // Nothing: the picture shows no equipment state.
    void refreshState() override;
    void setPos(QPoint pos) override;
    void setSize(QSize size);
    void setAutoSize(bool on);
    void setImageName(const QString &name);
    void setImageSize(QSize size);
    void setZeroPoint(QPoint point);

private:
    VisMachWidget *m_widget;
    QPixmap m_picture;
    QSize m_imageSize{0, 0};
    QString m_imageName;
};
