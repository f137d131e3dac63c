#include "SocketCloser.h"

#include <chrono>

#include <sys/socket.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace server {

SocketCloser::SocketCloser() : mThread([this] { Run(); }) {}

SocketCloser::~SocketCloser() {
    {
        std::lock_guard lock(mMutex);
        mStopping = true;
    }
    mWake.notify_one();
    mThread.join();
}

void SocketCloser::Close(int fd) {
    if (fd < 0) return;
    bool wake;
    {
        std::lock_guard lock(mMutex);
        wake = mPending.empty();
        mPending.push_back(fd);
    }
    if (wake) mWake.notify_one();
}

void SocketCloser::Run() {
    std::vector<int> batch;
    std::size_t sinceTrim = 0;
    auto due = [this] { return mStopping || !mPending.empty(); };
    for (;;) {
        {
            std::unique_lock lock(mMutex);
            // Once many connections have gone and the departures have stopped for a moment, the
            // memory they held goes back to the system: the allocator would otherwise keep it.
            if (sinceTrim >= kTrimAfter && !mWake.wait_for(lock, std::chrono::milliseconds(200), due)) {
                lock.unlock();
#ifdef __GLIBC__
                ::malloc_trim(0);
#endif
                sinceTrim = 0;
                continue;
            }
            mWake.wait(lock, due);
            if (mPending.empty() && mStopping) return;
            batch.swap(mPending);
        }
        for (int fd : batch) {
            ::shutdown(fd, SHUT_RDWR);
            ::close(fd);
        }
        sinceTrim += batch.size();
        batch.clear();
    }
}

} // namespace server
