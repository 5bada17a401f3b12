#include "reports/engine/rpdataheader.h"

RpDataHeader::RpDataHeader(QObject *parent) : RpBand(parent) {}
