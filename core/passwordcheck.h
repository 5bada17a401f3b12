#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// Password work off the GUI thread, and back: a hash of PasswordHash::defaultIterations
// rounds keeps a core busy for a good second, and a stored password read from a database
// server may never come when the server stops answering.
//
// The caller waits with the event loop turning, so the screens go on meanwhile; the
// operator's input waits until the check has ended (WemEventLoop). It treats
// the wait as it treats a modal window: the project, and the caller with it, may be gone
// after it, so it touches its own object only behind a QPointer. A check that could not
// be made refuses.
namespace PasswordCheck {

enum class Outcome {
    Match,
    Mismatch,
    // The stored password did not come in time: nothing was checked.
    Unchecked
};

// On the worker: the stored password of the user; false when there is none or it could
// not be read (the fetch reports why). It uses nothing the GUI thread uses: an attachment
// of its own, values copied in. The fetch and the upgrade are let go on the worker, so
// the caller hands them over and keeps no copy of what they hold.
using Fetch = std::function<bool(QString &stored)>;
// On the worker, after a plain stored password matched the one given: replaces it by its
// hash. The same rules as for the fetch.
using Upgrade = std::function<void(const QString &password)>;

// Checks the password against what fetch gives. The fetch, and the upgrade, each have
// peerTimeoutMs of the program's clock (WemClock) before the check gives up on them; the
// hashing takes what it takes. A fetch given up on answers Unchecked; an upgrade given up
// on leaves the Match standing.
Outcome wait(const QString &password, Fetch fetch, Upgrade upgrade, int peerTimeoutMs);
// Against a stored password at hand (a hash or a plain text).
Outcome wait(const QString &password, const QString &stored);
// The hash of a new password, made on a worker while the caller waits. Empty when the
// hashing failed (memory ran out, say): the reason goes to the log, the password never.
// An empty hash is no password to store: the caller writes nothing.
QString hashOf(const QString &password);
// How hashOf hashes: PasswordHash::hash. A test puts another in its place (one that
// fails as a refused memory request makes it fail), and an empty one puts it back.
using Hash = std::function<QString(const QString &password)>;
void setHash(Hash hash);

// While it lives, the window (a dialog with its buttons) takes no input, so that nothing
// starts a second login or check while one waits.
class Busy
{
public:
    explicit Busy(QWidget *window);
    ~Busy();
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;

private:
    QPointer<QWidget> m_window;
    bool m_wasEnabled = false;
};

} // namespace PasswordCheck
