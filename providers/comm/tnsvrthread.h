#pragma once

#include "providers/comm/heldwrites.h"
#include "providers/comm/providerthread.h"
#include "providers/comm/tnsvrlinebuffer.h"
#include "providers/comm/tnsvrpage.h"
#include "providers/comm/tnsvrprotocol.h"
#include "providers/comm/tnsvrtagtable.h"

#include <QMutex>
#include <QString>

#include <atomic>

class QTcpSocket;

// The protocol thread of the TnSvr client: builds the tag list for the filter after every
// connection, sends the values and flag states the GUI thread wrote, reads all or only the
// changed values every cycle and checks them against the server's check text.
//
// Everything the server sends is checked before it is used; a reading of several pages is
// applied only once all its pages have arrived intact. Any fault of the link (no answer,
// a bad CRC, a page that does not add up, a line beyond maxLineBytes) fails the step, and
// the thread waits and reconnects. Writes that were still waiting when the list went are
// held by tag name for the next connection.
class TnSvrThread : public ProviderThread
{
    Q_OBJECT
public:
    // Without any data for this long, an answer is taken for lost.
    static constexpr int replyTimeoutMs = 1000;
    static constexpr int connectTimeoutMs = 10000;
    // One line of the server may not grow beyond this: a longer one is a fault of the link
    // and not a reason to run out of memory. It leaves room for a page of every name of
    // the largest list the client accepts.
    static constexpr int maxLineBytes = 8 * 1024 * 1024;
    // How many times sendCommand writes a line that is not answered. A written value
    // (WNM) goes once: its answer may only be late, and the server would apply the
    // command word twice; the link is given up instead, and the first reading of the next
    // connection shows whether the server took it.
    static constexpr int sendTries = 3;
    // How many times a value reading is tried within one step.
    static constexpr int readTries = 3;

    explicit TnSvrThread(QObject *parent = nullptr);
    ~TnSvrThread() override;

    // --- GUI thread
    // Stores the parameters and asks for a connection; the filter takes effect when the
    // list is built next.
    void connectTo(const QString &host, int port, const QString &tagFilter);
    void setReloadOnWrgTags(bool on) { m_reloadOnWrgTags = on; }
    bool reloadOnWrgTags() const { return m_reloadOnWrgTags; }
    // The list is built and a value reading has succeeded since.
    bool isOnline() const { return isReady() && !m_firstReadPending; }
    int tagCount() const { return m_table.tagCount(); }
    QString tagName(int index) const { return m_table.tagName(index); }
    int tagIndex(const QString &name) const { return m_table.tagIndex(name); }
    quint64 tagListSerial() const { return m_table.namesSerial(); }
    // Reading a flag tag is reported to the server in the next cycle.
    int readValue(int index) { return m_table.readValue(index); }
    // Index 0 is never written.
    void writeValue(int index, int value, bool command = false) { m_table.writeValue(index, value, command); }

    // A copy of one tag as the thread holds it, whether the list is built or not; for
    // diagnostics and tests.
    TnSvrTag tagSnapshot(int index) const { return m_table.tag(index); }
    // Why the link was last given up; empty while it has not been. For the log and tests.
    QString lastFault() const;
    // Steps run so far; tests wait for it to move after they moved the clock.
    int stepCount() const { return m_steps; }
    // Writes held for the next connection (thread only, while it runs).
    int heldWriteCount() const { return m_heldCount; }

protected:
    void runStarted() override;
    bool connectStep() override;
    bool workStep() override;
    void waitStep() override;
    void disconnectStep() override;
    void runFinished() override;

private:
    bool connectSocket();
    void closeSocket();
    // Ready is cleared by the base before the waiting and disconnecting steps; the table
    // follows, so that the GUI thread neither reads nor writes a list that is going.
    void dropReady();
    // Keeps the writes still waiting in the list, then empties it.
    void dropTagList();
    bool fail(const QString &reason);

    bool sendLine(const QByteArray &line);
    bool waitReply(int code, bool check, QString *text, bool *lastPage = nullptr);
    bool sendCommand(int code, const QByteArray &line, QString *text, int tries = sendTries);

    bool maintainTagList();
    bool buildTagList();
    bool loadTagNames();
    bool writeValues();
    bool readValues();
    bool requestValues(TnSvrProtocol::Code code);
    bool readPages(TnSvrProtocol::Code code, QVector<TnSvrPage> *pages);
    void restoreHeldWrites();

    TnSvrTagTable m_table;
    QTcpSocket *m_socket = nullptr;
    TnSvrLineBuffer m_buffer;

    mutable QMutex m_paramMutex; // guards the connection parameters and lastFault
    QString m_host;
    int m_port = 0;
    QString m_tagFilter = QStringLiteral("*");
    QString m_lastFault;

    std::atomic_bool m_reloadOnWrgTags{false};
    std::atomic_bool m_firstReadPending{true};
    std::atomic_int m_steps{0};
    std::atomic_int m_heldCount{0};
    // Thread only.
    bool m_propsDue = true;
    bool m_fullReadDue = true;
    bool m_messagesOff = false;
    bool m_restoreDue = false;
    HeldWrites<int> m_held;
};
