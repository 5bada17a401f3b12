/*
 * The header takes its strip through the base band's generatePlaced, called with false as the
 * second argument.
 */
#include "reports/engine/rppageheader.h"

RpPageHeader::RpPageHeader(QObject *parent) : RpBand(parent) {}

bool RpPageHeader::generate(QRectF *freeArea, RpDataStorage *storage, RpPageFix *page, bool onlyOnePass,
                            ReportDrawBox *drawBox, QString *errorString, bool *noSpace)
{
    return generatePlaced(freeArea, false, storage, page, onlyOnePass, drawBox, errorString, noSpace);
}
