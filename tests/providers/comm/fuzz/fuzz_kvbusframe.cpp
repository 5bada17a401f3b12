// Answers as they come off the socket. The first byte is the command of the request, the
// next four its number, the sixth the size of the pieces the rest arrives in (0: in one
// piece); the rest is what the server sent. A complete answer's payload goes on to the
// reader of its command.

#include "providers/comm/kvbusbuffer.h"
#include "providers/comm/kvbuscommands.h"
#include "providers/comm/kvbusframereader.h"
#include "tests/providers/comm/fuzz/fuzzcheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

KvBusFrameReader::Status readWhole(KvBusBuffer *buffer, quint32 number, quint8 command, const char *bytes, int size)
{
    KvBusFrameReader reader(buffer);
    reader.expect(number, command);
    return reader.feed(bytes, size);
}

// Once a reader has said it could not take the payload, its result must be untouched.
void readPayload(KvBusBuffer &answer, quint8 command)
{
    bool ok = true;
    switch (command) {
    case KvBusCommands::Announce: {
        int count = -1;
        ok = KvBusCommands::readTagCount(answer, &count);
        check(ok ? count >= 0 && count <= 0xFFFFFF : count == -1);
        break;
    }
    case KvBusCommands::TagList: {
        KvBusTagChunk chunk;
        chunk.start = -1;
        ok = KvBusCommands::readTagChunk(answer, 0, &chunk);
        check(ok ? chunk.start == 0 && !chunk.entries.isEmpty() : chunk.start == -1 && chunk.entries.isEmpty());
        break;
    }
    case KvBusCommands::ChangeSummary: {
        KvBusChangeSummary summary;
        summary.changed = -1;
        ok = KvBusCommands::readChangeSummary(answer, &summary);
        check(ok ? summary.changed >= 0 : summary.changed == -1);
        break;
    }
    case KvBusCommands::ReadChanges: {
        KvBusChanges changes;
        changes.next = -1;
        ok = KvBusCommands::readChanges(answer, &changes);
        check(ok ? changes.next >= 0 : changes.next == -1 && changes.values.isEmpty());
        break;
    }
    case KvBusCommands::TagSetCheck: {
        quint32 value = 7;
        ok = KvBusCommands::readTagSetCheck(answer, &value);
        check(ok || value == 7);
        break;
    }
    default:
        return;
    }
    check(ok != answer.failed());
    check(ok || !answer.errorText().isEmpty());
    check(answer.readPos() <= answer.readEnd());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 6 || size > 4 * KvBusBuffer::capacity)
        return 0;
    const quint8 command = data[0];
    const quint32 number = (quint32(data[1]) << 24) | (quint32(data[2]) << 16) | (quint32(data[3]) << 8) | data[4];
    const int piece = data[5];
    const char *bytes = reinterpret_cast<const char *>(data + 6);
    const int count = int(size - 6);

    auto buffer = std::make_unique<KvBusBuffer>();
    KvBusFrameReader reader(buffer.get());
    reader.expect(number, command);
    KvBusFrameReader::Status status = KvBusFrameReader::Incomplete;
    if (piece == 0) {
        status = reader.feed(bytes, count);
    } else {
        for (int at = 0; at < count; at += piece)
            status = reader.feed(bytes + at, qMin(piece, count - at));
    }
    check(status == reader.status());
    check(reader.received() <= KvBusBuffer::capacity);
    check(reader.isFailed() == !reader.errorText().isEmpty());

    // However the bytes were cut, the verdict is the same.
    auto whole = std::make_unique<KvBusBuffer>();
    check(readWhole(whole.get(), number, command, bytes, count) == status);

    if (status == KvBusFrameReader::Complete) {
        const int frameSize = buffer->peekUint16(0) + 2;
        check(frameSize == reader.received());
        check(buffer->peekUint32(4) == number);
        check(buffer->peekUint8(8) == quint8(command + 128));
        check(buffer->peekUint32(frameSize - 4) == buffer->crc(4, frameSize - 8));
        check(buffer->readPos() == KvBusBuffer::headerSize);
        check(buffer->readEnd() == frameSize - KvBusBuffer::crcSize);
        readPayload(*buffer, command);
    }
    return 0;
}
