/*
 * Builds the payloads of KvBus requests, decodes those of the answers, and computes the client's
 * own check over its tag values. The append functions write into a frame the caller has begun and
 * record trouble in the buffer. The read functions decode into locals and assign the caller's
 * result only once the whole payload has passed, so it stays untouched on failure. Decoded changes
 * reach the tags in a separate step, applyTo.
 */
#include "providers/comm/kvbuscommands.h"

#include "providers/comm/kvbusbuffer.h"
#include "providers/comm/kvbuscrc.h"

#include <cstring>

namespace {

// Feeds the low size bytes of value, the most significant first: 0x01020304 with size 4 adds 01,
// 02, 03, 04.
void addBigEndian(KvBusCrc &crc, quint64 value, int size)
{
    for (int i = size - 1; i >= 0; --i)
        crc.addByte(static_cast<quint8>(value >> (8 * i)));
}

// The server hashes a text as Java does: h = 31 h + u over its UTF-16 code units.
quint32 textHash(const QString &text)
{
    // Unsigned arithmetic wraps modulo 2^32, which gives the same bits as Java's int. "AB" gives
    // 31 * 65 + 66 = 2081; an empty text gives 0.
    quint32 h = 0;
    for (const QChar c : text)
        h = h * 31u + c.unicode();
    return h;
}

} // namespace

void KvBusChanges::applyTo(const KvBusTagList &tags) const
{
    for (const Change &c : values) {
        if (c.index >= 0 && c.index < tags.size())
            tags.at(c.index)->receive(c.value);
    }
}

void KvBusCommands::appendAnnounce(KvBusBuffer &request, const QString &tagFilter, const QString &clientName,
                                   quint16 clientVersion)
{
    request.appendShortText(tagFilter);
    request.appendShortText(clientName);
    request.appendUint16(clientVersion);
}

void KvBusCommands::appendStartIndex(KvBusBuffer &request, int index)
{
    request.appendUint24(static_cast<quint32>(index));
}

int KvBusCommands::appendWrite(KvBusBuffer &request, const QVector<int> &indexes, const KvBusTagList &tags, int from)
{
    // With no index left at from, the frame carries first index 0 and count 0.
    const int first = from < indexes.size() ? indexes.at(from) : 0;
    if (first < 0 || first > 0xFFFFFF) {
        request.fail(QStringLiteral("Index out of range: %1").arg(first));
        return from;
    }
    request.appendUint24(static_cast<quint32>(first));
    // The count is known only after the loop, so its three bytes are reserved here and overwritten
    // at the end.
    const int countAt = request.writeLen();
    request.appendUint24(0);
    int count = 0;
    // For indexes 5, 6, 9 the frame starts at 5; 5 and 6 need no prefix, while 9 gets one because
    // 7 was expected.
    int expected = first;
    int p = from;
    while (p < indexes.size() && request.hasRoom()) {
        const int d = indexes.at(p);
        if (d != expected)
            request.appendIndexPrefix(d);
        if (d >= 0 && d < tags.size())
            request.appendValue(tags.at(d)->sentValue());
        else
            request.fail(QStringLiteral("No tag at index %1").arg(d));
        // Leaving before the counters move keeps the failed value out of the count and the
        // returned position on its index.
        if (request.failed())
            break;
        ++count;
        expected = d + 1;
        ++p;
    }
    request.putUint24(countAt, static_cast<quint32>(count));
    return p;
}

bool KvBusCommands::readTagCount(KvBusBuffer &answer, int *count)
{
    // A 24-bit field is at most 16777215, so the cast to int can never turn negative.
    const int n = static_cast<int>(answer.readUint24());
    if (answer.failed())
        return false;
    if (n > maxTagCount) {
        answer.fail(QStringLiteral("Tag count %1 is beyond %2").arg(n).arg(maxTagCount));
        return false;
    }
    *count = n;
    return true;
}

bool KvBusCommands::readTagChunk(KvBusBuffer &answer, int expectedStart, KvBusTagChunk *chunk)
{
    const int start = static_cast<int>(answer.readUint24());
    const int n = static_cast<int>(answer.readUint24());
    // Must be read all the same, since the entries begin right after it.
    answer.readUint24();  // the server's own, not used
    if (answer.failed())
        return false;
    if (start != expectedStart) {
        answer.fail(QStringLiteral("Tag-list chunk starts at %1, asked for %2").arg(start).arg(expectedStart));
        return false;
    }
    if (n == 0) {
        answer.fail(QStringLiteral("Empty tag-list chunk at %1").arg(start));
        return false;
    }
    // An entry takes at least its type code and two text lengths.
    if (n > answer.bytesLeft() / 3) {
        answer.fail(QStringLiteral("Tag-list chunk of %1 entries in %2 bytes").arg(n).arg(answer.bytesLeft()));
        return false;
    }
    // By now n is at most a third of the bytes left, so a wrong count cannot make reserve ask for
    // memory out of proportion to the frame.
    QVector<KvBusTagEntry> entries;
    entries.reserve(n);
    for (int i = 0; i < n; ++i) {
        KvBusTagEntry e;
        e.type = answer.readUint8();
        e.name = answer.readShortText();
        answer.readShortText();  // a second text, not kept
        if (answer.failed())
            return false;
        // For an unknown code tagTypeFromCode answers ttINT, so only this flag tells it from a
        // real integer tag.
        bool known = false;
        KvBusTag::tagTypeFromCode(e.type, &known);
        if (!known) {
            answer.fail(QStringLiteral("Unknown tag type: %1").arg(e.type));
            return false;
        }
        entries.append(e);
    }
    chunk->start = start;
    chunk->entries = entries;
    return true;
}

bool KvBusCommands::readChangeSummary(KvBusBuffer &answer, KvBusChangeSummary *summary)
{
    KvBusChangeSummary s;
    s.changed = static_cast<int>(answer.readUint24());
    s.first = static_cast<int>(answer.readUint24());
    s.tagSetChanged = answer.readUint8() == 0xFF;
    if (answer.failed())
        return false;
    *summary = s;
    return true;
}

bool KvBusCommands::readChanges(KvBusBuffer &answer, KvBusChanges *changes)
{
    KvBusChanges c;
    c.first = static_cast<int>(answer.readUint24());
    const int n = static_cast<int>(answer.readUint24());
    c.next = static_cast<int>(answer.readUint24());
    if (answer.failed())
        return false;
    // Every value takes at least its code byte.
    if (n > answer.bytesLeft()) {
        answer.fail(QStringLiteral("%1 values in %2 bytes").arg(n).arg(answer.bytesLeft()));
        return false;
    }
    c.values.reserve(n);
    // The running index starts at first and goes up by one after each value, unless a prefix sets
    // it anew: with first 5 and a prefix of 9 before the third value, the values belong to 5, 6
    // and 9.
    int index = c.first;
    for (int i = 0; i < n; ++i) {
        answer.readIndexPrefix(&index);
        const KvBusValue v = answer.readValue();
        if (answer.failed())
            return false;
        c.values.append({index, v});
        ++index;
    }
    *changes = c;
    return true;
}

bool KvBusCommands::readTagSetCheck(KvBusBuffer &answer, quint32 *check)
{
    const quint32 v = answer.readUint32();
    if (answer.failed())
        return false;
    *check = v;
    return true;
}

// Runs over the values in list order, without names, types or indexes, so both sides must hold the
// same tags in the same order to agree. A bool adds one byte, an int four, a long or double eight,
// and a text the four bytes of its hash.
quint32 KvBusCommands::tagSetCheck(const KvBusTagList &tags)
{
    KvBusCrc crc;
    for (const KvBusTagRW *tag : tags) {
        switch (tag->type()) {
        case KvBusTag::ttBOOL:
            crc.addByte(tag->getBool() ? 1 : 0);
            break;
        case KvBusTag::ttINT:
            addBigEndian(crc, static_cast<quint32>(tag->getInt()), 4);
            break;
        case KvBusTag::ttLONG:
            addBigEndian(crc, static_cast<quint64>(tag->getLong()), 8);
            break;
        case KvBusTag::ttDOUBLE: {
            const double v = tag->getDouble();
            quint64 bits;
            // The bit pattern is checked, not the number: 1.0 adds 3F F0 and six zero bytes, and
            // 0.0 and -0.0 give different checks although they compare equal.
            std::memcpy(&bits, &v, sizeof bits);
            addBigEndian(crc, bits, 8);
            break;
        }
        default:
            addBigEndian(crc, textHash(tag->getString()), 4);
            break;
        }
    }
    return crc.value();
}
