#include "tests/support/stallingproxy.h"

#include "core/wemclock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Passes what is there from one side to the other; false when a side has closed.
bool pass(int from, int to)
{
    char buffer[16384];
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    for (ssize_t sent = 0; sent < n;) {
        const ssize_t w = ::write(to, buffer + sent, size_t(n - sent));
        if (w <= 0)
            return false;
        sent += w;
    }
    return true;
}

} // namespace

StallingProxy::StallingProxy(quint16 targetPort)
    : m_target(targetPort)
{
    if (m_socket.isListening())
        m_thread = std::thread([this] { run(); });
}

StallingProxy::~StallingProxy()
{
    if (m_thread.joinable()) {
        m_socket.wakeUp();
        m_thread.join();
    }
    closeAll();
}

QString StallingProxy::firebirdHost() const
{
    return QStringLiteral("127.0.0.1/%1").arg(m_socket.port);
}

void StallingProxy::holdAnswers()
{
    m_holdAnswers = true;
    // The turn under way may have read the flag before it was set.
    const unsigned turn = m_turns;
    while (m_thread.joinable() && m_turns < turn + 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void StallingProxy::slowNextAnswerOfOpenConnections(int clockMs)
{
    m_openSlowMs = clockMs;
    // Taken by the relay at the start of a turn.
    while (m_thread.joinable() && m_openSlowMs >= 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void StallingProxy::closeAll()
{
    while (!m_pairs.empty())
        closePair(0);
}

void StallingProxy::closePair(size_t i)
{
    const int client = m_pairs[i].first;
    // A call held on a connection that closes is over: its answer never comes. Left
    // uncounted, it would keep a test that waits for every held call to be over waiting
    // for good: a client ends a connection with a last request that has no answer.
    if (m_answerDue.erase(client))
        ++m_callsAnswered;
    m_firstHeldMs.erase(client);
    ::close(client);
    ::close(m_pairs[i].second);
    m_pairs.erase(m_pairs.begin() + long(i));
}

void StallingProxy::run()
{
    for (;;) {
        ++m_turns;
        if (m_cut.exchange(false))
            closeAll();
        if (const int openSlowMs = m_openSlowMs.exchange(-1); openSlowMs >= 0) {
            for (const auto &pair : m_pairs) {
                if (openSlowMs > 0)
                    m_firstHeldMs[pair.first] = openSlowMs;
                else
                    m_firstHeldMs.erase(pair.first);
            }
        }
        const bool stalled = m_stalled;
        const bool holding = m_holdAnswers;
        const int slowMs = m_slowMs;
        const qint64 now = WemClock::elapsedMs();
        const auto answerHeld = [this, now](int client) {
            const auto due = m_answerDue.find(client);
            return due != m_answerDue.end() && due->second > now;
        };
        std::vector<pollfd> fds{{m_socket.wake[0], POLLIN, 0}, {m_socket.listener, POLLIN, 0}};
        const size_t polled = stalled ? 0 : m_pairs.size();
        if (!stalled) {
            for (const auto &pair : m_pairs) {
                fds.push_back({pair.first, POLLIN, 0});
                // Held answers stay unread in the server side's socket.
                fds.push_back({pair.second, short(holding || answerHeld(pair.first) ? 0 : POLLIN), 0});
            }
        }
        // A stall set meanwhile is seen within the timeout.
        if (::poll(fds.data(), nfds_t(fds.size()), 20) < 0)
            continue;
        if (fds[0].revents)
            return;
        if (fds[1].revents & POLLIN) {
            const int client = ::accept4(m_socket.listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                const sockaddr_in target = loopback(m_target);
                if (server >= 0 && ::connect(server, reinterpret_cast<const sockaddr *>(&target), sizeof target) == 0) {
                    m_pairs.emplace_back(client, server);
                    if (const int firstMs = m_firstSlowMs)
                        m_firstHeldMs[client] = firstMs;
                } else {
                    ::close(client);
                    if (server >= 0)
                        ::close(server);
                }
            }
        }
        if (stalled || m_stalled) {
            // What a client sends meanwhile stays unread in its socket, where its call
            // waits: a peek tells that it is there. The poll leaves the clients out while
            // stalled, lest what waits wake it at once every turn.
            for (const auto &pair : m_pairs) {
                char byte;
                if (::recv(pair.first, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0)
                    m_asked = true;
            }
            continue;
        }
        for (size_t i = 0; i < polled && i < m_pairs.size();) {
            const pollfd &c = fds[2 + 2 * i];
            const pollfd &s = fds[2 + 2 * i + 1];
            bool open = true;
            if (c.revents & (POLLIN | POLLHUP | POLLERR)) {
                open = pass(c.fd, s.fd);
                const auto first = m_firstHeldMs.find(c.fd);
                const int heldMs = first != m_firstHeldMs.end() ? first->second : slowMs;
                if (first != m_firstHeldMs.end())
                    m_firstHeldMs.erase(first);
                // A request sent while one waits is answered with it. The span counts from
                // now, not from the turn's start: the clock may have moved during the poll.
                if (open && heldMs > 0 && !m_answerDue.count(c.fd)) {
                    m_answerDue[c.fd] = WemClock::elapsedMs() + heldMs;
                    ++m_callsHeld;
                }
            }
            if (open && !holding && !answerHeld(c.fd) && (s.revents & (POLLIN | POLLHUP | POLLERR))) {
                open = pass(s.fd, c.fd);
                if (m_answerDue.erase(c.fd))
                    ++m_callsAnswered;
            }
            if (open) {
                ++i;
                continue;
            }
            closePair(i);
            // The poll entries no longer match the pairs: take the rest in the next turn.
            break;
        }
        const qint64 later = WemClock::elapsedMs();
        qint64 nextDue = -1;
        for (const auto &due : m_answerDue)
            if (due.second > later && (nextDue < 0 || due.second < nextDue))
                nextDue = due.second;
        m_nextDueMs = nextDue;
    }
}
