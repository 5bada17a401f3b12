/*
 * Collects received bytes in one array and cuts complete lines off its front. Searches resume at
 * m_searched, so whatever removes bytes must also leave that position valid for the shortened
 * array.
 */
#include "providers/comm/tnsvrlinebuffer.h"

#include "providers/comm/tnsvranswer.h"

void TnSvrLineBuffer::append(const QByteArray &bytes)
{
    m_bytes.append(bytes);
}

int TnSvrLineBuffer::lineEnd()
{
    // With "12\r" held, the search fails and m_searched becomes 2, so the CR is seen again
    // together with its LF.
    const int end = m_bytes.indexOf("\r\n", m_searched);
    // A CR at the very end may still be followed by its LF.
    m_searched = end >= 0 ? 0 : qMax(0, m_bytes.size() - 1);
    return end;
}

bool TnSvrLineBuffer::takeLine(QString *line)
{
    const int end = lineEnd();
    if (end < 0)
        return false;
    *line = QString::fromUtf8(m_bytes.constData(), end);
    // The 2 covers CR LF; lineEnd has already set m_searched back to 0.
    m_bytes.remove(0, end + 2);
    return true;
}

bool TnSvrLineBuffer::takeAnswer(int code, TnSvrAnswer *answer)
{
    QString line;
    while (takeLine(&line)) {
        const TnSvrAnswer candidate = TnSvrAnswer::fromLine(line);
        if (candidate.hasCode(code)) {
            dropCompleteLines();
            *answer = candidate;
            return true;
        }
    }
    return false;
}

void TnSvrLineBuffer::dropCompleteLines()
{
    // One removal up to the last line end is enough: "a\r\nb\r\nc" leaves "c".
    const int end = m_bytes.lastIndexOf("\r\n");
    if (end >= 0)
        m_bytes.remove(0, end + 2);
    m_searched = 0;
}

void TnSvrLineBuffer::clear()
{
    m_bytes.clear();
    m_searched = 0;
}
