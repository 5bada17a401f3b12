/*
 * Answers a line-based command protocol over local TCP connections from one tag table that they
 * all share. Received bytes gather in the connection's session until CR LF completes a command,
 * which is logged and then either swallowed or carried out. Every reply leaves through send(),
 * where replacement, closing, delay and splitting are applied. A session holds indexes into the
 * shared table and a frozen copy of the values; value pages and the check text read that copy, not
 * the live tags. CREATETAGLIST has to come first, as a new session's list is empty, and FIXALL
 * renews the copy.
 */
#include "tools/tnsvrsim/tnsvrsimserver.h"

#include "core/cp1251.h"
#include "core/wemfunctions.h"
#include "core/wemtimer.h"
#include "providers/comm/modbuscrc16.h"

#include <QFile>
#include <QRegularExpression>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// Local to this file, which is why valuesPage() takes the kind as a plain int.
enum PageKind { AllValues, ChangedValues, Props };

// A hexadecimal number as the station writes it: digits in either case, maybe after "-".
bool parseHexNumber(const QString &text, int *value)
{
    QString digits = text;
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits = digits.mid(1);
    // Eight digits are at most FFFFFFFF, so the magnitude and its negation fit in 64 bits.
    if (digits.isEmpty() || digits.size() > 8)
        return false;
    bool ok = false;
    const qint64 magnitude = digits.toLongLong(&ok, 16);
    // toLongLong() would itself accept a leading plus sign or blanks around the digits.
    if (!ok || digits.contains(QLatin1Char('+')) || digits.contains(QLatin1Char(' ')))
        return false;
    const qint64 v = negative ? -magnitude : magnitude;
    // The sign must be written out: "-80000000" gives the smallest int, while "80000000" is
    // 2147483648 and refused. On failure *value keeps what it had.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    *value = int(v);
    return true;
}

} // namespace

TnSvrSimServer::TnSvrSimServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &TnSvrSimServer::onNewConnection);
}

TnSvrSimServer::~TnSvrSimServer()
{
    // abort() can emit disconnected, so the sockets are cut loose from this object before its
    // members go.
    dropClients();
}

bool TnSvrSimServer::listen(quint16 port)
{
    // Bound to the loopback address only, so other machines cannot connect.
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        m_error = m_server->errorString();
        return false;
    }
    return true;
}

quint16 TnSvrSimServer::port() const
{
    return m_server->serverPort();
}

QString TnSvrSimServer::tableFormatHelp()
{
    return QStringLiteral(
        "Tag table: one tag a line, \"<name> <type> <value>\" separated by blanks or tabs.\n"
        "  type  \"int\" for an ordinary tag, \"flag\" for a flag tag (GETPROPS gives 1)\n"
        "  value decimal, may be negative, or hexadecimal after \"0x\"\n"
        "Empty lines and lines starting with \"#\" are skipped; the file is UTF-8; names hold\n"
        "no blanks. Example:\n"
        "  # name        type  value\n"
        "  Silo1.Level   int   120\n"
        "  Nor1.Start    flag  0\n");
}

// Collects into a local list and hands it over only at the end, so *tags is unchanged when a line
// is bad. Parsing stops at the first bad line, and *error names it counting from 1.
bool TnSvrSimServer::parseTable(const QString &text, QVector<Tag> *tags, QString *error)
{
    QVector<Tag> parsed;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming also removes the CR of files with CR LF line ends.
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList words = line.split(QRegularExpression(QStringLiteral("[ \\t]+")));
        // Returns false itself, so that a check can report and leave in one statement.
        const auto bad = [&](const QString &why) {
            *error = QStringLiteral("line %1: %2").arg(i + 1).arg(why);
            return false;
        };
        if (words.size() != 3)
            return bad(QStringLiteral("expected \"<name> <type> <value>\""));
        Tag tag;
        tag.name = words.at(0);
        if (words.at(1) == QLatin1String("flag"))
            tag.flag = true;
        else if (words.at(1) != QLatin1String("int"))
            return bad(QStringLiteral("type \"%1\" is neither \"int\" nor \"flag\"").arg(words.at(1)));
        bool ok = false;
        const QString v = words.at(2);
        // The sign stands before the prefix, so three characters are cut from "-0x10" and two from
        // "0x10": the first gives 16, negated to -16.
        if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || v.startsWith(QLatin1String("-0x"), Qt::CaseInsensitive)) {
            const bool negative = v.startsWith(QLatin1Char('-'));
            const qint64 magnitude = v.mid(negative ? 3 : 2).toLongLong(&ok, 16);
            const qint64 value = negative ? -magnitude : magnitude;
            // Checked on the 64-bit value before narrowing: "0xFFFFFFFF" is 4294967295 and is
            // refused instead of turning into -1.
            ok = ok && value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
            tag.value = int(value);
        } else {
            tag.value = v.toInt(&ok, 10);
        }
        if (!ok)
            return bad(QStringLiteral("value \"%1\" is no 32-bit number").arg(v));
        parsed.append(tag);
    }
    *tags = parsed;
    return true;
}

bool TnSvrSimServer::loadTable(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    // Parsed aside first, so a faulty file leaves the present tags as they were.
    QVector<Tag> parsed;
    QString error;
    if (!parseTable(QString::fromUtf8(file.readAll()), &parsed, &error)) {
        m_error = QStringLiteral("%1: %2").arg(path, error);
        return false;
    }
    setTags(parsed);
    return true;
}

void TnSvrSimServer::setTags(const QVector<Tag> &tags)
{
    m_tags = tags;
}

void TnSvrSimServer::addTag(const QString &name, int value, bool flag)
{
    // Appending keeps the indexes held by sessions valid. A session sees the new tag only after
    // its next CREATETAGLIST.
    m_tags.append(Tag{name, value, flag});
}

bool TnSvrSimServer::setValue(const QString &name, int value)
{
    // Changes the live value; sessions that have frozen their values get it with their next
    // FIXALL. If a name occurs twice, the first tag is taken.
    for (Tag &t : m_tags) {
        if (t.name == name) {
            t.value = value;
            return true;
        }
    }
    return false;
}

int TnSvrSimServer::value(const QString &name) const
{
    for (const Tag &t : m_tags) {
        if (t.name == name)
            return t.value;
    }
    // An unknown name cannot be told from a tag whose value is 0.
    return 0;
}

int TnSvrSimServer::commandCount(const QString &prefix) const
{
    int n = 0;
    for (const QString &c : m_commands) {
        // Compares the start of the whole line, so "GET" counts GETALL and GETCHG alike, and an
        // empty prefix counts everything.
        if (c.startsWith(prefix))
            ++n;
    }
    return n;
}

void TnSvrSimServer::clearLog()
{
    // Clears the records only; the connection count and the injected faults stay.
    m_writes.clear();
    m_flagReports.clear();
    m_commands.clear();
}

void TnSvrSimServer::setAnswerDelay(int ms, const QString &commandPrefix)
{
    // There is one delay and one prefix, so each call replaces the previous setting.
    m_delayMs = qMax(0, ms);
    m_delayPrefix = commandPrefix;
}

void TnSvrSimServer::replaceAnswer(const QString &commandPrefix, const QByteArray &raw, int times)
{
    // Rules are tried in the order they were added, so an earlier one with a matching prefix hides
    // this one until it is used up.
    m_replacements.append(Replacement{commandPrefix, raw, times});
}

void TnSvrSimServer::swallow(const QString &commandPrefix, int times)
{
    m_swallowed.append(Replacement{commandPrefix, QByteArray(), times});
}

void TnSvrSimServer::dropClients()
{
    // The keys are copied because the sessions are forgotten before the sockets are closed.
    // Disconnecting first keeps abort() from calling back into onDisconnected(), and deleteLater()
    // allows a call from within one of the socket's own signals.
    const QList<QTcpSocket *> sockets = m_sessions.keys();
    m_sessions.clear();
    for (QTcpSocket *socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

// Writes sign and magnitude, not two's complement: -26 becomes "-1A". The 64-bit parameter lets
// the smallest int be negated without overflow.
QString TnSvrSimServer::hex(qint64 value)
{
    const QString digits = QString::number(value < 0 ? -value : value, 16).toUpper();
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

QString TnSvrSimServer::crcHex(const QString &text)
{
    return hex(modbusCrc16(toCp1251(text)));
}

QByteArray TnSvrSimServer::protectedLine(int code, const QString &data, bool lastPage, bool goodCrc)
{
    // The CRC covers the data alone, without the code, the page marker or the line end.
    quint16 crc = modbusCrc16(toCp1251(data));
    // XOR with a constant other than zero cannot give back the same number, so the CRC is certain
    // to be wrong.
    if (!goodCrc)
        crc ^= 0x5A5A;
    const QString text = QStringLiteral("%1 %2%3%4\r\n")
                             .arg(code)
                             .arg(data)
                             .arg(lastPage ? QLatin1Char('=') : QLatin1Char('~'))
                             .arg(hex(crc));
    return text.toUtf8();
}

void TnSvrSimServer::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        ++m_connections;
        Session s;
        s.socket = socket;
        m_sessions.insert(socket, s);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
        if (m_greeting) {
            // Otherwise the greeting would count as the reply to the last command of some other
            // connection, and that command's replacement or delay prefix could match it.
            m_currentCommand.clear();
            // The session must be in the hash by now. The greeting counts as an answer towards the
            // closing countdown.
            answer(m_sessions[socket], 100, QStringLiteral("TnSvrSim"));
        }
    }
}

void TnSvrSimServer::onDisconnected(QTcpSocket *socket)
{
    // The socket is still emitting its signal here, so it may only be deleted later.
    if (m_sessions.remove(socket))
        socket->deleteLater();
}

void TnSvrSimServer::onReadyRead(QTcpSocket *socket)
{
    // One readyRead may bring several commands or part of one, so it loops until no full line is
    // left; the rest waits in the session's input.
    for (;;) {
        // Looked up anew on each round, because carrying out a command can close the connection
        // and remove the session.
        auto it = m_sessions.find(socket);
        if (it == m_sessions.end())
            return;
        it->input.append(socket->readAll());
        const int end = it->input.indexOf("\r\n");
        if (end < 0)
            return;
        const QString line = fromCp1251(it->input.left(end));
        it->input.remove(0, end + 2);
        // Logged before the swallow test, so lost commands show up in the log too.
        m_commands << line;
        emit commandReceived(line);
        // answer() and answerProtected() pass this on to send(), which matches its prefixes
        // against it.
        m_currentCommand = line;
        if (takeMatch(m_swallowed, line, nullptr))
            continue;
        handle(*it, line);
    }
}

void TnSvrSimServer::handle(Session &s, const QString &line)
{
    // Splits at the first blank only, so a filter may itself contain blanks. A paging command
    // whose argument is no hexadecimal number ends up at the 400 answer.
    const int blank = line.indexOf(QLatin1Char(' '));
    const QString command = blank < 0 ? line : line.left(blank);
    const QString argument = blank < 0 ? QString() : line.mid(blank + 1);
    int start = 0;
    bool last = false;

    if (command == QLatin1String("SETFILTER")) {
        // Takes effect with the next CREATETAGLIST; the present list stays as it is.
        s.filter = argument;
        answer(s, 101, QStringLiteral("OK"));
    } else if (command == QLatin1String("CREATETAGLIST")) {
        s.list.clear();
        for (int i = 0; i < m_tags.size(); ++i) {
            if (matchWildcardList(m_tags.at(i).name, s.filter))
                s.list.append(i);
        }
        // The frozen values must stay as long as the list, since both are read with the same
        // index. Clearing fixedOnce makes the next freeze report every entry as changed.
        s.fixed = QVector<int>(s.list.size());
        s.changed.clear();
        s.fixedOnce = false;
        answer(s, 103, hex(s.list.size()));
    } else if (command == QLatin1String("GETTAGLIST") && parseHexNumber(argument, &start)) {
        const QString data = namesPage(s, start, &last);
        answerProtected(s, 104, data, last);
    } else if (command == QLatin1String("FIXALL")) {
        // Runs before the freeze, so that this FIXALL already sees the changes.
        changeSome();
        fix(s);
        answer(s, 105, QStringLiteral("OK"));
    } else if ((command == QLatin1String("GETALL") || command == QLatin1String("GETCHG")
                || command == QLatin1String("GETPROPS"))
               && parseHexNumber(argument, &start)) {
        const int kind = command == QLatin1String("GETALL") ? AllValues
                         : command == QLatin1String("GETCHG") ? ChangedValues
                                                              : Props;
        const int code = kind == AllValues ? 106 : kind == ChangedValues ? 107 : 116;
        const QString data = valuesPage(s, start, kind, &last);
        answerProtected(s, code, data, last);
    } else if (command == QLatin1String("WNM") || command == QLatin1String("SETFLAG")) {
        const bool write = command == QLatin1String("WNM");
        const int code = write ? 109 : 117;
        const QStringList words = argument.split(QLatin1Char(' '));
        int index = 0;
        int value = 0;
        // The word count comes first because it guards the at() calls. The CRC is taken over index
        // and value as the station wrote them, not over the parsed numbers. The index counts
        // within the session's list, not the whole table.
        if (words.size() != 3 || !parseHexNumber(words.at(0), &index) || !parseHexNumber(words.at(1), &value)
            || crcHex(words.at(0) + QLatin1Char(' ') + words.at(1)) != words.at(2).toUpper()
            || index < 0 || index >= s.list.size()) {
            answer(s, code, QStringLiteral("ERR"));
            return;
        }
        Tag &tag = m_tags[s.list.at(index)];
        if (write) {
            // A refused write changes no tag and is not recorded in the writes.
            if (m_refuseWrites) {
                answer(s, code, QStringLiteral("ERR"));
                return;
            }
            tag.value = value;
            m_writes.append(Write{tag.name, value});
        } else {
            // A flag state is only recorded; the tag's value stays.
            m_flagReports.append(FlagReport{tag.name, value});
        }
        answer(s, code, QStringLiteral("!"));
    } else if (command == QLatin1String("GETCRC")) {
        answer(s, 118, m_checkOverride.isEmpty() ? checkText(s) : m_checkOverride);
    } else if (command == QLatin1String("GETMSG")) {
        // The flag is shared by all connections, so whichever asks first uses it up.
        if (m_reload) {
            m_reload = false;
            answer(s, 119, QStringLiteral("RELOAD"));
        } else {
            answer(s, 119, m_messageText);
        }
    } else {
        answer(s, 400, QStringLiteral("unknown command"));
    }
}

void TnSvrSimServer::fix(Session &s)
{
    // The changes are those since the previous FIXALL, whether the station got them or
    // not: a reading that failed leaves the station to find out by the check text.
    s.changed.clear();
    for (int k = 0; k < s.list.size(); ++k) {
        const int v = m_tags.at(s.list.at(k)).value;
        // Compared before the old value is overwritten. Entries are appended in ascending order,
        // which the search in valuesPage() relies on.
        if (!s.fixedOnce || v != s.fixed.at(k))
            s.changed.append(k);
        s.fixed[k] = v;
    }
    s.fixedOnce = true;
}

void TnSvrSimServer::changeSome()
{
    if (m_tags.isEmpty())
        return;
    for (int k = 0; k < m_changesPerCycle; ++k) {
        // The cursor is reduced again here because the table may have been replaced by a shorter
        // one since.
        const int i = m_changeCursor % m_tags.size();
        Tag &tag = m_tags[i];
        // Wraps around at the end of the range instead of overflowing.
        tag.value = int(quint32(tag.value) + 1u);
        // With 3 tags, 2 changes a cycle and the cursor at 2, tags 2 and 0 change and the cursor
        // ends at 1. More changes than tags raise some tags more than once.
        m_changeCursor = (i + 1) % m_tags.size();
    }
}

QString TnSvrSimServer::namesPage(const Session &s, int start, bool *last) const
{
    const int n = s.list.size();
    // A start equal to the list size is allowed and gives an empty last page.
    if (start < 0 || start > n) {
        *last = true;
        return QStringLiteral("0#%1!").arg(hex(start));
    }
    // With 250 names, pages of 100 and start 200, end is 250: the page begins "32#C8!", for 50
    // names from 200, and is the last.
    const int end = qMin(n, start + m_pageSize);
    QStringList names;
    for (int k = start; k < end; ++k)
        names << m_tags.at(s.list.at(k)).name;
    *last = end >= n;
    return QStringLiteral("%1#%2!%3").arg(hex(names.size()), hex(start), names.join(QLatin1Char(';')));
}

QString TnSvrSimServer::valuesPage(Session &s, int start, int kind, bool *last)
{
    // Lets a station read values without having sent FIXALL.
    if (!s.fixedOnce)
        fix(s);
    // The list entries the reading walks: all, or those changed at the last FIXALL.
    QVector<int> entries;
    if (kind == ChangedValues) {
        entries = s.changed;
    } else {
        entries.resize(s.list.size());
        std::iota(entries.begin(), entries.end(), 0);
    }
    // start is a list index, not a position among the entries: with 1, 4 and 5 changed, start 3
    // begins at entry 4.
    auto from = std::lower_bound(entries.cbegin(), entries.cend(), start);
    QString groups;
    int count = 0;
    // With -1 here, entry 0 would look like the continuation of a run and lose its index.
    int previous = -2;
    for (; from != entries.cend() && count < m_pageSize; ++from) {
        const int k = *from;
        // Properties come from the live tag, values from the frozen copy.
        const int value = kind == Props ? (m_tags.at(s.list.at(k)).flag ? 1 : 0) : s.fixed.at(k);
        // An index is written only where a run of neighbours begins. Entries 1, 2 and 5 with
        // values 10, -1 and 255 give "3#1!A;-1#5!FF", the leading 3 being the count.
        groups += k == previous + 1 ? QStringLiteral(";") : QStringLiteral("#%1!").arg(hex(k));
        groups += hex(value);
        previous = k;
        ++count;
    }
    *last = from == entries.cend();
    return hex(count) + groups;
}

QString TnSvrSimServer::checkText(Session &s)
{
    if (!s.fixedOnce)
        fix(s);
    QByteArray high, low;
    for (int k = 0; k < s.list.size(); ++k) {
        const int v = s.fixed.at(k);
        // Only the low 16 bits of each value take part: 0x1234 adds 0x12 to one byte row and 0x34
        // to the other, and each row gets its own CRC.
        high.append(char((v >> 8) & 0xFF));
        low.append(char(v & 0xFF));
    }
    return hex(modbusCrc16(high)) + hex(modbusCrc16(low));
}

void TnSvrSimServer::answer(Session &s, int code, const QString &text)
{
    send(s, QStringLiteral("%1 %2\r\n").arg(code).arg(text).toUtf8(), m_currentCommand);
}

void TnSvrSimServer::answerProtected(Session &s, int code, const QString &data, bool lastPage)
{
    bool good = true;
    // The countdown is shared by all connections, and plain answers do not use it up. A protected
    // answer that is then replaced in send() still does.
    if (m_corruptCrc > 0) {
        --m_corruptCrc;
        good = false;
    }
    send(s, protectedLine(code, data, lastPage, good), m_currentCommand);
}

void TnSvrSimServer::send(Session &s, const QByteArray &bytes, const QString &command)
{
    QByteArray out = bytes;
    // A replaced answer still counts towards the closing countdown and is still delayed and split.
    if (!command.isEmpty())
        takeMatch(m_replacements, command, &out);
    // A delayed or split answer may come due after the socket is deleted; the guarded pointer is
    // null by then.
    QPointer<QTcpSocket> socket(s.socket);
    bool closeNow = false;
    // One countdown for all connections: from 3, the third answer sent closes the connection it
    // belongs to, and the countdown then stays off.
    if (m_closeAfter > 0 && --m_closeAfter == 0) {
        m_closeAfter = -1;
        closeNow = true;
    }
    // Counted before anything is written: a close may end the session on the spot.
    ++s.answers;
    const bool delayed = m_delayMs > 0 && (m_delayPrefix.isEmpty() || command.startsWith(m_delayPrefix));
    // Captures copies and not the session, which may be gone when a late answer goes out.
    const auto deliver = [this, socket, out, closeNow] { writePieces(socket, out, closeNow); };
    if (delayed)
        WemTimer::singleShot(m_delayMs, this, deliver);
    else
        deliver();
}

bool TnSvrSimServer::takeMatch(QList<Replacement> &list, const QString &command, QByteArray *raw)
{
    for (int i = 0; i < list.size(); ++i) {
        Replacement &r = list[i];
        if (!command.startsWith(r.prefix))
            continue;
        // The bytes are copied before the entry can be removed, as r refers into the list.
        if (raw)
            *raw = r.raw;
        // A rule with 2 uses drops to 1 and is removed at its second match. Zero or a negative
        // count is never reduced, so such a rule stays.
        if (r.times > 0 && --r.times == 0)
            list.removeAt(i);
        return true;
    }
    return false;
}

void TnSvrSimServer::writeNow(QPointer<QTcpSocket> socket, const QByteArray &bytes)
{
    // Answers that come due after the connection has ended are dropped silently.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    socket->write(bytes);
    // Hands the bytes to the system now, so that pieces do not gather in Qt's write buffer.
    socket->flush();
}

void TnSvrSimServer::writePieces(QPointer<QTcpSocket> socket, QByteArray bytes, bool closeAfter)
{
    if (m_splitBytes <= 0 || bytes.size() <= m_splitBytes) {
        writeNow(socket, bytes);
        // Unlike abort(), this lets bytes still waiting be written before it closes.
        if (closeAfter && socket)
            socket->disconnectFromHost();
        return;
    }
    writeNow(socket, bytes.left(m_splitBytes));
    const QByteArray rest = bytes.mid(m_splitBytes);
    // Queued, so the event loop runs between the pieces: 25 bytes split by 10 go out as 10, 10 and
    // 5. The close request travels along and is carried out only after the last piece.
    QMetaObject::invokeMethod(this, [this, socket, rest, closeAfter] { writePieces(socket, rest, closeAfter); },
                              Qt::QueuedConnection);
}
