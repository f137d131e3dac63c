#include "SocketCloser.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace server {

namespace {

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// An eighth of the descriptor limit: the rest stays for the connections still open and new ones.
std::size_t DefaultMaxLingering() {
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return 4096;
    return std::clamp<std::size_t>(static_cast<std::size_t>(r.rlim_cur / 8), 16, 4096);
}

void CloseNow(int fd) {
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

} // namespace

SocketCloser::SocketCloser() : SocketCloser(Limits{}) {}

SocketCloser::SocketCloser(Limits limits) : mLimits(limits) {
    if (!mLimits.mMaxLingering) mLimits.mMaxLingering = DefaultMaxLingering();
    mEpoll = ::epoll_create1(EPOLL_CLOEXEC);
    mWakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = mWakeFd;
    if (mEpoll < 0 || mWakeFd < 0 || ::epoll_ctl(mEpoll, EPOLL_CTL_ADD, mWakeFd, &ev) != 0) {
        // Without a reactor of its own the closer closes in the caller, as a plain close would.
        if (mEpoll >= 0) ::close(mEpoll);
        if (mWakeFd >= 0) ::close(mWakeFd);
        mEpoll = mWakeFd = -1;
        return;
    }
    mThread = std::thread([this] { Run(); });
}

SocketCloser::~SocketCloser() {
    if (mEpoll < 0) return;
    {
        std::lock_guard lock(mMutex);
        mStopping = true;
    }
    Wake();
    mThread.join();
    ::close(mEpoll);
    ::close(mWakeFd);
}

void SocketCloser::Close(int fd) {
    if (fd < 0) return;
    if (mEpoll < 0) return CloseNow(fd);
    bool wake;
    {
        std::lock_guard lock(mMutex);
        wake = mPending.empty();
        mPending.push_back(fd);
    }
    if (wake) Wake();
}

void SocketCloser::Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(mWakeFd, &one, sizeof one);
}

void SocketCloser::Run() {
    mDrain.resize(64 * 1024);
    constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
    std::vector<int> batch;
    bool stopping = false;
    std::int64_t stopAt = kNever;
    epoll_event events[64];
    for (;;) {
        std::int64_t now = NowNs();
        // Time is up for these: closed now, unread input or not.
        while (!mDeadlines.empty()) {
            const Deadline& d = mDeadlines.front();
            auto it = mLingering.find(d.mFd);
            const bool current = it != mLingering.end() && it->second.mGeneration == d.mGeneration;
            if (current && std::min(d.mAtNs, stopAt) > now) break;
            const int fd = d.mFd;
            mDeadlines.pop_front();
            if (current) Finish(fd);
        }
        // Once many sockets have gone and the departures have stopped for a moment, the memory
        // they held goes back to the system: the allocator would otherwise keep it.
        if (mSinceTrim >= kTrimAfter && now - mLastTakenNs >= kTrimQuietNs) {
#ifdef __GLIBC__
            ::malloc_trim(0);
#endif
            mSinceTrim = 0;
        }
        if (stopping && mLingering.empty()) {
            std::lock_guard lock(mMutex);
            if (mPending.empty()) return;
        }
        std::int64_t next = mDeadlines.empty() ? kNever : std::min(mDeadlines.front().mAtNs, stopAt);
        if (mSinceTrim >= kTrimAfter) next = std::min(next, mLastTakenNs + kTrimQuietNs);
        int timeoutMs = -1;
        if (next != kNever) timeoutMs = static_cast<int>(std::clamp<std::int64_t>((next - now + 999'999) / 1'000'000, 0, 60'000));
        int n = ::epoll_wait(mEpoll, events, 64, timeoutMs);
        if (n < 0 && errno != EINTR) n = 0;
        now = NowNs();
        for (int i = 0; i < n; ++i) {
            if (events[i].data.fd != mWakeFd) {
                OnEvent(events[i].data.fd, events[i].events);
                continue;
            }
            std::uint64_t count;
            [[maybe_unused]] ssize_t r = ::read(mWakeFd, &count, sizeof count);
            {
                std::lock_guard lock(mMutex);
                batch.swap(mPending);
                if (mStopping && !stopping) {
                    stopping = true;
                    stopAt = now + static_cast<std::int64_t>(mLimits.mStopLingerMs) * 1'000'000;
                }
            }
            for (int fd : batch) Take(fd, now);
            batch.clear();
        }
    }
}

void SocketCloser::Take(int fd, std::int64_t now) {
    mLastTakenNs = now;
    ++mSinceTrim;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && !(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    // What is queued goes out, then our FIN; a socket the peer has already reset has nothing to wait for.
    if (::shutdown(fd, SHUT_WR) != 0) return (void)::close(fd);
    std::size_t dropped = 0;
    if (Drain(fd, &dropped, mLimits.mLingerBytes) == Drained::Ended || mLingering.size() >= mLimits.mMaxLingering)
        return (void)::close(fd);
    const bool reading = dropped < mLimits.mLingerBytes;
    epoll_event ev{};
    ev.events = (reading ? EPOLLIN : 0u) | EPOLLRDHUP;
    ev.data.fd = fd;
    if (::epoll_ctl(mEpoll, EPOLL_CTL_ADD, fd, &ev) != 0) return (void)::close(fd);
    const std::uint64_t generation = mNextGeneration++;
    mLingering[fd] = Linger{generation, dropped, reading};
    mDeadlines.push_back({now + static_cast<std::int64_t>(mLimits.mLingerMs) * 1'000'000, fd, generation});
    mLingeringCount.store(mLingering.size(), std::memory_order_relaxed);
}

SocketCloser::Drained SocketCloser::Drain(int fd, std::size_t* dropped, std::size_t cap) {
    while (*dropped < cap) {
        ssize_t n = ::recv(fd, mDrain.data(), mDrain.size(), 0);
        if (n > 0) {
            *dropped += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0) return Drained::Ended; // the peer has closed its side: the goodbye is done
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return Drained::More;
        return Drained::Ended; // reset, or any other failure: nothing left to protect
    }
    return Drained::More;
}

void SocketCloser::OnEvent(int fd, std::uint32_t events) {
    auto it = mLingering.find(fd);
    if (it == mLingering.end()) return;
    Linger& l = it->second;
    if (events & (EPOLLERR | EPOLLHUP)) return Finish(fd);
    if (events & EPOLLRDHUP) {
        // The peer has sent all it will; what is left is at most its share of our receive
        // buffer, read so that the close is a clean one.
        Drain(fd, &l.mDropped, std::numeric_limits<std::size_t>::max());
        return Finish(fd);
    }
    if (!(events & EPOLLIN)) return;
    if (Drain(fd, &l.mDropped, mLimits.mLingerBytes) == Drained::Ended) return Finish(fd);
    if (l.mReading && l.mDropped >= mLimits.mLingerBytes) {
        // Enough read: the peer's sending now stalls on its own until it closes or the time is up.
        l.mReading = false;
        epoll_event ev{};
        ev.events = EPOLLRDHUP;
        ev.data.fd = fd;
        if (::epoll_ctl(mEpoll, EPOLL_CTL_MOD, fd, &ev) != 0) Finish(fd);
    }
}

void SocketCloser::Finish(int fd) {
    mLingering.erase(fd);
    ::close(fd);
    mLingeringCount.store(mLingering.size(), std::memory_order_relaxed);
}

} // namespace server
