#include "tests/support/silentserver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

SilentServer::SilentServer()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 64) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0
        || ::pipe2(m_wake, O_CLOEXEC) != 0) {
        ::close(m_listener);
        m_listener = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

SilentServer::~SilentServer()
{
    if (m_thread.joinable()) {
        const char wake = 0;
        (void)::write(m_wake[1], &wake, 1);
        m_thread.join();
    }
    for (int fd : m_connections)
        ::close(fd);
    for (int fd : m_wake)
        if (fd >= 0)
            ::close(fd);
    if (m_listener >= 0)
        ::close(m_listener);
}

QString SilentServer::firebirdPath(const QString &database) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(database);
}

void SilentServer::run()
{
    for (;;) {
        pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            return;
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                m_connections.push_back(fd);
                ++m_accepted;
            }
        }
    }
}
