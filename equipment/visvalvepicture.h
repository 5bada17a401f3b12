#pragma once

#include "core/wemlink.h"
#include "visual/vissubunit.h"

#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

class EqValve;
class VisZDVAWidget;

// What the gate-valve and diverter-valve pictures share: a label that shows one of the
// valve's state pictures, scaled to imageSize when one is set (the label then has that
// size, else the picture's), the link to the valve and its resolution at the start of
// work. Each class names its picture files and chooses the picture from the state.
class VisValvePicture : public VisSubUnit
{
    Q_OBJECT
    Q_PROPERTY(QString imageName READ imageName WRITE setImageName)
    Q_PROPERTY(QSize imageSize READ imageSize WRITE setImageSize)
    Q_PROPERTY(WemLink equipment READ equipment WRITE setEquipment)
public:
    QWidget *widget() override;
    VisZDVAWidget *valveWidget() const { return m_widget; }

    QString imageName() const { return m_imageName; }
    QSize imageSize() const { return m_imageSize; }
    WemLink equipment() const { return m_equipment; }
    // The picture shown now.
    int shownIndex() const { return m_shownIndex; }
    QPixmap picture(int index) const { return m_pictures.value(index); }
    int pictureCount() const { return m_pictures.size(); }

    QPoint pos() override;
    // Only in a WemUnit.
    bool canBeChildOf(Component *parent, int mode) override;
    // Registers for the refresh and resolves the link (to the valve class of the picture,
    // else nothing) before the base start.
    void start(ProcessController *controller) override;
    // The position, the picture name and size and the link, to a picture of the same
    // class.
    void copyContentTo(Component *target) override;

public slots:
    void setPos(QPoint pos) override;
    // Reloads the pictures; the state shown stays.
    void setImageName(const QString &name);
    // Rescales; the state shown stays.
    void setImageSize(QSize size);
    // Takes effect at the next start.
    void setEquipment(const WemLink &link) { m_equipment = link; }

protected:
    VisValvePicture(const QMetaObject *valveClass, int pictureCount, QObject *parent);

    // The picture files of the name, in picture order.
    virtual QStringList pictureFileNames() const = 0;
    // The valve resolved at the last start; null without one of the picture's class.
    EqValve *valve() const { return m_valve; }
    // The valve the link names now, when it is of the picture's class.
    EqValve *linkedValve() const;
    // Loads the pictures and shows the current one again; the constructors of the
    // subclasses call it, the base cannot (pictureFileNames is theirs).
    void loadPictures();
    // Shows picture i unless it is shown already.
    void showPicture(int index);

private:
    void applyPicture(int index);

    VisZDVAWidget *m_widget;
    const QMetaObject *m_valveClass;
    QVector<QPixmap> m_pictures;
    int m_shownIndex = -1;
    QString m_imageName;
    QSize m_imageSize{0, 0};
    WemLink m_equipment;
    QPointer<EqValve> m_valve;
};
