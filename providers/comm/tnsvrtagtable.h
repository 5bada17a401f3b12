#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QVector>

#include "providers/comm/heldwrites.h"

class TnSvrPage;

// One tag the TnSvr server offers for the client's filter.
struct TnSvrTag
{
    QString name;       // empty until the names are loaded
    int value = 0;      // last received
    int writeValue = 0; // last written by the GUI thread
    bool pending = false; // writeValue waits to be sent
    bool command = false; // writeValue is a command (IWemCurrentTag::writeCommand)
    int flagState = 0;  // flag tags: 0 nothing to tell, 1 the flag was read, 2 written
    bool isFlag = false;
    // Count the GUI thread's writes and flag changes, so that an acknowledgement clears
    // only what was sent and not a newer write made while the line was on its way.
    quint32 writeSerial = 0;
    quint32 flagSerial = 0;
    qint64 writtenMs = 0; // WemClock::elapsedMs() of the last write
};

// A line the client owes the server: a written value (WNM) or a flag state (SETFLAG).
struct TnSvrOutgoing
{
    enum Kind { Value, Flag };
    Kind kind = Value;
    int index = 0;
    int value = 0;         // the value, or the flag state
    quint32 serial = 0;    // of the write or flag change it carries
    quint64 generation = 0; // of the tag list it was taken from

    QByteArray command() const;
    // The code of the answer that acknowledges it.
    int answerCode() const;
};

// The tags of a TnSvr client, shared by the protocol thread (which builds the list and
// stores names, values and properties) and the GUI thread (which reads values and writes
// new ones). One lock guards the whole table and is taken once per access; no reference
// into it leaves the lock.
//
// The GUI thread's accessors answer neutral values and ignore writes unless the list is
// built: the check and the access happen under the same lock, so a write can never land
// in a list that is being rebuilt. A new list starts unbuilt; the thread marks it built
// once its names are in, and clears the mark whenever it drops its ready state (waiting,
// disconnecting, a reload asked for by the server).
class TnSvrTagTable
{
public:
    // A CREATETAGLIST answer above this is taken for a fault of the link, not a list to
    // allocate; it lies far beyond any plant's filter.
    static constexpr int maxTagCount = 100000;

    // Answer 103: the number of tags in hexadecimal, 0..maxTagCount.
    static bool parseTagCount(const QString &answerText, int *count, QString *error);

    // --- protocol thread
    // Replaces the list by count new empty tags, not yet built.
    void create(int count);
    void clear();
    void setBuilt(bool built);
    bool isBuilt() const;
    // The number of tags, built or not.
    int size() const;
    // Each stores a good page as a whole and refuses a failed one.
    bool storeNames(const TnSvrPage &page);
    bool storeValues(const TnSvrPage &page);
    // Answer 116: a value that is not 0 marks a flag tag.
    bool storeProps(const TnSvrPage &page);
    // All pages of one reading at once, under one lock, or nothing when one of them failed:
    // a reader never sees a reading half applied.
    bool storeValues(const QVector<TnSvrPage> &pages);
    bool storeProps(const QVector<TnSvrPage> &pages);
    // What is to be sent, tag by tag in index order: a written value, then a flag state.
    QVector<TnSvrOutgoing> outgoing() const;
    // The server took the line: clears what it carried, unless the GUI thread wrote again
    // since, or the list was replaced.
    void acknowledge(const TnSvrOutgoing &sent);
    // Over the received values (TnSvrProtocol::checkText).
    QString checkText() const;
    bool matchesCheckText(const QString &serverCheckText) const;
    // Before the list goes: every write still waiting to be sent, by tag name.
    void holdPendingWrites(HeldWrites<int> *held) const;
    // A held value write becomes the pending write of the first tag of that exact name,
    // unless the tag already shows the value, a newer write waits there, or the name is
    // that of tag 0, which is never written. A held command is never put back: shown, or
    // else unconfirmed (also when no tag of its name is there).
    HeldWriteOutcome requeueWrite(const QString &name, int value, qint64 writtenMs, bool command);

    // --- GUI thread; neutral while the list is not built
    int tagCount() const;
    QString tagName(int index) const;
    // -2 while not built, -1 for no such name, else the first tag whose name equals it
    // ignoring case.
    int tagIndex(const QString &name) const;
    // Changes with every new list and every page of names stored: an absent name stays
    // absent while it holds.
    quint64 namesSerial() const;
    // The value last received; reading a flag tag is reported to the server (state 1).
    int readValue(int index);
    // Index 0 is never written. Writing a flag tag is reported to the server (state 2).
    // A command is held over a failed link as HeldWrites says.
    void writeValue(int index, int value, bool command = false);

    // A copy of one tag, whether built or not; a default tag outside the list.
    TnSvrTag tag(int index) const;

private:
    bool inList(int index) const { return index >= 0 && index < m_tags.size(); }
    bool storePages(const QVector<TnSvrPage> &pages, bool props);
    void namesChanged();


    mutable QMutex m_mutex;
    QVector<TnSvrTag> m_tags;
    bool m_built = false;
    quint64 m_generation = 0; // counts the lists
    // Case-folded name to the first index of that name; made at the first look-up after
    // the names changed, as the equipment looks its tags up by name at every start and
    // some look their absent tags up again at every refresh.
    mutable QHash<QString, int> m_byName;
    mutable bool m_byNameStale = true;
    quint64 m_namesSerial = 1;
};
