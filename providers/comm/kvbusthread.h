#pragma once

#include "providers/comm/iwemiomodchan.h"
#include "providers/comm/kvbusbuffer.h"
#include "providers/comm/kvbusframereader.h"
#include "providers/comm/kvbusheldwrites.h"
#include "providers/comm/kvbustagrw.h"
#include "providers/comm/providerthread.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QVector>

#include <atomic>

class QTcpSocket;

// The protocol thread of the KvBus client: one TCP connection to the tag server, the
// list of tags the server offers for the filter, the changed values read every cycle,
// operator writes sent at the start of the next one, and the check that the local copy
// of the tag set still matches the server's.
//
// The GUI thread reaches the tags only through the accessors below, each of which does
// its whole work under the value mutex and hands out values, never tag pointers: the
// thread replaces the list on every reconnection and deletes the old tags.
//
// Anything wrong on the link (no answer in time, a frame that is malformed, a late answer
// to an earlier request, a peer that closes) fails the step as a whole; what a failing
// frame carried is never applied in part. The thread then waits just over 5 s and
// reconnects, not ready meanwhile. Operator writes that went into a failing write frame
// wait by tag name for the next connection (KvBusHeldWrites).
class KvBusThread : public ProviderThread
{
    Q_OBJECT
public:
    // Waits for an answer this long since the request, or since its last bytes came in.
    static constexpr int answerTimeoutMs = 1000;
    static constexpr int connectTimeoutMs = 10000;
    static constexpr int disconnectTimeoutMs = 10000;

    explicit KvBusThread(QObject *parent = nullptr);
    ~KvBusThread() override;

    // Stores the connection parameters for the next connection and asks for state 2.
    void connectTo(const QString &host, int port, const QString &tagFilter, bool useCRC);
    // Reconnect and reload the list once the server's tag set no longer matches ours.
    void setReloadOnWrgTags(bool on) { m_reloadOnWrgTags = on; }
    bool reloadOnWrgTags() const { return m_reloadOnWrgTags; }

    // --- GUI thread: the tags, each under the value mutex ---
    int tagCount() const;
    // Empty while not ready or outside the list.
    QString tagName(int index) const;
    // -2 while not ready, -1 for no such tag, else the first tag whose name equals name
    // ignoring case.
    int tagIndex(const QString &name) const;
    // Counts the lists published.
    quint64 tagListSerial() const;
    // The server's type code 1 .. 5; 2 while not ready or outside the list.
    int tagType(int index) const;
    // The value last received, in the tag's type; false (and value untouched) while not
    // ready or outside the list.
    bool tagValue(int index, KvBusValue *value) const;
    // Makes value, converted to the tag's type, the tag's pending write, a command
    // (IWemCurrentTag::writeCommand) or a value write. False (nothing written) while not
    // ready or outside the list.
    bool writeTag(int index, const KvBusValue &value, bool command = false);
    int readValue(int index) const;
    void writeValue(int index, int value);
    QString readText(int index) const;
    void writeText(int index, const QString &value);
    // Appends the channel maps of the "SYSTEM.CHANNELMAP.0" string tags.
    void channelMaps(QList<IOModChanMap *> &maps) const;

    // Why the link last failed (empty before the first failure).
    QString lastFault() const;
    // The request number of the last request (diagnostics and tests).
    quint32 lastRequestNumber() const { return m_requestNumber; }
    // Whether the last reading found the server's tag set changed.
    bool tagSetChanged() const { return m_tagSetChanged; }

signals:
    // Something worth a line in the log, for the provider to write on the GUI thread
    // (type as logMessage takes it).
    void logLine(int type, const QString &text);

protected:
    void runStarted() override;
    bool connectStep() override;
    bool workStep() override;
    void waitStep() override;
    void disconnectStep() override;
    void runFinished() override;

private:
    // Protocol thread.
    bool openingStep();
    bool loadTagList();
    bool readChanges();
    bool writeChanges();
    quint32 tagSetCrc() const;
    void beginRequest(quint8 command);
    bool exchange();
    bool fault(const QString &text);
    void closeSocket();
    // Publishes a new list (under the value mutex) and deletes the old tags; writes still
    // pending on them are held for the next connection.
    void replaceTags(const KvBusTagList &tags);
    void restoreHeldWrites();
    bool stopRequested() const { return stopFlag()->load(); }

    mutable QMutex m_valueMutex;    // shared by all tags of the list
    KvBusTagList m_tags;            // replaced under m_valueMutex only
    QHash<QString, int> m_byName;   // case-folded name -> first index; with m_tags
    quint64 m_listSerial = 1;       // with m_tags

    QVector<int> m_pendingIndexes;  // protocol thread only
    std::atomic_bool m_tagSetChanged{false};
    std::atomic_bool m_reloadOnWrgTags{false};

    QTcpSocket *m_socket = nullptr;
    // Connection parameters, written by connectTo on the GUI thread under the lock; each
    // connection step takes its copy, which the thread's other steps use alone.
    struct LinkParameters
    {
        QString host;
        int port = 0;
        QString tagFilter = QStringLiteral(".*");
        bool useCRC = false;
    };
    mutable QMutex m_paramMutex;
    LinkParameters m_requested;
    LinkParameters m_link; // protocol thread only

    std::atomic<quint32> m_requestNumber{0};
    quint8 m_lastCommand = 0;
    KvBusBuffer m_answer;
    KvBusBuffer m_request;
    KvBusFrameReader m_reader{&m_answer};
    KvBusHeldWrites m_held;

    const QString m_clientName = QStringLiteral("KvBusClient");
    const quint16 m_clientVersion = 1;

    mutable QMutex m_faultMutex;
    QString m_lastFault;
};
