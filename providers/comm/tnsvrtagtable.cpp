/*
 * Keeps the server's tags in one mutex-guarded array that the protocol thread fills and the GUI
 * thread reads and writes. The protocol thread calls create, stores the pages of names and then
 * calls setBuilt(true), which opens the list to the GUI thread. A GUI write only marks its tag;
 * outgoing copies the marks into lines to send, and acknowledge clears a mark once the server took
 * that line. Serials and the list generation tell a line of an older write or list from the
 * current one. Waiting writes pass from one list to the next by tag name, through
 * holdPendingWrites and requeueWrite.
 */
#include "providers/comm/tnsvrtagtable.h"

#include "core/wemclock.h"
#include "providers/comm/iwemcurrenttag.h"
#include "providers/comm/tnsvrpage.h"
#include "providers/comm/tnsvrprotocol.h"

#include <QMutexLocker>

QByteArray TnSvrOutgoing::command() const
{
    return kind == Value ? TnSvrProtocol::writeValueCommand(index, value)
                         : TnSvrProtocol::setFlagCommand(index, value);
}

int TnSvrOutgoing::answerCode() const
{
    return kind == Value ? TnSvrProtocol::WriteValue : TnSvrProtocol::SetFlag;
}

bool TnSvrTagTable::parseTagCount(const QString &answerText, int *count, QString *error)
{
    int parsed = 0;
    if (!TnSvrProtocol::parseHex(QStringView(answerText), &parsed)) {
        *error = QStringLiteral("tag count \"%1\" is not hexadecimal").arg(answerText);
        return false;
    }
    // parseHex lets a minus sign through, so the lower bound is tested as well. "186A0" is 100000
    // and passes, "186A1" is refused, and count is then left untouched.
    if (parsed < 0 || parsed > maxTagCount) {
        *error = QStringLiteral("tag count %1 is outside 0..%2").arg(answerText).arg(maxTagCount);
        return false;
    }
    *count = parsed;
    return true;
}

void TnSvrTagTable::create(int count)
{
    QMutexLocker lock(&m_mutex);
    m_built = false;
    m_tags = QVector<TnSvrTag>(qBound(0, count, int(maxTagCount)));
    // Serials start at 0 again in the new tags, so index 5 with serial 1 can occur in both lists.
    // The new generation keeps a late acknowledgement for the old list from clearing a write in
    // this one.
    ++m_generation;
    namesChanged();
}

// The caller holds m_mutex; locking it here again would deadlock, as the mutex is not recursive.
void TnSvrTagTable::namesChanged()
{
    m_byNameStale = true;
    ++m_namesSerial;
}

void TnSvrTagTable::clear()
{
    create(0);
}

void TnSvrTagTable::setBuilt(bool built)
{
    QMutexLocker lock(&m_mutex);
    m_built = built;
}

bool TnSvrTagTable::isBuilt() const
{
    QMutexLocker lock(&m_mutex);
    return m_built;
}

int TnSvrTagTable::size() const
{
    QMutexLocker lock(&m_mutex);
    return m_tags.size();
}

bool TnSvrTagTable::storeNames(const TnSvrPage &page)
{
    if (!page.ok())
        return false;
    QMutexLocker lock(&m_mutex);
    const QStringList names = page.names();
    for (int i = 0; i < names.size(); ++i) {
        // Names carry no index of their own: in a page asked from 40 the third name belongs to tag
        // 42.
        const int index = page.askedIndex() + i;
        if (inList(index))
            m_tags[index].name = names.at(i);
    }
    namesChanged();
    return true;
}

bool TnSvrTagTable::storeValues(const TnSvrPage &page)
{
    if (!page.ok())
        return false;
    QMutexLocker lock(&m_mutex);
    for (const TnSvrPageValue &v : page.values()) {
        if (inList(v.index))
            m_tags[v.index].value = v.value;
    }
    return true;
}

bool TnSvrTagTable::storeProps(const TnSvrPage &page)
{
    if (!page.ok())
        return false;
    QMutexLocker lock(&m_mutex);
    for (const TnSvrPageValue &v : page.values()) {
        if (inList(v.index))
            m_tags[v.index].isFlag = v.value != 0;
    }
    return true;
}

bool TnSvrTagTable::storeValues(const QVector<TnSvrPage> &pages)
{
    return storePages(pages, false);
}

bool TnSvrTagTable::storeProps(const QVector<TnSvrPage> &pages)
{
    return storePages(pages, true);
}

bool TnSvrTagTable::storePages(const QVector<TnSvrPage> &pages, bool props)
{
    // The pages are all checked before the first value is stored, since an overwritten tag could
    // not be put back.
    for (const TnSvrPage &page : pages) {
        if (!page.ok())
            return false;
    }
    QMutexLocker lock(&m_mutex);
    for (const TnSvrPage &page : pages) {
        for (const TnSvrPageValue &v : page.values()) {
            if (!inList(v.index))
                continue;
            if (props)
                m_tags[v.index].isFlag = v.value != 0;
            else
                m_tags[v.index].value = v.value;
        }
    }
    return true;
}

QVector<TnSvrOutgoing> TnSvrTagTable::outgoing() const
{
    // Hands out copies and clears nothing: the lock is free while the lines travel, and a line
    // left unacknowledged comes up again at the next call.
    QMutexLocker lock(&m_mutex);
    QVector<TnSvrOutgoing> lines;
    for (int i = 0; i < m_tags.size(); ++i) {
        const TnSvrTag &t = m_tags.at(i);
        if (t.pending)
            lines.append({TnSvrOutgoing::Value, i, t.writeValue, t.writeSerial, m_generation});
        if (t.isFlag && t.flagState != 0)
            lines.append({TnSvrOutgoing::Flag, i, t.flagState, t.flagSerial, m_generation});
    }
    return lines;
}

void TnSvrTagTable::acknowledge(const TnSvrOutgoing &sent)
{
    QMutexLocker lock(&m_mutex);
    if (sent.generation != m_generation || !inList(sent.index))
        return;
    TnSvrTag &t = m_tags[sent.index];
    if (sent.kind == TnSvrOutgoing::Value) {
        // If serial 3 was sent and the GUI thread has written once more since, the tag is at 4: it
        // stays pending, and the newer value goes out with a later line.
        if (t.writeSerial == sent.serial)
            t.pending = false;
    } else if (t.flagSerial == sent.serial) {
        t.flagState = 0;
    }
}

QString TnSvrTagTable::checkText() const
{
    QVector<int> values;
    {
        // Only the copying needs the lock; the check text is computed after its release, so the
        // GUI thread does not wait for it.
        QMutexLocker lock(&m_mutex);
        values.reserve(m_tags.size());
        for (const TnSvrTag &t : m_tags)
            values.append(t.value);
    }
    return TnSvrProtocol::checkText(values);
}

bool TnSvrTagTable::matchesCheckText(const QString &serverCheckText) const
{
    return serverCheckText.toUpper() == checkText().toUpper();
}

void TnSvrTagTable::holdPendingWrites(HeldWrites<int> *held) const
{
    QMutexLocker lock(&m_mutex);
    for (const TnSvrTag &t : m_tags) {
        // The name is the only link to the next list, where the same index may mean another tag; a
        // write without a name could not find its tag again.
        if (t.pending && !t.name.isEmpty())
            held->hold(t.name, t.writeValue, t.writtenMs, t.command);
    }
}

HeldWriteOutcome TnSvrTagTable::requeueWrite(const QString &name, int value, qint64 writtenMs, bool command)
{
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < m_tags.size(); ++i) {
        TnSvrTag &t = m_tags[i];
        if (t.name != name)
            continue;
        if (i < 1 || t.pending)
            return HeldWriteOutcome::Dropped;
        // This compares with the last received value, so the new list's values must be read before
        // the call: a fresh tag holds 0 and would pass for one that shows 0.
        if (t.value == value)
            return HeldWriteOutcome::AlreadyShown;
        if (command)
            return HeldWriteOutcome::Unconfirmed;
        t.writeValue = value;
        t.pending = true;
        t.command = false;
        ++t.writeSerial;
        // The time of the original write is kept, not the present one, so its age goes on counting
        // if it is held once more.
        t.writtenMs = writtenMs;
        if (t.isFlag) {
            t.flagState = 2;
            ++t.flagSerial;
        }
        return HeldWriteOutcome::Requeued;
    }
    return command ? HeldWriteOutcome::Unconfirmed : HeldWriteOutcome::Dropped;
}

int TnSvrTagTable::tagCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_built ? m_tags.size() : 0;
}

QString TnSvrTagTable::tagName(int index) const
{
    QMutexLocker lock(&m_mutex);
    return m_built && inList(index) ? m_tags.at(index).name : QString();
}

int TnSvrTagTable::tagIndex(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    if (!m_built)
        return IWemCurrentTag::TagsNotLoaded;
    // With "Pump" at 3 and "PUMP" at 9 both fold to one key; 9 goes in first and 3 then replaces
    // it.
    if (m_byNameStale) {
        m_byName.clear();
        m_byName.reserve(m_tags.size());
        // Backwards, so that the first tag of a name is the one kept.
        for (int i = m_tags.size() - 1; i >= 0; --i)
            m_byName.insert(m_tags.at(i).name.toCaseFolded(), i);
        m_byNameStale = false;
    }
    return m_byName.value(name.toCaseFolded(), IWemCurrentTag::NoSuchTag);
}

quint64 TnSvrTagTable::namesSerial() const
{
    QMutexLocker lock(&m_mutex);
    return m_namesSerial;
}

int TnSvrTagTable::readValue(int index)
{
    QMutexLocker lock(&m_mutex);
    if (!m_built || !inList(index))
        return 0;
    TnSvrTag &t = m_tags[index];
    if (t.isFlag) {
        t.flagState = 1;
        ++t.flagSerial;
    }
    // This is the received value, not the pending one: after 8 is written over 5 it stays 5 until
    // a page brings the new value.
    return t.value;
}

void TnSvrTagTable::writeValue(int index, int value, bool command)
{
    QMutexLocker lock(&m_mutex);
    if (!m_built || index < 1 || !inList(index))
        return;
    TnSvrTag &t = m_tags[index];
    t.writeValue = value;
    // One write per tag waits: 5 and then 8 before the next sending leaves only 8 to go out.
    t.pending = true;
    t.command = command;
    ++t.writeSerial;
    t.writtenMs = WemClock::elapsedMs();
    if (t.isFlag) {
        t.flagState = 2;
        ++t.flagSerial;
    }
}

TnSvrTag TnSvrTagTable::tag(int index) const
{
    QMutexLocker lock(&m_mutex);
    return inList(index) ? m_tags.at(index) : TnSvrTag();
}
