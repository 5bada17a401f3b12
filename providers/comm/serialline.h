#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

class QSerialPort;

// What every user of a serial line shares: the one way a port is opened (9600 baud, 8
// data bits, no parity, one stop bit, no flow control), and the waits of an exchange.
//
// Answer waits run on real time, bounded by the caller's time-out; the pauses a protocol
// makes between tries run on WemClock, so a test moves them on with the test clock. A
// pause on the GUI thread moves the test clock itself, as WemClock::sleepMs does; one on
// another thread waits until the clock gets there.
//
// A thread that may be asked to stop in the middle of an exchange names its stop flag
// with setInterrupt: every wait of that thread then ends early once the flag is set, and
// the exchange fails instead of holding the thread for its full time-out.
class SerialLine
{
public:
    // A port that is open and set up, or null with the reason in *error. The caller owns
    // it; it belongs to the calling thread.
    static QSerialPort *open(const QString &name, QString *error = nullptr);
    // Opens and sets up an existing port object (name already set).
    static bool setUp(QSerialPort *port);

    // The calling thread's stop flag (null: none). Kept per thread.
    static void setInterrupt(const std::atomic_bool *flag);
    static bool interrupted();

    // The protocol's own pause between steps or tries.
    static void pause(int ms);
    // Waits up to ms of real time for bytes to read; false on time-out or interrupt.
    static bool waitForData(QSerialPort *port, int ms);
    // Pushes out what is pending, writes the bytes and waits until they are written
    // (at most writeTimeoutMs). False when not everything went.
    static bool send(QSerialPort *port, const QByteArray &bytes);
    // Reads and drops everything waiting on the port.
    static void drain(QSerialPort *port);

    // Milliseconds of protocol pauses made on all threads so far; the benchmark takes
    // them off the time of a cycle.
    static qint64 pausedMs();

    static constexpr int writeTimeoutMs = 10000;
};
