#pragma once

#include <QString>

// Replacing a plain password left in USERS.PSW by an older database with its hash, at
// the first check it passes.
namespace PlainPasswordUpgrade {

// Parameters: the hash, the user id, the plain password. Only a row that still holds
// that plain password changes: one set meanwhile, by an administrator elsewhere, stays.
QString updateStatement();
// The declared length of USERS.PSW in characters (one row, one column).
QString columnLengthStatement();
// Whether the column holds the hash; when it does not, says so in the log and the
// password stays as it is.
bool fits(int columnChars, const QString &hash, int userId, const QString &sender);
void logNotStored(int userId, const QString &sender);

} // namespace PlainPasswordUpgrade
