#pragma once

#include "providers/comm/kvbustagrw.h"
#include "providers/comm/kvbusvalue.h"

#include <QString>
#include <QVector>

class KvBusBuffer;

// One entry of a tag-list chunk.
struct KvBusTagEntry
{
    int type = 0;  // KvBusTag::TagTypes
    QString name;
};

// The answer to command 2.
struct KvBusTagChunk
{
    int start = 0;
    QVector<KvBusTagEntry> entries;
};

// The answer to command 3.
struct KvBusChangeSummary
{
    int changed = 0;
    int first = 0;
    bool tagSetChanged = false;  // the server's flag 0xFF
};

// The answer to command 4: each value with the index it belongs to.
struct KvBusChanges
{
    struct Change
    {
        int index = 0;
        KvBusValue value;
    };
    int first = 0;
    int next = 0;  // 0: nothing more to read
    QVector<Change> values;

    // Decodes the values into the tags they belong to; those for indexes beyond the
    // list are dropped. The caller holds the value mutex.
    void applyTo(const KvBusTagList &tags) const;
};

// Payloads of the six KvBus commands. Requests are appended to a frame begun with
// KvBusBuffer::beginFrame; answers are read from the payload of a complete answer.
// A reader answers false, with the reason in the buffer's errorText, on anything it
// cannot take whole; its result is then not to be used, so a bad frame is never
// applied in part.
class KvBusCommands
{
public:
    enum Command : quint8 {
        Announce = 1,
        TagList = 2,
        ChangeSummary = 3,
        ReadChanges = 4,
        WriteValues = 5,
        TagSetCheck = 6,
    };

    // Command 1: the tag filter, the client's name and version.
    static void appendAnnounce(KvBusBuffer &request, const QString &tagFilter, const QString &clientName,
                               quint16 clientVersion);
    // Commands 2 and 4: the index to start from.
    static void appendStartIndex(KvBusBuffer &request, int index);
    // Command 5: from position from of the taken indexes (ascending, into tags), as many
    // sent values as the frame has room for, with an index prefix wherever an index does
    // not follow the one before. Answers the position after the last value appended.
    static int appendWrite(KvBusBuffer &request, const QVector<int> &indexes, const KvBusTagList &tags, int from);

    // A tag count above this is taken for a fault of the link, not a list to build: far
    // beyond any plant's filter (the TnSvr client draws the same line).
    static constexpr int maxTagCount = 100000;

    // Command 1: the number of tags the server offers, 0 .. maxTagCount.
    static bool readTagCount(KvBusBuffer &answer, int *count);
    // Command 2: fails for a chunk that starts elsewhere than asked, holds no entry (the
    // loader would ask for the same chunk for ever), or has an unknown type code.
    static bool readTagChunk(KvBusBuffer &answer, int expectedStart, KvBusTagChunk *chunk);
    static bool readChangeSummary(KvBusBuffer &answer, KvBusChangeSummary *summary);
    // Command 4: fails on an unknown value code.
    static bool readChanges(KvBusBuffer &answer, KvBusChanges *changes);
    // Command 6: the server's check of the tag set.
    static bool readTagSetCheck(KvBusBuffer &answer, quint32 *check);

    // The client's own check of its tags' values, to compare with command 6. The caller
    // is the protocol thread or holds the value mutex.
    static quint32 tagSetCheck(const KvBusTagList &tags);
};
