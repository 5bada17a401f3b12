/*
 * Moves connection texts between the settings group and the variables the keys point to; the
 * caller owns those variables and keeps them alive during the call.
 */
#include "providers/db/runtimesettingkeys.h"

#include "core/processcontroller.h"
#include "core/wemsettings.h"

void RuntimeSettingKeys::load(ProcessController *controller, const QString &group, const QList<Key> &keys)
{
    if (!controller || !controller->projectSettings())
        return;
    WemSettings *settings = controller->projectSettings();
    for (const Key &key : keys) {
        // The invalid default tells a missing key from one stored as an empty text, which does
        // overwrite the variable.
        const QVariant value = settings->value(group, key.name, QVariant());
        if (value.isValid())
            *key.value = value.toString();
    }
}

bool RuntimeSettingKeys::save(ProcessController *controller, const QString &group, const QList<Key> &keys)
{
    if (!controller || !controller->projectSettings())
        return false;
    WemSettings *settings = controller->projectSettings();
    for (const Key &key : keys)
        settings->setValue(group, key.name, *key.value);
    return settings->sync();
}
