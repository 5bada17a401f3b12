#pragma once

#include "reports/engine/rpband.h"

// The band at the bottom of every page.
class RpPageFooter : public RpBand
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit RpPageFooter(QObject *parent = nullptr);

    // Takes a strip at the bottom of the free area.
    bool generate(QRectF *freeArea, RpDataStorage *storage, RpPageFix *page, bool onlyOnePass,
                  ReportDrawBox *drawBox, QString *errorString, bool *noSpace) override;
};
