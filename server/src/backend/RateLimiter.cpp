/*
 * Limits requests per key with token buckets that refill by arithmetic when they are next used, so
 * no timer is needed. The key's hash picks one of 16 parts, each with its own lock and table, so
 * threads with keys in different parts do not wait for each other.
 */
#include "RateLimiter.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace server::backend {

// The key limit is split over the parts: 1 << 20 keys allow 65536 in each.
RateLimiter::RateLimiter(double ratePerSecond, double burst, std::size_t maxKeys)
    : mRate(ratePerSecond), mBurst(burst), mMaxKeysPerPart(std::max<std::size_t>(16, maxKeys / 16)) {}

// The time one token takes, rounded up: 2 for a rate of 0.5, 1 for a rate of 20.
int RateLimiter::RetryAfterSeconds() const { return std::max(1, static_cast<int>(std::ceil(1.0 / mRate))); }

// The caller holds part.mMutex. With a burst of 10 and a rate of 2, buckets idle for 5 seconds go.
void RateLimiter::Prune(Part& part, std::int64_t nowNs) {
    // A bucket idle for this long is full again: forgetting it changes nothing.
    const double fullAfterNs = mBurst / mRate * 1e9;
    for (auto it = part.mBuckets.begin(); it != part.mBuckets.end();) {
        if (static_cast<double>(nowNs - it->second.mLastNs) >= fullAfterNs) it = part.mBuckets.erase(it);
        else ++it;
    }
    part.mLastPruneNs = nowNs;
}

bool RateLimiter::Take(std::string_view key, std::int64_t nowNs) {
    Part& part = mParts[std::hash<std::string_view>{}(key) % mParts.size()];
    std::lock_guard lock(part.mMutex);
    auto it = part.mBuckets.find(std::string(key));
    if (it == part.mBuckets.end()) {
        if (part.mBuckets.size() >= mMaxKeysPerPart) {
            Prune(part, nowNs);
            // Still full of busy clients: the new one is refused rather than the table growing.
            if (part.mBuckets.size() >= mMaxKeysPerPart) return false;
        } else if (nowNs - part.mLastPruneNs > 10'000'000'000LL) {
            Prune(part, nowNs);
        }
        // A new bucket starts full, less the token this call takes.
        part.mBuckets.emplace(std::string(key), Bucket{mBurst - 1, nowNs});
        return true;
    }
    Bucket& b = it->second;
    // At rate 2, a bucket with 0.4 tokens holds 1.4 after half a second, so the call passes and
    // leaves 0.4.
    b.mTokens = std::min(mBurst, b.mTokens + static_cast<double>(nowNs - b.mLastNs) * 1e-9 * mRate);
    b.mLastNs = nowNs;
    if (b.mTokens < 1) return false;
    b.mTokens -= 1;
    return true;
}

} // namespace server::backend
