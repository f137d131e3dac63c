// A started room's call log and a rejoin from it, on an in-process tollaro-server over loopback:
// the bytes the log holds after N calls of a match (the room's own counter, tollaro_room_log_bytes)
// and the time from sending "rejoin" with sequence number 0 to the last of the N calls replayed.
//   bench_server_rejoin --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "Config.h"
#include "Server.h"
#include "WsClient.h"

#include <benchmark/benchmark.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace {

using nlohmann::json;

// One client of the room, whose flags and counters are filled by callbacks while the io_context
// runs. The callbacks capture this, so a Peer must stay at one address; holding it through
// unique_ptr keeps that true even when the vector grows. Callers pump until mOpen before they
// send.
struct Peer {
    Peer(boost::asio::io_context& io, int port) {
        netclient::WsClient::Callbacks cb;
        cb.mOnOpen = [this] { mOpen = true; };
        cb.mOnText = [this](std::string_view text) {
            json j = json::parse(text, nullptr, false);
            const std::string ev = j.value("ev", "");
            if (ev == "call") ++mCalls;
            if (ev == "joinedRoom" || ev == "rejoined") {
                mJoined = true;
                mActor = j.value("actor", 0);
                if (j.contains("rejoinToken")) mToken = j["rejoinToken"];
            }
        };
        mClient = std::make_unique<netclient::WsClient>(io, cb);
        mClient->Open("127.0.0.1", port);
    }
    std::unique_ptr<netclient::WsClient> mClient;
    bool mOpen = false, mJoined = false;
    int mActor = 0;
    // Counts live and replayed calls alike. A fresh Peer starts at 0, so after a rejoin the count
    // tells how far the replay has come.
    std::size_t mCalls = 0;
    std::string mToken;
};

// Reads the counter over a plain blocking socket with its own io_context, apart from the one the
// peers share. Returns -1 when the counter is not on the page.
double LogBytes(int port) {
    namespace asio = boost::asio;
    asio::io_context io;
    asio::ip::tcp::socket s(io);
    s.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    asio::write(s, asio::buffer(std::string("GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n")));
    std::string out;
    boost::system::error_code ec;
    char buf[4096];
    for (;;) {
        std::size_t n = s.read_some(asio::buffer(buf), ec);
        if (ec) break;
        out.append(buf, n);
    }
    // The leading newline ties the match to the start of a line and the trailing space to the
    // whole name, so a line such as "# TYPE tollaro_room_log_bytes gauge" would not match.
    const std::string key = "\ntollaro_room_log_bytes ";
    const auto at = out.find(key);
    return at == std::string::npos ? -1 : std::stod(out.substr(at + key.size()));
}

void RejoinFromTheLog(benchmark::State& state) {
    const auto calls = static_cast<std::size_t>(state.range(0));
    server::Config c;
    c.mPort = 0;
    c.mThreads = 2;
    c.mQuiet = true;
    c.mRatePerSecond = 1e9;
    c.mRateBurst = 1 << 30;
    server::Server relay(c);
    std::string error;
    if (!relay.Start(error)) throw std::runtime_error(error);
    boost::asio::io_context io;
    // Runs the clients on this thread in slices of up to 1 ms until the condition holds. Without
    // the restart, a run that had run out of work would leave the io_context stopped and later
    // runs would return at once.
    auto pump = [&](auto done) {
        while (!done()) {
            io.restart();
            io.run_for(std::chrono::milliseconds(1));
        }
    };
    std::vector<std::unique_ptr<Peer>> peers;
    // Each peer waits for its own join before the next begins: the room must exist before others
    // join it by name, and the last to join is the one whose seat the rejoin names as actor 4.
    for (int i = 0; i < 4; ++i) {
        peers.push_back(std::make_unique<Peer>(io, relay.Port()));
        Peer& p = *peers.back();
        pump([&] { return p.mOpen; });
        p.mClient->Send(R"({"op":"connect","protocol":1,"gameVersion":"bench"})");
        p.mClient->Send(i == 0 ? R"({"op":"createRoom","name":"log","maxPlayers":4})" : R"({"op":"joinRoom","name":"log"})");
        pump([&] { return p.mJoined; });
    }
    // StartMatch is the first of the N calls, so the loop below starts at 1 and sends 999 more for
    // N = 1000.
    peers[0]->mClient->Send(R"({"op":"call","name":"StartMatch","params":[],"start":true})");
    // A match's calls as the game sends them: rolls that draw, bids, purchases, ends of turn.
    const char* kinds[] = {R"({"op":"call","name":"OnRollDice","params":[0,0,true],"draw":true})",
                           R"({"op":"call","name":"OnBuySite","params":[21]})", R"({"op":"call","name":"OnBid","params":[140,2]})",
                           R"({"op":"call","name":"OnEndTurn","params":[false,false]})"};
    for (std::size_t k = 1; k < calls; ++k) {
        peers[k % 3]->mClient->Send(kinds[k % 4]);
        // Peer 3 sends no calls and serves as the gauge: waiting for it every 100 calls keeps the
        // backlog short.
        if (k % 100 == 0) pump([&] { return peers[3]->mCalls >= k; });
    }
    pump([&] { return peers[3]->mCalls >= calls; });
    state.counters["log_bytes"] = LogBytes(relay.Port());
    state.counters["log_bytes_per_call"] = state.counters["log_bytes"] / static_cast<double>(calls);
    const std::string token = peers[3]->mToken;
    peers[3]->mClient->Close();
    for (auto _ : state) {
        auto back = std::make_unique<Peer>(io, relay.Port());
        pump([&] { return back->mOpen; });
        back->mClient->Send(R"({"op":"connect","protocol":1,"gameVersion":"bench"})");
        // Opening the connection stays outside the measured time. The end is noticed between pump
        // slices, so a result is exact to about 1 ms.
        const auto t0 = std::chrono::steady_clock::now();
        back->mClient->Send(json{{"op", "rejoin"}, {"room", "log"}, {"actor", 4}, {"token", token}, {"seq", 0}}.dump());
        pump([&] { return back->mCalls >= calls; });
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        back->mClient->Close();
        // The seat waits again for the next round.
        io.restart();
        io.run_for(std::chrono::milliseconds(20));
    }
    relay.Stop();
}
BENCHMARK(RejoinFromTheLog)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
