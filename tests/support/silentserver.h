#pragma once

#include "tests/support/loopbacklistener.h"

#include <QString>

#include <atomic>
#include <thread>
#include <vector>

// A peer that takes every connection and never says a word: the Firebird server, tag
// server or controller server that hangs on a remote machine. Connections are accepted
// on a thread of its own (so that the test's GUI thread, which is what is being watched,
// has nothing to do with them) and held open until the server goes.
class SilentServer
{
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    bool isListening() const { return m_socket.isListening(); }
    quint16 port() const { return m_socket.port; }
    // How many connections it has taken so far.
    int connectionCount() const { return m_accepted.load(); }
    // A Firebird database path through this server: "127.0.0.1/<port>:<database>".
    QString firebirdPath(const QString &database = QStringLiteral("silent.fdb")) const;

private:
    void run();

    LoopbackListener m_socket;
    std::atomic<int> m_accepted{0};
    std::vector<int> m_connections;
    std::thread m_thread;
};
