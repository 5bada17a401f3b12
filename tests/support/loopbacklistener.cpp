/*
 * Opens a loopback socket on a port the kernel picks, plus a wake pipe, as one unit: if a step
 * fails, listener ends at -1 and port stays 0.
 */
#include "tests/support/loopbacklistener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

LoopbackListener::LoopbackListener()
{
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks for any free port, so getsockname must follow bind to learn the number.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 64) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0
        || ::pipe2(wake, O_CLOEXEC) != 0) {
        ::close(listener);
        listener = -1;
        return;
    }
    port = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener()
{
    for (int fd : wake)
        if (fd >= 0)
            ::close(fd);
    if (listener >= 0)
        ::close(listener);
}

void LoopbackListener::wakeUp()
{
    // The byte stays in the pipe until read, so a wake-up sent before the poll starts still
    // counts.
    const char byte = 0;
    (void)::write(wake[1], &byte, 1);
}
