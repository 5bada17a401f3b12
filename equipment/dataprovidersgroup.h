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
};
