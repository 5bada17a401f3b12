// Changed values (answer 4), the payload behind a good check, decoded into a list of one
// tag of each type.

#include "providers/comm/kvbusbuffer.h"
#include "providers/comm/kvbuscommands.h"
#include "providers/comm/kvbusframereader.h"
#include "providers/comm/kvbustag.h"
#include "tests/providers/comm/fuzz/fuzzcheck.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// Wraps the input in a well-formed answer frame and passes it through the frame reader, so the
// bytes reach the changes decoder behind a valid check. A refused payload must give an error text
// and leave the result untouched; an accepted one is applied to the tags under their mutex, and
// each must end up not pending and readable as text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > KvBusBuffer::capacity)
        return 0;
    auto sent = std::make_unique<KvBusBuffer>();
    sent->beginFrame(1, KvBusCommands::ReadChanges + 128);
    sent->appendBytes(reinterpret_cast<const char *>(data), int(size));
    sent->finishFrame();
    // Input that fits the buffer alone may not fit together with the header and the CRC; such
    // input is passed over.
    if (sent->failed())
        return 0;
    auto answer = std::make_unique<KvBusBuffer>();
    KvBusFrameReader reader(answer.get());
    reader.expect(1, KvBusCommands::ReadChanges);
    check(reader.feed(sent->data(), sent->writeLen()) == KvBusFrameReader::Complete);

    KvBusChanges changes;
    changes.next = -1;
    // Upper 16 bits and low 8 bits of the count: 1 and 2 give 258.
    const int declared = answer->peekUint16(12) << 8 | answer->peekUint8(14);
    if (!KvBusCommands::readChanges(*answer, &changes)) {
        check(answer->failed() && !answer->errorText().isEmpty());
        check(changes.next == -1 && changes.values.isEmpty());
        return 0;
    }
    check(changes.values.size() == declared);
    check(changes.next >= 0 && changes.next <= 0xFFFFFF);
    for (const KvBusChanges::Change &c : changes.values)
        check(c.index >= 0);

    QMutex mutex;
    KvBusTagList tags;
    for (int type = KvBusTag::ttBOOL; type <= KvBusTag::ttSTRING; ++type)
        tags.append(KvBusTag::createTag(type, QString::number(type), &mutex));
    {
        QMutexLocker lock(&mutex);
        changes.applyTo(tags);
    }
    KvBusCommands::tagSetCheck(tags);
    for (KvBusTagRW *tag : tags) {
        check(!tag->isPending());
        tag->getString();
    }
    qDeleteAll(tags);
    return 0;
}
