#pragma once

#include <QString>

#include <memory>

class QSettings;

// The one way to open an INI settings file of the project's or the program's folders. The
// settings store reads its file the moment it is opened and again before it writes, so a
// pipe in the file's place holds it until a writer comes, for ever; and its write puts a
// new file in place of whatever stood there, a pipe or a device too.
namespace settingsfile {

// A settings file larger than this is not read: the store reads it whole.
constexpr qint64 maxBytes = 16 * 1024 * 1024;

// The store of the INI file at path; null when what stands there is no regular file or is
// larger than maxBytes. The refusal is logged for sender with the file's name, and given
// in `why` as logged (when given); the caller then goes on with its defaults, and writes
// nothing there. A path that names nothing opens: the store makes the file at its first
// write.
std::unique_ptr<QSettings> open(const QString &path, const QString &sender, QString *why = nullptr);

} // namespace settingsfile
