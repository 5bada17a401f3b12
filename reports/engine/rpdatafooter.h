#pragma once

#include "reports/engine/rpband.h"

// The band printed once after the last row of its main-data band.
class RpDataFooter : public RpBand
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit RpDataFooter(QObject *parent = nullptr);

    // Takes a strip at the top of the free area.
    bool generate(QRectF *freeArea, RpDataStorage *storage, RpPageFix *page, bool onlyOnePass,
                  ReportDrawBox *drawBox, QString *errorString, bool *noSpace) override;
};
