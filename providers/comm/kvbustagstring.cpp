/*
 * Adds only construction; the typed base stores and converts the text.
 */
#include "providers/comm/kvbustagstring.h"

KvBusTagString::KvBusTagString(QObject *parent)
    : KvBusTagTyped(parent)
{
}
