/*
 * Shows a gate valve's state code as one of nine pictures. Each refresh turns the state of the
 * valve resolved at start into an index, and picture 8 covers a missing valve or an unexpected
 * code.
 */
#include "equipment/viszdva.h"

#include "equipment/eqzdva.h"
#include "visual/visdeviceproblems.h"

namespace {
// The address-error picture stands for everything the valve cannot be.
constexpr int ZdvaUnknownPicture = 8;
}

VisZDVA::VisZDVA(QObject *parent)
    : VisValvePicture(&EqZDVA::staticMetaObject, PictureCount, parent)
{
    loadPictures();
}

EqZDVA *VisZDVA::gateValve() const
{
    return static_cast<EqZDVA *>(valve());
}

QStringList VisZDVA::pictureFileNames(const QString &imageName)
{
    // The search starts at 1, so a leading slash names no folder: "/zdva" keeps the bmp extension.
    const int slash = imageName.indexOf(QLatin1Char('/'), 1);
    const QString extension = slash > 0 ? imageName.left(slash) : QStringLiteral("bmp");
    QStringList names;
    for (int i = 0; i < PictureCount; ++i)
        names << imageName + QStringLiteral("_%1.").arg(i) + extension;
    return names;
}

QStringList VisZDVA::pictureFileNames() const
{
    return pictureFileNames(imageName());
}

int VisZDVA::pictureIndex(int state)
{
    return state >= 0 && state < PictureCount ? state : ZdvaUnknownPicture;
}

void VisZDVA::refreshState()
{
    EqZDVA *valve = gateValve();
    showPicture(valve ? pictureIndex(valve->state()) : ZdvaUnknownPicture);
}

QList<ComponentProblem> VisZDVA::problems(int kind)
{
    // The link is followed anew here, so the check does not depend on start() having run.
    return deviceProviderProblems(this, qobject_cast<EqZDVA *>(linkedValve()), kind);
}
