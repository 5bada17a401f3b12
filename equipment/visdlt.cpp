#include "equipment/visdlt.h"

#include "equipment/eqfreqdlt.h"
#include "equipment/vismachwidget.h"
#include "visual/visdeviceproblems.h"

VisDLT::VisDLT(QObject *parent)
    : VisMCHA(parent)
{
    machWidget()->setSize(64, 64);
    // The machine picture's constructor loaded its own file names.
    loadPictures();
}

EqFreqDlt *VisDLT::drive() const
{
    return qobject_cast<EqFreqDlt *>(machine());
}

QStringList VisDLT::pictureFileNames(const QString &imageName)
{
    QStringList names;
    for (int i = 1; i <= 4; ++i)
        names << imageName + QStringLiteral("_%1.bmp").arg(i);
    return names;
}

QStringList VisDLT::stateFileNames() const
{
    return pictureFileNames(imageName());
}

EqMachine *VisDLT::linkedMachine() const
{
    return qobject_cast<EqFreqDlt *>(equipment().object());
}

int VisDLT::unboundPictureIndex() const
{
    return 0;
}

QList<ComponentProblem> VisDLT::problems(int kind)
{
    // The fourth character is the low single quotation mark (0x82 in CP1251).
    return deviceProviderProblems(this, linkedMachine(), kind, QStringLiteral("VFD\u201A DataProvider"));
}
