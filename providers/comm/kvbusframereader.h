#pragma once

#include <QString>
#include <QtGlobal>

class KvBusBuffer;

// Collects the answer to one request in the answer buffer as its bytes come off the
// socket, in pieces of any size, and tells when it is whole or why it can never be.
// The frame ends where its length field says. Everything wrong is final: a frame that
// fails is never handed on, not even in part, and the exchange fails as a fault of the
// link at once instead of waiting for a time-out.
class KvBusFrameReader
{
public:
    enum Status {
        Incomplete,          // wait for more bytes
        Complete,            // the payload may be read from the buffer
        TooShort,            // length field below the smallest frame
        TooLong,             // length field beyond the buffer
        WrongMagic,
        WrongRequestNumber,  // a late answer to an earlier request, or stray bytes
        WrongCommand,
        BadCrc,
        StrayBytes,          // more bytes than the frame holds
    };

    explicit KvBusFrameReader(KvBusBuffer *buffer);

    // Empties the buffer for the answer to this request.
    void expect(quint32 requestNumber, quint8 requestCommand);
    // Adds received bytes. Once Complete, the buffer reads the payload, from the byte
    // after the command up to the check. Once failed, further bytes change nothing.
    Status feed(const char *bytes, int size);
    Status status() const { return m_status; }
    bool isFailed() const { return m_status != Incomplete && m_status != Complete; }
    // Empty unless failed.
    QString errorText() const;
    // Bytes taken so far.
    int received() const;

private:
    Status check() const;

    KvBusBuffer *m_buffer;
    quint32 m_requestNumber = 0;
    quint8 m_answerCommand = 0;
    Status m_status = Incomplete;
};
