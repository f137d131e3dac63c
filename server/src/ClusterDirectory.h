#pragma once
// The room directory shared by several relay nodes, in Redis. Every node publishes its open rooms
// there and heartbeats a key of its own with a short TTL; matchmaking and names are answered by
// one Lua script per request, so a seat is taken (or a room reserved) atomically across nodes.
// A room lives on one node: a join whose room is elsewhere gets the other node's address and a
// ticket that holds the seat there for a while.
//
// One thread of its own talks to Redis: requests queue, go out pipelined, and their answers are
// handed to a callback on that thread (the room threads post them back to themselves), so a room
// thread never waits on the network.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct redisContext;

namespace server {

struct ClusterSettings {
    std::string mHost;
    int mPort = 6379;
    std::string mNode;      // this node's id: a letter, digit, '.', '_' or '-', 1..64 of them
    std::string mAdvertise; // the address clients reach this node at (ws://HOST:PORT)
    int mTtlMs = 3000;      // a node that has not heartbeated for this long is gone, and its rooms with it
    int mTicketMs = 10000;  // how long a seat waits for a redirected client
};

// "redis://HOST:PORT" (the port defaults to 6379); false when it is not such an address.
bool ParseRedisAddress(const std::string& address, std::string& host, int& port);
bool ValidNodeId(const std::string& id);

class ClusterDirectory {
public:
    struct Result {
        bool mOk = false;
        std::string mError;               // when not ok: why (the directory is unreachable, say)
        std::vector<std::string> mItems;  // the script's answer
    };
    using Callback = std::function<void(Result)>; // runs on the directory's thread

    explicit ClusterDirectory(ClusterSettings settings);
    ~ClusterDirectory();
    ClusterDirectory(const ClusterDirectory&) = delete;
    ClusterDirectory& operator=(const ClusterDirectory&) = delete;

    // Connects, takes this node's id with a new incarnation (the rooms a previous process of the
    // same id left are dropped, never taken over) and starts the thread.
    bool Start(std::string& error);
    // Takes this node's rooms out of the directory at once (a clean stop), then stops the thread;
    // requests made after it fail.
    void Stop();

    // `args` are the operation and its arguments (see the script); `done` gets the answer.
    void Call(std::vector<std::string> args, Callback done);
    void Send(std::vector<std::string> args) { Call(std::move(args), nullptr); }

    const ClusterSettings& Settings() const { return mSettings; }
    const std::string& Incarnation() const { return mIncarnation; }
    // A room's key in the directory: node, incarnation and the room's id on the node.
    std::string RoomKey(std::uint64_t roomId) const;
    // An unguessable ticket for a seat held for a redirected client.
    static std::string NewTicket();

    std::uint64_t Requests() const { return mRequests.load(std::memory_order_relaxed); }
    std::uint64_t Failures() const { return mFailures.load(std::memory_order_relaxed); }
    std::uint64_t RoundTrips() const { return mRoundTrips.load(std::memory_order_relaxed); }

private:
    struct Job {
        std::vector<std::string> mArgs;
        Callback mDone;
    };
    bool Connect(std::string& error);
    void Disconnect();
    Result RunNow(const std::vector<std::string>& args); // on the caller's thread, before the loop or after it
    void Loop();
    void RunBatch(std::vector<Job>& batch);
    void Heartbeat();

    ClusterSettings mSettings;
    std::string mIncarnation;
    std::string mSha;
    redisContext* mRedis = nullptr;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<Job> mJobs;
    bool mStopping = false;
    bool mStopped = false;
    std::thread mThread;
    bool mSuperseded = false;
    std::int64_t mLastErrorLogNs = 0;
    std::atomic<std::uint64_t> mRequests{0}, mFailures{0}, mRoundTrips{0};
};

} // namespace server
