#pragma once
// Token buckets by key (a client address, a ticket's hash), shared by the backend's threads.
// Buckets that have refilled are dropped, so the table holds only clients that are busy now.
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server::backend {

class RateLimiter {
public:
    RateLimiter(double ratePerSecond, double burst, std::size_t maxKeys = 1 << 20);

    // Takes one token for the key at time nowNs; false when its bucket is empty.
    bool Take(std::string_view key, std::int64_t nowNs);
    // Seconds until the key's bucket has a token again (at least 1), for Retry-After.
    int RetryAfterSeconds() const;

private:
    struct Bucket {
        double mTokens;
        std::int64_t mLastNs;
    };
    struct Part {
        std::mutex mMutex;
        std::unordered_map<std::string, Bucket> mBuckets;
        std::int64_t mLastPruneNs = 0;
    };
    void Prune(Part& part, std::int64_t nowNs);

    double mRate;
    double mBurst;
    std::size_t mMaxKeysPerPart;
    std::array<Part, 16> mParts;
};

} // namespace server::backend
