#pragma once

class QByteArray;
class QSaveFile;
class QString;

// QSaveFile keeps the end of what was written in a buffer, and a failure to write that end
// (a full disk) does not fail its commit: the cut file would replace the old one. These put
// a file in place only when every byte of it went out; otherwise the old file stays.
namespace wholefile {

// Commits what was written to file. False when any of it failed: nothing replaced, and
// file.errorString() tells the system's reason (a full disk, no right to write). The file
// is then left uncommitted, not cancelled, since a cancel puts its own text in place of
// the reason: commit it no more; its temporary file goes when it is destroyed.
bool commit(QSaveFile &file);

// Why writing to file failed, in the system's words; empty when the file shows no failure.
// A write that a full disk cut short sets no error (the system tells its reason only to a
// write that gets nothing through), so the file is asked once more. For a file that is
// not to be committed: call it after a short write or a failed commit, before any cancel.
QString failure(QSaveFile &file);

// Writes bytes as the whole new content of path. False when it could not: the old file
// stays, and error (when given) tells why.
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace wholefile
