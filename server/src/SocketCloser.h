#pragma once
// Closes sockets on a thread of its own. Closing a TCP socket does the kernel's share of the
// goodbye (a FIN and, on loopback, the peer's side of it too) in the caller; when thousands of
// members leave at once, that work would otherwise hold up a room thread's relaying.
//
// The close lingers: a socket closed while its peer's bytes wait unread is reset, and a reset can
// destroy what we sent last (a close frame, an HTTP answer) before the peer reads it, or fail the
// peer's writes before it gets to read it. So each socket is first shut down for sending (what is
// queued goes, then a FIN), its input read and dropped until the peer closes too; only then, or
// after a bounded time, is it closed. A peer that keeps sending is read for a bounded number of
// bytes, then left unread until it closes or the time is up, so a flooder costs little and holds
// its descriptor for that time at most.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace server {

class SocketCloser {
public:
    struct Limits {
        int mLingerMs = 2000;                 // longest a socket waits for its peer to close
        std::size_t mLingerBytes = 64 * 1024; // input read and dropped per socket before it is left unread
        // Sockets lingering at once; past it (0: a share of the descriptor limit) one is closed at
        // once, so departures can never take the descriptors new connections need.
        std::size_t mMaxLingering = 0;
        int mStopLingerMs = 250; // at shutdown, the longest the rest wait
    };

    SocketCloser();
    explicit SocketCloser(Limits limits);
    ~SocketCloser(); // the rest linger briefly, then close; joins
    SocketCloser(const SocketCloser&) = delete;
    SocketCloser& operator=(const SocketCloser&) = delete;

    // Takes the descriptor (already out of any reactor): shut down for sending, closed soon.
    void Close(int fd);

    std::size_t Lingering() const { return mLingeringCount.load(std::memory_order_relaxed); }

private:
    static constexpr std::size_t kTrimAfter = 256; // closed sockets before the memory is trimmed
    static constexpr std::int64_t kTrimQuietNs = 200'000'000;

    struct Linger {
        std::uint64_t mGeneration = 0;
        std::size_t mDropped = 0;
        bool mReading = true; // false once mLingerBytes were dropped: only the peer's close is awaited
    };
    struct Deadline {
        std::int64_t mAtNs;
        int mFd;
        std::uint64_t mGeneration;
    };
    enum class Drained { More, Ended };

    void Run();
    void Take(int fd, std::int64_t now);
    Drained Drain(int fd, std::size_t* dropped, std::size_t cap);
    void OnEvent(int fd, std::uint32_t events);
    void Finish(int fd); // closes, and forgets the socket if it was lingering
    void Wake();

    Limits mLimits;
    int mEpoll = -1;
    int mWakeFd = -1;
    std::mutex mMutex;
    std::vector<int> mPending;
    bool mStopping = false;

    // The thread's own
    std::unordered_map<int, Linger> mLingering;
    std::deque<Deadline> mDeadlines; // in time order: every socket lingers for the same time
    std::uint64_t mNextGeneration = 1;
    std::size_t mSinceTrim = 0;
    std::int64_t mLastTakenNs = 0;
    std::vector<char> mDrain;

    std::atomic<std::size_t> mLingeringCount{0};
    std::thread mThread;
};

} // namespace server
