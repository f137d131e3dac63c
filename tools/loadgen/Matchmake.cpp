// Matchmaking: N connected clients join rooms of S seats with J joins in flight at any time, each
// either in one step (joinOrCreateRoom) or in two (joinRandom, then createRoom when that fails).
// Reports the time until all have joined, the join latency and the rooms by size once joining
// has stopped: rooms of fewer than S are players left waiting alone or short. With --ports (the
// nodes of a cluster) the clients are spread over the nodes and follow redirects; a join's latency
// is then from its request to its "joinedRoom" on whichever node.
#include "Common.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>

namespace loadgen {

namespace {

struct Joiner {
    std::unique_ptr<netclient::WsClient> mWs;
    bool mConnected = false;
    bool mStarted = false;
    bool mJoined = false;
    std::int64_t mSentUs = 0;
    std::string mPendingJoin; // after a redirect: the join to send once the new node says "connected"
    std::function<void(int port)> mMove; // opens the connection to another node
    std::vector<std::unique_ptr<netclient::WsClient>> mLeft; // connections redirected away from, kept open
};

// mMutex guards the latencies, room counts and last join time, which the main thread reads. mRooms
// holds only this worker's share of a room, whose members may be spread over several workers.
struct MatchWorker {
    std::vector<std::unique_ptr<Joiner>> mJoiners;
    std::size_t mNext = 0; // the first that has not started
    std::mutex mMutex;
    std::vector<std::uint32_t> mLatencies;
    std::map<std::string, int> mRooms; // members by room name
    std::int64_t mLastJoinUs = 0;
};

std::atomic<int> gConnected{0}, gJoined{0}, gFailures{0}, gClosed{0}, gCreated{0}, gRedirects{0};
// A join takes a slot and its success or failure gives it back; joinRandomFailed keeps it.
std::atomic<int> gSlots{0}; // joins that may start now
std::atomic<bool> gGo{false}, gStop{false};

// The same playercount goes into the props of a created room and into what joinRandom expects.
// create is ignored for atomic joins, which need no second request.
std::string JoinText(const Options& o, bool create) {
    const std::string seats = std::to_string(o.mSize);
    const std::string props = "\"props\":{\"playercount\":" + seats + "},\"lobbyProps\":[\"playercount\"]";
    if (o.mJoin == "atomic") return "{\"op\":\"joinOrCreateRoom\",\"maxPlayers\":" + seats + "," + props + "}";
    if (create) return "{\"op\":\"createRoom\",\"maxPlayers\":" + seats + "," + props + "}";
    return "{\"op\":\"joinRandom\",\"expected\":{\"playercount\":" + seats + "},\"maxPlayers\":" + seats + "}";
}

void OnText(MatchWorker& w, Joiner& j, const Options& o, std::string_view text) {
    auto has = [&](const char* ev) { return text.find(ev) != std::string_view::npos; };
    if (has("\"ev\":\"connected\"") && !j.mPendingJoin.empty()) {
        j.mWs->Send(j.mPendingJoin);
        j.mPendingJoin.clear();
    } else if (has("\"ev\":\"redirect\"")) {
        auto parsed = nlohmann::json::parse(text, nullptr, false);
        const std::string url = parsed.is_discarded() ? "" : parsed.value("url", "");
        const auto colon = url.rfind(':');
        if (colon == std::string::npos) {
            ++gFailures;
            ++gSlots;
            return;
        }
        ++gRedirects;
        j.mPendingJoin = nlohmann::json{{"op", "joinRoom"}, {"name", parsed.value("room", "")}, {"ticket", parsed.value("ticket", "")}}.dump();
        j.mMove(std::atoi(url.c_str() + colon + 1));
    } else if (has("\"ev\":\"connected\"")) {
        j.mConnected = true;
        ++gConnected;
    } else if (has("\"ev\":\"createdRoom\"")) {
        ++gCreated;
    } else if (text.rfind("{\"ev\":\"joinedRoom\"", 0) == 0) {
        std::int64_t now = NowUs();
        auto parsed = nlohmann::json::parse(text, nullptr, false);
        std::string room = parsed.is_discarded() ? "?" : parsed["room"].value("name", "?");
        {
            std::lock_guard lock(w.mMutex);
            w.mLatencies.push_back(static_cast<std::uint32_t>(now - j.mSentUs));
            ++w.mRooms[room];
            w.mLastJoinUs = std::max(w.mLastJoinUs, now);
        }
        j.mJoined = true;
        ++gJoined;
        ++gSlots;
    } else if (has("\"ev\":\"joinRandomFailed\"")) {
        j.mWs->Send(JoinText(o, true)); // the second step, still the same join in flight
    } else if (has("Failed\"") || has("\"ev\":\"error\"")) {
        ++gFailures;
        ++gSlots;
    }
}

bool Tick(MatchWorker& w, const Options& o) {
    if (gStop) return false;
    if (!gGo) return true;
    while (w.mNext < w.mJoiners.size()) {
        Joiner& j = *w.mJoiners[w.mNext];
        // fetch_sub returns the value before it: 1 or more means the slot is ours, 0 or less means
        // none was free and the decrement is undone. Two threads competing for the last slot see 1
        // and 0, so only one starts.
        if (gSlots.fetch_sub(1) <= 0) {
            ++gSlots;
            break;
        }
        j.mStarted = true;
        j.mSentUs = NowUs();
        j.mWs->Send(JoinText(o, false));
        ++w.mNext;
    }
    return true;
}

} // namespace

int RunMatchmake(const Options& o) {
    ServerUnderTest server;
    if (!Prepare(o, o.mClients, server)) return 1;
    Workers workers(o.mThreads);
    std::vector<std::unique_ptr<MatchWorker>> state;
    for (int i = 0; i < workers.Count(); ++i) state.push_back(std::make_unique<MatchWorker>());
    for (int n = 0; n < o.mClients; ++n) state[static_cast<std::size_t>(n % workers.Count())]->mJoiners.push_back(std::make_unique<Joiner>());
    for (int i = 0; i < workers.Count(); ++i) {
        MatchWorker& w = *state[static_cast<std::size_t>(i)];
        OpenInWaves(workers, i, w.mJoiners.size(), [&w, &workers, &o, i, port = server.mPort](std::size_t n) {
            Joiner* j = w.mJoiners[n].get();
            auto open = [&w, &workers, &o, i, j](int to) {
                netclient::WsClient::Callbacks cb;
                cb.mOnOpen = [j] { j->mWs->Send(HelloText()); };
                cb.mOnText = [&w, j, &o](std::string_view text) { OnText(w, *j, o, text); };
                cb.mOnClose = [](const std::string&) { ++gClosed; };
                if (j->mWs) j->mLeft.push_back(std::move(j->mWs)); // we are inside its callback
                j->mWs = std::make_unique<netclient::WsClient>(workers.Io(i), std::move(cb));
                j->mWs->Open(o.mHost, to);
            };
            j->mMove = open;
            const std::size_t global = n * static_cast<std::size_t>(workers.Count()) + static_cast<std::size_t>(i);
            open(o.mPorts.empty() ? port : o.mPorts[global % o.mPorts.size()]);
        });
        Every(workers, i, 500, [&w, &o] { return Tick(w, o); });
    }
    bool connected = WaitFor([&] { return gConnected == o.mClients; }, 120);
    int status = 1;
    if (connected) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::int64_t start = NowUs();
        gSlots = o.mInFlight;
        gGo = true;
        bool all = WaitFor([&] { return gJoined + gFailures == o.mClients; }, 300);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::vector<std::uint32_t> lat;
        std::map<std::string, int> rooms;
        std::int64_t last = start;
        for (auto& w : state) {
            std::lock_guard lock(w->mMutex);
            lat.insert(lat.end(), w->mLatencies.begin(), w->mLatencies.end());
            for (auto& [name, n] : w->mRooms) rooms[name] += n;
            last = std::max(last, w->mLastJoinUs);
        }
        std::sort(lat.begin(), lat.end());
        std::map<int, int> bySize;
        for (auto& [name, n] : rooms) ++bySize[n];
        std::string sizes;
        for (auto& [size, count] : bySize) sizes += " " + std::to_string(count) + "x" + std::to_string(size);
        int partial = 0;
        for (auto& [size, count] : bySize)
            if (size < o.mSize) partial += count;
        std::printf("matchmake %-10s join=%-8s clients=%d in_flight=%d joined=%d failures=%d all_joined_s=%.3f join_p50=%.2f p99=%.2f max=%.2f ms "
                    "rooms=%zu partly_filled=%d of_one=%d redirects=%d by_size:%s\n",
                    o.mLabel.c_str(), o.mJoin.c_str(), o.mClients, o.mInFlight, gJoined.load(), gFailures.load(),
                    static_cast<double>(last - start) / 1e6, Percentile(lat, 0.5), Percentile(lat, 0.99), lat.empty() ? 0.0 : lat.back() / 1000.0,
                    rooms.size(), partial, bySize.count(1) ? bySize[1] : 0, gRedirects.load(), sizes.c_str());
        std::fflush(stdout);
        status = all ? 0 : 1;
    } else {
        std::printf("matchmake %s: only %d of %d connected\n", o.mLabel.c_str(), gConnected.load(), o.mClients);
    }
    gStop = true;
    workers.OnEach([&](int i) { state[static_cast<std::size_t>(i)]->mJoiners.clear(); });
    workers.Stop();
    Finish(server);
    return status;
}

} // namespace loadgen
