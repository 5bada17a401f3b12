#include "reports/engine/rpdatafooter.h"

RpDataFooter::RpDataFooter(QObject *parent) : RpBand(parent) {}
