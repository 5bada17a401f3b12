#pragma once

#include "tests/support/loopbacklistener.h"
#include "tests/support/peerrescue.h"

#include "core/wemclock.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

// A TCP relay on 127.0.0.1 to a real server (the test's Firebird server) that can fall
// silent: after stall() it keeps every connection open and passes nothing on, so the
// client sees a server that has hung while it was attached; resume() passes on again
// what waited meanwhile, as a server that answers again. holdAnswers() passes the
// client's requests on but none of the server's answers (the server did the work, the
// client never hears of it), and cut() closes every relayed connection, as a link that
// breaks. slowAnswers() holds each answer for a span of WemClock time after the request,
// as a loaded server that takes that long over every call but answers all along, or a
// link of that round trip; slowFirstAnswer() holds the answer to the first request of each
// connection (the handshake) for a span of its own. Relays
// on a thread of its own; the connections close when the proxy goes, and the client's
// calls then fail.
class StallingProxy
{
public:
    explicit StallingProxy(quint16 targetPort);
    ~StallingProxy();
    StallingProxy(const StallingProxy &) = delete;
    StallingProxy &operator=(const StallingProxy &) = delete;

    bool isListening() const { return m_socket.isListening(); }
    quint16 port() const { return m_socket.port; }
    // A Firebird host through this proxy: "127.0.0.1/<port>".
    QString firebirdHost() const;
    void stall()
    {
        m_asked = false;
        m_stalled = true;
    }
    // Whether, since stall(), a client has sent what the stalled relay holds: a call that
    // now waits on the silent server. Seen within the relay's next turn.
    bool isAsked() const { return m_asked; }
    // Returns once the relay holds: an answer on its way is held too.
    void holdAnswers();
    void resume()
    {
        m_holdAnswers = false;
        m_stalled = false;
    }
    // Takes effect within the relay's next turn (a few tens of milliseconds).
    void cut() { m_cut = true; }
    // From now on the server's answer to a request passes once clockMs of WemClock time
    // have gone since the relay passed the request (0: at once again). On the test clock
    // it waits until the test has moved the clock on.
    void slowAnswers(int clockMs) { m_slowMs = clockMs; }
    // As slowAnswers, for the answer to the first request of each connection made from now
    // on (0: as any other answer).
    void slowFirstAnswer(int clockMs) { m_firstSlowMs = clockMs; }
    // As slowAnswers, for the answer to the next request of each connection open now, while
    // the connections made later answer at once: a server that works long over a statement
    // of an attachment it has (a query that sorts millions of rows before its first), and
    // meanwhile takes and answers a new attachment. Returns once the relay holds them so.
    void slowNextAnswerOfOpenConnections(int clockMs);
    // Whether the relay holds an answer that is due later than the clock stands now (as
    // the relay saw its answers at its last turn). A test that moves the clock only while
    // it does gives the link its delays and nothing else: the client's and the server's
    // own work take none of the clock, however long a loaded machine takes over it.
    bool holdsAnswerAhead() const
    {
        const qint64 due = m_nextDueMs;
        return due >= 0 && due > WemClock::elapsedMs();
    }
    // Counts of the calls whose answer slowAnswers held, and of those over since: their
    // answer passed, or their connection closed before it did.
    int callsHeld() const { return m_callsHeld; }
    int callsAnswered() const { return m_callsAnswered; }

private:
    void run();
    void closeAll();
    // Closes both sides of the relayed connection at index i.
    void closePair(size_t i);

    LoopbackListener m_socket;
    quint16 m_target = 0;
    std::atomic_bool m_stalled{false};
    std::atomic_bool m_asked{false};
    std::atomic_bool m_holdAnswers{false};
    std::atomic_bool m_cut{false};
    std::atomic_int m_slowMs{0};
    std::atomic_int m_firstSlowMs{0};
    // Asked of the relay by slowNextAnswerOfOpenConnections, -1 when not asked.
    std::atomic_int m_openSlowMs{-1};
    std::atomic<qint64> m_nextDueMs{-1};
    std::atomic_int m_callsHeld{0};
    std::atomic_int m_callsAnswered{0};
    // Turns of the relay's loop, each of which reads the flags afresh.
    std::atomic<unsigned> m_turns{0};
    // Client and server side of each relayed connection.
    std::vector<std::pair<int, int>> m_pairs;
    // Under slowAnswers: by a connection's client side, when the answer to its first
    // request not answered yet may pass.
    std::map<int, qint64> m_answerDue;
    // The client sides of connections whose first request (or next request, for those
    // open at slowNextAnswerOfOpenConnections) has not passed yet, with the span its answer
    // is held for.
    std::map<int, int> m_firstHeldMs;
    std::thread m_thread;
};

// The rescue of a test that must not wait on the stalled proxy (see PeerRescue).
using StallingProxyRescue = PeerRescue<StallingProxy>;
