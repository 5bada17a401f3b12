#pragma once

// A provider whose connection settings are kept in the run-time settings. Reached only
// as the base of IDPDBSettings, so it has no interface id of its own.
class IDPRuntimeStored
{
public:
    virtual ~IDPRuntimeStored() = default;

    // Writes the provider's connection keys under its full name into the project
    // settings and syncs the file. Nothing before the provider is started or when the
    // controller has no settings file. True only when the keys reached the file.
    virtual bool saveRuntimeSettings() = 0;
};
