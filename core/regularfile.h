#pragma once

#include <QString>

// Readers open only regular files: opening a pipe waits for a writer, for ever, and a
// device may give no end (/dev/zero) or nothing. Each reader of a file that a user or a
// project names asks here before it opens the file.
namespace regularfile {

// Why the file is not to be opened for reading, as the log says it ("no regular file",
// "larger than 16777216 bytes"); empty when it may be opened. What exists and is no
// regular file is refused (a link counts as what it leads to); with maxBytes not
// negative, so is a regular file larger than that. A path that names nothing is not
// refused: its open tells that it is missing.
QString refusal(const QString &path, qint64 maxBytes = -1);

// The reason refusal() gives for a file larger than maxBytes; also for a reader that
// finds more than that when it reads, should the file have grown since it was looked at.
QString largerThan(qint64 maxBytes);

} // namespace regularfile
