/*
 * Holds a request-and-answer dialogue with the tag server on one thread, while GUI calls read and
 * write the tags under a shared mutex. A new connection loads the tag list, takes one reading,
 * puts held writes back and only then reports ready; a working step sends pending writes and then
 * reads changes. Each request is started by beginRequest, filled by KvBusCommands and carried by
 * exchange, which leaves the answer in m_answer. Trouble on the link is recorded by fault and ends
 * the step with false, and writes taken but not answered go to m_held.
 */
#include "providers/comm/kvbusthread.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/wemclock.h"
#include "providers/comm/kvbuscommands.h"

#include <QMutexLocker>
#include <QTcpSocket>

namespace {

// Real time given to one blocking socket wait; the time-outs themselves run on WemClock,
// so the socket is asked again until the clock says the wait is over.
constexpr int socketSliceMs = 20;

const QString channelMapMark = QStringLiteral("SYSTEM.CHANNELMAP.0");

QStringList splitWords(const QString &text)
{
    // Keeping empty parts gives at least one element even for an empty text, which lets
    // channelMaps call takeFirst without a check. Two spaces in a row yield an empty word.
    return text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
}

} // namespace

KvBusThread::KvBusThread(QObject *parent)
    : ProviderThread(parent)
{
}

KvBusThread::~KvBusThread()
{
    // The thread runs this class's step overrides and uses m_tags, so it must have ended before
    // the tags and the other members go.
    stopAndWait();
    qDeleteAll(m_tags);
}

void KvBusThread::connectTo(const QString &host, int port, const QString &tagFilter, bool useCRC)
{
    {
        QMutexLocker lock(&m_paramMutex);
        m_requested = LinkParameters{host, port, tagFilter, useCRC};
    }
    requestConnect();
}

// --- GUI thread ---

int KvBusThread::tagCount() const
{
    QMutexLocker lock(&m_valueMutex);
    return isReady() ? m_tags.size() : 0;
}

QString KvBusThread::tagName(int index) const
{
    QMutexLocker lock(&m_valueMutex);
    // The check and the access share one lock: replaceTags swaps the list under the same mutex, so
    // an index tested here stays valid until the return.
    if (!isReady() || index < 0 || index >= m_tags.size())
        return QString();
    return m_tags.at(index)->name();
}

int KvBusThread::tagIndex(const QString &name) const
{
    QMutexLocker lock(&m_valueMutex);
    if (!isReady())
        return -2;
    return m_byName.value(name.toCaseFolded(), -1);
}

quint64 KvBusThread::tagListSerial() const
{
    QMutexLocker lock(&m_valueMutex);
    return m_listSerial;
}

int KvBusThread::tagType(int index) const
{
    QMutexLocker lock(&m_valueMutex);
    if (!isReady() || index < 0 || index >= m_tags.size())
        return KvBusTag::ttINT;
    return m_tags.at(index)->type();
}

bool KvBusThread::tagValue(int index, KvBusValue *value) const
{
    QMutexLocker lock(&m_valueMutex);
    if (!isReady() || index < 0 || index >= m_tags.size())
        return false;
    *value = m_tags.at(index)->value();
    return true;
}

bool KvBusThread::writeTag(int index, const KvBusValue &value, bool command)
{
    QMutexLocker lock(&m_valueMutex);
    if (!isReady() || index < 0 || index >= m_tags.size())
        return false;
    if (command)
        m_tags.at(index)->storePendingCommand(value);
    else
        m_tags.at(index)->storePending(value);
    return true;
}

int KvBusThread::readValue(int index) const
{
    KvBusValue v;
    // A 0 can also mean not ready or no such tag; tagValue tells these apart.
    return tagValue(index, &v) ? v.toInt() : 0;
}

void KvBusThread::writeValue(int index, int value)
{
    writeTag(index, KvBusValue::fromInt(value));
}

QString KvBusThread::readText(int index) const
{
    KvBusValue v;
    return tagValue(index, &v) ? v.toText() : QString();
}

void KvBusThread::writeText(int index, const QString &value)
{
    writeTag(index, KvBusValue::fromText(value));
}

void KvBusThread::channelMaps(QList<IOModChanMap *> &maps) const
{
    QMutexLocker lock(&m_valueMutex);
    if (!isReady())
        return;
    for (const KvBusTagRW *map : m_tags) {
        if (map->type() != KvBusTag::ttSTRING || !map->name().contains(channelMapMark))
            continue;
        QStringList words = splitWords(map->getString());
        // Dropping the last character leaves the stem for the continuations: "SYSTEM.CHANNELMAP.0"
        // gives "SYSTEM.CHANNELMAP.", and the words of the tags ending in 1, 2 and so on are added
        // until the first gap.
        const QString base = map->name().left(map->name().size() - 1);
        // Each continuation is looked up by exact name; the count is bounded by the list.
        for (int n = 1; n <= m_tags.size(); ++n) {
            const QString wanted = base + QString::number(n);
            const KvBusTagRW *next = nullptr;
            for (const KvBusTagRW *t : m_tags) {
                if (t->name() == wanted) {
                    next = t;
                    break;
                }
            }
            if (!next)
                break;
            words += splitWords(next->getString());
        }
        // The first word becomes the module and the rest its channels. Nothing here deletes the
        // object; it goes out through the caller's list.
        auto *result = new IOModChanMap;
        result->module = words.takeFirst();
        result->channels = words;
        maps.append(result);
    }
}

QString KvBusThread::lastFault() const
{
    QMutexLocker lock(&m_faultMutex);
    return m_lastFault;
}

// --- Protocol thread ---

void KvBusThread::runStarted()
{
    // Created here and not in the constructor because a QTcpSocket belongs to the thread that
    // makes it, and its blocking waits run on this one.
    m_socket = new QTcpSocket;
    replaceTags(KvBusTagList());
}

void KvBusThread::runFinished()
{
    closeSocket();
    delete m_socket;
    m_socket = nullptr;
}

bool KvBusThread::connectStep()
{
    {
        QMutexLocker lock(&m_paramMutex);
        m_link = m_requested;
    }
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        // connectToHost wants an unconnected socket, so whatever an earlier attempt left behind is
        // dropped first.
        m_socket->abort();
        m_socket->connectToHost(m_link.host, static_cast<quint16>(m_link.port), QIODevice::ReadWrite);
        const qint64 start = WemClock::elapsedMs();
        while (m_socket->state() != QAbstractSocket::ConnectedState) {
            if (m_socket->waitForConnected(socketSliceMs))
                break;
            if (m_socket->state() == QAbstractSocket::UnconnectedState)
                return fault(QStringLiteral("Connection to %1:%2 failed: %3")
                                 .arg(filetext::cut(m_link.host))
                                 .arg(m_link.port)
                                 .arg(m_socket->errorString()));
            if (stopRequested() || WemClock::elapsedMs() - start >= connectTimeoutMs) {
                m_socket->abort();
                return fault(QStringLiteral("Connection to %1:%2 timed out").arg(m_link.host).arg(m_link.port));
            }
        }
    }
    if (openingStep())
        return true;
    replaceTags(KvBusTagList());
    return false;
}

bool KvBusThread::openingStep()
{
    setReady(false);
    if (!loadTagList() || !readChanges())
        return false;
    // Held writes are checked against what the server shows, so the first reading has to be in
    // before this call. Readiness comes last, so the GUI cannot write before they are back.
    restoreHeldWrites();
    setReady(true);
    return true;
}

bool KvBusThread::workStep()
{
    // Writes go first, so the reading that follows can already show their effect.
    if (!writeChanges() || !readChanges()) {
        // Not ready from the moment the link failed, not only from the next cycle on: a
        // reader must not take the values of a broken link for current ones.
        setReady(false);
        return false;
    }
    // A changed tag set is handled like a broken link: the list is loaded only in openingStep, and
    // a failed step leads back there through a reconnection.
    if (m_tagSetChanged && m_reloadOnWrgTags) {
        emit logLine(InfoMessage, QStringLiteral("KvBus %1:%2: the server's tag set has changed, reloading")
                                      .arg(m_link.host)
                                      .arg(m_link.port));
        setReady(false);
        return false;
    }
    emit dataChanged();
    return true;
}

void KvBusThread::waitStep()
{
    closeSocket();
}

void KvBusThread::disconnectStep()
{
    closeSocket();
}

void KvBusThread::closeSocket()
{
    if (!m_socket)
        return;
    // An orderly close lets bytes still queued go out; a stop request or the time limit cuts it
    // short with abort.
    m_socket->disconnectFromHost();
    const qint64 start = WemClock::elapsedMs();
    while (m_socket->state() != QAbstractSocket::UnconnectedState) {
        if (m_socket->waitForDisconnected(socketSliceMs))
            break;
        if (stopRequested() || WemClock::elapsedMs() - start >= disconnectTimeoutMs) {
            m_socket->abort();
            break;
        }
    }
}

bool KvBusThread::loadTagList()
{
    setReady(false);
    beginRequest(KvBusCommands::Announce);
    KvBusCommands::appendAnnounce(m_request, m_link.tagFilter, m_clientName, m_clientVersion);
    int count = 0;
    if (!exchange())
        return false;
    if (!KvBusCommands::readTagCount(m_answer, &count))
        return fault(m_answer.errorText());
    // The old list goes only once the server has answered with a count. Writes still pending on it
    // move to m_held here and are looked at again in restoreHeldWrites.
    replaceTags(KvBusTagList());

    // Built aside and published whole: nothing of a load that fails is ever visible.
    KvBusTagList loaded;
    loaded.reserve(count);
    // Until replaceTags takes over, the new tags belong to this method, so each failing exit from
    // the loop has to delete them.
    auto dropLoaded = [&loaded] { qDeleteAll(loaded); };
    int i = 0;
    // Every chunk holds at least one entry, so the loop ends after count chunks at most.
    while (i < count) {
        beginRequest(KvBusCommands::TagList);
        KvBusCommands::appendStartIndex(m_request, i);
        KvBusTagChunk chunk;
        if (!exchange()) {
            dropLoaded();
            return false;
        }
        if (!KvBusCommands::readTagChunk(m_answer, i, &chunk)) {
            dropLoaded();
            return fault(m_answer.errorText());
        }
        // Tested before tags are made from the chunk: with 10 announced and 8 loaded, a chunk of 3
        // exceeds the 2 still due and fails the load.
        if (chunk.entries.size() > count - i) {
            dropLoaded();
            return fault(QStringLiteral("Tag-list chunk at %1 holds %2 entries, %3 announced")
                             .arg(i)
                             .arg(chunk.entries.size())
                             .arg(count));
        }
        for (const KvBusTagEntry &e : qAsConst(chunk.entries)) {
            KvBusTagRW *tag = KvBusTag::createTag(e.type, e.name, &m_valueMutex);
            tag->setStatus(KvBusTag::tsGOOD);
            loaded.append(tag);
            ++i;
        }
    }
    replaceTags(loaded);
    return true;
}

bool KvBusThread::readChanges()
{
    beginRequest(KvBusCommands::ChangeSummary);
    if (!exchange())
        return false;
    KvBusChangeSummary summary;
    if (!KvBusCommands::readChangeSummary(m_answer, &summary))
        return fault(m_answer.errorText());
    m_tagSetChanged = summary.tagSetChanged;

    quint32 serverCheck = 0;
    // The server's check is fetched before the values and compared at the end, when the local tags
    // hold this reading's changes.
    if (m_link.useCRC) {
        beginRequest(KvBusCommands::TagSetCheck);
        if (!exchange())
            return false;
        if (!KvBusCommands::readTagSetCheck(m_answer, &serverCheck))
            return fault(m_answer.errorText());
    }

    if (summary.changed > 0) {
        // The list is the thread's own to read: only this thread replaces it.
        const int size = m_tags.size();
        // A sound server needs at most one frame per tag; more is a peer gone astray.
        const int maxFrames = size + 2;
        int frames = 0;
        int index = summary.first;
        // The test stands at the end so that a first index of 0 is still requested, whereas 0
        // coming back as the next index ends the walk.
        do {
            // With 10 tags the limit is 12, so a 13th frame fails the reading. Without the limit,
            // a server that keeps naming a next index would hold the thread here.
            if (++frames > maxFrames)
                return fault(QStringLiteral("More than %1 change frames in one reading").arg(maxFrames));
            beginRequest(KvBusCommands::ReadChanges);
            KvBusCommands::appendStartIndex(m_request, index);
            if (!exchange())
                return false;
            KvBusChanges changes;
            if (!KvBusCommands::readChanges(m_answer, &changes))
                return fault(m_answer.errorText());
            if (changes.values.isEmpty() && changes.next != 0)
                return fault(QStringLiteral("Empty change frame at %1").arg(index));
            {
                // Locked for each frame and not across the network wait, so GUI readers are not
                // blocked while an answer is due.
                QMutexLocker lock(&m_valueMutex);
                changes.applyTo(m_tags);
            }
            index = changes.next;
        } while (index != 0);
    }

    if (m_link.useCRC && !m_tagSetChanged)
        m_tagSetChanged = tagSetCrc() != serverCheck;
    return true;
}

bool KvBusThread::writeChanges()
{
    m_pendingIndexes.clear();
    for (int i = 0; i < m_tags.size(); ++i) {
        // takePending copies the write to the sent value, so one the operator makes later waits
        // for the next step and does not alter a frame being built.
        if (m_tags.at(i)->takePending())
            m_pendingIndexes.append(i);
    }
    int p = 0;
    while (p < m_pendingIndexes.size()) {
        beginRequest(KvBusCommands::WriteValues);
        // A frame may take only some of the writes; next is the first position left over. With
        // tags 2, 5, 9 and 14 waiting and a first frame that takes two, p becomes 2. If the second
        // frame then fails, 9 and 14 are held, but not 2 and 5, whose frame was answered.
        const int next = KvBusCommands::appendWrite(m_request, m_pendingIndexes, m_tags, p);
        const bool sent = next > p && !m_request.failed() && exchange();
        if (!sent) {
            // This frame and the ones after it never reached the server: the operator's
            // writes wait for the next connection instead of vanishing.
            for (int q = p; q < m_pendingIndexes.size(); ++q)
                m_held.hold(*m_tags.at(m_pendingIndexes.at(q)));
            if (m_request.failed())
                return fault(m_request.errorText());
            return next > p ? false : fault(QStringLiteral("Write frame without a value"));
        }
        p = next;
    }
    return true;
}

quint32 KvBusThread::tagSetCrc() const
{
    // Only this thread writes the values, so it reads them without the lock.
    return KvBusCommands::tagSetCheck(m_tags);
}

void KvBusThread::beginRequest(quint8 command)
{
    // The number rises with each request and tells the reader which answer to expect, so every
    // exchange needs its own beginRequest before it.
    m_request.beginFrame(++m_requestNumber, command);
    m_lastCommand = command;
}

// Sends one frame and blocks until its answer is complete; m_answer may be parsed only after true.
bool KvBusThread::exchange()
{
    m_request.finishFrame();
    if (m_request.failed())
        return fault(m_request.errorText());
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return fault(QStringLiteral("Not connected"));
    if (m_socket->write(m_request.data(), m_request.writeLen()) != m_request.writeLen())
        return fault(QStringLiteral("Write failed: %1").arg(m_socket->errorString()));
    m_socket->flush();

    m_reader.expect(m_requestNumber, m_lastCommand);
    qint64 lastData = WemClock::elapsedMs();
    char piece[4096];
    for (;;) {
        if (m_socket->bytesAvailable() > 0 || m_socket->waitForReadyRead(socketSliceMs)) {
            while (m_socket->bytesAvailable() > 0) {
                const qint64 got = m_socket->read(piece, sizeof piece);
                if (got <= 0)
                    break;
                const KvBusFrameReader::Status status = m_reader.feed(piece, static_cast<int>(got));
                if (m_reader.isFailed())
                    return fault(m_reader.errorText());
                if (status == KvBusFrameReader::Complete)
                    return true;
            }
            // Restarted by each arrival, so the limit is on silence and not on the whole answer:
            // pieces 900 ms apart pass under the limit of 1000 ms.
            lastData = WemClock::elapsedMs();
            continue;
        }
        // Reached only when no bytes are waiting, so an answer that came in just before the server
        // closed is still read.
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return fault(QStringLiteral("Connection closed by the server"));
        if (stopRequested())
            return fault(QStringLiteral("Stopped"));
        if (WemClock::elapsedMs() - lastData >= answerTimeoutMs)
            return fault(QStringLiteral("Time Out"));
    }
}

// Returns false in every case, so that a failing step can record, log and leave in one statement.
// The lock is released before the signal, so a slot run directly may call lastFault.
bool KvBusThread::fault(const QString &text)
{
    {
        QMutexLocker lock(&m_faultMutex);
        m_lastFault = text;
    }
    emit logLine(WarningMessage, QStringLiteral("KvBus %1:%2: %3").arg(m_link.host).arg(m_link.port).arg(text));
    return false;
}

void KvBusThread::replaceTags(const KvBusTagList &tags)
{
    QHash<QString, int> byName;
    byName.reserve(tags.size());
    for (int i = 0; i < tags.size(); ++i) {
        const QString key = tags.at(i)->name().toCaseFolded();
        // Of names that differ only in case the first wins: with "Pump" at 3 and "PUMP" at 7, both
        // spellings lead to 3.
        if (!byName.contains(key))
            byName.insert(key, i);
    }
    KvBusTagList old;
    {
        QMutexLocker lock(&m_valueMutex);
        old.swap(m_tags);
        m_tags = tags;
        m_byName.swap(byName);
        ++m_listSerial;
    }
    // No reader can hold an old tag: the accessors hand out no pointers.
    for (KvBusTagRW *tag : qAsConst(old)) {
        // takePending locks the value mutex itself, so this loop has to run after the scope above
        // has released it; a QMutex is not recursive by default.
        if (tag->takePending())
            m_held.hold(*tag);
    }
    qDeleteAll(old);
}

void KvBusThread::restoreHeldWrites()
{
    if (m_held.isEmpty())
        return;
    const HeldWrites<KvBusValue>::Restored restored = m_held.restore(m_tags, WemClock::elapsedMs());
    const QString link = QStringLiteral("KvBus %1:%2: ").arg(m_link.host).arg(m_link.port);
    // Requeued writes are pending again and leave with the next working step's writeChanges.
    if (restored.requeued > 0)
        emit logLine(InfoMessage, link + QStringLiteral("%1 held writes queued again").arg(restored.requeued));
    if (restored.alreadyShown > 0)
        emit logLine(InfoMessage, link + QStringLiteral("%1 held write(s) dropped: the server already shows the "
                                                        "value, it took them before the link failed")
                                             .arg(restored.alreadyShown));
    if (restored.dropped > 0)
        emit logLine(WarningMessage, link + QStringLiteral("%1 held writes dropped (too old, superseded or no longer "
                                                           "offered)")
                                                .arg(restored.dropped));
    if (!restored.unconfirmed.isEmpty())
        emit commandsUnconfirmed(restored.unconfirmed);
}
