#pragma once
// Counters of one room thread. Each is written by its own thread only, so an increment is a plain
// load and store; /metrics reads them from another thread and sums the threads.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace server {

enum class Reject : int {
    BadJson, BadFrame, BadRequest, UnknownOp, NotConnected, RateLimited, FrameTooLarge, BinaryUnsupported,
    TooManyParams, ValueTooLong, NameTooLong, TooManyProps, TooManyRooms, TooManyConnections, ServerFull,
    NotInRoom, AlreadyInRoom, NotMaster, NoSuchMember, UnsupportedProtocol, SeatFixed, ForgedRand, BadToken, Count
};
const char* RejectLabel(Reject r);

enum class Departure : int { Left, Closed, Timeout, SlowConsumer, ProtocolError, Shutdown, Count };
const char* DepartureLabel(Departure d);

struct Counter {
    std::atomic<std::uint64_t> mValue{0};
    void Add(std::uint64_t n = 1) { mValue.store(mValue.load(std::memory_order_relaxed) + n, std::memory_order_relaxed); }
    void Sub(std::uint64_t n = 1) { mValue.store(mValue.load(std::memory_order_relaxed) - n, std::memory_order_relaxed); }
    std::uint64_t Get() const { return mValue.load(std::memory_order_relaxed); }
};

// Relay latency: from reading a call to handing its copy to the kernel, per delivered copy.
inline constexpr std::array<double, 14> kLatencyBuckets = {
    0.00005, 0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1.0};

struct ShardMetrics {
    Counter mConnections;       // open WebSocket connections on this thread
    Counter mAccepted;
    Counter mMessagesIn;
    Counter mMessagesOut;
    Counter mBytesIn;
    Counter mBytesOut;
    Counter mCallsRelayed;
    Counter mCallDeliveries;
    Counter mWrites;            // gather writes (syscalls)
    Counter mAcceptBackoffs;    // waits before accepting again, out of descriptors or memory
    std::array<Counter, static_cast<int>(Reject::Count)> mRejected;
    std::array<Counter, static_cast<int>(Departure::Count)> mDepartures;
    std::array<Counter, kLatencyBuckets.size() + 1> mLatency; // last one: +Inf
    Counter mLatencySumNs;
    Counter mRooms;
    Counter mMembers;
    Counter mSuspended;        // members of started matches waiting for their device
    Counter mRejoins;
    Counter mRoomLogBytes;     // held by started rooms' call logs

    void Rejected(Reject r) { mRejected[static_cast<int>(r)].Add(); }
    void Departed(Departure d) { mDepartures[static_cast<int>(d)].Add(); }
    void ObserveLatencyNs(std::uint64_t ns) {
        double s = static_cast<double>(ns) * 1e-9;
        std::size_t i = 0;
        while (i < kLatencyBuckets.size() && s > kLatencyBuckets[i]) ++i;
        mLatency[i].Add();
        mLatencySumNs.Add(ns);
    }
};

// Prometheus text format over all threads.
std::string RenderMetrics(const std::vector<const ShardMetrics*>& shards, std::uint64_t roomsInDirectory);

} // namespace server
