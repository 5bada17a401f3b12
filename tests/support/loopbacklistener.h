#pragma once

#include <QtGlobal>

// A listening TCP socket on 127.0.0.1 at a free port, with a pipe whose write end wakes the
// thread that polls it: the base of the test peers that serve on a thread of their own.
struct LoopbackListener
{
    int listener = -1;
    int wake[2] = {-1, -1};
    quint16 port = 0;

    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener &) = delete;
    LoopbackListener &operator=(const LoopbackListener &) = delete;

    bool isListening() const { return listener >= 0; }
    // Tells the polling thread to end.
    void wakeUp();
};
