#pragma once

#include <QByteArray>
#include <QString>

class TnSvrAnswer;

// Assembles the server's lines from the bytes as they arrive, in pieces of any size.
// A line is decoded from UTF-8 only once it is complete, so a character whose bytes
// arrive in two reads (or straddle any read buffer) stays whole.
class TnSvrLineBuffer
{
public:
    void append(const QByteArray &bytes);
    // The next complete line, without its CR LF. A lone LF or CR belongs to the line.
    bool takeLine(QString *line);
    // Takes lines until one carries the code; the lines before it are answers nobody
    // waits for any more and are dropped, and so are the complete lines after it. An
    // unfinished line stays: its rest is still on its way.
    bool takeAnswer(int code, TnSvrAnswer *answer);
    // Drops every complete line, keeping an unfinished one.
    void dropCompleteLines();
    void clear();

    // Bytes held, complete lines and the unfinished one.
    int size() const { return m_bytes.size(); }

private:
    int lineEnd();

    QByteArray m_bytes;
    int m_searched = 0; // bytes before this hold no line end: no need to look there again
};
