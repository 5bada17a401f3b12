/*
 * Shows whether a diverter valve stands in, moves towards or is away from one configured
 * direction. Each refresh compares the valve's state code with that direction; without a valve the
 * "elsewhere" picture is shown.
 */
#include "equipment/viszdvt.h"

#include "equipment/eqzdvt.h"
#include "visual/visdeviceproblems.h"

VisZDVT::VisZDVT(QObject *parent)
    : VisValvePicture(&EqZDVT::staticMetaObject, PictureCount, parent)
{
    loadPictures();
}

EqZDVT *VisZDVT::diverterValve() const
{
    return static_cast<EqZDVT *>(valve());
}

QStringList VisZDVT::pictureFileNames(const QString &imageName)
{
    // Always bitmaps: these pictures know no sub-folder rule.
    QStringList names;
    // File numbers run one ahead of picture indices: index 0 is name_1.bmp, index 2 is name_3.bmp.
    for (int i = 1; i <= PictureCount; ++i)
        names << imageName + QStringLiteral("_%1.bmp").arg(i);
    return names;
}

QStringList VisZDVT::pictureFileNames() const
{
    return pictureFileNames(imageName());
}

// For direction 2, state 2 gives HerePicture, state 130 gives MovingHerePicture (130 - 128 = 2)
// and state 131 gives ElsewherePicture.
int VisZDVT::pictureIndex(int state, int direction)
{
    // Bit 7: moving towards the direction of bits 0-6.
    if (state >= 128)
        return state - 128 == direction ? MovingHerePicture : ElsewherePicture;
    return state == direction ? HerePicture : ElsewherePicture;
}

void VisZDVT::refreshState()
{
    EqZDVT *valve = diverterValve();
    showPicture(valve ? pictureIndex(valve->state(), m_direction) : ElsewherePicture);
}

QList<ComponentProblem> VisZDVT::problems(int kind)
{
    return deviceProviderProblems(this, qobject_cast<EqZDVT *>(linkedValve()), kind,
                                  QStringLiteral("нет DataProvider"));
}

void VisZDVT::copyContentTo(Component *target)
{
    VisValvePicture::copyContentTo(target);
    // The copied direction affects the target's picture at its next refresh.
    if (auto *other = qobject_cast<VisZDVT *>(target))
        other->m_direction = m_direction;
}
