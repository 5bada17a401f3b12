/*
 * Adds only construction; the typed base stores and converts the int.
 */
#include "providers/comm/kvbustagint.h"

KvBusTagInt::KvBusTagInt(QObject *parent)
    : KvBusTagTyped(parent)
{
}
