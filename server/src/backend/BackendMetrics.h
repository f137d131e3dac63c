/*
 * Threads bump these counters with relaxed atomics and no lock. Each counter is exact on its own,
 * but values read together need not belong to one moment, since relaxed operations order nothing
 * between different counters.
 */
#pragma once
// Counters of the backend role, written from its HTTP and database threads and appended to the
// server's /metrics page.
#include "Answer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace server::backend {

// Count must stay last: it is no route but the size of mRequests.
enum class Route : int { Login, WriteData, ReadData, Statistic, Leaderboard, Other, Count };
const char* RouteLabel(Route r);

inline constexpr std::array<double, 12> kBackendLatencyBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                                  0.05,   0.1,   0.25,   0.5,   1.0,  2.5};

struct BackendMetrics {
    struct Counter {
        std::atomic<std::uint64_t> mValue{0};
        void Add(std::uint64_t n = 1) { mValue.fetch_add(n, std::memory_order_relaxed); }
        // For the values that also go down, such as mDbQueue when a job leaves its queue.
        void Sub(std::uint64_t n = 1) { mValue.fetch_sub(n, std::memory_order_relaxed); }
        std::uint64_t Get() const { return mValue.load(std::memory_order_relaxed); }
    };

    std::array<Counter, static_cast<int>(Route::Count)> mRequests;
    std::array<Counter, static_cast<int>(ApiError::Count)> mRejected;
    Counter mLogins;
    Counter mAccountsCreated;
    Counter mConnections;       // open
    Counter mConnectionsTotal;
    Counter mDbReads;
    Counter mDbWrites;
    Counter mDbBatches;
    Counter mDbErrors;
    Counter mDbQueue;           // jobs waiting
    Counter mSessionsPurged;
    // One slot more than there are bounds, so 13 for the 12 above; adding a bound resizes it by
    // itself.
    std::array<Counter, kBackendLatencyBuckets.size() + 1> mLatency;
    Counter mLatencySumNs;

    void Rejected(ApiError e) { mRejected[static_cast<int>(e)].Add(); }
    void ObserveNs(std::uint64_t ns);
    std::string Render() const; // Prometheus text
};

} // namespace server::backend
