/*
 * Adds only construction; the typed base stores and converts the qint64.
 */
#include "providers/comm/kvbustaglong.h"

KvBusTagLong::KvBusTagLong(QObject *parent)
    : KvBusTagTyped(parent)
{
}
