#pragma once

#include "equipment/visvalvepicture.h"

class EqZDVA;

// The picture of a gate valve: one of nine bitmaps, picture i for the valve's state code
// i ("zdva" loads zdva_0.bmp .. zdva_8.bmp; a name that begins with a sub-folder takes
// the folder's name as the extension: "png/zdva" loads png/zdva_0.png ...). Without a
// valve, and for a state code outside 0 .. 8, it shows picture 8 (address error).
class VisZDVA : public VisValvePicture
{
    Q_OBJECT
public:
    static constexpr int PictureCount = 9;

    Q_INVOKABLE explicit VisZDVA(QObject *parent = nullptr);

    EqZDVA *gateValve() const;
    // The file names of the nine pictures of a picture name.
    static QStringList pictureFileNames(const QString &imageName);
    // The picture of a state code.
    static int pictureIndex(int state);

    // Kinds 0 and 2: "не указан DataProvider" when the link gives no gate valve that
    // reaches a data provider.
    QList<ComponentProblem> problems(int kind) override;

public slots:
    void refreshState() override;

protected:
    QStringList pictureFileNames() const override;
};
