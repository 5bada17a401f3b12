#pragma once

#include <QByteArray>
#include <QString>

// Passwords as the user stores keep them: a salted PBKDF2-SHA256 key in a versioned
// text form, "$pbkdf2-sha256$<iterations>$<salt>$<key>" (salt and key in base64).
// A stored value without the version mark is a plain password left by an older
// database; it still matches once, and the caller then replaces it with its hash.
namespace PasswordHash {

enum class Result {
    Mismatch,
    Match,
    // The stored value is a plain password equal to the given one: store hash(given).
    MatchPlain
};

// The iterations new hashes get. Stored hashes keep their own count, so lowering it
// (the tests do, to stay fast) never locks anybody out.
constexpr int defaultIterations = 100000;
int iterations();
void setIterations(int count);

// A new salt every call: hashing one password twice gives two different texts.
QString hash(const QString &password);
// True when the text has the version mark and the parts of a hash.
bool isHashed(const QString &stored);
// Compares in constant time for texts of one length. An empty plain value matches
// only an empty password. A damaged hash matches nothing.
Result check(const QString &given, const QString &stored);

// How many keys have been derived (a hash made, a hashed password checked) on the thread
// that runs the application's event loop. The GUI thread never hashes: a test sees a check
// or a new password leave it alone by this count staying put, however busy the machine.
int eventLoopHashes();

// The width of a column that can hold any hash this module writes.
constexpr int maxHashLength = 120;

bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace PasswordHash
