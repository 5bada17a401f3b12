/*
 * Passes the parent to QObject, which deletes the part with it.
 */
#include "reports/engine/rpdataabstract.h"

RpDataAbstract::RpDataAbstract(QObject *parent) : QObject(parent) {}
