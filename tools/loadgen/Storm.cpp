// A join storm: many open rooms nobody joins, a probe room of two relaying calls, and clients
// asking for random joins that match none of the rooms (nothing is taken, so every request has to
// look again). The probe's relay latency is measured before, during and after the storm.
#include "Common.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace loadgen {

namespace {

// Holders each create a room and stay in it, two Probe clients share a room and time their calls,
// and Stormers send random joins.
enum class Role { Holder, Probe, Stormer };

struct StormClient {
    Role mRole = Role::Holder;
    int mIndex = 0; // within its role
    std::unique_ptr<netclient::WsClient> mWs;
    bool mJoinSent = false;
    // 0 means no schedule yet: the first tick that may send then picks the start offset.
    std::int64_t mNextUs = 0;
};

struct StormWorker {
    std::vector<std::unique_ptr<StormClient>> mClients;
    std::mutex mMutex;
    std::vector<std::pair<std::int64_t, std::uint32_t>> mSamples; // (sent at, latency) of probe calls
};

std::atomic<int> gConnected{0}, gInRoom{0}, gAnswers{0}, gUnexpected{0};
std::atomic<bool> gProbeRoom{false}, gProbing{false}, gStorming{false}, gStop{false};
std::atomic<std::int64_t> gStormSent{0};
std::string gProbeName;

void OnText(StormWorker& w, StormClient& c, std::string_view text) {
    if (IsCallEvent(text)) {
        const auto sent = CallSentAt(text);
        if (!sent) return;
        const std::uint32_t latency = LatencySinceUs(*sent);
        std::lock_guard lock(w.mMutex);
        w.mSamples.emplace_back(*sent, latency);
        return;
    }
    auto has = [&](const char* ev) { return text.find(ev) != std::string_view::npos; };
    if (has("\"ev\":\"connected\"")) {
        ++gConnected;
        if (c.mRole == Role::Holder) {
            // These rooms advertise playercount 4 with maxPlayers 4 while Stormers ask for 5 and
            // 5, so a random join finds no match here.
            c.mWs->Send(R"({"op":"createRoom","maxPlayers":4,"props":{"playercount":4},"lobbyProps":["playercount"]})");
        } else if (c.mRole == Role::Probe && c.mIndex == 0) {
            c.mWs->Send("{\"op\":\"createRoom\",\"name\":\"" + gProbeName + "\",\"maxPlayers\":2}");
            c.mJoinSent = true;
        }
    } else if (has("\"ev\":\"joinedRoom\"")) {
        // A Stormer that gets into a room has taken a seat, which breaks the premise that each
        // search fails.
        if (c.mRole == Role::Stormer) ++gUnexpected;
        else ++gInRoom;
        if (c.mRole == Role::Probe && c.mIndex == 0) gProbeRoom = true;
    } else if (has("\"ev\":\"joinRandomFailed\"")) {
        // This is the answer the storm expects. It has to be tested before the general Failed
        // pattern, which would match it too and count it as unexpected.
        ++gAnswers;
    } else if (has("Failed\"") || has("\"ev\":\"error\"")) {
        ++gUnexpected;
    }
}

bool Tick(StormWorker& w, const Options& o) {
    if (gStop) return false;
    const std::int64_t now = NowUs();
    const auto probeUs = static_cast<std::int64_t>(o.mProbePeriod * 1e6);
    const auto stormUs = static_cast<std::int64_t>(1e6 / o.mStormRate);
    for (auto& cp : w.mClients) {
        StormClient& c = *cp;
        // Clients are opened in waves, so a tick can meet one that is not created or not open yet.
        if (!c.mWs || !c.mWs->IsOpen()) continue;
        if (c.mRole == Role::Probe) {
            if (c.mIndex == 1 && !c.mJoinSent && gProbeRoom) {
                c.mWs->Send("{\"op\":\"joinRoom\",\"name\":\"" + gProbeName + "\"}");
                c.mJoinSent = true;
            }
            if (!gProbing) continue;
            // The second member starts half a period after the first, so their calls alternate:
            // with a period of 20 ms, 10 ms apart.
            if (c.mNextUs == 0) c.mNextUs = now + c.mIndex * probeUs / 2;
            for (int burst = 0; c.mNextUs <= now && burst < 4; ++burst) {
                char buf[96];
                int n = std::snprintf(buf, sizeof buf, "{\"op\":\"call\",\"name\":\"Probe\",\"params\":[%lld]}", static_cast<long long>(NowUs()));
                c.mWs->Send(std::string_view(buf, static_cast<std::size_t>(n)));
                c.mNextUs += probeUs;
            }
            // More than ten periods behind, the backlog is dropped rather than sent as a flood
            // that would disturb the measurement.
            if (c.mNextUs < now - 10 * probeUs) c.mNextUs = now;
        } else if (c.mRole == Role::Stormer) {
            if (!gStorming) {
                c.mNextUs = 0;
                continue;
            }
            // Spread over one period so the storm is steady, not in lockstep.
            if (c.mNextUs == 0) c.mNextUs = now + (static_cast<std::int64_t>(c.mIndex) * 7919) % stormUs;
            for (int burst = 0; c.mNextUs <= now && burst < 4; ++burst) {
                c.mWs->Send(R"({"op":"joinRandom","expected":{"playercount":5},"maxPlayers":5})");
                ++gStormSent;
                c.mNextUs += stormUs;
            }
            if (c.mNextUs < now - 10 * stormUs) c.mNextUs = now;
        }
    }
    return true;
}

// Runs from mFrom up to but not including mTo, so a call on the border of two adjoining phases
// counts once.
struct Phase {
    const char* mName;
    std::int64_t mFrom, mTo;
};

// Filters the samples by phase, then computes percentiles twice: over the whole phase and per
// second. The worst second's p99 shows a short stall that the whole phase would dilute.
void Report(const Options& o, const std::vector<std::pair<std::int64_t, std::uint32_t>>& samples, const Phase& phase,
            double answersPerSecond, double sentPerSecond) {
    std::vector<std::uint32_t> lat;
    std::map<std::int64_t, std::vector<std::uint32_t>> bySecond;
    for (const auto& [sent, l] : samples) {
        if (sent < phase.mFrom || sent >= phase.mTo) continue;
        lat.push_back(l);
        // A call sent 2.5 s into the phase goes to bucket 2. Seconds without samples get no
        // bucket, so they do not enter the worst-second figure.
        bySecond[(sent - phase.mFrom) / 1000000].push_back(l);
    }
    std::sort(lat.begin(), lat.end());
    double worstSecondP99 = 0;
    for (auto& [s, v] : bySecond) {
        std::sort(v.begin(), v.end());
        worstSecondP99 = std::max(worstSecondP99, Percentile(v, 0.99));
    }
    std::printf("storm %-10s %-7s open_rooms=%d stormers=%d probe: samples=%zu p50=%.3f p99=%.3f p99.9=%.3f max=%.3f worst_second_p99=%.3f ms"
                "  joins sent/s=%.0f answered/s=%.0f\n",
                o.mLabel.c_str(), phase.mName, o.mOpenRooms, o.mStormers, lat.size(), Percentile(lat, 0.5), Percentile(lat, 0.99),
                Percentile(lat, 0.999), lat.empty() ? 0.0 : lat.back() / 1000.0, worstSecondP99, sentPerSecond, answersPerSecond);
    std::fflush(stdout);
}

} // namespace

int RunStorm(const Options& o) {
    const int total = o.mOpenRooms + 2 + o.mStormers;
    ServerUnderTest server;
    if (!Prepare(o, total, server)) return 1;
    gProbeName = "probe-" + std::to_string(getpid());
    // The probe's two members have a thread of their own, so what is measured is the server's
    // delay, not that of a client thread busy with the storm.
    Workers workers(o.mThreads + 1);
    std::vector<std::unique_ptr<StormWorker>> state;
    for (int i = 0; i < workers.Count(); ++i) state.push_back(std::make_unique<StormWorker>());
    int k = 0;
    auto add = [&](Role role, int index) {
        auto c = std::make_unique<StormClient>();
        c->mRole = role;
        c->mIndex = index;
        // Worker 0 belongs to the probe. The rest go round the others, as % binds before +: with 4
        // threads, k from 0 to 4 gives workers 1, 2, 3, 4 and 1.
        int worker = role == Role::Probe ? 0 : 1 + k++ % o.mThreads;
        state[static_cast<std::size_t>(worker)]->mClients.push_back(std::move(c));
    };
    add(Role::Probe, 0);
    add(Role::Probe, 1);
    for (int i = 0; i < o.mOpenRooms; ++i) add(Role::Holder, i);
    for (int i = 0; i < o.mStormers; ++i) add(Role::Stormer, i);
    for (int i = 0; i < workers.Count(); ++i) {
        StormWorker& w = *state[static_cast<std::size_t>(i)];
        OpenInWaves(workers, i, w.mClients.size(), [&w, &workers, i, port = server.mPort, &o](std::size_t n) {
            StormClient* c = w.mClients[n].get();
            netclient::WsClient::Callbacks cb;
            cb.mOnOpen = [c] { c->mWs->Send(HelloText()); };
            cb.mOnText = [&w, c](std::string_view text) { OnText(w, *c, text); };
            cb.mOnClose = [](const std::string&) { ++gUnexpected; };
            c->mWs = std::make_unique<netclient::WsClient>(workers.Io(i), std::move(cb));
            c->mWs->Open(o.mHost, port);
        });
        Every(workers, i, 1000, [&w, &o] { return Tick(w, o); });
    }
    // Waits until every client has seen its connected event and all rooms are entered, the probe's
    // two members included. Without that no phase is run and the status is 1.
    bool ready = WaitFor([&] { return gConnected == total && gInRoom == o.mOpenRooms + 2; }, 120);
    std::printf("storm %s setup: %d open rooms, probe room, %d stormers: connected=%d in rooms=%d ready=%d\n", o.mLabel.c_str(),
                o.mOpenRooms, o.mStormers, gConnected.load(), gInRoom.load(), ready);
    int status = ready ? 0 : 1;
    if (ready) {
        gProbing = true;
        const std::int64_t start = NowUs() + 1000000; // a second to settle
        const auto quiet = static_cast<std::int64_t>(o.mQuiet * 1e6);
        const auto storm = static_cast<std::int64_t>(o.mDuration * 1e6);
        // With 10 s of quiet and a 20 s storm the phases cover seconds 0 to 10, 10 to 30 and 31 to
        // 41 after start. The one-second gap keeps the storm's tail out of the last.
        const Phase before{"before", start, start + quiet};
        const Phase during{"during", before.mTo, before.mTo + storm};
        const Phase after{"after", during.mTo + 1000000, during.mTo + 1000000 + quiet};
        SleepUntilUs(during.mFrom);
        int answers0 = gAnswers;
        std::int64_t sent0 = gStormSent;
        gStorming = true;
        SleepUntilUs(during.mTo);
        gStorming = false;
        // Read as the storm ends: requests still waiting for an answer count as sent but not as
        // answered.
        double answered = (gAnswers - answers0) / o.mDuration, sent = static_cast<double>(gStormSent - sent0) / o.mDuration;
        // Probing goes on half a second past the last phase, so late deliveries of its calls still
        // arrive under the same load.
        SleepUntilUs(after.mTo + 500000);
        gProbing = false;
        std::vector<std::pair<std::int64_t, std::uint32_t>> samples;
        for (auto& w : state) {
            // The probe's connections are still open, so a callback may be appending samples at
            // this moment.
            std::lock_guard lock(w->mMutex);
            samples.insert(samples.end(), w->mSamples.begin(), w->mSamples.end());
        }
        Report(o, samples, before, 0, 0);
        Report(o, samples, during, answered, sent);
        Report(o, samples, after, 0, 0);
        std::printf("storm %s end: unexpected events=%d\n", o.mLabel.c_str(), gUnexpected.load());
    }
    // Set before the clients are cleared, so later ticks return at once and do not walk the lists.
    gStop = true;
    workers.OnEach([&](int i) { state[static_cast<std::size_t>(i)]->mClients.clear(); });
    workers.Stop();
    Finish(server);
    return status;
}

} // namespace loadgen
