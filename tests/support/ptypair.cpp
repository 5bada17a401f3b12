/*
 * Plays the device end of a serial line: a background thread polls the master side of a
 * pseudo-terminal, collects what arrives and writes back the next queued answer. The mutex guards
 * the received bytes and the answers, which the test and that thread share. A request that finds
 * no answer queued is stored and gets no reply.
 */
#include "tests/support/ptypair.h"

#include <QMutexLocker>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    // Raw mode keeps the terminal from echoing answers back, translating line ends or holding
    // bytes until a line is complete.
    termios raw;
    if (::tcgetattr(m_slave, &raw) == 0) {
        ::cfmakeraw(&raw);
        ::tcsetattr(m_slave, TCSANOW, &raw);
    }
    m_path = QString::fromLocal8Bit(name);
    m_thread = std::thread([this] { run(); });
}

PtyPair::~PtyPair()
{
    // The thread must end before the descriptors close, as it still polls m_master; it notices the
    // flag within about 20 ms when idle.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

void PtyPair::answerNext(const QList<QByteArray> &pieces)
{
    QMutexLocker lock(&m_mutex);
    m_answers.append(pieces);
}

QByteArray PtyPair::received() const
{
    QMutexLocker lock(&m_mutex);
    return m_received;
}

void PtyPair::clearReceived()
{
    QMutexLocker lock(&m_mutex);
    m_received.clear();
}

void PtyPair::run()
{
    pollfd fd{m_master, POLLIN, 0};
    while (!m_stop) {
        if (::poll(&fd, 1, 20) <= 0 || !(fd.revents & POLLIN)) {
            if (fd.revents & (POLLHUP | POLLERR))
                QThread::msleep(2);
            continue;
        }
        char buffer[256];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        // The rest of a request written in one go arrives within a moment.
        QThread::msleep(2);
        QList<QByteArray> pieces;
        {
            QMutexLocker lock(&m_mutex);
            m_received.append(buffer, int(n));
            if (!m_answers.isEmpty())
                pieces = m_answers.takeFirst();
        }
        // Written outside the lock, so the pauses between pieces do not block answerNext() or
        // received().
        for (const QByteArray &piece : pieces) {
            if (::write(m_master, piece.constData(), size_t(piece.size())) < 0)
                break;
            QThread::msleep(5);
        }
    }
}
