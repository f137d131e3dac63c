#pragma once
// An in-process relay for the server's fuzz targets: the real room threads' code (two shards, so
// joins move connections between them) pumped from the fuzzer's thread, and clients on socket
// pairs whose bytes go through the same reads and writes as a TCP peer's. Everything the server
// writes back is checked: well-formed frames, and text frames that are JSON objects naming an event.
#include "FuzzCheck.h"

#include "Shard.h"
#include "WebSocket.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fuzz {

inline constexpr std::string_view kUpgrade =
    "GET /ws HTTP/1.1\r\nHost: fuzz\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";

// A masked client frame, as a browser would send it.
inline std::string ClientFrame(server::ws::Opcode op, std::string_view payload, bool fin = true) {
    std::string out;
    out += static_cast<char>((fin ? 0x80 : 0) | op);
    const std::size_t n = payload.size();
    if (n < 126) {
        out += static_cast<char>(0x80 | n);
    } else if (n <= 0xFFFF) {
        out += static_cast<char>(0x80 | 126);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n & 0xFF);
    } else {
        out += static_cast<char>(0x80 | 127);
        for (int i = 7; i >= 0; --i) out += static_cast<char>((static_cast<std::uint64_t>(n) >> (i * 8)) & 0xFF);
    }
    const unsigned char mask[4] = {0x1f, 0x2e, 0x3d, 0x4c};
    out.append(reinterpret_cast<const char*>(mask), 4);
    for (std::size_t i = 0; i < n; ++i) out += static_cast<char>(payload[i] ^ mask[i & 3]);
    return out;
}

class Relay {
public:
    struct Client {
        int mFd = -1;
        std::string mIn;      // bytes from the server not yet checked
        bool mHttpDone = false;
        bool mClosed = false; // the server sent a close frame or closed the socket
    };

    explicit Relay(int clients, int shards = 2) : mCore(Settings()) {
        for (int i = 0; i < shards; ++i) mCore.mShards.push_back(std::make_unique<server::Shard>(mCore, i));
        for (int i = 0; i < clients; ++i) Connect(i % shards);
    }

    ~Relay() {
        for (Client& c : mClients) {
            if (c.mFd >= 0) ::close(c.mFd);
            c.mFd = -1;
        }
        Pump();
        mCore.mShards.clear();
        server::gClockOffsetNs.store(0);
    }

    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    std::size_t Size() const { return mClients.size(); }
    Client& At(std::size_t i) { return mClients[i]; }

    // Sends bytes as client i, lets the server read and answer, and checks what came back.
    void Send(std::size_t i, std::string_view bytes) {
        Client& c = mClients[i];
        while (!bytes.empty() && c.mFd >= 0) {
            ssize_t n = ::send(c.mFd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) {
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    Pump(); // the server has not read yet
                    continue;
                }
                break; // the server closed the connection
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
            Pump();
        }
        Pump();
    }

    const server::Config& Cfg() const { return mCore.mConfig; }
    // Connections the server still has (a departed one's socket closes a moment later, on the
    // closer's thread).
    std::size_t ServerConnections() const {
        std::size_t n = 0;
        for (const auto& shard : mCore.mShards) n += shard->ConnectionCount();
        return n;
    }

    // Moves the server's clock on and runs every thread's sweep (deadlines, pings) over all its
    // connections, as its timers would have by then; the server's time the sweep saw.
    std::int64_t Advance(int ms) {
        server::gClockOffsetNs.fetch_add(std::int64_t{ms} * 1'000'000);
        const std::int64_t now = server::NowNs();
        for (auto& shard : mCore.mShards) shard->SweepAll();
        Pump();
        return now;
    }

    // Runs every shard's ready handlers (reads, flushes, moves between shards) until all are idle,
    // draining and checking what the clients received in between.
    void Pump() {
        for (int round = 0; round < 1000; ++round) {
            std::size_t ran = 0;
            for (auto& shard : mCore.mShards) {
                shard->GetIo().restart();
                ran += shard->GetIo().poll();
            }
            for (std::size_t i = 0; i < mClients.size(); ++i) Drain(i);
            if (ran == 0) return;
        }
    }

private:
    static server::Config Settings() {
        server::Config c;
        c.mThreads = 2;
        c.mQuiet = true;
        c.mRateBurst = 1 << 20; // every message reaches the handler
        c.mRatePerSecond = 1e9;
        return c;
    }

    void Connect(int shard) {
        int fds[2];
        FUZZ_CHECK(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0, "socketpair");
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
        server::Socket socket(mCore.mShards[static_cast<std::size_t>(shard)]->GetIo());
        boost::system::error_code ec;
        socket.assign(boost::asio::ip::tcp::v4(), fds[1], ec);
        FUZZ_CHECK(!ec, "assign");
        mCore.mConnections.fetch_add(1);
        mCore.mShards[static_cast<std::size_t>(shard)]->Adopt(std::move(socket), "fuzz", false, std::nullopt);
        Client c;
        c.mFd = fds[0];
        mClients.push_back(std::move(c));
        Pump();
    }

    void Drain(std::size_t i) {
        Client& c = mClients[i];
        if (c.mFd < 0) return;
        char buf[65536];
        for (;;) {
            ssize_t n = ::recv(c.mFd, buf, sizeof buf, 0);
            if (n > 0) {
                c.mIn.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0) c.mClosed = true;
            break;
        }
        CheckOutput(c);
    }

    // What the server wrote: an HTTP response first, then only complete, well-formed frames.
    static void CheckOutput(Client& c) {
        if (!c.mHttpDone) {
            const std::size_t end = c.mIn.find("\r\n\r\n");
            if (end == std::string::npos) return;
            FUZZ_CHECK(c.mIn.compare(0, 9, "HTTP/1.1 ") == 0, c.mIn.c_str());
            const bool upgraded = c.mIn.compare(9, 3, "101") == 0;
            c.mIn.erase(0, end + 4);
            if (!upgraded) {
                c.mIn.clear(); // a plain answer's body, then the server closes
                c.mClosed = true;
                return;
            }
            c.mHttpDone = true;
        }
        std::size_t pos = 0;
        while (pos < c.mIn.size()) {
            server::ws::FrameHeader h;
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.mIn.data() + pos);
            const auto status = server::ws::ReadHeader(bytes, c.mIn.size() - pos, h);
            FUZZ_CHECK(status != server::ws::HeaderStatus::Bad, "the server writes valid frame headers");
            if (status == server::ws::HeaderStatus::NeedMore || c.mIn.size() - pos < h.mHeaderSize + h.mLength) break;
            FUZZ_CHECK(!h.mMasked && h.mFin, "server frames are unmasked and whole");
            const std::string_view payload(c.mIn.data() + pos + h.mHeaderSize, static_cast<std::size_t>(h.mLength));
            if (h.mOpcode == server::ws::Text) {
                const nlohmann::json j = nlohmann::json::parse(payload, nullptr, false);
                FUZZ_CHECK(!j.is_discarded(), std::string(payload).c_str());
                FUZZ_CHECK(j.is_object() && j.contains("ev") && j["ev"].is_string(), std::string(payload).c_str());
            } else if (h.mOpcode == server::ws::Close) {
                c.mClosed = true;
            }
            pos += h.mHeaderSize + static_cast<std::size_t>(h.mLength);
        }
        c.mIn.erase(0, pos);
    }

    server::ServerCore mCore;
    std::vector<Client> mClients;
};

// Runs one input against a fresh relay; nothing an input holds may end the process.
template <class Body>
int RunInput(Body&& body) {
    body();
    return 0;
}

} // namespace fuzz
