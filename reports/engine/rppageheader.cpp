#include "reports/engine/rppageheader.h"

RpPageHeader::RpPageHeader(QObject *parent) : RpBand(parent) {}
