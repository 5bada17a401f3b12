#pragma once

#include <QList>
#include <QString>

class ProcessController;

// The connection keys of a database provider in the project's run-time settings, kept
// under the provider's full name. Nothing is read or written before the provider is
// started (no controller) or when the controller has no settings file.
namespace RuntimeSettingKeys {

struct Key
{
    QString name;
    QString *value;
};

// A key that is not stored leaves its value as the project file set it.
void load(ProcessController *controller, const QString &group, const QList<Key> &keys);
// Writes the keys in order, then syncs the file; true only when they reached it.
bool save(ProcessController *controller, const QString &group, const QList<Key> &keys);

} // namespace RuntimeSettingKeys
