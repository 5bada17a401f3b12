// Answer lines of the TnSvr server as they arrive from the socket. The first byte picks
// the size of the pieces the rest arrives in and whether the lines are taken one by one
// or waited for as answer 106; every complete line goes through the protected-text check.

#include "core/cp1251.h"
#include "providers/comm/modbuscrc16.h"
#include "providers/comm/tnsvranswer.h"
#include "providers/comm/tnsvrlinebuffer.h"
#include "providers/comm/tnsvrprotocol.h"
#include "tests/providers/comm/fuzz/fuzzcheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void examine(const TnSvrAnswer &answer)
{
    check(!answer.code().contains(QLatin1Char(' ')));
    const TnSvrProtectedText text = answer.protectedText();
    check(text.ok == text.error.isEmpty());
    if (text.ok) {
        check(answer.text().startsWith(text.data));
        const QChar marker = answer.text().at(text.data.size());
        check(marker == QLatin1Char(text.lastPage ? '=' : '~'));
        qint64 crc = -1;
        check(TnSvrProtocol::parseHex(QStringView(answer.text()).mid(text.data.size() + 1), &crc));
        check(crc == modbusCrc16(toCp1251(text.data)));
    } else {
        check(text.data.isEmpty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int piece = (data[0] & 0x3F) + 1;
    const bool awaitAnswer = data[0] & 0x40;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));

    TnSvrLineBuffer buffer;
    for (int at = 0; at < bytes.size(); at += piece) {
        buffer.append(bytes.mid(at, piece));
        check(buffer.size() <= at + piece);
        if (awaitAnswer) {
            TnSvrAnswer answer;
            while (buffer.takeAnswer(TnSvrProtocol::AllValues, &answer)) {
                check(answer.hasCode(TnSvrProtocol::AllValues));
                examine(answer);
            }
        } else {
            QString line;
            while (buffer.takeLine(&line)) {
                check(!line.contains(QLatin1String("\r\n")));
                examine(TnSvrAnswer::fromLine(line));
            }
        }
    }
    return 0;
}
