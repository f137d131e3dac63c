/*
 * Close only queues a descriptor under the mutex, and the worker thread swaps out the whole list
 * and makes the system calls with the lock released, so callers do not wait for them.
 */
#include "SocketCloser.h"

#include <sys/socket.h>
#include <unistd.h>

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
        // The worker sleeps only while the list is empty, so later pushes join a batch already
        // signalled.
        wake = mPending.empty();
        mPending.push_back(fd);
    }
    if (wake) mWake.notify_one();
}

void SocketCloser::Run() {
    std::vector<int> batch;
    for (;;) {
        {
            std::unique_lock lock(mMutex);
            mWake.wait(lock, [this] { return mStopping || !mPending.empty(); });
            // Stopping ends the loop only once nothing is pending; otherwise one more batch is
            // closed first.
            if (mPending.empty() && mStopping) return;
            batch.swap(mPending);
        }
        for (int fd : batch) {
            ::shutdown(fd, SHUT_RDWR);
            ::close(fd);
        }
        batch.clear();
    }
}

} // namespace server
