#pragma once

class QByteArray;
class QSaveFile;
class QString;

// QSaveFile keeps the end of what was written in a buffer, and a failure to write that end
// (a full disk) does not fail its commit: the cut file would replace the old one. These put
// a file in place only when every byte of it went out; otherwise the old file stays.
namespace wholefile {

// Commits what was written to file. False when any of it failed: nothing replaced, and
// file.errorString() tells why.
bool commit(QSaveFile &file);

// Writes bytes as the whole new content of path. False when it could not: the old file
// stays, and error (when given) tells why.
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace wholefile
