#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

// Guards a test that must not wait on a silent peer (a SilentServer, a stalled
// StallingProxy): should the screen wait on it after all, the peer goes (from another
// thread) after rescueMs of real time, the waiting call fails, and the test fails on its
// stall instead of hanging. The peer must not be touched by the test while the guard
// lives, except through the pointer, which may then be null.
template <class Peer>
class PeerRescue
{
public:
    explicit PeerRescue(std::unique_ptr<Peer> &peer, int rescueMs = 20000)
        : m_thread([this, &peer, rescueMs] {
            for (int ms = 0; ms < rescueMs && !m_done; ms += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!m_done)
                peer.reset();
        })
    {
    }
    ~PeerRescue()
    {
        m_done = true;
        m_thread.join();
    }
    PeerRescue(const PeerRescue &) = delete;
    PeerRescue &operator=(const PeerRescue &) = delete;

private:
    std::atomic_bool m_done{false};
    std::thread m_thread;
};
