#pragma once
// What the load generator's scenarios share: options, the server under test (spawned or given),
// client threads, and figures.
#include "WsClient.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace loadgen {

using Clock = std::chrono::steady_clock;
std::int64_t NowUs(); // since the program started
// A relayed call event ("ev":"call"); its first parameter is the sender's NowUs() at sending, or
// absent (nullopt) when the call carries none.
bool IsCallEvent(std::string_view text);
std::optional<std::int64_t> CallSentAt(std::string_view text);
// Microseconds from `sentUs` to now, never negative.
std::uint32_t LatencySinceUs(std::int64_t sentUs);
void SleepUntilUs(std::int64_t us);

struct Options {
    std::string mScenario = "relay"; // relay, storm, matchmake, leave
    std::string mHost = "127.0.0.1";
    int mPort = 8765;
    std::vector<int> mPorts;  // matchmake: the nodes of a cluster, its clients spread over them in turn
    std::string mSpawn;       // a server binary to start (its port is read back)
    std::string mServerArgs;
    std::string mServerCpus;  // taskset list for the spawned server
    std::string mClientCpus;  // affinity of this process
    int mServerPid = 0;       // or the pid of a running server, for CPU and memory
    int mThreads = 4;
    double mCap = 1800;       // the whole run, seconds
    std::string mLabel;       // printed on every result line, to tell runs apart

    // relay and leave: rooms of members calling each other
    int mRooms = 100;
    int mSize = 4;
    std::vector<double> mPeriods = {1.0};
    double mDuration = 20;
    double mWarmup = 3;
    bool mIdle = false;       // connect and join only: memory per idle connection

    // storm: open rooms that nobody joins, a probe room, and clients asking for random joins
    int mOpenRooms = 3000;
    int mStormers = 600;
    double mStormRate = 40;   // random joins per second per stormer (the server allows 50)
    double mProbePeriod = 0.01;
    double mQuiet = 5;        // seconds of probing before the storm and after it

    // matchmake: clients joining rooms of mSize, so many at a time
    int mClients = 10000;
    int mInFlight = 160;
    std::string mJoin = "atomic"; // atomic (joinOrCreateRoom) or two-step (joinRandom, then createRoom)

    // leave: this many members close their sockets at once, mLeaveAfter seconds into the window
    int mLeavers = 2000;
    double mLeaveAfter = 5;
};

bool Parse(int argc, char** argv, Options& o);

struct ProcStats {
    double mCpuSeconds = 0;
    long mRssKb = 0;
};
ProcStats ReadProc(int pid);

struct ServerUnderTest {
    int mPid = 0; // spawned or given; 0 when unknown
    int mPort = 0;
    bool mSpawned = false;
};
// Starts the server when asked to (lifting the per-address and rate limits for a load from one
// address) and raises this process's descriptor limit for `connections` sockets. False on failure.
bool Prepare(const Options& o, int connections, ServerUnderTest& server);
void Finish(ServerUnderTest& server); // stops a spawned server

// GET of a path on the server under test; empty when it cannot be had.
std::string HttpGet(const std::string& host, int port, const std::string& path);
// The server's relay latency histogram (cumulative counts by bucket bound in seconds) from its
// /metrics text, and the bound below which the fraction q of the counts between two readings lie.
std::vector<std::pair<double, double>> LatencyBuckets(const std::string& metrics);
double BucketQuantile(const std::vector<std::pair<double, double>>& before, const std::vector<std::pair<double, double>>& after, double q);

// Milliseconds at quantile q of microsecond samples, sorted.
double Percentile(const std::vector<std::uint32_t>& sorted, double q);
std::string HelloText(); // the "connect" request

// Client threads, each with its own io_context; a client lives on one and is touched only there.
class Workers {
public:
    explicit Workers(int count);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    int Count() const { return static_cast<int>(mIos.size()); }
    boost::asio::io_context& Io(int i) { return *mIos[static_cast<std::size_t>(i)]; }
    void Post(int worker, std::function<void()> fn);
    // Runs fn on every worker and waits until all have run it.
    void OnEach(const std::function<void(int worker)>& fn);
    void Stop();

private:
    std::vector<std::unique_ptr<boost::asio::io_context>> mIos;
    std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> mGuards;
    std::vector<std::thread> mThreads;
};

// Calls open(k) for k = 0..count-1 on the worker's thread, a wave of 200 every 20 ms, so the
// server's listen queue is not flooded.
void OpenInWaves(Workers& workers, int worker, std::size_t count, std::function<void(std::size_t)> open);

// Runs tick() on the worker's thread every `us` microseconds until it returns false.
void Every(Workers& workers, int worker, int us, std::function<bool()> tick);

// Waits, polling, until done() or `seconds` or the run's cap; whether done() holds.
bool WaitFor(const std::function<bool()>& done, double seconds);
void SetDeadline(double capSeconds);

int RunRelay(const Options& o);
int RunStorm(const Options& o);
int RunMatchmake(const Options& o);
int RunLeave(const Options& o);

} // namespace loadgen
