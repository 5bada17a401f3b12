/*
 * Adds only construction; the typed base stores and converts the double.
 */
#include "providers/comm/kvbustagdouble.h"

KvBusTagDouble::KvBusTagDouble(QObject *parent)
    : KvBusTagTyped(parent)
{
}
