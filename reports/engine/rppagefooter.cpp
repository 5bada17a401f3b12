#include "reports/engine/rppagefooter.h"

RpPageFooter::RpPageFooter(QObject *parent) : RpBand(parent) {}
