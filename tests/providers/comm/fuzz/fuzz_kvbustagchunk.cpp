// Tag-list chunks (answer 2), the payload behind a good check. The first three bytes are
// the start index asked for; the rest is the payload.

#include "providers/comm/kvbusbuffer.h"
#include "providers/comm/kvbuscommands.h"
#include "providers/comm/kvbusframereader.h"
#include "providers/comm/kvbustag.h"
#include "tests/providers/comm/fuzz/fuzzcheck.h"

#include <QMutex>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// Wraps the input as an answer frame, passes it through the frame reader and lets readTagChunk
// parse the result. The wrapping makes the frame itself valid, so odd input reaches the chunk
// parser instead of ending at the reader. A refused chunk must leave an error and an untouched
// result; an accepted one must hold entries that createTag can turn into tags.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3 || size > KvBusBuffer::capacity)
        return 0;
    const int asked = (int(data[0]) << 16) | (int(data[1]) << 8) | data[2];

    auto sent = std::make_unique<KvBusBuffer>();
    sent->beginFrame(1, KvBusCommands::TagList + 128);
    sent->appendBytes(reinterpret_cast<const char *>(data + 3), int(size - 3));
    sent->finishFrame();
    if (sent->failed())
        return 0;  // more than a frame holds
    auto answer = std::make_unique<KvBusBuffer>();
    KvBusFrameReader reader(answer.get());
    reader.expect(1, KvBusCommands::TagList);
    check(reader.feed(sent->data(), sent->writeLen()) == KvBusFrameReader::Complete);

    KvBusTagChunk chunk;
    // asked lies between 0 and 16777215, so -1 cannot be a parsed start and proves that a refusal
    // wrote nothing.
    chunk.start = -1;
    // The 24-bit count is read apart from the parser: a word of 1 and a byte of 2 give 258.
    const int declared = answer->peekUint16(12) << 8 | answer->peekUint8(14);
    if (!KvBusCommands::readTagChunk(*answer, asked, &chunk)) {
        check(answer->failed() && !answer->errorText().isEmpty());
        check(chunk.start == -1 && chunk.entries.isEmpty());
        return 0;
    }
    check(!answer->failed());
    check(chunk.start == asked);
    check(chunk.entries.size() == declared && declared > 0);
    QMutex mutex;
    for (const KvBusTagEntry &e : chunk.entries) {
        std::unique_ptr<KvBusTagRW> tag(KvBusTag::createTag(e.type, e.name, &mutex));
        check(tag && tag->type() == e.type && tag->name() == e.name);
    }
    return 0;
}
