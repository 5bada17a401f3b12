#pragma once

#include "visual/vismcha.h"

class EqFreqDlt;

// The picture of a drive with a frequency converter: a machine picture whose machine is
// an EqFreqDlt. Its four bitmaps are always name_1.bmp .. name_4.bmp (stopped, running,
// fault, transitional); without a drive it shows the stopped picture. Its widget is
// 64 x 64 while autoSize is off.
class VisDLT : public VisMCHA
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit VisDLT(QObject *parent = nullptr);

    EqFreqDlt *drive() const;
    static QStringList pictureFileNames(const QString &imageName);

    // Kinds 0 and 2: "VFD‚ DataProvider" when the link gives no drive that reaches a data
    // provider.
    QList<ComponentProblem> problems(int kind) override;

protected:
    QStringList stateFileNames() const override;
    EqMachine *linkedMachine() const override;
    int unboundPictureIndex() const override;
};
