#pragma once

#include "providers/comm/kvbustagtyped.h"

// A tag whose server type is a 32-bit int.
class KvBusTagInt : public KvBusTagTyped<int, KvBusTag::ttINT>
{
    Q_OBJECT
public:
    explicit KvBusTagInt(QObject *parent = nullptr);
};
