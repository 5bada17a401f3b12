#pragma once

#include "reports/engine/rpband.h"

// The band at the top of every page.
class RpPageHeader : public RpBand
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit RpPageHeader(QObject *parent = nullptr);

    // Takes a strip at the top of the free area.
    bool generate(QRectF *freeArea, RpDataStorage *storage, RpPageFix *page, bool onlyOnePass,
                  ReportDrawBox *drawBox, QString *errorString, bool *noSpace) override;
};
