#pragma once

#include "providers/comm/kvbustagtyped.h"

// A tag whose server type is a bool.
class KvBusTagBool : public KvBusTagTyped<bool, KvBusTag::ttBOOL>
{
    Q_OBJECT
public:
    explicit KvBusTagBool(QObject *parent = nullptr);
};
