#include "providers/comm/tnsvrthread.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/wemclock.h"
#include "providers/comm/tnsvranswer.h"

#include <QMutexLocker>
#include <QTcpSocket>

namespace {

// Real time a blocking socket wait lasts at most before the clock is looked at again;
// short, so that the waits follow the test clock and a stop request quickly.
constexpr int pollMs = 10;
// Bytes the socket buffers for us; the line buffer takes them in pieces this big and
// checks its bound after each.
constexpr int readChunk = 64 * 1024;

} // namespace

TnSvrThread::TnSvrThread(QObject *parent)
    : ProviderThread(parent)
{
}

TnSvrThread::~TnSvrThread()
{
    // The steps below use the members: run must be over before they go.
    stopAndWait();
}

void TnSvrThread::connectTo(const QString &host, int port, const QString &tagFilter)
{
    {
        QMutexLocker lock(&m_paramMutex);
        m_host = host;
        m_port = port;
        m_tagFilter = tagFilter;
    }
    requestConnect();
}

QString TnSvrThread::lastFault() const
{
    QMutexLocker lock(&m_paramMutex);
    return m_lastFault;
}

bool TnSvrThread::fail(const QString &reason)
{
    QString host;
    int port;
    {
        QMutexLocker lock(&m_paramMutex);
        m_lastFault = reason;
        host = m_host;
        port = m_port;
    }
    logWarning(QStringLiteral("TnSvr %1:%2: %3").arg(filetext::cut(host)).arg(port).arg(reason), WEM_SENDER);
    return false;
}

void TnSvrThread::runStarted()
{
    m_socket = new QTcpSocket;
    // Bounds what Qt buffers for us; the line buffer has a bound of its own.
    m_socket->setReadBufferSize(readChunk);
    m_buffer.clear();
    m_firstReadPending = true;
    m_table.setBuilt(false);
}

void TnSvrThread::runFinished()
{
    closeSocket();
    delete m_socket;
    m_socket = nullptr;
    m_buffer.clear();
    // Whatever waits for the next connection is held with the list, which this thread
    // object keeps until it runs again.
    dropReady();
}

void TnSvrThread::dropReady()
{
    setReady(false);
    m_table.setBuilt(false);
    m_firstReadPending = true;
}

void TnSvrThread::dropTagList()
{
    m_table.holdPendingWrites(&m_held);
    m_heldCount = m_held.size();
    m_table.clear();
}

bool TnSvrThread::connectSocket()
{
    QString host;
    int port;
    {
        QMutexLocker lock(&m_paramMutex);
        host = m_host;
        port = m_port;
    }
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        return true;
    m_socket->abort();
    m_buffer.clear();
    if (port < 1 || port > 65535)
        return fail(QStringLiteral("port %1 is no TCP port").arg(port));
    m_socket->connectToHost(host, quint16(port), QIODevice::ReadWrite);
    const qint64 started = WemClock::elapsedMs();
    while (!m_socket->waitForConnected(pollMs)) {
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            return fail(QStringLiteral("no connection: %1").arg(m_socket->errorString()));
        if (WemClock::elapsedMs() - started >= connectTimeoutMs || stopFlag()->load()) {
            m_socket->abort();
            return fail(QStringLiteral("no connection within %1 ms").arg(connectTimeoutMs));
        }
    }
    return true;
}

void TnSvrThread::closeSocket()
{
    if (!m_socket)
        return;
    m_socket->disconnectFromHost();
    const qint64 started = WemClock::elapsedMs();
    while (m_socket->state() != QAbstractSocket::UnconnectedState) {
        if (m_socket->waitForDisconnected(pollMs))
            break;
        if (WemClock::elapsedMs() - started >= connectTimeoutMs || stopFlag()->load()) {
            m_socket->abort();
            break;
        }
    }
    m_buffer.clear();
}

bool TnSvrThread::connectStep()
{
    if (!connectSocket())
        return false;
    QString greeting;
    if (!waitReply(TnSvrProtocol::Greeting, false, &greeting))
        return fail(QStringLiteral("no greeting 100 from the server"));
    // Every connection builds its list anew in its first working step.
    dropReady();
    m_propsDue = true;
    m_fullReadDue = true;
    ++m_steps;
    return true;
}

bool TnSvrThread::workStep()
{
    const bool ok = maintainTagList() && writeValues() && readValues();
    if (ok) {
        restoreHeldWrites();
        m_firstReadPending = false;
        emit dataChanged();
    } else {
        // Not ready from the moment the link failed, not only from the next cycle on: a
        // reader must not take the values of a broken link for current ones. The list
        // stays, unbuilt, until the next one replaces it and holds its writes.
        dropReady();
    }
    ++m_steps;
    return ok;
}

void TnSvrThread::waitStep()
{
    dropReady();
    closeSocket();
    ++m_steps;
}

void TnSvrThread::disconnectStep()
{
    dropReady();
    closeSocket();
    ++m_steps;
}

bool TnSvrThread::sendLine(const QByteArray &line)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    if (m_socket->write(line) != line.size())
        return false;
    // Blocking sockets without an event loop only send while we wait for it.
    const qint64 started = WemClock::elapsedMs();
    while (m_socket->bytesToWrite() > 0) {
        if (m_socket->waitForBytesWritten(pollMs))
            continue;
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return false;
        if (WemClock::elapsedMs() - started >= replyTimeoutMs || stopFlag()->load())
            return false;
    }
    return true;
}

bool TnSvrThread::waitReply(int code, bool check, QString *text, bool *lastPage)
{
    text->clear();
    if (lastPage)
        *lastPage = false;
    qint64 lastData = WemClock::elapsedMs();
    for (;;) {
        TnSvrAnswer answer;
        if (m_buffer.takeAnswer(code, &answer)) {
            if (!check) {
                *text = answer.text();
                return true;
            }
            const TnSvrProtectedText data = answer.protectedText();
            if (!data.ok) {
                fail(QStringLiteral("answer %1 refused: %2").arg(code).arg(data.error));
                return false;
            }
            *text = data.data;
            if (lastPage)
                *lastPage = data.lastPage;
            return true;
        }
        // Only an unfinished line is left in the buffer now.
        if (m_buffer.size() > maxLineBytes) {
            fail(QStringLiteral("a line of more than %1 bytes; the link is given up").arg(maxLineBytes));
            m_buffer.clear();
            // Nothing on this connection can be trusted to be in step any more.
            m_socket->abort();
            return false;
        }
        if (m_socket->bytesAvailable() > 0) {
            m_buffer.append(m_socket->read(readChunk));
            lastData = WemClock::elapsedMs();
            continue;
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return false;
        if (stopFlag()->load() || WemClock::elapsedMs() - lastData >= replyTimeoutMs)
            return false;
        m_socket->waitForReadyRead(pollMs);
    }
}

bool TnSvrThread::sendCommand(int code, const QByteArray &line, QString *text, int tries)
{
    for (int i = 0; i < tries; ++i) {
        if (!sendLine(line))
            return false;
        if (waitReply(code, false, text))
            return true;
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return false;
    }
    return false;
}

bool TnSvrThread::maintainTagList()
{
    if (m_table.isBuilt()) {
        if (!m_reloadOnWrgTags || m_messagesOff)
            return true;
        QString text;
        if (!sendCommand(TnSvrProtocol::Message, TnSvrProtocol::messageCommand(), &text))
            return fail(QStringLiteral("no answer 119 to GETMSG"));
        switch (TnSvrProtocol::messageAction(text)) {
        case TnSvrProtocol::StopAskingMessages:
            m_messagesOff = true;
            return true;
        case TnSvrProtocol::ReloadTagList:
            dropReady();
            dropTagList();
            return fail(QStringLiteral("the server asks for the tag list to be built again"));
        case TnSvrProtocol::IgnoreMessage:
            return true;
        }
        return true;
    }
    return buildTagList();
}

bool TnSvrThread::buildTagList()
{
    QString filter;
    {
        QMutexLocker lock(&m_paramMutex);
        filter = m_tagFilter;
    }
    // The writes of the list that went wait for this one.
    dropTagList();

    QByteArray filterLine;
    if (!TnSvrProtocol::setFilterCommand(filter, &filterLine))
        return fail(QStringLiteral("the tag filter is refused"));
    QString text;
    if (!sendCommand(TnSvrProtocol::SetFilter, filterLine, &text))
        return fail(QStringLiteral("no answer 101 to SETFILTER"));
    if (!TnSvrProtocol::isFilterAccepted(text))
        return fail(QStringLiteral("filter not accepted: \"%1\"").arg(text.left(200)));
    if (!sendCommand(TnSvrProtocol::CreateTagList, TnSvrProtocol::createTagListCommand(), &text))
        return fail(QStringLiteral("no answer 103 to CREATETAGLIST"));
    int count = 0;
    QString error;
    if (!TnSvrTagTable::parseTagCount(text.left(200), &count, &error) || text.size() > 200)
        return fail(error.isEmpty() ? QStringLiteral("tag count is too long") : error);
    m_table.create(count);
    if (!loadTagNames()) {
        m_table.clear();
        return false;
    }
    setReady(true);
    m_table.setBuilt(true);
    m_propsDue = true;
    m_fullReadDue = true;
    m_firstReadPending = true;
    m_restoreDue = true;
    return true;
}

bool TnSvrThread::loadTagNames()
{
    const int count = m_table.size();
    int index = 0;
    // Each page before the last moves on by at least one name (TnSvrPage), so the pages
    // of a list are at most one per tag, and one more for an empty list.
    for (int pages = 0; pages <= count; ++pages) {
        if (!sendLine(TnSvrProtocol::tagNamesCommand(index)))
            return fail(QStringLiteral("GETTAGLIST could not be sent"));
        QString data;
        bool last = false;
        if (!waitReply(TnSvrProtocol::TagNames, true, &data, &last))
            return fail(QStringLiteral("no answer 104 to GETTAGLIST %1").arg(TnSvrProtocol::hexText(index)));
        const TnSvrPage page = TnSvrPage::parseNames(data, last, index, count);
        if (!page.ok())
            return fail(QStringLiteral("names page refused: %1").arg(page.error()));
        m_table.storeNames(page);
        index = page.nextIndex();
        if (page.lastPage())
            return true;
    }
    return fail(QStringLiteral("names pages do not end"));
}

bool TnSvrThread::writeValues()
{
    for (const TnSvrOutgoing &line : m_table.outgoing()) {
        QString text;
        const int tries = line.kind == TnSvrOutgoing::Value ? 1 : sendTries;
        if (!sendCommand(line.answerCode(), line.command(), &text, tries))
            return fail(QStringLiteral("no answer %1 to a write").arg(line.answerCode()));
        // Anything but "!" leaves the line to be sent again in the next cycle.
        if (TnSvrProtocol::isTaken(text))
            m_table.acknowledge(line);
    }
    return true;
}

bool TnSvrThread::readValues()
{
    if (m_propsDue)
        m_propsDue = !requestValues(TnSvrProtocol::TagProps);
    const bool ok = requestValues(m_fullReadDue ? TnSvrProtocol::AllValues : TnSvrProtocol::ChangedValues);
    return ok;
}

bool TnSvrThread::requestValues(TnSvrProtocol::Code code)
{
    const bool values = code != TnSvrProtocol::TagProps;
    for (int attempt = 0; attempt < readTries; ++attempt) {
        QString serverCheck;
        if (values) {
            QString text;
            if (!sendCommand(TnSvrProtocol::FixAll, TnSvrProtocol::fixAllCommand(), &text)) {
                if (m_socket->state() != QAbstractSocket::ConnectedState)
                    break;
                continue;
            }
            if (!sendCommand(TnSvrProtocol::CheckText, TnSvrProtocol::checkTextCommand(), &serverCheck))
                serverCheck.clear();
        }
        QVector<TnSvrPage> pages;
        if (!readPages(code, &pages)) {
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                break;
            continue;
        }
        if (values) {
            m_table.storeValues(pages);
            m_fullReadDue = !m_table.matchesCheckText(serverCheck);
        } else {
            m_table.storeProps(pages);
        }
        return true;
    }
    return fail(QStringLiteral("reading %1 failed").arg(int(code)));
}

bool TnSvrThread::readPages(TnSvrProtocol::Code code, QVector<TnSvrPage> *pages)
{
    const int count = m_table.size();
    int index = 0;
    for (int n = 0; n <= count; ++n) {
        if (!sendLine(TnSvrProtocol::pageCommand(code, index)))
            return false;
        QString data;
        bool last = false;
        if (!waitReply(code, true, &data, &last))
            return fail(QStringLiteral("no good answer %1 for index %2").arg(int(code)).arg(TnSvrProtocol::hexText(index)));
        const TnSvrPage page = TnSvrPage::parseValues(data, last, index, count);
        if (!page.ok())
            return fail(QStringLiteral("page %1 refused: %2").arg(int(code)).arg(page.error()));
        pages->append(page);
        index = page.nextIndex();
        if (page.lastPage())
            return true;
    }
    return fail(QStringLiteral("pages of answer %1 do not end").arg(int(code)));
}

void TnSvrThread::restoreHeldWrites()
{
    if (!m_restoreDue)
        return;
    m_restoreDue = false;
    // After the first reading, so that the flag marks are known and a held write to a
    // flag tag is reported as one.
    const HeldWrites<int>::Restored restored =
        m_held.restore(WemClock::elapsedMs(), [this](const QString &name, int value, qint64 writtenMs, bool command) {
            return m_table.requeueWrite(name, value, writtenMs, command);
        });
    m_heldCount = 0;
    if (restored.requeued > 0)
        logInfo(QStringLiteral("TnSvr: %1 held writes queued again").arg(restored.requeued), WEM_SENDER);
    if (!restored.unconfirmed.isEmpty())
        emit commandsUnconfirmed(restored.unconfirmed);
}
