#pragma once

#include "providers/comm/kvbustagtyped.h"

// A tag whose server type is a double.
class KvBusTagDouble : public KvBusTagTyped<double, KvBusTag::ttDOUBLE>
{
    Q_OBJECT
public:
    explicit KvBusTagDouble(QObject *parent = nullptr);
};
