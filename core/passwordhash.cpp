/*
 * Turns passwords into salted PBKDF2-SHA256 texts and checks a given password against a stored
 * text, hashed or plain. Making a hash and checking one derive the key through the same helper,
 * which also counts the derivations done on the event loop thread. One parser decides what a
 * well-formed hash is, for the check and for isHashed alike. The count for new hashes and the
 * derivation counter are atomics, so workers and the GUI thread may use them at once.
 */
#include "core/passwordhash.h"

#include "core/workerthreads.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <atomic>

namespace PasswordHash {

namespace {

const QString mark = QStringLiteral("pbkdf2-sha256");
// Has to stay a multiple of 4, since hash fills the salt in 32-bit words.
constexpr int saltBytes = 16;
// parse refuses a key of any other length, so a change here makes the hashes already stored match
// nothing.
constexpr int keyBytes = 32;
// A hash read from a database must not make one check run for minutes.
constexpr int maxIterations = 10000000;

std::atomic<int> newHashIterations{defaultIterations};
std::atomic<int> eventLoopHashCount{0};

QByteArray derive(const QString &password, const QByteArray &salt, int count)
{
    if (WorkerThreads::onEventLoopThread())
        ++eventLoopHashCount;
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, count,
                                              keyBytes);
}

struct Parsed
{
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

bool parse(const QString &stored, Parsed *out)
{
    // "$pbkdf2-sha256$N$salt$key" splits into "", mark, N, salt, key.
    const QStringList parts = stored.split(QLatin1Char('$'));
    // Base64 has no "$", so a whole hash gives exactly five parts, the first one empty.
    if (parts.size() != 5 || !parts.at(0).isEmpty() || parts.at(1) != mark)
        return false;
    bool ok = false;
    const int count = parts.at(2).toInt(&ok);
    if (!ok || count < 1 || count > maxIterations)
        return false;
    const auto options = QByteArray::Base64Encoding;
    const QByteArray salt = QByteArray::fromBase64(parts.at(3).toLatin1(), options);
    const QByteArray key = QByteArray::fromBase64(parts.at(4).toLatin1(), options);
    // fromBase64 skips characters it doesn't know instead of failing, so damage to the key shows
    // here as a wrong length.
    if (salt.isEmpty() || key.size() != keyBytes)
        return false;
    if (out) {
        out->iterations = count;
        out->salt = salt;
        out->key = key;
    }
    return true;
}

} // namespace

int iterations()
{
    return newHashIterations.load();
}

void setIterations(int count)
{
    // Kept within the range that parse accepts, or hash would write texts that check then refuses.
    newHashIterations.store(qBound(1, count, maxIterations));
}

QString hash(const QString &password)
{
    QByteArray salt(saltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), saltBytes / 4);
    const int count = iterations();
    const QByteArray key = derive(password, salt, count);
    // With 100000 iterations the text has 91 characters: 13 of mark, 6 of count, 24 of salt, 44 of
    // key and 4 separators.
    return QStringLiteral("$%1$%2$%3$%4")
        .arg(mark)
        .arg(count)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool isHashed(const QString &stored)
{
    return stored.startsWith(QLatin1Char('$') + mark + QLatin1Char('$')) && parse(stored, nullptr);
}

Result check(const QString &given, const QString &stored)
{
    if (stored.startsWith(QLatin1Char('$') + mark + QLatin1Char('$'))) {
        Parsed parsed;
        // A text with the mark never reaches the plain comparison below, so typing a damaged hash
        // as the password doesn't match it.
        if (!parse(stored, &parsed))
            return Result::Mismatch;
        return constantTimeEquals(derive(given, parsed.salt, parsed.iterations), parsed.key) ? Result::Match
                                                                                              : Result::Mismatch;
    }
    return constantTimeEquals(given.toUtf8(), stored.toUtf8()) ? Result::MatchPlain : Result::Mismatch;
}

int eventLoopHashes()
{
    return eventLoopHashCount.load();
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    // The length is no secret worth hiding; the content is compared without an early exit.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Gathers the differing bits of every byte pair; one difference anywhere leaves diff non-zero.
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

} // namespace PasswordHash
