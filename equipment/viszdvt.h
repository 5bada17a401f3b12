#pragma once

#include "equipment/visvalvepicture.h"

class EqZDVT;

// The picture of one direction of a diverter valve: a scheme shows one per direction,
// each with its own direction number. Three bitmaps, name_1.bmp .. name_3.bmp: the valve
// is elsewhere, it stands in this direction, it moves towards this direction.
class VisZDVT : public VisValvePicture
{
    Q_OBJECT
    Q_PROPERTY(int direction READ direction WRITE setDirection)
public:
    enum Picture { ElsewherePicture = 0, HerePicture = 1, MovingHerePicture = 2, PictureCount = 3 };

    Q_INVOKABLE explicit VisZDVT(QObject *parent = nullptr);

    EqZDVT *diverterValve() const;
    int direction() const { return m_direction; }
    static QStringList pictureFileNames(const QString &imageName);
    // The picture of the direction for a "_Sost" value.
    static int pictureIndex(int state, int direction);

    // Kinds 0 and 2: "нет DataProvider" when the link gives no diverter valve that
    // reaches a data provider.
    QList<ComponentProblem> problems(int kind) override;
    // The base copy and the direction.
    void copyContentTo(Component *target) override;

public slots:
    void setDirection(int direction) { m_direction = direction; }
    void refreshState() override;

protected:
    QStringList pictureFileNames() const override;

private:
    int m_direction = 0;
};
