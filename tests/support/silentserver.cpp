/*
 * Polls a listening socket and a wake descriptor on one background thread, accepting connections
 * without reading or writing them, until the destructor wakes and joins it.
 */
#include "tests/support/silentserver.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

SilentServer::SilentServer()
{
    if (m_socket.isListening())
        m_thread = std::thread([this] { run(); });
}

SilentServer::~SilentServer()
{
    if (m_thread.joinable()) {
        m_socket.wakeUp();
        // m_connections has no lock, so the thread that appends to it must have ended before the
        // loop below walks it.
        m_thread.join();
    }
    for (int fd : m_connections)
        ::close(fd);
}

QString SilentServer::firebirdPath(const QString &database) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_socket.port).arg(database);
}

void SilentServer::run()
{
    for (;;) {
        pollfd fds[2] = {{m_socket.listener, POLLIN, 0}, {m_socket.wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            return;
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept4(m_socket.listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                m_connections.push_back(fd);
                ++m_accepted;
            }
        }
    }
}
