/*
 * Hands the parent to the typed base, where the bool tag's work is done.
 */
#include "providers/comm/kvbustagbool.h"

KvBusTagBool::KvBusTagBool(QObject *parent)
    : KvBusTagTyped(parent)
{
}
