#pragma once

#include "providers/comm/kvbustagtyped.h"

#include <QString>

// A tag whose server type is a text.
class KvBusTagString : public KvBusTagTyped<QString, KvBusTag::ttSTRING>
{
    Q_OBJECT
public:
    explicit KvBusTagString(QObject *parent = nullptr);
};
