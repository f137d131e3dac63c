#pragma once
// Closes sockets on a thread of its own. Closing a TCP socket does the kernel's share of the
// goodbye (a FIN and, on loopback, the peer's side of it too) in the caller; when thousands of
// members leave at once, that work would otherwise hold up a room thread's relaying.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace server {

class SocketCloser {
public:
    SocketCloser();
    ~SocketCloser(); // closes what is left, then joins
    SocketCloser(const SocketCloser&) = delete;
    SocketCloser& operator=(const SocketCloser&) = delete;

    // Takes the descriptor (already out of any reactor): shut down and closed soon.
    void Close(int fd);

private:
    static constexpr std::size_t kTrimAfter = 256; // closed sockets before the memory is trimmed
    void Run();

    std::mutex mMutex;
    std::condition_variable mWake;
    std::vector<int> mPending;
    bool mStopping = false;
    std::thread mThread;
};

} // namespace server
