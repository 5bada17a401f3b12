#pragma once

#include "core/component.h"

// Base of every data provider. It adds nothing: it marks the components that the
// editor and the provider links (dataProvider properties) accept as providers. Each
// provider also implements IWemProcessServer and lists it in Q_INTERFACES.
class WemDataProvider : public Component
{
    Q_OBJECT
public:
    explicit WemDataProvider(QObject *parent = nullptr);
};
