/*
 * Generates the band by handing the caller's arguments to generatePlaced and returning its result
 * as it is; no state is kept here.
 */
#include "reports/engine/rpdatafooter.h"

RpDataFooter::RpDataFooter(QObject *parent) : RpBand(parent) {}

bool RpDataFooter::generate(QRectF *freeArea, RpDataStorage *storage, RpPageFix *page, bool onlyOnePass,
                            ReportDrawBox *drawBox, QString *errorString, bool *noSpace)
{
    return generatePlaced(freeArea, false, storage, page, onlyOnePass, drawBox, errorString, noSpace);
}
