// The relay under load: R rooms of S members on loopback, each member sending one call every P
// seconds to everyone in its room (its own copy included). Reports, per load step, the relay
// latency from sending to receipt by each member (p50/p99/p99.9/max), deliveries per second, and
// the server's CPU time and memory read from /proc. Bounded: every step has a duration, the whole
// run a cap.
#include "Common.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace loadgen {

namespace {

// Phases the main thread moves through; the client threads read them.
std::atomic<int> gStep{-1};          // the load step being run (-1: setting up)
std::atomic<double> gPeriod{1.0};
// Bounds of the measured window, start included and end excluded, in microseconds on the NowUs
// clock. While both are 0 no timestamp can fall inside, so nothing is counted.
std::atomic<std::int64_t> gWindowStart{0}, gWindowEnd{0};
std::atomic<bool> gSending{false}, gStop{false};
std::atomic<int> gJoined{0}, gConnectedCount{0}, gFailures{0}, gErrors{0}, gLeft{0};

struct Member;

// One client thread's share of the load. Once the threads are running, only that thread touches
// the Member objects, so their fields need no lock. mIo is declared first and therefore outlives
// the clients when a Worker is destroyed.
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
    if (IsCallEvent(text)) {
        const auto sent = CallSentAt(text);
        if (!sent) return;
        // Taken before the lock, so time spent waiting for the mutex does not add to the measured
        // latency.
        const std::uint32_t latency = LatencySinceUs(*sent);
        // A call belongs to the window by when it was sent, not when it arrived: one sent just
        // before the end still counts if it arrives after it.
        if (*sent >= gWindowStart.load(std::memory_order_relaxed) && *sent < gWindowEnd.load(std::memory_order_relaxed)) {
            Worker& w = *m.mWorker;
            std::lock_guard lock(w.mMutex);
            w.mSamples.push_back(latency);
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
        // Releases the other seats, which may live on other threads: Tick sends their joinRoom
        // only once the room is known to exist.
        if (m.mSeat == 0) (*gRoomReady)[static_cast<std::size_t>(m.mRoom)] = true;
        gJoined.fetch_add(1);
    } else if (has("Failed\"")) {
        gFailures.fetch_add(1);
    } else if (has("\"ev\":\"error\"")) {
        gErrors.fetch_add(1);
    }
}

// Runs on the worker's thread and arms the timer again 500 microseconds after each pass until
// gStop is set. A pass sends outstanding joins and the calls that are due, reading the main
// thread's settings afresh.
void Tick(Worker& w, boost::asio::steady_timer& timer) {
    std::int64_t now = NowUs();
    int step = gStep.load();
    double period = gPeriod.load();
    std::int64_t periodUs = static_cast<std::int64_t>(period * 1e6);
    if (step != w.mSeenStep) {
        // A new step: spread the members' first sends over one period.
        w.mSeenStep = step;
        // An xorshift sequence from a fixed nonzero seed gives each member an offset in [0,
        // period): with a period of 0.5 s, an h % 500000 of 120000 means a first call 0.12 s from
        // now. The max avoids a division by zero when the period rounds down to 0.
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
            // The stamp is the real moment of sending, not the scheduled one, so a late tick is
            // not booked as relay latency.
            std::int64_t at = NowUs();
            char buf[96];
            // The fixed text is 54 characters and a 64-bit number takes at most 20, so n stays
            // below the buffer's 96 and is the true length.
            int n = std::snprintf(buf, sizeof buf, "{\"op\":\"call\",\"name\":\"Load\",\"params\":[%" PRId64 "],\"target\":\"all\"}", at);
            m.mClient->Send(std::string_view(buf, static_cast<std::size_t>(n)));
            if (at >= windowStart && at < windowEnd) {
                std::lock_guard lock(w.mMutex);
                ++w.mSent;
            }
            // Advances from the schedule, not from now, so a slightly late send does not lower the
            // average rate.
            m.mNextSendUs += periodUs;
        }
        // With a period of 100 ms this applies from one second behind. Skipped calls never enter
        // mSent, so they do not show up as lost.
        if (m.mNextSendUs <= now - 10 * periodUs) m.mNextSendUs = now; // hopelessly behind: skip, stay open loop
    }
    if (gStop.load()) return;
    timer.expires_after(std::chrono::microseconds(500));
    timer.async_wait([&w, &timer](const boost::system::error_code& ec) {
        if (!ec) Tick(w, timer);
    });
}

} // namespace

int RunRelay(const Options& o) {
    const int members = o.mRooms * o.mSize;
    gRoomSize = std::max(2, o.mSize);
    ServerUnderTest server;
    if (!Prepare(o, members, server)) return 1;
    const int serverPid = server.mPid;
    auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(o.mCap * 1000));
    // Read before any client connects; the idle report subtracts it to get memory per connection,
    // e.g. 30000 KB more for 1000 members gives 30720 bytes each.
    ProcStats base = ReadProc(serverPid);

    std::vector<std::atomic<bool>> ready(static_cast<std::size_t>(o.mRooms));
    gRoomReady = &ready;
    std::vector<std::unique_ptr<Worker>> workers;
    for (int t = 0; t < o.mThreads; ++t) workers.push_back(std::make_unique<Worker>());
    const std::string run = std::to_string(getpid());
    for (int i = 0; i < members; ++i) {
        // Members are dealt to the threads in turn while rooms stay consecutive: with 3 threads
        // and rooms of 4, members 0 to 3 form room 0 on workers 0, 1, 2 and 0, and member 4 is
        // seat 0 of room 1.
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
        threads.emplace_back([&w, &timer, &o, port = server.mPort] {
            // Connect in waves so the accept queue is not flooded.
            std::size_t next = 0;
            while (next < w.mMembers.size() && !gStop) {
                // Opens up to 200 connections, then serves the context for up to 20 ms, which also
                // lets rooms be created while later members are still connecting.
                for (int k = 0; k < 200 && next < w.mMembers.size(); ++k, ++next) {
                    Member* m = w.mMembers[next].get();
                    netclient::WsClient::Callbacks cb;
                    static const std::string hello = HelloText();
                    cb.mOnOpen = [m] { m->mClient->Send(hello); };
                    cb.mOnText = [m](std::string_view text) { OnText(*m, text); };
                    cb.mOnClose = [](const std::string&) { gLeft.fetch_add(1); };
                    // Assigned before Open, because the callbacks reach the client through
                    // m->mClient.
                    m->mClient = std::make_unique<netclient::WsClient>(w.mIo, std::move(cb));
                    m->mClient->Open(o.mHost, port);
                }
                w.mIo.run_for(std::chrono::milliseconds(20));
            }
            Tick(w, timer);
            while (!gStop) w.mIo.run_for(std::chrono::milliseconds(50));
            // Clients are destroyed on the thread that ran them. The restart lets poll run
            // handlers that are still queued, while the Worker they belong to exists.
            for (auto& m : w.mMembers) m->mClient.reset();
            w.mIo.restart();
            w.mIo.poll();
        });
    }
    // Polls every 20 ms up to the given seconds or the run's cap, whichever comes first. The last
    // call to done decides, so a condition met during the final sleep still counts.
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
            // Period and window are stored before gStep, so a tick that sees the new step number
            // also sees the settings that go with it. Calls sent during the warm-up fall before
            // start and are not counted.
            gPeriod = period;
            std::int64_t start = NowUs() + static_cast<std::int64_t>(o.mWarmup * 1e6);
            gWindowStart = start;
            gWindowEnd = start + static_cast<std::int64_t>(o.mDuration * 1e6);
            gStep = static_cast<int>(s);
            gSending = true;
            SleepUntilUs(start);
            ProcStats before = ReadProc(serverPid);
            ProcStats selfBefore = ReadProc(getpid());
            SleepUntilUs(gWindowEnd.load());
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
                // The swap gives the memory back, which clear() would not, so a heavy step does
                // not weigh on the next.
                std::vector<std::uint32_t>().swap(w->mSamples);
                w->mDeliveries = w->mSent = 0;
            }
            gWindowStart = gWindowEnd = 0;
            std::sort(all.begin(), all.end());
            double cpu = after.mCpuSeconds - before.mCpuSeconds;
            // Each call goes to the whole room, sender included: 1000 calls in rooms of 4 should
            // give 4000 deliveries, and 3990 received is 10 lost. Likewise 2 s of CPU over a 10 s
            // window prints 0.20 cores, and spread over 400000 deliveries 5 us each.
            double expected = static_cast<double>(sent) * o.mSize;
            std::printf("%-8d %-8g %10.0f %12.0f %9.3f %9.3f %9.3f %9.3f %8.0f %9.2f %8.2f %7.1f %8.2f\n", members, period,
                        static_cast<double>(sent) / o.mDuration, static_cast<double>(deliveries) / o.mDuration, Percentile(all, 0.5),
                        Percentile(all, 0.99), Percentile(all, 0.999), all.empty() ? 0.0 : all.back() / 1000.0, expected - static_cast<double>(deliveries),
                        cpu / o.mDuration, deliveries ? cpu * 1e6 / static_cast<double>(deliveries) : 0.0, after.mRssKb / 1024.0,
                        (selfAfter.mCpuSeconds - selfBefore.mCpuSeconds) / o.mDuration);
            std::fflush(stdout);
        }
    }
    // Printed before gStop, so closes caused by the teardown are not in the count.
    std::printf("end: errors=%d failures=%d closed=%d\n", gErrors.load(), gFailures.load(), gLeft.load());
    gStop = true;
    // The threads use workers, timers and ready by reference, so they must end before these go out
    // of scope.
    for (auto& t : threads) t.join();
    Finish(server);
    return allJoined ? 0 : 1;
}

} // namespace loadgen
