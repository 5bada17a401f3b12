#pragma once

#include "admin/processes/servicesgroup.h"

// The root of a project's service groups, placed right under the project root.
class ServicesManager : public ServicesGroup
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ServicesManager(QObject *parent = nullptr);

    bool canBeChildOf(Component *parent, int mode) override;
};
