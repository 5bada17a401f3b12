#pragma once

#include "core/component.h"

// A folder of data providers beside the equipment tree: under the project root or in
// another such folder.
class DataProvidersGroup : public Component
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit DataProvidersGroup(QObject *parent = nullptr);
    // Children go first, from the front of the list, while this is still a folder.
    ~DataProvidersGroup() override;

    bool canBeChildOf(Component *parent, int mode) override;
    bool canAddChild(Component *child) override;

    // The placement rule of a provider that lives in a providers group only: true when the
    // parent is one; really being added (mode 0), the provider takes it as its Qt parent.
    static bool placesProvider(Component *provider, Component *parent, int mode);
};
