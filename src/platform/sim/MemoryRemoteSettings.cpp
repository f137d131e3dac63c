/*
 * Copies the scripted server values into the readable ones when a fetch completes, so GetString
 * sees no change before that.
 */
#include "platform/sim/MemoryRemoteSettings.h"

namespace platform::sim {

MemoryRemoteSettings::MemoryRemoteSettings(FrameLoop* loop, double delaySeconds) : mLoop(loop), mDelay(delaySeconds) {}

MemoryRemoteSettings::~MemoryRemoteSettings() {
    // Waiting calls hold this object's pointer and must not outlive it.
    if (mLoop) mLoop->StopAll(this);
}

void MemoryRemoteSettings::Fetch(std::function<void(bool ok, const std::string& error)> done) {
    ++mFetches;
    if (mLoop) {
        mLoop->Invoke(this, "Fetch", mDelay, [this, done = std::move(done)] { Complete(done); });
    } else {
        mQueued.push_back(std::move(done));
    }
}

void MemoryRemoteSettings::Complete(const std::function<void(bool, const std::string&)>& done) {
    const bool ok = mFailure.empty();
    if (ok) {
        // A failed fetch skips this, so values from an earlier one stay readable.
        mValues = mServer;
        mHasValues = true;
    }
    if (done) done(ok, mFailure);
}

void MemoryRemoteSettings::Flush() {
    // Taking the queue first leaves fetches started by a callback for the next Flush.
    auto queued = std::move(mQueued);
    mQueued.clear();
    for (auto& fn : queued) Complete(fn);
}

std::string MemoryRemoteSettings::GetString(const std::string& key, const std::string& fallback) const {
    auto it = mValues.find(key);
    return it == mValues.end() ? fallback : it->second;
}

} // namespace platform::sim
