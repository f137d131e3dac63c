#pragma once
// Loopback harness: an in-process server on an ephemeral port and peers that speak raw JSON to it,
// all pumped from the test's thread. Waits are bounded by generous deadlines, never asserted times.
#include "Config.h"
#include "Server.h"
#include "WsClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace harness {

using nlohmann::json;

inline server::Config TestConfig() {
    server::Config c;
    c.mPort = 0;
    c.mThreads = 3; // more than one, so joins move connections between threads
    c.mQuiet = true;
    return c;
}

class Peer {
public:
    Peer(boost::asio::io_context& io, int port, int receiveBuffer = 0) {
        netclient::WsClient::Callbacks cb;
        cb.mOnOpen = [this] { mOpen = true; };
        cb.mOnText = [this](std::string_view text) {
            json j = json::parse(text, nullptr, false);
            EXPECT_FALSE(j.is_discarded()) << "server sent non-JSON: " << text;
            mEvents.push_back(j);
        };
        cb.mOnClose = [this](const std::string& why) {
            mClosed = true;
            mCloseReason = why;
        };
        mClient = std::make_unique<netclient::WsClient>(io, std::move(cb));
        if (receiveBuffer > 0) mClient->SetReceiveBuffer(receiveBuffer);
        mClient->Open("127.0.0.1", port);
    }
    void Send(const json& j) { mClient->Send(j.dump()); }
    void SendText(const std::string& s) { mClient->Send(s); }
    netclient::WsClient& Client() { return *mClient; }

    // Index of the first unread event named `ev` (or -1).
    int FindUnread(const std::string& ev) const {
        for (std::size_t i = mRead; i < mEvents.size(); ++i)
            if (!(i < mTaken.size() && mTaken[i]) && mEvents[i].value("ev", "") == ev) return static_cast<int>(i);
        return -1;
    }
    std::vector<json> mEvents;
    std::vector<bool> mTaken;
    std::size_t mRead = 0;
    bool mOpen = false;
    bool mClosed = false;
    std::string mCloseReason;

private:
    std::unique_ptr<netclient::WsClient> mClient;
};

class Harness : public ::testing::Test {
protected:
    void StartServer(server::Config config = TestConfig()) {
        mServer = std::make_unique<server::Server>(config);
        std::string error;
        ASSERT_TRUE(mServer->Start(error)) << error;
        mPort = mServer->Port();
    }
    void SetUp() override {}
    void TearDown() override {
        mPeers.clear();
        mIo.restart();
        mIo.poll();
        if (mServer) mServer->Stop();
    }

    bool Pump(const std::function<bool()>& done, double seconds = 15) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            mIo.restart();
            mIo.run_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    void PumpFor(double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (std::chrono::steady_clock::now() < until) {
            mIo.restart();
            mIo.run_for(std::chrono::milliseconds(2));
        }
    }

    Peer& NewPeer(int receiveBuffer = 0) {
        mPeers.push_back(std::make_unique<Peer>(mIo, mPort, receiveBuffer));
        Peer& p = *mPeers.back();
        EXPECT_TRUE(Pump([&] { return p.mOpen || p.mClosed; })) << "handshake";
        return p;
    }

    // Waits for the next unread event named `ev` and marks it read.
    json Expect(Peer& p, const std::string& ev, double seconds = 15) {
        int index = -1;
        bool ok = Pump([&] { return (index = p.FindUnread(ev)) >= 0 || p.mClosed; }, seconds);
        if (index < 0) index = p.FindUnread(ev);
        if (!ok || index < 0) {
            std::string seen;
            for (auto& e : p.mEvents) seen += e.dump() + "\n";
            ADD_FAILURE() << "no \"" << ev << "\" event; saw:\n" << seen << (p.mClosed ? "closed: " + p.mCloseReason : "");
            return json::object();
        }
        p.mTaken.resize(p.mEvents.size(), false);
        p.mTaken[static_cast<std::size_t>(index)] = true;
        return p.mEvents[static_cast<std::size_t>(index)];
    }
    // Whether an event named `ev` has arrived and not been read yet.
    bool HasUnread(Peer& p, const std::string& ev) { return p.FindUnread(ev) >= 0; }

    Peer& Connected(const std::string& version = "TollaroSkin_v1.0_RC", const std::string& nickname = "", int receiveBuffer = 0) {
        Peer& p = NewPeer(receiveBuffer);
        json hello = {{"op", "connect"}, {"protocol", 1}, {"gameVersion", version}};
        if (!nickname.empty()) hello["nickname"] = nickname;
        p.Send(hello);
        Expect(p, "connected");
        return p;
    }
    json Create(Peer& p, const std::string& name, int max, json props = json::object(), json lobby = json::array()) {
        p.Send({{"op", "createRoom"}, {"name", name}, {"maxPlayers", max}, {"props", props}, {"lobbyProps", lobby}});
        return Expect(p, "joinedRoom");
    }
    json JoinByName(Peer& p, const std::string& name) {
        p.Send({{"op", "joinRoom"}, {"name", name}});
        return Expect(p, "joinedRoom");
    }
    // `n` connected peers in a room of `n` called `name`, the first its creator; every
    // playerEntered they were sent on the way is already read.
    std::vector<Peer*> Room(int n, const std::string& name) {
        std::vector<Peer*> peers;
        for (int i = 0; i < n; ++i) {
            Peer& p = Connected();
            if (i == 0) Create(p, name, n);
            else JoinByName(p, name);
            peers.push_back(&p);
        }
        for (int i = 0; i < n; ++i)
            for (int k = i + 1; k < n; ++k) Expect(*peers[static_cast<std::size_t>(i)], "playerEntered");
        return peers;
    }

    // Plain HTTP on the same port.
    std::string HttpGet(const std::string& path) { return HttpRaw("GET " + path + " HTTP/1.1\r\nHost: localhost\r\n\r\n"); }
    // The whole response to one request as written, until the server closes (or, for an upgrade,
    // its headers).
    std::string HttpRaw(const std::string& req) {
        namespace asio = boost::asio;
        asio::io_context io;
        asio::ip::tcp::socket s(io);
        s.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(mPort)});
        asio::write(s, asio::buffer(req));
        std::string out;
        boost::system::error_code ec;
        char buf[4096];
        for (;;) {
            std::size_t n = s.read_some(asio::buffer(buf), ec);
            if (ec) break;
            out.append(buf, n);
            if (out.rfind("HTTP/1.1 101 ", 0) == 0 && out.find("\r\n\r\n") != std::string::npos) break; // stays open

        }
        return out;
    }
    // The value of one metric line, e.g. tollaro_rejected_total{reason="bad_json"}.
    double Metric(const std::string& line) {
        std::string text = HttpGet("/metrics");
        auto at = text.find("\n" + line + " ");
        if (at == std::string::npos) return -1;
        return std::stod(text.substr(at + line.size() + 2));
    }

    boost::asio::io_context mIo;
    std::unique_ptr<server::Server> mServer;
    int mPort = 0;
    std::vector<std::unique_ptr<Peer>> mPeers;
};

} // namespace harness
