#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <thread>

// A pseudo-terminal pair for tests of the serial modules: the code under test opens
// path() as its port; the test reads what was sent there and has scripted answers sent
// back, one per request, each in the pieces given (a few ms apart, so that they arrive
// separately).
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isOpen() const { return m_master >= 0; }
    QString path() const { return m_path; }

    // The answer to the next request that arrives (a request is whatever arrives
    // together); pieces are written apart.
    void answerNext(const QList<QByteArray> &pieces);
    // Every byte received so far.
    QByteArray received() const;
    void clearReceived();

private:
    void run();

    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    mutable QMutex m_mutex;
    QByteArray m_received;
    QList<QList<QByteArray>> m_answers;
    std::atomic_bool m_stop{false};
    std::thread m_thread;
};
