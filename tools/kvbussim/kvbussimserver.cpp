/*
 * Runs a TCP server on its own thread that answers framed binary requests from a table of tags,
 * and can delay, split, spoil or withhold its answers on demand. Bytes from a socket go through
 * received(), which cuts out frames, then handle(), which checks a frame and fills the answer,
 * then send(). A client has to announce itself first, because that request builds the tag list and
 * change flags the later ones work on. The public methods share the table, the connections and the
 * fault settings with the server thread under one mutex, which must not be held while a socket is
 * being closed.
 */
#include "tools/kvbussim/kvbussimserver.h"

#include "providers/comm/kvbusbuffer.h"
#include "providers/comm/kvbuscommands.h"
#include "providers/comm/kvbuscrc.h"
#include "providers/comm/kvbustag.h"

#include <QFile>
#include <QHash>
#include <QMutexLocker>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <vector>

namespace {

// A KvBusValue stored in the variant passes through unchanged; other types without a case of their
// own go over as text.
KvBusValue toKvBusValue(const QVariant &value)
{
    // The type is compared as a plain number because ids such as Short or Float exist in QMetaType
    // but not in QVariant::Type.
    switch (static_cast<int>(value.type())) {
    case QMetaType::Bool:
        return KvBusValue::fromBool(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        return KvBusValue::fromInt(value.toInt());
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return KvBusValue::fromLong(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return KvBusValue::fromDouble(value.toDouble());
    default:
        if (value.userType() == qMetaTypeId<KvBusValue>())
            return value.value<KvBusValue>();
        return KvBusValue::fromText(value.toString());
    }
}

// The type of the tag decides, not that of the value last received, so an int tag gives an int
// even after a double was written to it.
QVariant toVariant(const KvBusTag &tag)
{
    const KvBusValue v = tag.value();
    switch (tag.type()) {
    case KvBusTag::ttBOOL:
        return v.toBool();
    case KvBusTag::ttINT:
        return v.toInt();
    case KvBusTag::ttLONG:
        return QVariant::fromValue<qlonglong>(v.toLong());
    case KvBusTag::ttDOUBLE:
        return v.toDouble();
    default:
        return v.toText();
    }
}

// Gives 0 for an unknown word, which parseTable() takes as a syntax error. Case does not matter.
int typeFromWord(const QString &word)
{
    static const QHash<QString, int> types{
        {QStringLiteral("bool"), KvBusTag::ttBOOL},     {QStringLiteral("int"), KvBusTag::ttINT},
        {QStringLiteral("long"), KvBusTag::ttLONG},     {QStringLiteral("double"), KvBusTag::ttDOUBLE},
        {QStringLiteral("string"), KvBusTag::ttSTRING},
    };
    return types.value(word.toLower(), 0);
}

// A frame around a payload, with a sound length and check.
QByteArray wrapFrame(quint32 requestNumber, quint8 command, const QByteArray &payload)
{
    // Layout, high byte first: length (2 bytes), magic (2), request number (4), command (1),
    // payload, check (4). An empty payload gives a frame of 13 bytes.
    QByteArray frame;
    const int size = KvBusBuffer::headerSize + payload.size() + KvBusBuffer::crcSize;
    frame.reserve(size);
    auto put = [&frame](quint64 v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            frame.append(static_cast<char>(v >> (8 * i)));
    };
    // The length does not count its own two bytes: a 13-byte frame carries 11.
    put(static_cast<quint64>(size - 2), 2);
    put(KvBusBuffer::magic, 2);
    put(requestNumber, 4);
    put(command, 1);
    frame.append(payload);
    // The check runs from the request number to the end of the payload, leaving out length and
    // magic; handle() tests requests over the same range.
    put(KvBusCrc::of(frame.constData() + 4, frame.size() - 4), 4);
    return frame;
}

// High byte first: 1000 (0x0003E8) becomes 00 03 E8.
QByteArray uint24(quint32 v)
{
    QByteArray b;
    b.append(static_cast<char>(v >> 16));
    b.append(static_cast<char>(v >> 8));
    b.append(static_cast<char>(v));
    return b;
}

// The reverse of uint24(); gives 0 when fewer than three bytes are left at the position, so
// spoil() can call it on short payloads.
quint32 peek24(const QByteArray &b, int at)
{
    if (at + 3 > b.size())
        return 0;
    // The cast to uchar keeps bytes from 0x80 up from turning negative and spreading ones into the
    // higher bits.
    return (quint32(uchar(b[at])) << 16) | (quint32(uchar(b[at + 1])) << 8) | quint32(uchar(b[at + 2]));
}

// An empty pattern list selects every tag; otherwise one matching pattern is enough.
bool filterSelects(const QList<QRegularExpression> &patterns, const QString &name)
{
    if (patterns.isEmpty())
        return true;
    for (const QRegularExpression &p : patterns)
        if (p.match(name).hasMatch())
            return true;
    return false;
}

// Splits the filter at semicolons into wildcard patterns that ignore case. The expressions Qt
// makes are anchored, so "PUMP*" takes "pump1" but not "XPUMP1".
QList<QRegularExpression> compileFilter(const QString &filter)
{
    QList<QRegularExpression> patterns;
    const QString trimmed = filter.trimmed();
    // These forms give no patterns, which filterSelects() reads as "everything".
    if (trimmed.isEmpty() || trimmed == QLatin1String("*") || trimmed == QLatin1String(".*"))
        return patterns;
    for (const QString &part : trimmed.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        patterns.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(part.trimmed()),
                                           QRegularExpression::CaseInsensitiveOption));
    }
    return patterns;
}

} // namespace

// Holds the state and does the protocol work. The sockets, the server and the timers live on the
// thread; the data they share with callers is guarded by the mutex.
struct KvBusSimServer::Impl
{
    // One client connection; used on the server's thread, under the mutex.
    struct Conn
    {
        // A child of the listening server, so deleting the server deletes it too.
        QTcpSocket *socket = nullptr;
        // Bytes received but not yet cut into frames; may end in the middle of one.
        QByteArray in;
        KvBusTagList list;             // the client's tags, in its index order
        QVector<int> posOfTable;       // table index -> client index, or -1
        std::vector<char> changed;     // per client index
        // Equals the number of set flags in `changed`; whoever sets or clears a flag has to adjust
        // it.
        int changedCount = 0;
        // Reported by summary() and cleared only by a new announce.
        bool reloadFlag = false;
        // The last answer in its unspoiled form, replayed by StaleAnswer.
        QByteArray lastAnswer;
    };

    KvBusSimServer *q = nullptr;
    mutable QMutex mutex;
    KvBusTagList table;
    KvBusTagList retired;  // tags removed while connections may still refer to them
    // Name to table index; where a name occurs twice, it leads to the first tag.
    QHash<QString, int> byName;
    QList<Conn *> conns;

    QThread thread;
    QObject *context = nullptr;  // lives on the thread
    QTcpServer *server = nullptr;

    // Answers still to send before closing, counted over all connections; -1 switches this off.
    int closeAfter = -1;
    int malformCommand = 0;
    Malformation malform = NoMalformation;
    int delayMs = 0;
    bool split = false;
    int changesPerCycle = 0;
    int rotate = 0;
    int maxPerFrame = 0;

    QList<Write> writes;
    qint64 counts[7] = {};
    // Summaries answered so far; each logged write is stamped with it, which shows between which
    // polls the write came.
    qint64 summaries = 0;
    QString lastFilter;

    // Working buffers shared by all connections, which is possible because handle() runs under the
    // mutex.
    KvBusBuffer request;
    KvBusBuffer answer;

    // The tags belong to the table and the retired list; the lists of the connections only point
    // to them.
    ~Impl()
    {
        qDeleteAll(table);
        qDeleteAll(retired);
    }

    // Flags the tag for each client that selected it. The caller holds the mutex.
    void markChanged(int tableIndex)
    {
        for (Conn *c : qAsConst(conns)) {
            // Tags added after a client's announce lie beyond its map and count as not selected.
            const int pos = tableIndex < c->posOfTable.size() ? c->posOfTable.at(tableIndex) : -1;
            // A flag that is already set is left alone, so two changes between reads count once.
            if (pos >= 0 && !c->changed[size_t(pos)]) {
                c->changed[size_t(pos)] = 1;
                ++c->changedCount;
            }
        }
    }

    void tagSetChanged()
    {
        for (Conn *c : qAsConst(conns))
            c->reloadFlag = true;
    }

    // Alters the next few tags in turn, carrying on where the last call stopped: with 3 tags and 2
    // changes per cycle, the first call touches tags 0 and 1, the second 2 and 0. The mutex is
    // held by the caller.
    void changeSome()
    {
        if (table.isEmpty())
            return;
        for (int k = 0; k < changesPerCycle; ++k) {
            const int t = rotate++ % table.size();
            KvBusTagRW *tag = table.at(t);
            const KvBusValue v = tag->value();
            switch (tag->type()) {
            case KvBusTag::ttBOOL:
                tag->receive(KvBusValue::fromBool(!v.toBool()));
                break;
            case KvBusTag::ttDOUBLE:
                tag->receive(KvBusValue::fromDouble(v.toDouble() + 0.5));
                break;
            case KvBusTag::ttSTRING:
                tag->receive(KvBusValue::fromText(QString::number(rotate)));
                break;
            default:
                tag->receive(KvBusValue::fromLong(v.toLong() + 1));
                break;
            }
            markChanged(t);
        }
    }

    void accept()
    {
        while (server && server->hasPendingConnections()) {
            QTcpSocket *s = server->nextPendingConnection();
            s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            auto *c = new Conn;
            c->socket = s;
            {
                QMutexLocker lock(&mutex);
                conns.append(c);
            }
            ++q->m_accepted;
            QObject::connect(s, &QTcpSocket::readyRead, context, [this, c] { received(c); });
            QObject::connect(s, &QTcpSocket::disconnected, context, [this, c] { dropConn(c); });
        }
    }

    // Runs for the disconnected signal and takes the mutex itself, so nothing that may emit that
    // signal can be called with the mutex held.
    void dropConn(Conn *c)
    {
        QMutexLocker lock(&mutex);
        // A connection that is no longer listed has been freed, so the pointer is only compared,
        // not followed.
        if (!conns.removeOne(c))
            return;
        // The socket may be emitting the very signal that led here, so its deletion waits for the
        // event loop.
        c->socket->deleteLater();
        delete c;
    }

    // The connection is normally freed when this returns; the caller must not hold the mutex or
    // use the pointer afterwards.
    void closeConn(Conn *c)
    {
        // The disconnected signal removes it; abort emits it at once.
        c->socket->abort();
    }

    // TCP keeps no frame borders: one call may bring part of a frame or several, so the bytes are
    // collected and every complete frame is answered in turn.
    void received(Conn *c)
    {
        {
            QMutexLocker lock(&mutex);
            if (!conns.contains(c))
                return;
            c->in += c->socket->readAll();
        }
        for (;;) {
            QByteArray frame;
            {
                QMutexLocker lock(&mutex);
                // Checked anew in each round, because sending the previous answer may have dropped
                // the connection and freed it.
                if (!conns.contains(c) || c->in.size() < 2)
                    return;
                // The length field leaves out its own two bytes: 00 0B means a frame of 13 bytes.
                const int size = int((uchar(c->in[0]) << 8) | uchar(c->in[1])) + 2;
                // With an impossible length the start of the next frame cannot be found, so the
                // connection is given up.
                if (size < KvBusBuffer::minFrameSize || size > KvBusBuffer::capacity) {
                    // Closing leads to dropConn(), which locks the same mutex; keeping it here
                    // would deadlock.
                    lock.unlock();
                    closeConn(c);
                    return;
                }
                if (c->in.size() < size)
                    return;
                frame = c->in.left(size);
                c->in.remove(0, size);
            }
            // `close` drops the connection without an answer; `closeAfterSending` lets the answer
            // out first.
            bool close = false;
            bool closeAfterSending = false;
            QByteArray reply;
            {
                QMutexLocker lock(&mutex);
                reply = handle(c, frame, &close, &closeAfterSending);
            }
            if (close) {
                closeConn(c);
                return;
            }
            send(c->socket, reply, closeAfterSending);
        }
    }

    // Sends at once or after the delay, whole or in two parts. The settings are copied under the
    // mutex, which is released before the socket is touched because writing may emit signals.
    void send(QTcpSocket *socket, const QByteArray &bytes, bool closeAfter)
    {
        int delay;
        bool inTwo;
        {
            QMutexLocker lock(&mutex);
            delay = delayMs;
            inTwo = split;
        }
        // A negative delay withholds the answer and leaves the connection open.
        if (delay < 0)
            return;
        // The connection may go away while a timer is pending; the guarded pointer then becomes
        // null and the timer does nothing.
        QPointer<QTcpSocket> s(socket);
        auto finish = [s, closeAfter] {
            if (s && closeAfter) {
                s->flush();
                s->disconnectFromHost();
            }
        };
        auto go = [this, s, bytes, inTwo, finish] {
            if (!s)
                return;
            if (inTwo && bytes.size() > 1) {
                // A 13-byte answer goes out as 6 bytes and, 5 ms later, the other 7, so the client
                // has to put the frame together.
                const int half = bytes.size() / 2;
                s->write(bytes.constData(), half);
                s->flush();
                const QByteArray rest = bytes.mid(half);
                QTimer::singleShot(5, context, [s, rest, finish] {
                    if (!s)
                        return;
                    s->write(rest);
                    s->flush();
                    finish();
                });
                return;
            }
            s->write(bytes);
            s->flush();
            finish();
        };
        if (delay > 0)
            QTimer::singleShot(delay, context, go);
        else
            go();
    }

    // The answer to one request frame; the mutex is held.
    QByteArray handle(Conn *c, const QByteArray &frame, bool *close, bool *closeAfterSending)
    {
        KvBusBuffer &in = request;
        in.reset();
        in.appendBytes(frame.constData(), frame.size());
        const int size = frame.size();
        // The last four bytes hold the check over everything from byte 4 up to it, hence size - 8
        // bytes. A frame that fails is neither answered nor counted.
        if (in.peekUint16(2) != KvBusBuffer::magic || in.peekUint32(size - 4) != in.crc(4, size - 8)) {
            *close = true;
            return QByteArray();
        }
        const quint32 number = in.peekUint32(4);
        const int command = in.peekUint8(8);
        in.setReadRange(KvBusBuffer::headerSize, size - KvBusBuffer::crcSize);
        // Counted before the closing test below, so a request that gets no answer still shows in
        // requestCount().
        if (command >= 1 && command <= 6)
            ++counts[command];

        // A setting of 0 closes on the next request instead of answering it, then switches itself
        // off.
        if (closeAfter == 0) {
            closeAfter = -1;
            *close = true;
            return QByteArray();
        }

        KvBusBuffer &out = answer;
        // An answer repeats the request number and carries the command plus 128: command 3 is
        // answered as 131.
        out.beginFrame(number, static_cast<quint8>(command + 128));
        switch (command) {
        case KvBusCommands::Announce:
            announce(c, in, out);
            break;
        case KvBusCommands::TagList:
            tagChunk(c, in, out);
            break;
        case KvBusCommands::ChangeSummary:
            summary(c, out);
            break;
        case KvBusCommands::ReadChanges:
            changes(c, in, out);
            break;
        case KvBusCommands::WriteValues:
            if (!takeWrite(c, in)) {
                *close = true;
                return QByteArray();
            }
            break;
        case KvBusCommands::TagSetCheck:
            out.appendUint32(KvBusCommands::tagSetCheck(c->list));
            break;
        default:
            *close = true;
            return QByteArray();
        }
        // The handlers return early when the payload is too short; the half-built answer is thrown
        // away here and the connection closed.
        if (in.failed()) {
            *close = true;
            return QByteArray();
        }
        out.finishFrame();
        QByteArray reply(out.data(), out.writeLen());
        const QByteArray sound = reply;
        // Spoils one answer and disarms itself; command 0 fits whichever answer comes next.
        if (malform != NoMalformation && (malformCommand == 0 || malformCommand == command)) {
            reply = spoil(c, reply, number, command, malform);
            malform = NoMalformation;
        }
        // Stored after spoil() has run, so that a stale answer is the one before this, not this
        // one.
        c->lastAnswer = sound;
        // With a setting of 2, the second answer is still sent and the connection closes behind
        // it.
        if (closeAfter > 0 && --closeAfter == 0) {
            closeAfter = -1;
            *closeAfterSending = true;
        }
        return reply;
    }

    // Builds the client's own numbering of the tags its filter selects and answers with their
    // count. Until the next announce the other requests use these indexes, whatever happens to the
    // table.
    void announce(Conn *c, KvBusBuffer &in, KvBusBuffer &out)
    {
        const QString filter = in.readShortText();
        in.readShortText();  // client name
        in.readUint16();     // client version
        // Tested before the connection is changed, so a broken announce leaves the earlier list in
        // force.
        if (in.failed())
            return;
        lastFilter = filter;
        const QList<QRegularExpression> patterns = compileFilter(filter);
        c->list.clear();
        c->posOfTable = QVector<int>(table.size(), -1);
        for (int t = 0; t < table.size(); ++t) {
            if (filterSelects(patterns, table.at(t)->name())) {
                // With a table A, B, C and a filter that takes A and C, the map becomes 0, -1, 1
                // and the list A, C.
                c->posOfTable[t] = c->list.size();
                c->list.append(table.at(t));
            }
        }
        // All tags start as changed, so the client's first reads deliver every value.
        c->changed.assign(size_t(c->list.size()), 1);
        c->changedCount = c->list.size();
        c->reloadFlag = false;
        out.appendUint24(quint32(c->list.size()));
    }

    // Answers with the start index, the number of tags in this frame and the total, then type,
    // name and an empty text for each tag. A start at or past the end gives no entries.
    void tagChunk(Conn *c, KvBusBuffer &in, KvBusBuffer &out)
    {
        const int start = int(in.readUint24());
        if (in.failed())
            return;
        out.appendUint24(quint32(start));
        const int countAt = out.writeLen();
        // Holds the place of the count, which is known only once the frame is full.
        out.appendUint24(0);
        out.appendUint24(quint32(c->list.size()));
        int n = 0;
        for (int i = start; i < c->list.size() && out.hasRoom() && (maxPerFrame == 0 || n < maxPerFrame); ++i) {
            const KvBusTagRW *tag = c->list.at(i);
            out.appendUint8(quint8(tag->type()));
            out.appendShortText(tag->name());
            out.appendShortText(QString());
            ++n;
        }
        out.putUint24(countAt, quint32(n));
    }

    // Answers with the number of changed tags, the index of the first one (0 when there are none)
    // and the reload flag. No change flag is cleared here; that is left to changes().
    void summary(Conn *c, KvBusBuffer &out)
    {
        // Done first, so that this same answer already reports the new changes.
        if (changesPerCycle > 0)
            changeSome();
        ++summaries;
        int first = 0;
        for (size_t i = 0; i < c->changed.size(); ++i) {
            if (c->changed[i]) {
                first = int(i);
                break;
            }
        }
        out.appendUint24(quint32(c->changedCount));
        out.appendUint24(quint32(first));
        out.appendUint8(c->reloadFlag ? 0xFF : 0x00);
    }

    // Sends changed values from the given index on and clears their flags. With tags 2, 3 and 7
    // changed, it starts at 2, sends 2 and 3 bare and 7 with an index prefix, because 4 to 6 are
    // skipped. A limit of two per frame ends it after 3, with 7 as the next index.
    void changes(Conn *c, KvBusBuffer &in, KvBusBuffer &out)
    {
        const int from = int(in.readUint24());
        if (in.failed())
            return;
        const int size = int(c->changed.size());
        int pos = qMax(0, from);
        while (pos < size && !c->changed[size_t(pos)])
            ++pos;
        // When nothing is left to send, the requested index goes back with a count of 0.
        out.appendUint24(quint32(pos < size ? pos : from));
        const int countAt = out.writeLen();
        out.appendUint24(0);
        const int nextAt = out.writeLen();
        out.appendUint24(0);
        int n = 0;
        int expected = pos;
        while (pos < size && out.hasRoom() && (maxPerFrame == 0 || n < maxPerFrame)) {
            if (pos != expected)
                out.appendIndexPrefix(pos);
            out.appendValue(c->list.at(pos)->value());
            c->changed[size_t(pos)] = 0;
            --c->changedCount;
            ++n;
            expected = pos + 1;
            ++pos;
            while (pos < size && !c->changed[size_t(pos)])
                ++pos;
        }
        out.putUint24(countAt, quint32(n));
        // 0 says that no changed tag follows; changes before the requested index are not looked
        // for.
        out.putUint24(nextAt, quint32(pos < size ? pos : 0));
    }

    // Takes a run of values from a start index; false makes handle() close the connection without
    // an answer.
    bool takeWrite(Conn *c, KvBusBuffer &in)
    {
        int index = int(in.readUint24());
        const int n = int(in.readUint24());
        // Refuses a count larger than the bytes left before memory is reserved for it.
        if (in.failed() || n > in.bytesLeft())
            return false;
        // All values are read before the first is applied, so a broken frame changes no tag.
        QVector<QPair<int, KvBusValue>> values;
        values.reserve(n);
        for (int i = 0; i < n; ++i) {
            // A prefix moves the index, otherwise it runs on: start 5 with a prefix of 9 on the
            // third value writes 5, 6 and 9.
            in.readIndexPrefix(&index);
            const KvBusValue v = in.readValue();
            if (in.failed())
                return false;
            values.append({index, v});
            ++index;
        }
        ++q->m_writeFrames;
        for (const auto &w : qAsConst(values)) {
            // An index outside the client's list is skipped; the other values of the frame still
            // count.
            if (w.first < 0 || w.first >= c->list.size())
                continue;
            KvBusTagRW *tag = c->list.at(w.first);
            tag->receive(w.second);
            // A tag retired by clearTags() is no longer in the table: it takes the value and is
            // logged, but no client is told. For a tag in the table, the writing client is flagged
            // as well.
            const int t = table.indexOf(tag);
            if (t >= 0)
                markChanged(t);
            writes.append({tag->name(), toVariant(*tag), summaries});
        }
        return true;
    }

    // Returns a faulty variant of a sound answer. Where wrapFrame() is used, length and check are
    // made right again, so the client meets only the intended fault.
    QByteArray spoil(Conn *c, const QByteArray &sound, quint32 number, int command, Malformation how)
    {
        const quint8 answerCommand = quint8(command + 128);
        QByteArray payload = sound.mid(KvBusBuffer::headerSize, sound.size() - KvBusBuffer::minFrameSize);
        QByteArray bytes = sound;
        switch (how) {
        case NoMalformation:
            break;
        case WrongMagic:
            // The check does not cover the magic, so it stays correct.
            bytes[2] = char(0x12);
            bytes[3] = char(0x34);
            break;
        case WrongRequestNumber:
            bytes = wrapFrame(number + 7, answerCommand, payload);
            break;
        case BadCrc:
            bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x5A);
            break;
        case StaleAnswer:
            // Two complete frames in one piece: the previous answer, or an empty one with the
            // number before, and then the right one.
            bytes = (c->lastAnswer.isEmpty() ? wrapFrame(number - 1, answerCommand, payload) : c->lastAnswer) + sound;
            break;
        case TooLong: {
            // The length field announces more than a frame may hold, and as many bytes follow; the
            // rest of the header is genuine.
            const int length = KvBusBuffer::capacity + 100;
            bytes = QByteArray(length + 2, '\0');
            bytes[0] = char(length >> 8);
            bytes[1] = char(length);
            for (int i = 2; i < 9; ++i)
                bytes[i] = sound[i];
            break;
        }
        case CountTooLarge:
            if (payload.size() >= 6) {
                // In tag list and change answers, payload bytes 3 to 5 are the count: 5 entries
                // are announced as 1005. Payloads under six bytes go out as they are.
                payload.replace(3, 3, uint24(peek24(payload, 3) + 1000));
                bytes = wrapFrame(number, answerCommand, payload);
            }
            break;
        case UnknownValueCode:
            // One entry is announced, and its first byte is 0xF5.
            payload = uint24(peek24(payload, 0)) + uint24(1) + uint24(0) + QByteArray(1, char(0xF5));
            bytes = wrapFrame(number, answerCommand, payload);
            break;
        case ZeroCount:
            // No entries, yet more seem to follow: a change answer names the index after its start
            // as the next one, a tag list keeps its total.
            payload = uint24(peek24(payload, 0)) + uint24(0)
                      + uint24(command == KvBusCommands::ReadChanges ? peek24(payload, 0) + 1 : peek24(payload, 6));
            bytes = wrapFrame(number, answerCommand, payload);
            break;
        case ShortPayload:
            bytes = wrapFrame(number, answerCommand, payload.left(1));
            break;
        }
        return bytes;
    }

    // Runs fn on the server's thread and waits for it.
    template<typename Fn>
    void onThread(Fn fn)
    {
        // A blocking call from the server thread to itself would never return, so there fn runs
        // directly, as it does while the thread is stopped. Callers must not hold the mutex if fn
        // locks it.
        if (QThread::currentThread() == &thread || !thread.isRunning())
            fn();
        else
            QMetaObject::invokeMethod(context, fn, Qt::BlockingQueuedConnection);
    }
};

KvBusSimServer::KvBusSimServer()
    : d(new Impl)
{
    d->q = this;
    d->thread.setObjectName(QStringLiteral("KvBusSimServer"));
}

KvBusSimServer::~KvBusSimServer()
{
    // The thread works on the private state, so it has to end before that is destroyed.
    stop();
}

// Adds nothing when createTag() gives no tag for the type. Connected clients keep their lists and
// learn of the new tag through the reload flag.
void KvBusSimServer::addTag(const QString &name, int type, const QVariant &value)
{
    KvBusTagRW *tag = KvBusTag::createTag(type, name, nullptr);
    if (!tag)
        return;
    // Needs no lock, as no other thread knows the tag yet.
    if (value.isValid())
        tag->receive(toKvBusValue(value));
    QMutexLocker lock(&d->mutex);
    // A second tag of the same name joins the table, but lookups by name keep finding the first.
    if (!d->byName.contains(name))
        d->byName.insert(name, d->table.size());
    d->table.append(tag);
    d->tagSetChanged();
}

void KvBusSimServer::clearTags()
{
    QMutexLocker lock(&d->mutex);
    // The lists of the connections still point to these tags, so they are kept until the server
    // object is destroyed.
    d->retired += d->table;
    d->table.clear();
    d->byName.clear();
    d->tagSetChanged();
}

// Reads lines of name, type and value; blank lines and those starting with # are skipped. Tags are
// added only after all lines have been read, so an error leaves the table as it was.
bool KvBusSimServer::parseTable(const QString &text, QString *error)
{
    struct Entry
    {
        QString name;
        int type;
        QString value;
    };
    QVector<Entry> entries;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")));
        const int type = words.size() >= 2 ? typeFromWord(words.at(1)) : 0;
        if (type == 0) {
            if (error)
                *error = QStringLiteral("line %1: expected \"name type value\" with type bool, int, long, "
                                        "double or string")
                             .arg(i + 1);
            return false;
        }
        // The value is the rest of the line after the name and the type.
        QString value;
        // Takes off one blank after the type and keeps the rest, so a string value may contain
        // blanks.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^\\S+\\s+\\S+\\s?(.*)$")).match(line);
        if (m.hasMatch())
            value = m.captured(1);
        entries.append({words.at(0), type, value});
    }
    for (const Entry &e : qAsConst(entries)) {
        QVariant v = e.value;
        if (e.type == KvBusTag::ttBOOL) {
            const QString w = e.value.trimmed().toLower();
            // "on", "true" and any number other than 0 are true; "off", an empty value and other
            // words give false.
            v = (w == QLatin1String("on") || w == QLatin1String("true") || (w.toDouble() != 0.0));
        }
        addTag(e.name, e.type, v);
    }
    return true;
}

bool KvBusSimServer::loadTable(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return false;
    }
    return parseTable(QString::fromUtf8(file.readAll()), error);
}

void KvBusSimServer::generateTags(int count)
{
    // Numbers are padded to five digits: TAG00000, TAG00001 and so on.
    for (int i = 0; i < count; ++i)
        addTag(QStringLiteral("TAG%1").arg(i, 5, 10, QLatin1Char('0')), KvBusTag::ttINT, 0);
}

int KvBusSimServer::tagCount() const
{
    QMutexLocker lock(&d->mutex);
    return d->table.size();
}

QStringList KvBusSimServer::tagNames() const
{
    QMutexLocker lock(&d->mutex);
    QStringList names;
    names.reserve(d->table.size());
    for (int t = 0; t < d->table.size(); ++t)
        names.append(d->table.at(t)->name());
    return names;
}

// Flags the tag for the clients even if the value is the same as before; false for an unknown
// name.
bool KvBusSimServer::setValue(const QString &name, const QVariant &value)
{
    QMutexLocker lock(&d->mutex);
    const int t = d->byName.value(name, -1);
    if (t < 0)
        return false;
    d->table.at(t)->receive(toKvBusValue(value));
    d->markChanged(t);
    return true;
}

// Sets no change flag: clients get the value only once something else flags the tag or they
// announce again.
bool KvBusSimServer::setValueQuietly(const QString &name, const QVariant &value)
{
    QMutexLocker lock(&d->mutex);
    const int t = d->byName.value(name, -1);
    if (t < 0)
        return false;
    d->table.at(t)->receive(toKvBusValue(value));
    return true;
}

QVariant KvBusSimServer::valueOf(const QString &name) const
{
    QMutexLocker lock(&d->mutex);
    const int t = d->byName.value(name, -1);
    return t < 0 ? QVariant() : toVariant(*d->table.at(t));
}

// Returns the port in use or -1. While the server runs, the argument is ignored and the current
// port returned. Port 0 lets the system choose a free one.
int KvBusSimServer::start(int port)
{
    if (d->thread.isRunning())
        return m_port;
    d->context = new QObject;
    // Moved before the thread starts, so that everything invoked or connected through it runs
    // there.
    d->context->moveToThread(&d->thread);
    d->thread.start();
    int bound = -1;
    d->onThread([this, port, &bound] {
        d->server = new QTcpServer(d->context);
        QObject::connect(d->server, &QTcpServer::newConnection, d->context, [this] { d->accept(); });
        if (d->server->listen(QHostAddress::LocalHost, static_cast<quint16>(port)))
            bound = d->server->serverPort();
    });
    if (bound < 0) {
        // Ends the thread and frees the context, so a later start() begins afresh.
        stop();
        return -1;
    }
    m_port = bound;
    return bound;
}

void KvBusSimServer::stop()
{
    if (!d->thread.isRunning())
        return;
    d->onThread([this] {
        // A copy is needed: each close removes its connection from the list and locks the mutex,
        // which is therefore released again before the loop.
        const QList<Impl::Conn *> open = [this] {
            QMutexLocker lock(&d->mutex);
            return d->conns;
        }();
        for (Impl::Conn *c : open)
            d->closeConn(c);
        delete d->server;  // and the sockets with it
        d->server = nullptr;
        QMutexLocker lock(&d->mutex);
        // Frees the connections whose closing did not lead to dropConn().
        qDeleteAll(d->conns);
        d->conns.clear();
    });
    d->thread.quit();
    d->thread.wait();
    // Only after the thread has ended, so that no handler or timer still uses it.
    delete d->context;
    d->context = nullptr;
    m_port = -1;
}

int KvBusSimServer::connectionCount() const
{
    QMutexLocker lock(&d->mutex);
    return d->conns.size();
}

// The server goes on listening, so clients can connect again. Returns once the connections are
// closed.
void KvBusSimServer::dropConnections()
{
    d->onThread([this] {
        const QList<Impl::Conn *> open = [this] {
            QMutexLocker lock(&d->mutex);
            return d->conns;
        }();
        for (Impl::Conn *c : open)
            d->closeConn(c);
    });
}

QList<KvBusSimServer::Write> KvBusSimServer::writes() const
{
    QMutexLocker lock(&d->mutex);
    return d->writes;
}

void KvBusSimServer::clearWrites()
{
    QMutexLocker lock(&d->mutex);
    d->writes.clear();
}

qint64 KvBusSimServer::requestCount(int command) const
{
    QMutexLocker lock(&d->mutex);
    return command >= 1 && command <= 6 ? d->counts[command] : 0;
}

QString KvBusSimServer::lastFilter() const
{
    QMutexLocker lock(&d->mutex);
    return d->lastFilter;
}

// 0 closes on the next request without an answer, n after the n-th answer, and a negative number
// not at all.
void KvBusSimServer::setCloseAfterAnswers(int answers)
{
    QMutexLocker lock(&d->mutex);
    d->closeAfter = answers;
}

// Stays armed until an answer to that command is made; a second call replaces the first.
void KvBusSimServer::malformNext(int command, Malformation how)
{
    QMutexLocker lock(&d->mutex);
    d->malformCommand = command;
    d->malform = how;
}

void KvBusSimServer::setAnswerDelayMs(int ms)
{
    QMutexLocker lock(&d->mutex);
    d->delayMs = ms;
}

void KvBusSimServer::setSplitFrames(bool split)
{
    QMutexLocker lock(&d->mutex);
    d->split = split;
}

// Makes connected clients see a changed tag set while the table stays the same.
void KvBusSimServer::raiseReloadFlag()
{
    QMutexLocker lock(&d->mutex);
    d->tagSetChanged();
}

void KvBusSimServer::setChangesPerCycle(int count)
{
    QMutexLocker lock(&d->mutex);
    d->changesPerCycle = qMax(0, count);
}

// Limits the entries of tag list and change answers, which forces a client to ask in several
// steps; 0 leaves only the room in the frame as the limit.
void KvBusSimServer::setMaxPerFrame(int count)
{
    QMutexLocker lock(&d->mutex);
    d->maxPerFrame = qMax(0, count);
}
