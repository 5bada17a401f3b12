/*
 * Leaves the header band's generation to generatePlaced, with the second argument fixed at false,
 * and adds no state of its own.
 */
#include "reports/engine/rpdataheader.h"

RpDataHeader::RpDataHeader(QObject *parent) : RpBand(parent) {}

bool RpDataHeader::generate(QRectF *freeArea, RpDataStorage *storage, RpPageFix *page, bool onlyOnePass,
                            ReportDrawBox *drawBox, QString *errorString, bool *noSpace)
{
    return generatePlaced(freeArea, false, storage, page, onlyOnePass, drawBox, errorString, noSpace);
}
