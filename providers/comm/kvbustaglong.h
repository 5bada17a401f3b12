#pragma once

#include "providers/comm/kvbustagtyped.h"

// A tag whose server type is a 64-bit int.
class KvBusTagLong : public KvBusTagTyped<qint64, KvBusTag::ttLONG>
{
    Q_OBJECT
public:
    explicit KvBusTagLong(QObject *parent = nullptr);
};
