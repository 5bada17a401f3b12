#pragma once

#include "providers/comm/kvbusvalue.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <memory>

class QThread;

// A KvBus tag server for tests, benchmarks and bench work with the client: it serves a
// tag table on 127.0.0.1 from the server's side of the protocol, takes writes, and
// misbehaves on request. It runs on a thread of its own, so a test or a console program
// only sets it up and reads back what happened; every public function may be called
// from any thread.
//
//     KvBusSimServer sim;
//     sim.addTag("M1_Sost", KvBusTag::ttINT, 3);
//     const int port = sim.start(0);         // any free port
//     sim.setValue("M1_Sost", 5);             // reported at the client's next reading
//     sim.valueOf("M1_Cmd");                  // what the client wrote last
//
// Filter: the client's filter is a list of wildcard patterns separated by ";" ("*" any
// run of characters, "?" one), matched against the whole name ignoring case; an empty
// filter, "*" and ".*" select every tag. Tags keep the table's order.
//
// Changes: every connection has its own record of the tags changed since it last read
// them; a new announcement (command 1) marks all of its tags changed, so the first
// reading delivers every value.
class KvBusSimServer
{
public:
    // Ways to spoil one answer (malformNext).
    enum Malformation {
        NoMalformation,
        WrongMagic,
        WrongRequestNumber,
        BadCrc,
        StaleAnswer,        // the previous answer once more, then the right one
        TooLong,            // a length field beyond the client's buffer, and that many bytes
        CountTooLarge,      // commands 2 and 4: more entries or values counted than sent
        UnknownValueCode,   // command 4: one value with the code 0xF5
        ZeroCount,          // commands 2 and 4: no entry or value, though more are due
        ShortPayload,       // the payload cut after its first byte (sound length and check)
    };

    // One write that reached the server.
    struct Write
    {
        QString name;
        QVariant value;      // in the tag's type
        qint64 summaryCount; // change summaries (command 3) served before it, all connections
    };

    KvBusSimServer();
    ~KvBusSimServer();
    KvBusSimServer(const KvBusSimServer &) = delete;
    KvBusSimServer &operator=(const KvBusSimServer &) = delete;

    // --- The tag table ---
    // Appends a tag (type: KvBusTag::TagTypes 1 .. 5) with its value converted into the
    // type. Connections already served are told that the tag set changed.
    void addTag(const QString &name, int type, const QVariant &value = QVariant());
    // Empties the table (connections are told the tag set changed).
    void clearTags();
    // Reads a table: one tag per line, "name type value", where type is bool, int, long,
    // double or string, and the value is the rest of the line (for bool "on"/"off",
    // "true"/"false" or a number). Blank lines and lines starting with "#" are skipped.
    // False with the line's fault in *error; the table is then left as it was.
    bool parseTable(const QString &text, QString *error);
    bool loadTable(const QString &path, QString *error);
    // count tags "TAG00000", "TAG00001", ... of type int with the value 0.
    void generateTags(int count);
    int tagCount() const;
    // The tags' names in table order.
    QStringList tagNames() const;

    // The value as if the plant changed it: converted into the tag's type and reported
    // to every connection that serves the tag. False for no such tag (exact name).
    bool setValue(const QString &name, const QVariant &value);
    // The same without telling anyone: a server that fails to report a change, which only
    // the tag-set check (command 6) can find.
    bool setValueQuietly(const QString &name, const QVariant &value);
    // The tag's value in its type (bool, int, qlonglong, double or QString); invalid for
    // no such tag.
    QVariant valueOf(const QString &name) const;

    // --- Serving ---
    // Listens on 127.0.0.1 (port 0: any free one). Answers the port, or -1.
    int start(int port = 0);
    void stop();
    int port() const { return m_port; }
    // Connections open now, and accepted since start.
    int connectionCount() const;
    int acceptedCount() const { return m_accepted; }
    // Closes every open connection now.
    void dropConnections();

    // --- What happened ---
    QList<Write> writes() const;
    void clearWrites();
    // Requests of one command (1 .. 6) received since start, all connections.
    qint64 requestCount(int command) const;
    // Write frames received, and the values in them.
    qint64 writeFrames() const { return m_writeFrames; }
    // The filter of the last announcement.
    QString lastFilter() const;

    // --- Faults and load ---
    // Closes the connection after that many further answers (0: at the next request,
    // unanswered); -1 (the default) never.
    void setCloseAfterAnswers(int answers);
    // The next answer to command (0: to any command) is spoiled so.
    void malformNext(int command, Malformation how);
    // Answers go out that many real milliseconds late; -1: not at all.
    void setAnswerDelayMs(int ms);
    // Every answer goes out in two pieces, a few milliseconds apart.
    void setSplitFrames(bool split);
    // The next change summary of every open connection carries the flag 0xFF.
    void raiseReloadFlag();
    // That many tags change value (rotating through the table) each time a client asks
    // for its change summary: one client cycle.
    void setChangesPerCycle(int count);
    // At most this many entries per tag-list chunk and values per change frame (0: as
    // many as fit).
    void setMaxPerFrame(int count);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    std::atomic_int m_port{-1};
    std::atomic_int m_accepted{0};
    std::atomic<qint64> m_writeFrames{0};
};
