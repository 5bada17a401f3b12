/*
 * Hands the free area and the page to generatePlaced with its second argument fixed at true;
 * RpPage::beginPage calls it before data bands.
 */
#include "reports/engine/rppagefooter.h"

RpPageFooter::RpPageFooter(QObject *parent) : RpBand(parent) {}

bool RpPageFooter::generate(QRectF *freeArea, RpDataStorage *storage, RpPageFix *page, bool onlyOnePass,
                            ReportDrawBox *drawBox, QString *errorString, bool *noSpace)
{
    return generatePlaced(freeArea, true, storage, page, onlyOnePass, drawBox, errorString, noSpace);
}
