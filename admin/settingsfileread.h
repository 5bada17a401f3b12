#pragma once

class QSettings;

// Whether the file of an INI settings store, as it stands on disk, was read whole. The
// settings store keeps what it parsed of a file for the whole process and parses it
// again only when the file's size or time changes, so only the first store opened on a
// broken file reports it; later ones answer "no error" over the part that was read.
// Failures are therefore remembered per file until the file changes. Call it right after
// opening the store, before anything is set.
bool settingsFileRead(const QSettings &settings);
