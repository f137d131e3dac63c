// tollaro-loadgen: R rooms of S members on loopback, each member sending one call every P seconds
// to everyone in its room (its own copy included). Reports, per load step, the relay latency from
// sending to receipt by each member (p50/p99/p99.9/max), deliveries per second, and the server's
// CPU time and memory read from /proc. Bounded: every step has a duration, the whole run a cap.
//
//   tollaro-loadgen --spawn build/server/tollaro-server --server-args "--threads 2"
//       --rooms 2500 --size 4 --periods 1,0.5,0.25 --duration 20 --threads 4
#include "WsClient.h"

#include "platform/net/Protocol.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point kStart = Clock::now();
std::int64_t NowUs() { return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - kStart).count(); }

struct Options {
    std::string mHost = "127.0.0.1";
    int mPort = 8765;
    std::string mSpawn;       // a server binary to start (its port is read back)
    std::string mServerArgs;
    std::string mServerCpus;  // taskset list for the spawned server
    std::string mClientCpus;  // affinity of this process
    int mServerPid = 0;       // or the pid of a running server, for CPU and memory
    int mRooms = 100;
    int mSize = 4;
    std::vector<double> mPeriods = {1.0};
    double mDuration = 20;
    double mWarmup = 3;
    int mThreads = 4;
    bool mIdle = false;       // connect and join only: memory per idle connection
    double mCap = 1800;       // the whole run, seconds
};

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, sep))
        if (!part.empty()) out.push_back(part);
    return out;
}

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--host") o.mHost = value();
        else if (a == "--port") o.mPort = std::atoi(value().c_str());
        else if (a == "--spawn") o.mSpawn = value();
        else if (a == "--server-args") o.mServerArgs = value();
        else if (a == "--server-cpus") o.mServerCpus = value();
        else if (a == "--client-cpus") o.mClientCpus = value();
        else if (a == "--server-pid") o.mServerPid = std::atoi(value().c_str());
        else if (a == "--rooms") o.mRooms = std::atoi(value().c_str());
        else if (a == "--size") o.mSize = std::atoi(value().c_str());
        else if (a == "--period" || a == "--periods") {
            o.mPeriods.clear();
            for (auto& p : Split(value(), ',')) o.mPeriods.push_back(std::atof(p.c_str()));
        } else if (a == "--duration") o.mDuration = std::atof(value().c_str());
        else if (a == "--warmup") o.mWarmup = std::atof(value().c_str());
        else if (a == "--threads") o.mThreads = std::atoi(value().c_str());
        else if (a == "--idle") o.mIdle = true;
        else if (a == "--cap") o.mCap = std::atof(value().c_str());
        else {
            std::cerr << "unknown argument " << a << "\n";
            return false;
        }
    }
    bool ok = o.mRooms > 0 && o.mRooms <= 20000 && o.mSize >= 1 && o.mSize <= 64 && o.mThreads >= 1 && o.mThreads <= 64 &&
              o.mDuration > 0 && o.mDuration <= 600 && !o.mPeriods.empty() && o.mCap > 0 && o.mCap <= 3600;
    for (double p : o.mPeriods) ok = ok && p >= 0.0005 && p <= 60;
    if (!ok) std::cerr << "out of range: rooms 1..20000, size 1..64, threads 1..64, duration <= 600 s, periods 0.0005..60 s\n";
    return ok;
}

struct ProcStats {
    double mCpuSeconds = 0;
    long mRssKb = 0;
};

ProcStats ReadProc(int pid) {
    ProcStats s;
    if (pid <= 0) return s;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    auto close = line.rfind(')');
    if (close != std::string::npos) {
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        std::vector<std::string> f;
        while (rest >> field) f.push_back(field);
        // Fields after the name start at state (3); utime is 14, stime 15.
        if (f.size() > 13) s.mCpuSeconds = (std::atof(f[11].c_str()) + std::atof(f[12].c_str())) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) s.mRssKb = std::atol(line.c_str() + 6);
    return s;
}

// Phases the main thread moves through; the client threads read them.
std::atomic<int> gStep{-1};          // the load step being run (-1: setting up)
std::atomic<double> gPeriod{1.0};
std::atomic<std::int64_t> gWindowStart{0}, gWindowEnd{0};
std::atomic<bool> gSending{false}, gStop{false};
std::atomic<int> gJoined{0}, gConnectedCount{0}, gFailures{0}, gErrors{0}, gLeft{0};

struct Member;

struct Worker {
    boost::asio::io_context mIo{1};
    std::vector<std::unique_ptr<Member>> mMembers;
    std::vector<std::uint32_t> mSamples; // latency in microseconds of calls sent inside the window
    std::uint64_t mDeliveries = 0;       // of calls sent inside the window
    std::uint64_t mSent = 0;             // calls sent inside the window
    std::mutex mMutex;                   // guards the three above against the main thread's collect
    int mSeenStep = -1;
};

struct Member {
    Worker* mWorker = nullptr;
    int mRoom = 0;
    int mSeat = 0;
    std::unique_ptr<netclient::WsClient> mClient;
    bool mInRoom = false;
    bool mJoinSent = false;
    std::int64_t mNextSendUs = 0;
    std::string mRoomName;
};

std::vector<std::atomic<bool>>* gRoomReady = nullptr;
int gRoomSize = 4; // the room's first member has created it

void OnText(Member& m, std::string_view text) {
    if (text.rfind("{\"ev\":\"call\"", 0) == 0) {
        auto p = text.find("\"params\":[");
        if (p == std::string_view::npos) return;
        std::int64_t sent = 0;
        const char* b = text.data() + p + 10;
        std::from_chars(b, text.data() + text.size(), sent);
        std::int64_t now = NowUs();
        if (sent >= gWindowStart.load(std::memory_order_relaxed) && sent < gWindowEnd.load(std::memory_order_relaxed)) {
            Worker& w = *m.mWorker;
            std::lock_guard lock(w.mMutex);
            w.mSamples.push_back(static_cast<std::uint32_t>(std::max<std::int64_t>(0, now - sent)));
            ++w.mDeliveries;
        }
        return;
    }
    auto has = [&](const char* ev) { return text.find(ev) != std::string_view::npos; };
    if (has("\"ev\":\"connected\"")) {
        gConnectedCount.fetch_add(1);
        if (m.mSeat == 0) {
            m.mClient->Send("{\"op\":\"createRoom\",\"name\":\"" + m.mRoomName + "\",\"maxPlayers\":" + std::to_string(gRoomSize) + "}");
            m.mJoinSent = true;
        }
    } else if (has("\"ev\":\"joinedRoom\"")) {
        m.mInRoom = true;
        if (m.mSeat == 0) (*gRoomReady)[static_cast<std::size_t>(m.mRoom)] = true;
        gJoined.fetch_add(1);
    } else if (has("Failed\"")) {
        gFailures.fetch_add(1);
    } else if (has("\"ev\":\"error\"")) {
        gErrors.fetch_add(1);
    }
}

void Tick(Worker& w, boost::asio::steady_timer& timer) {
    std::int64_t now = NowUs();
    int step = gStep.load();
    double period = gPeriod.load();
    std::int64_t periodUs = static_cast<std::int64_t>(period * 1e6);
    if (step != w.mSeenStep) {
        // A new step: spread the members' first sends over one period.
        w.mSeenStep = step;
        std::uint64_t h = 0x9E3779B97F4A7C15ull;
        for (auto& m : w.mMembers) {
            h ^= h << 13;
            h ^= h >> 7;
            h ^= h << 17;
            m->mNextSendUs = now + static_cast<std::int64_t>(h % static_cast<std::uint64_t>(std::max<std::int64_t>(1, periodUs)));
        }
    }
    bool sending = gSending.load();
    std::int64_t windowStart = gWindowStart.load(), windowEnd = gWindowEnd.load();
    for (auto& mp : w.mMembers) {
        Member& m = *mp;
        if (!m.mInRoom) {
            if (!m.mJoinSent && m.mSeat > 0 && (*gRoomReady)[static_cast<std::size_t>(m.mRoom)] && m.mClient->IsOpen()) {
                m.mClient->Send("{\"op\":\"joinRoom\",\"name\":\"" + m.mRoomName + "\"}");
                m.mJoinSent = true;
            }
            continue;
        }
        if (!sending) continue;
        // Open loop: the schedule does not wait for answers; a late tick sends what is due.
        int burst = 0;
        while (m.mNextSendUs <= now && burst++ < 4) {
            std::int64_t at = NowUs();
            char buf[96];
            int n = std::snprintf(buf, sizeof buf, "{\"op\":\"call\",\"name\":\"Load\",\"params\":[%" PRId64 "],\"target\":\"all\"}", at);
            m.mClient->Send(std::string_view(buf, static_cast<std::size_t>(n)));
            if (at >= windowStart && at < windowEnd) {
                std::lock_guard lock(w.mMutex);
                ++w.mSent;
            }
            m.mNextSendUs += periodUs;
        }
        if (m.mNextSendUs <= now - 10 * periodUs) m.mNextSendUs = now; // hopelessly behind: skip, stay open loop
    }
    if (gStop.load()) return;
    timer.expires_after(std::chrono::microseconds(500));
    timer.async_wait([&w, &timer](const boost::system::error_code& ec) {
        if (!ec) Tick(w, timer);
    });
}

double Percentile(const std::vector<std::uint32_t>& sorted, double q) {
    if (sorted.empty()) return 0;
    std::size_t i = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1));
    return sorted[i] / 1000.0;
}

int SpawnServer(const Options& o, int& port) {
    std::vector<std::string> args;
    if (!o.mServerCpus.empty()) args = {"/usr/bin/taskset", "-c", o.mServerCpus};
    args.push_back(o.mSpawn);
    for (auto& a : Split(o.mServerArgs, ' ')) args.push_back(a);
    // The load comes from one address at a high rate: lift the per-address and rate limits.
    for (const char* a : {"--port", "0", "--quiet", "1", "--max-connections-per-address", "1000000", "--rate", "1000", "--rate-burst", "2000", "--max-members", "64"})
        args.push_back(a);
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
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[256] = {0};
    if (!fgets(line, sizeof line, f)) return -1;
    fclose(f);
    std::string text = line;
    auto colon = text.rfind(':', text.find(" threads"));
    port = std::atoi(text.c_str() + colon + 1);
    std::cerr << "loadgen: started " << text;
    return pid;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) return 2;
    std::signal(SIGPIPE, SIG_IGN);
    const int members = o.mRooms * o.mSize;
    gRoomSize = std::max(2, o.mSize);
    // Two descriptors per member on this machine (ours and the server's): lift the limit for both.
    rlimit lim{};
    getrlimit(RLIMIT_NOFILE, &lim);
    rlim_t want = static_cast<rlim_t>(members) + 1024;
    if (lim.rlim_cur < want) {
        lim.rlim_cur = std::max(lim.rlim_cur, want);
        if (lim.rlim_max < lim.rlim_cur) lim.rlim_max = lim.rlim_cur;
        if (setrlimit(RLIMIT_NOFILE, &lim) != 0) std::cerr << "loadgen: cannot raise the descriptor limit to " << want << "\n";
    }
    if (!o.mClientCpus.empty()) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (auto& part : Split(o.mClientCpus, ',')) {
            auto dash = part.find('-');
            int a = std::atoi(part.c_str()), b = dash == std::string::npos ? a : std::atoi(part.c_str() + dash + 1);
            for (int c = a; c <= b; ++c) CPU_SET(c, &set);
        }
        sched_setaffinity(0, sizeof set, &set);
    }
    int serverPid = o.mServerPid;
    if (!o.mSpawn.empty()) {
        serverPid = SpawnServer(o, o.mPort);
        if (serverPid <= 0) {
            std::cerr << "loadgen: cannot start " << o.mSpawn << "\n";
            return 1;
        }
    }
    auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(o.mCap * 1000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ProcStats base = ReadProc(serverPid);

    std::vector<std::atomic<bool>> ready(static_cast<std::size_t>(o.mRooms));
    gRoomReady = &ready;
    std::vector<std::unique_ptr<Worker>> workers;
    for (int t = 0; t < o.mThreads; ++t) workers.push_back(std::make_unique<Worker>());
    const std::string run = std::to_string(getpid());
    for (int i = 0; i < members; ++i) {
        Worker& w = *workers[static_cast<std::size_t>(i % o.mThreads)];
        auto m = std::make_unique<Member>();
        m->mWorker = &w;
        m->mRoom = i / o.mSize;
        m->mSeat = i % o.mSize;
        m->mRoomName = "lg-" + run + "-" + std::to_string(m->mRoom);
        w.mMembers.push_back(std::move(m));
    }
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<boost::asio::steady_timer>> timers;
    for (auto& wp : workers) {
        Worker& w = *wp;
        timers.push_back(std::make_unique<boost::asio::steady_timer>(w.mIo));
        boost::asio::steady_timer& timer = *timers.back();
        threads.emplace_back([&w, &timer, &o] {
            // Connect in waves so the accept queue is not flooded.
            std::size_t next = 0;
            while (next < w.mMembers.size() && !gStop) {
                for (int k = 0; k < 200 && next < w.mMembers.size(); ++k, ++next) {
                    Member* m = w.mMembers[next].get();
                    netclient::WsClient::Callbacks cb;
                    static const std::string hello = "{\"op\":\"connect\",\"protocol\":" + std::to_string(platform::net::kProtocolVersion) +
                                                    ",\"gameVersion\":\"loadgen\"}";
                    cb.mOnOpen = [m] { m->mClient->Send(hello); };
                    cb.mOnText = [m](std::string_view text) { OnText(*m, text); };
                    cb.mOnClose = [](const std::string&) { gLeft.fetch_add(1); };
                    m->mClient = std::make_unique<netclient::WsClient>(w.mIo, std::move(cb));
                    m->mClient->Open(o.mHost, o.mPort);
                }
                w.mIo.run_for(std::chrono::milliseconds(20));
            }
            Tick(w, timer);
            while (!gStop) w.mIo.run_for(std::chrono::milliseconds(50));
            for (auto& m : w.mMembers) m->mClient.reset();
            w.mIo.restart();
            w.mIo.poll();
        });
    }
    auto waitFor = [&](auto done, double seconds) {
        auto until = std::min(deadline, Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
        while (!done() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return done();
    };
    bool allJoined = waitFor([&] { return gJoined.load() >= members; }, 120);
    std::printf("setup: %d members in %d rooms of %d joined=%d failures=%d errors=%d closed=%d\n", members, o.mRooms, o.mSize,
                gJoined.load(), gFailures.load(), gErrors.load(), gLeft.load());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ProcStats idle = ReadProc(serverPid);
    if (serverPid > 0)
        std::printf("server idle: RSS %.1f MB, %.0f bytes per connection above the empty server (%.1f MB)\n", idle.mRssKb / 1024.0,
                    (idle.mRssKb - base.mRssKb) * 1024.0 / std::max(1, members), base.mRssKb / 1024.0);
    if (allJoined && !o.mIdle) {
        std::printf("%-8s %-8s %10s %12s %9s %9s %9s %9s %8s %9s %8s %7s %8s\n", "members", "period", "calls/s", "deliveries/s", "p50 ms",
                    "p99 ms", "p99.9 ms", "max ms", "lost", "cpu cores", "us/deliv", "RSS MB", "gen cores");
        for (std::size_t s = 0; s < o.mPeriods.size() && Clock::now() < deadline; ++s) {
            double period = o.mPeriods[s];
            gPeriod = period;
            std::int64_t start = NowUs() + static_cast<std::int64_t>(o.mWarmup * 1e6);
            gWindowStart = start;
            gWindowEnd = start + static_cast<std::int64_t>(o.mDuration * 1e6);
            gStep = static_cast<int>(s);
            gSending = true;
            std::this_thread::sleep_until(kStart + std::chrono::microseconds(start));
            ProcStats before = ReadProc(serverPid);
            ProcStats selfBefore = ReadProc(getpid());
            std::this_thread::sleep_until(kStart + std::chrono::microseconds(gWindowEnd.load()));
            ProcStats after = ReadProc(serverPid);
            ProcStats selfAfter = ReadProc(getpid());
            gSending = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // stragglers
            std::vector<std::uint32_t> all;
            std::uint64_t deliveries = 0, sent = 0;
            for (auto& w : workers) {
                std::lock_guard lock(w->mMutex);
                all.insert(all.end(), w->mSamples.begin(), w->mSamples.end());
                deliveries += w->mDeliveries;
                sent += w->mSent;
                std::vector<std::uint32_t>().swap(w->mSamples);
                w->mDeliveries = w->mSent = 0;
            }
            gWindowStart = gWindowEnd = 0;
            std::sort(all.begin(), all.end());
            double cpu = after.mCpuSeconds - before.mCpuSeconds;
            double expected = static_cast<double>(sent) * o.mSize;
            std::printf("%-8d %-8g %10.0f %12.0f %9.3f %9.3f %9.3f %9.3f %8.0f %9.2f %8.2f %7.1f %8.2f\n", members, period,
                        static_cast<double>(sent) / o.mDuration, static_cast<double>(deliveries) / o.mDuration, Percentile(all, 0.5),
                        Percentile(all, 0.99), Percentile(all, 0.999), all.empty() ? 0.0 : all.back() / 1000.0, expected - static_cast<double>(deliveries),
                        cpu / o.mDuration, deliveries ? cpu * 1e6 / static_cast<double>(deliveries) : 0.0, after.mRssKb / 1024.0,
                        (selfAfter.mCpuSeconds - selfBefore.mCpuSeconds) / o.mDuration);
            std::fflush(stdout);
        }
    }
    std::printf("end: errors=%d failures=%d closed=%d\n", gErrors.load(), gFailures.load(), gLeft.load());
    gStop = true;
    for (auto& t : threads) t.join();
    if (!o.mSpawn.empty() && serverPid > 0) {
        kill(serverPid, SIGTERM);
        int status = 0;
        waitpid(serverPid, &status, 0);
    }
    return allJoined ? 0 : 1;
}
