/*
 * Supplies what a load run needs around its scenario: options, a server to test, worker threads,
 * paced work and latency figures. Parse fills the options, Prepare uses them to set limits and to
 * start or attach to a server, and Finish stops a server that was started here. In between,
 * Workers runs one event loop per thread, and Every and OpenInWaves put repeated work on a chosen
 * one. All times in microseconds count from one start moment, and the deadline set by Prepare cuts
 * short every WaitFor.
 */
#include "Common.h"

#include "platform/net/Protocol.h"

#include <boost/asio/post.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <sstream>

#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace loadgen {

namespace {

const Clock::time_point kStart = Clock::now();
// Until SetDeadline is called, only the limit passed to WaitFor applies.
Clock::time_point gDeadline = Clock::time_point::max();

// Empty parts are dropped, so "a,,b" gives two parts and an empty string gives none.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, sep))
        if (!part.empty()) out.push_back(part);
    return out;
}

// Returns the process id, or -1 on failure, and the port through the reference. The server is
// asked for port 0, so the system picks a free one and the first line of output has to tell which.
// With a CPU list, taskset is started instead and turns into the server under the same process id.
int SpawnServer(const Options& o, int& port) {
    std::vector<std::string> args;
    if (!o.mServerCpus.empty()) args = {"/usr/bin/taskset", "-c", o.mServerCpus};
    args.push_back(o.mSpawn);
    for (auto& a : Split(o.mServerArgs, ' ')) args.push_back(a);
    // The load comes from one address at a high rate: lift the per-address and rate limits.
    for (const char* a : {"--port", "0", "--quiet", "1", "--max-connections-per-address", "1000000", "--rate", "1000", "--rate-burst", "2000",
                          "--max-members", "64"})
        args.push_back(a);
    // These pointers lead into the strings of args, so args must be complete by now: adding to it
    // could move them. The null at the end is what posix_spawn needs to find the end of the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return -1;
    posix_spawn_file_actions_destroy(&actions);
    // With our copy of the write end closed, a server that dies before printing gives end of file
    // below instead of a wait without end.
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[256] = {0};
    if (!fgets(line, sizeof line, f)) return -1;
    fclose(f);
    std::string text = line;
    // The port is the number after the last colon before " threads": "on host:4012 threads 4"
    // gives 4012, since atoi stops at the space.
    auto colon = text.rfind(':', text.find(" threads"));
    port = std::atoi(text.c_str() + colon + 1);
    std::cerr << "loadgen: started " << text;
    return pid;
}

} // namespace

// Sleeping to a point in time, not for a length, keeps a late wake-up from pushing back the sends
// that follow.
void SleepUntilUs(std::int64_t us) { std::this_thread::sleep_until(kStart + std::chrono::microseconds(us)); }

std::int64_t NowUs() { return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - kStart).count(); }

// This compares the start of the text without parsing it, so it relies on "ev" being the first key
// and on there being no spaces.
bool IsCallEvent(std::string_view text) { return text.rfind("{\"ev\":\"call\"", 0) == 0; }

// The first parameter of a call is its send time; 10 is the length of the key with its bracket, so
// "params":[1500,7] gives 1500. Without the key there is no value, and with something other than a
// number after the bracket the result is 0.
std::optional<std::int64_t> CallSentAt(std::string_view text) {
    const auto p = text.find("\"params\":[");
    if (p == std::string_view::npos) return std::nullopt;
    std::int64_t sent = 0;
    std::from_chars(text.data() + p + 10, text.data() + text.size(), sent);
    return sent;
}

// A negative difference becomes 0 before the cast, which would otherwise turn it into a huge
// number. 32 bits hold about 71 minutes of microseconds, more than the 3600 seconds allowed for
// the cap.
std::uint32_t LatencySinceUs(std::int64_t sentUs) { return static_cast<std::uint32_t>(std::max<std::int64_t>(0, NowUs() - sentUs)); }

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves the loop past it. A flag at the very end gets an empty
        // string, which reads as 0, so a final "--rooms" is refused by the range check.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        auto number = [&] { return std::atof(value().c_str()); };
        auto integer = [&] { return std::atoi(value().c_str()); };
        if (a == "--scenario") o.mScenario = value();
        else if (a == "--host") o.mHost = value();
        else if (a == "--port") o.mPort = integer();
        else if (a == "--ports") {
            for (auto& p : Split(value(), ',')) o.mPorts.push_back(std::atoi(p.c_str()));
        }
        else if (a == "--spawn") o.mSpawn = value();
        else if (a == "--server-args") o.mServerArgs = value();
        else if (a == "--server-cpus") o.mServerCpus = value();
        else if (a == "--client-cpus") o.mClientCpus = value();
        else if (a == "--server-pid") o.mServerPid = integer();
        else if (a == "--threads") o.mThreads = integer();
        else if (a == "--cap") o.mCap = number();
        else if (a == "--label") o.mLabel = value();
        else if (a == "--rooms") o.mRooms = integer();
        else if (a == "--size") o.mSize = integer();
        else if (a == "--period" || a == "--periods") {
            // The default periods are cleared first, so that the given list replaces them instead
            // of being added to them.
            o.mPeriods.clear();
            for (auto& p : Split(value(), ',')) o.mPeriods.push_back(std::atof(p.c_str()));
        } else if (a == "--duration") o.mDuration = number();
        else if (a == "--warmup") o.mWarmup = number();
        else if (a == "--idle") o.mIdle = true;
        else if (a == "--open-rooms") o.mOpenRooms = integer();
        else if (a == "--stormers") o.mStormers = integer();
        else if (a == "--storm-rate") o.mStormRate = number();
        else if (a == "--probe-period") o.mProbePeriod = number();
        else if (a == "--quiet") o.mQuiet = number();
        else if (a == "--clients") o.mClients = integer();
        else if (a == "--in-flight") o.mInFlight = integer();
        else if (a == "--join") o.mJoin = value();
        else if (a == "--leavers") o.mLeavers = integer();
        else if (a == "--leave-after") o.mLeaveAfter = number();
        else {
            std::cerr << "unknown argument " << a << "\n";
            return false;
        }
    }
    // The ranges are checked after all arguments are read, so their order does not matter and the
    // defaults are checked too.
    bool ok = o.mRooms > 0 && o.mRooms <= 20000 && o.mSize >= 1 && o.mSize <= 64 && o.mThreads >= 1 && o.mThreads <= 64 &&
              o.mDuration > 0 && o.mDuration <= 600 && !o.mPeriods.empty() && o.mCap > 0 && o.mCap <= 3600 && o.mOpenRooms >= 0 &&
              o.mOpenRooms <= 20000 && o.mStormers >= 0 && o.mStormers <= 5000 && o.mStormRate > 0 && o.mStormRate <= 1000 &&
              o.mProbePeriod >= 0.001 && o.mProbePeriod <= 10 && o.mQuiet >= 1 && o.mQuiet <= 120 && o.mClients >= 1 &&
              o.mClients <= 20000 && o.mInFlight >= 1 && o.mLeavers >= 0 && o.mLeaveAfter >= 1 && (o.mJoin == "atomic" || o.mJoin == "two-step") &&
              (o.mScenario == "relay" || o.mScenario == "storm" || o.mScenario == "matchmake" || o.mScenario == "leave");
    for (double p : o.mPeriods) ok = ok && p >= 0.0005 && p <= 60;
    if (!ok)
        std::cerr << "out of range: scenario relay|storm|matchmake|leave, rooms 1..20000, size 1..64, threads 1..64, duration <= 600 s, "
                     "periods 0.0005..60 s, open rooms <= 20000, stormers <= 5000, storm rate <= 1000/s, clients <= 20000, "
                     "join atomic|two-step\n";
    return ok;
}

ProcStats ReadProc(int pid) {
    ProcStats s;
    if (pid <= 0) return s;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The process name stands in parentheses and may itself hold spaces or a closing one, so the
    // search runs from the end of the line.
    auto close = line.rfind(')');
    if (close != std::string::npos) {
        // Counting starts at field 3, so f[11] is field 14. Both times are in clock ticks: 250 and
        // 50 ticks at 100 a second make 3 seconds.
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        std::vector<std::string> f;
        while (rest >> field) f.push_back(field);
        // Fields after the name start at state (3); utime is 14, stime 15.
        if (f.size() > 13) s.mCpuSeconds = (std::atof(f[11].c_str()) + std::atof(f[12].c_str())) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    // The resident size is given in kB. A process that has gone leaves the fields at their
    // defaults.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) s.mRssKb = std::atol(line.c_str() + 6);
    return s;
}

bool Prepare(const Options& o, int connections, ServerUnderTest& server) {
    // A write to a connection the other side has closed now returns an error instead of ending the
    // process. This, like the descriptor limit and CPU mask below, is inherited by a server
    // started later, so the order matters.
    std::signal(SIGPIPE, SIG_IGN);
    SetDeadline(o.mCap);
    // Two descriptors per connection on this machine (ours and the server's, which inherits the
    // limit): lift it for both.
    rlimit lim{};
    getrlimit(RLIMIT_NOFILE, &lim);
    rlim_t want = static_cast<rlim_t>(connections) + 1024;
    if (lim.rlim_cur < want) {
        lim.rlim_cur = want;
        // Raising the hard limit needs privileges; a refusal is only reported, and the run goes on
        // with the old limit.
        if (lim.rlim_max < lim.rlim_cur) lim.rlim_max = lim.rlim_cur;
        if (setrlimit(RLIMIT_NOFILE, &lim) != 0) std::cerr << "loadgen: cannot raise the descriptor limit to " << want << "\n";
    }
    if (!o.mClientCpus.empty()) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (auto& part : Split(o.mClientCpus, ',')) {
            // A part is one CPU or a range: "0-3,8" selects 0, 1, 2, 3 and 8. Threads created
            // later inherit the mask, so this must come before Workers is built; a server list
            // given to taskset replaces it for the server.
            auto dash = part.find('-');
            int a = std::atoi(part.c_str()), b = dash == std::string::npos ? a : std::atoi(part.c_str() + dash + 1);
            for (int c = a; c <= b; ++c) CPU_SET(c, &set);
        }
        sched_setaffinity(0, sizeof set, &set);
    }
    server.mPid = o.mServerPid;
    server.mPort = o.mPort;
    if (!o.mSpawn.empty()) {
        server.mPid = SpawnServer(o, server.mPort);
        if (server.mPid <= 0) {
            std::cerr << "loadgen: cannot start " << o.mSpawn << "\n";
            return false;
        }
        server.mSpawned = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return true;
}

// Acts only on a server started here, never on one given by process id. Waiting after the signal
// collects the child, and clearing the flag makes a second call do nothing.
void Finish(ServerUnderTest& server) {
    if (!server.mSpawned || server.mPid <= 0) return;
    kill(server.mPid, SIGTERM);
    int status = 0;
    waitpid(server.mPid, &status, 0);
    server.mSpawned = false;
}

// Blocks until the server closes the connection or an error ends the loop, and returns the reply
// with its headers. The host must be a numeric address, as no name is looked up; a failed
// connection gives an empty string.
std::string HttpGet(const std::string& host, int port, const std::string& path) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket s(io);
    boost::system::error_code ec;
    s.connect({boost::asio::ip::make_address(host, ec), static_cast<unsigned short>(port)}, ec);
    if (ec) return "";
    std::string req = "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
    boost::asio::write(s, boost::asio::buffer(req), ec);
    std::string out;
    char buf[8192];
    while (!ec) {
        std::size_t n = s.read_some(boost::asio::buffer(buf), ec);
        out.append(buf, n);
    }
    return out;
}

std::vector<std::pair<double, double>> LatencyBuckets(const std::string& metrics) {
    std::vector<std::pair<double, double>> out;
    const std::string prefix = "tollaro_relay_latency_seconds_bucket{le=\"";
    for (std::size_t at = metrics.find(prefix); at != std::string::npos; at = metrics.find(prefix, at + 1)) {
        std::size_t q = metrics.find('"', at + prefix.size());
        std::string le = metrics.substr(at + prefix.size(), q - at - prefix.size());
        // The open-ended last bucket gets 1e9 as its bound, so it still sorts after the others.
        double bound = le == "+Inf" ? 1e9 : std::atof(le.c_str());
        out.emplace_back(bound, std::atof(metrics.c_str() + metrics.find(' ', q) + 1));
    }
    return out;
}

// Bucket counts are cumulative, so subtracting two snapshots leaves the events between them. The
// answer is the upper bound of the first bucket that reaches the share: with differences 50, 90
// and 100 at bounds 0.001, 0.005 and 1e9, q = 0.9 gives 0.005. Snapshots that do not match give
// -1, and no events give 0.
double BucketQuantile(const std::vector<std::pair<double, double>>& before, const std::vector<std::pair<double, double>>& after, double q) {
    if (before.size() != after.size() || after.empty()) return -1;
    double total = after.back().second - before.back().second;
    if (total <= 0) return 0;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (after[i].second - before[i].second >= q * total) return after[i].first;
    return after.back().first;
}

// The input must be sorted upwards. The position is rounded down, so the median of four values is
// the second, and microseconds become milliseconds.
double Percentile(const std::vector<std::uint32_t>& sorted, double q) {
    if (sorted.empty()) return 0;
    std::size_t i = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1));
    return sorted[i] / 1000.0;
}

std::string HelloText() {
    return "{\"op\":\"connect\",\"protocol\":" + std::to_string(platform::net::kProtocolVersion) + ",\"gameVersion\":\"loadgen\"}";
}

// Each context is run by one thread, so handlers of the same worker never overlap and can share
// data without a lock. The guards keep run() from returning while a worker has nothing to do.
Workers::Workers(int count) {
    for (int i = 0; i < count; ++i) {
        mIos.push_back(std::make_unique<boost::asio::io_context>(1));
        mGuards.push_back(boost::asio::make_work_guard(*mIos.back()));
    }
    for (auto& io : mIos) mThreads.emplace_back([io = io.get()] { io->run(); });
}

Workers::~Workers() { Stop(); }

void Workers::Post(int worker, std::function<void()> fn) { boost::asio::post(Io(worker), std::move(fn)); }

// Returns when fn has finished on every worker, which is why capturing it by reference works.
// Calling it from a worker would block that worker on its own task.
void Workers::OnEach(const std::function<void(int)>& fn) {
    std::vector<std::future<void>> done;
    for (int i = 0; i < Count(); ++i) {
        auto p = std::make_shared<std::promise<void>>();
        done.push_back(p->get_future());
        Post(i, [p, &fn, i] {
            fn(i);
            p->set_value();
        });
    }
    for (auto& f : done) f.wait();
}

void Workers::Stop() {
    if (mThreads.empty()) return;
    // Dropping the guards lets idle loops end and stop() ends busy ones without running what is
    // still queued; only then can the joins return. An empty thread list makes a repeated call
    // harmless, as when the destructor follows an explicit Stop.
    for (auto& g : mGuards) g.reset();
    for (auto& io : mIos) io->stop();
    for (auto& t : mThreads) t.join();
    mThreads.clear();
}

// Opens up to 200 every 20 ms, about 10000 a second for each worker, and returns at once: 500
// connections go out as 200, 200 and 100. The counter is shared because the tick outlives this
// call.
void OpenInWaves(Workers& workers, int worker, std::size_t count, std::function<void(std::size_t)> open) {
    auto next = std::make_shared<std::size_t>(0);
    Every(workers, worker, 20000, [next, count, open = std::move(open)] {
        for (int k = 0; k < 200 && *next < count; ++k) open((*next)++);
        return *next < count;
    });
}

namespace {
// A timer that re-arms itself while its tick says so; each wait holds the last reference.
struct Ticker : std::enable_shared_from_this<Ticker> {
    Ticker(boost::asio::io_context& io, int us, std::function<bool()> tick) : mTimer(io), mUs(us), mTick(std::move(tick)) {}
    void Run() {
        if (!mTick()) return;
        // The wait is set after the tick has run, so the real period is the interval plus the time
        // the tick took.
        mTimer.expires_after(std::chrono::microseconds(mUs));
        mTimer.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
            if (!ec) self->Run();
        });
    }
    boost::asio::steady_timer mTimer;
    int mUs;
    std::function<bool()> mTick;
};
} // namespace

// The first tick is posted, not called here, so all ticks run on the worker's thread, the first
// without waiting for the interval.
void Every(Workers& workers, int worker, int us, std::function<bool()> tick) {
    auto ticker = std::make_shared<Ticker>(workers.Io(worker), us, std::move(tick));
    workers.Post(worker, [ticker] { ticker->Run(); });
}

void SetDeadline(double capSeconds) { gDeadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(capSeconds * 1000)); }

// Polls every 10 ms on the calling thread, up to its own limit or the global deadline, whichever
// is earlier. The last call to done counts a condition met during the final sleep, and one already
// met succeeds even after the deadline.
bool WaitFor(const std::function<bool()>& done, double seconds) {
    auto until = std::min(gDeadline, Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
    while (!done() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

} // namespace loadgen
