// Mass departure: R rooms of S members, each member calling its room every P seconds; L members
// (spread over the rooms) close their sockets at the same moment. Reports the relay latency of the
// others' calls second by second around that moment: p50, p99 and max of each second.
#include "Common.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace loadgen {

namespace {

// Touched only on the thread of its worker once the clients start. Seat 0 creates the room;
// mNextUs is 0 until the first call is scheduled.
struct Member {
    std::unique_ptr<netclient::WsClient> mWs;
    int mRoom = 0;
    int mSeat = 0;
    bool mLeaver = false;
    bool mJoinSent = false;
    bool mInRoom = false;
    std::int64_t mNextUs = 0;
};

// mMutex guards mSamples, which the main thread reads at the end while workers still run. mMembers
// is filled before the workers use it, and mLeft is the worker thread's own.
struct LeaveWorker {
    std::vector<std::unique_ptr<Member>> mMembers;
    std::mutex mMutex;
    std::vector<std::pair<std::int64_t, std::uint32_t>> mSamples; // (sent at, latency), received by members that stay
    bool mLeft = false;
};

std::atomic<int> gJoined{0}, gUnexpected{0}, gLeftEvents{0};
std::atomic<std::int64_t> gLastLeftUs{0}; // when the last departure event arrived
std::atomic<bool> gSending{false}, gStop{false};
std::atomic<std::int64_t> gLeaveAtUs{0};
// Points at a vector local to RunLeave, one flag per room. The flags are atomic because a room's
// creator and its joiners may live on different threads.
std::vector<std::atomic<bool>>* gRoomReady = nullptr;
std::string gPrefix;

std::string RoomName(int room) { return gPrefix + std::to_string(room); }

// Drives one member forward: connected makes seat 0 create the room, its joinedRoom raises the
// room's flag, and Tick then sends the other seats' joins. Calls are handled first and return
// early, so a call's text is not searched for the other events.
void OnText(LeaveWorker& w, Member& m, const Options& o, std::string_view text) {
    if (IsCallEvent(text)) {
        if (m.mLeaver) return;
        const auto sent = CallSentAt(text);
        if (!sent) return;
        const std::uint32_t latency = LatencySinceUs(*sent);
        std::lock_guard lock(w.mMutex);
        w.mSamples.emplace_back(*sent, latency);
        return;
    }
    auto has = [&](const char* ev) { return text.find(ev) != std::string_view::npos; };
    if (has("\"ev\":\"connected\"")) {
        if (m.mSeat == 0) {
            m.mWs->Send("{\"op\":\"createRoom\",\"name\":\"" + RoomName(m.mRoom) + "\",\"maxPlayers\":" + std::to_string(o.mSize) + "}");
            m.mJoinSent = true;
        }
    } else if (has("\"ev\":\"joinedRoom\"")) {
        m.mInRoom = true;
        if (m.mSeat == 0) (*gRoomReady)[static_cast<std::size_t>(m.mRoom)] = true;
        ++gJoined;
    } else if (has("\"ev\":\"playerLeft\"")) {
        ++gLeftEvents;
        // Keeps the maximum across threads. A failed exchange reloads last: with 900 stored and
        // now 1000, if another thread writes 1100 meanwhile, the loop ends and 1100 stays.
        std::int64_t now = NowUs(), last = gLastLeftUs;
        while (now > last && !gLastLeftUs.compare_exchange_weak(last, now)) {
        }
    } else if (has("Failed\"") || has("\"ev\":\"error\"")) {
        // There is no retry after a failed join: gJoined then stays short of the total and the
        // wait in RunLeave runs to its timeout.
        ++gUnexpected;
    }
}

bool Tick(LeaveWorker& w, const Options& o) {
    if (gStop) return false;
    const std::int64_t now = NowUs();
    const auto periodUs = static_cast<std::int64_t>(o.mPeriods.front() * 1e6);
    const std::int64_t leaveAt = gLeaveAtUs;
    // leaveAt is 0 until the run has set it, and mLeft makes the departure happen once. A reset
    // mWs marks the member as gone for the loop below.
    if (!w.mLeft && leaveAt && now >= leaveAt) {
        // Every leaver of this thread at once.
        w.mLeft = true;
        for (auto& m : w.mMembers)
            if (m->mLeaver) m->mWs.reset();
    }
    // Restarting from the same seed and stepping before any skip gives a position in the list the
    // same number on every tick. The number spreads the first calls over one period.
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (auto& mp : w.mMembers) {
        Member& m = *mp;
        h ^= h << 13;
        h ^= h >> 7;
        h ^= h << 17;
        if (!m.mWs) continue;
        if (!m.mInRoom) {
            if (!m.mJoinSent && m.mSeat > 0 && (*gRoomReady)[static_cast<std::size_t>(m.mRoom)] && m.mWs->IsOpen()) {
                m.mWs->Send("{\"op\":\"joinRoom\",\"name\":\"" + RoomName(m.mRoom) + "\"}");
                m.mJoinSent = true;
            }
            continue;
        }
        if (!gSending) continue;
        if (m.mNextUs == 0) m.mNextUs = now + static_cast<std::int64_t>(h % static_cast<std::uint64_t>(periodUs));
        // Catches up on missed calls, four per tick at most. With a period of 1000 and mNextUs
        // 2500 behind now, it sends three and ends 500 ahead.
        for (int burst = 0; m.mNextUs <= now && burst < 4; ++burst) {
            char buf[96];
            int n = std::snprintf(buf, sizeof buf, "{\"op\":\"call\",\"name\":\"Load\",\"params\":[%lld]}", static_cast<long long>(NowUs()));
            m.mWs->Send(std::string_view(buf, static_cast<std::size_t>(n)));
            m.mNextUs += periodUs;
        }
        // A member more than ten periods behind drops its backlog and starts again from now.
        if (m.mNextUs < now - 10 * periodUs) m.mNextUs = now;
    }
    return true;
}

} // namespace

int RunLeave(const Options& o) {
    const int members = o.mRooms * o.mSize;
    ServerUnderTest server;
    if (!Prepare(o, members, server)) return 1;
    gPrefix = "lv-" + std::to_string(getpid()) + "-";
    std::vector<std::atomic<bool>> ready(static_cast<std::size_t>(o.mRooms));
    gRoomReady = &ready;
    // The leavers live on threads of their own: closing thousands of sockets takes a while, and
    // the members that stay must not wait for it to read and send.
    const int leaverThreads = std::max(1, o.mThreads / 2);
    Workers workers(o.mThreads + leaverThreads);
    std::vector<std::unique_ptr<LeaveWorker>> state;
    for (int i = 0; i < workers.Count(); ++i) state.push_back(std::make_unique<LeaveWorker>());
    // Leavers evenly spread: every (members / leavers)-th member, never a room's creator.
    const int stride = o.mLeavers > 0 ? std::max(1, members / o.mLeavers) : members + 1;
    int leavers = 0, stayers = 0;
    for (int n = 0; n < members; ++n) {
        auto m = std::make_unique<Member>();
        m->mRoom = n / o.mSize;
        m->mSeat = n % o.mSize;
        m->mLeaver = leavers < o.mLeavers && n % stride == stride - 1 && m->mSeat != 0;
        int worker = m->mLeaver ? o.mThreads + leavers % leaverThreads : stayers % o.mThreads;
        (m->mLeaver ? leavers : stayers) += 1;
        state[static_cast<std::size_t>(worker)]->mMembers.push_back(std::move(m));
    }
    for (int i = 0; i < workers.Count(); ++i) {
        LeaveWorker& w = *state[static_cast<std::size_t>(i)];
        OpenInWaves(workers, i, w.mMembers.size(), [&w, &workers, &o, i, port = server.mPort](std::size_t n) {
            Member* m = w.mMembers[n].get();
            netclient::WsClient::Callbacks cb;
            cb.mOnOpen = [m] { m->mWs->Send(HelloText()); };
            cb.mOnText = [&w, m, &o](std::string_view text) { OnText(w, *m, o, text); };
            cb.mOnClose = [](const std::string&) { ++gUnexpected; };
            m->mWs = std::make_unique<netclient::WsClient>(workers.Io(i), std::move(cb));
            m->mWs->Open(o.mHost, port);
        });
        Every(workers, i, 500, [&w, &o] { return Tick(w, o); });
    }
    bool joined = WaitFor([&] { return gJoined == members; }, 120);
    std::printf("leave %s setup: %d members in %d rooms of %d, %d to leave: joined=%d\n", o.mLabel.c_str(), members, o.mRooms, o.mSize, leavers,
                gJoined.load());
    int status = joined ? 0 : 1;
    if (joined) {
        gSending = true;
        const std::int64_t start = NowUs() + static_cast<std::int64_t>(o.mWarmup * 1e6);
        // With the default times the leave comes 5 s into the 20 s window, so the report runs from
        // second -5 to second 14.
        const std::int64_t leaveAt = start + static_cast<std::int64_t>(o.mLeaveAfter * 1e6);
        const std::int64_t end = start + static_cast<std::int64_t>(o.mDuration * 1e6);
        gLeaveAtUs = leaveAt;
        // The server's own view (reading a call to writing its copies) around the leave.
        SleepUntilUs(leaveAt - 2000000);
        ProcStats cpu0 = ReadProc(server.mPid);
        SleepUntilUs(leaveAt - 1000000);
        // The two readings are one second apart, so the CPU seconds between them read as cores:
        // 12.0 then 13.5 is 1.5 cores. The /metrics request comes after the pair and is not
        // counted in it.
        ProcStats cpu1 = ReadProc(server.mPid);
        auto m0 = LatencyBuckets(HttpGet(o.mHost, server.mPort, "/metrics"));
        SleepUntilUs(leaveAt);
        auto m1 = LatencyBuckets(HttpGet(o.mHost, server.mPort, "/metrics"));
        ProcStats cpu2 = ReadProc(server.mPid);
        SleepUntilUs(leaveAt + 1000000);
        auto m2 = LatencyBuckets(HttpGet(o.mHost, server.mPort, "/metrics"));
        ProcStats cpu3 = ReadProc(server.mPid);
        std::printf("leave %-10s server: cpu cores %.2f in a second before, %.2f in the second of the leave; relay (read to write) p99 <= %g ms "
                    "before, <= %g ms in it, max <= %g ms\n",
                    o.mLabel.c_str(), cpu1.mCpuSeconds - cpu0.mCpuSeconds, cpu3.mCpuSeconds - cpu2.mCpuSeconds, BucketQuantile(m0, m1, 0.99) * 1000,
                    BucketQuantile(m1, m2, 0.99) * 1000, BucketQuantile(m1, m2, 1.0) * 1000);
        SleepUntilUs(end);
        gSending = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // stragglers
        std::map<std::int64_t, std::vector<std::uint32_t>> bySecond;
        for (auto& w : state) {
            std::lock_guard lock(w->mMutex);
            for (auto& [sent, l] : w->mSamples) {
                // Filed by time of sending, so a call sent just before the leave and held up by it
                // counts in second -1.
                if (sent < start || sent >= end) continue;
                // Seconds relative to the leave: [-1, 0) is the second before it, [0, 1) the one it happens in.
                std::int64_t rel = sent - leaveAt;
                // Rounds down, where plain division would round towards zero and put the second
                // before the leave into second 0: -500000 becomes -1, and -1000001 becomes -2.
                bySecond[rel >= 0 ? rel / 1000000 : -((-rel + 999999) / 1000000)].push_back(l);
            }
        }
        for (auto& [second, v] : bySecond) {
            std::sort(v.begin(), v.end());
            std::printf("leave %-10s second %+3lld: deliveries=%zu p50=%.3f p99=%.3f max=%.3f ms\n", o.mLabel.c_str(),
                        static_cast<long long>(second), v.size(), Percentile(v, 0.5), Percentile(v, 0.99), v.back() / 1000.0);
        }
        std::printf("leave %s end: departures seen=%d, the last %.0f ms after the leave; unexpected=%d\n", o.mLabel.c_str(), gLeftEvents.load(),
                    static_cast<double>(gLastLeftUs - leaveAt) / 1000.0, gUnexpected.load());
        std::fflush(stdout);
    }
    // Order matters: ticks stop, then each worker destroys its own clients on its own thread, then
    // the threads end. Clearing after Stop would wait forever.
    gStop = true;
    workers.OnEach([&](int i) { state[static_cast<std::size_t>(i)]->mMembers.clear(); });
    workers.Stop();
    Finish(server);
    return status;
}

} // namespace loadgen
