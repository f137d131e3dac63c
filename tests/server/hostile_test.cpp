// Messages and frames an attacker would send: each gets a clear answer or a close, and nothing
// they do ends the process or holds up anybody else.
#include "ClientMessage.h"
#include "Harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace harness;

namespace {

// Sends malformed, oversized, slow and excessive input to a real server and checks three things:
// the error or close code that comes back, that the sender is still served where it should be, and
// that other members notice nothing. Each test starts on a server with the default test limits; a
// test that needs others stops it and starts a new one. Peers send either JSON, through Send and
// SendText, or single frames and raw bytes, through Client(), for input that a well-behaved client
// would never produce. The slow-reader tests at the end have a fixture of their own, with a host
// that fills and a reader that stops.
class HostileTest : public Harness {
protected:
    void SetUp() override { StartServer(); }
    // Proves that the connection still works after a refusal. Pongs with another number, left over
    // from earlier pings, are skipped, so each call on the same peer needs a value of its own. An
    // empty reply ends the loop.
    void ExpectServed(Peer& p, int t) {
        p.Send({{"op", "ping"}, {"t", t}});
        json pong;
        do pong = Expect(p, "pong");
        while (!pong.empty() && pong.value("t", -1) != t);
        EXPECT_EQ(pong.value("t", -1), t);
    }
};

// The enclosing object counts as a level: with a limit of 8, seven arrays inside it pass and eight
// are refused. Eight bare arrays are within the depth and fail only for not being an object. The
// 100000 brackets never close, yet the depth is what gets reported.
TEST(ClientMessage, ParsesWithoutThrowingAndLimitsNesting) {
    struct Case { std::string text; bool ok; const char* error; };
    const Case cases[] = {
        {R"({"op":"ping","t":1})", true, ""},
        {"1e400", false, "out of range"},
        {R"({"op":"call","params":[1e400]})", false, "out of range"},
        {R"({"t":-1e999})", false, "out of range"},
        {R"({"op":"x")", false, "malformed JSON at byte"},
        {"\"\xff\"", false, "malformed"},
        {"[1,2]", false, "JSON object"},
        {std::string(8, '[') + std::string(8, ']'), false, "JSON object"},
        {"{\"a\":" + std::string(7, '[') + std::string(7, ']') + "}", true, ""},
        {"{\"a\":" + std::string(8, '[') + std::string(8, ']') + "}", false, "nested deeper than 8"},
        {std::string(100000, '['), false, "nested deeper than 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        server::ParsedMessage m = server::ParseClientMessage(c.text, 8);
        EXPECT_EQ(m.mJson.has_value(), c.ok);
        if (!c.ok) {
            EXPECT_NE(m.mError.find(c.error), std::string::npos) << m.mError;
        }
    }
}

TEST_F(HostileTest, NoMessageEndsTheProcess) {
    // Numbers out of range, huge unsigned values where small ints belong, wrong types: before
    // "connect", after it and inside a room. Another room keeps relaying throughout.
    auto watchers = Room(2, "bystanders");
    struct Case { const char* mText; const char* mCode; };
    // 1e400 is beyond a double, so the parse itself fails and the code is bad_json.
    // 18446744073709551615 is the largest unsigned 64-bit value: it parses, and has to be caught
    // where the field is read.
    const Case before[] = {
        {R"({"op":"connect","protocol":1e400,"gameVersion":"v"})", "bad_json"},
        {"1e400", "bad_json"},
        {R"({"op":"ping","t":-1e400})", "bad_json"},
        {R"({"op":"connect","protocol":18446744073709551615,"gameVersion":"v"})", "unsupported_protocol"},
    };
    for (const Case& c : before) {
        SCOPED_TRACE(c.mText);
        Peer& p = NewPeer();
        p.SendText(c.mText);
        EXPECT_EQ(Expect(p, "error")["code"], c.mCode);
    }
    // Big integers must not be narrowed before the check. Cut to 32 bits, 4294967297 would become
    // 1 and pass as an ordinary value, and the two largest ones would become -1.
    const Case inRoom[] = {
        {R"({"op":"call","name":"X","params":[1e400]})", "bad_json"},
        {R"({"op":"call","name":"X","params":[18446744073709551615]})", "bad_request"},
        {R"({"op":"call","name":"X","target":18446744073709551615})", "no_such_member"},
        {R"({"op":"setMaster","actor":18446744073709551615})", "no_such_member"},
        {R"({"op":"setMaster","actor":9223372036854775807})", "no_such_member"},
        {R"({"op":"setProp","key":"k","value":-1e400})", "bad_json"},
        {R"({"op":"setProp","key":"k","value":4294967297})", "bad_request"},
        {R"({"op":"setRoom","isOpen":1e400})", "bad_json"},
    };
    Peer& p = Connected();
    Create(p, "target", 4);
    int t = 0;
    for (const Case& c : inRoom) {
        SCOPED_TRACE(c.mText);
        p.SendText(c.mText);
        EXPECT_EQ(Expect(p, "error")["code"], c.mCode);
        // A ping after every refusal shows that the error left both the connection and its
        // membership in working order.
        ExpectServed(p, ++t);
    }
    for (const char* text : {R"({"op":"createRoom","maxPlayers":18446744073709551615})", R"({"op":"joinRandom","maxPlayers":1e300})"}) {
        Peer& q = Connected();
        q.SendText(text);
        // Connecting has already left one event, so the answer is the second. Its name differs
        // between the two requests, which is why only the code of the last event is checked.
        Pump([&] { return q.mEvents.size() > 1; });
        ASSERT_GT(q.mEvents.size(), 1u) << text;
        EXPECT_EQ(q.mEvents.back()["code"], "bad_request") << text;
    }
    // The room opened at the start still relays after all of the refusals.
    watchers[0]->Send({{"op", "call"}, {"name", "Still"}, {"params", {1}}});
    EXPECT_EQ(Expect(*watchers[1], "call")["name"], "Still");
}

TEST_F(HostileTest, DeepNestingIsRefusedAtTheLimit) {
    // SetUp has already started a server with the default limits. It has to stop before one with
    // other limits takes its place.
    mServer->Stop();
    auto c = TestConfig();
    // 200000 brackets each way make a message of about 400 KB. The frame limit is raised to 1 MiB
    // so that the size does not refuse it before the depth is looked at.
    c.mMaxFrameBytes = 1 << 20;
    c.mMaxJsonDepth = 16;
    StartServer(c);
    Peer& p = Connected();
    // Well formed, so only the depth can refuse it.
    auto nested = [](int depth) {
        return "{\"op\":\"ping\",\"t\":" + std::to_string(depth) + ",\"x\":" + std::string(static_cast<std::size_t>(depth), '[') +
               std::string(static_cast<std::size_t>(depth), ']') + "}";
    };
    p.SendText(nested(200000));
    json refused = Expect(p, "error");
    EXPECT_EQ(refused["code"], "bad_json");
    EXPECT_NE(refused.value("msg", "").find("deeper than 16"), std::string::npos);
    EXPECT_FALSE(HasUnread(p, "pong"));
    // Fifteen arrays inside the object make 16 levels, exactly the limit.
    p.SendText(nested(15));
    EXPECT_EQ(Expect(p, "pong")["t"], 15);
}

TEST_F(HostileTest, ANewMessageNeverJoinsAnOpenOne) {
    mServer->Stop();
    auto c = TestConfig();
    // The 2000 spaces of the big payload are over this limit. Spaces are also legal between JSON
    // tokens, so gluing them into an open message would not spoil it.
    c.mMaxFrameBytes = 1024;
    StartServer(c);
    const std::string big(2000, ' ');
    // The opcodes are those of the WebSocket standard: 0 continues a message, 1 begins a text
    // message, 9 is a ping. A frame without mFin leaves its message open.
    struct Frame { std::uint8_t mOp; std::string mPayload; bool mFin; };
    struct Case { const char* mWhat; std::vector<Frame> mFrames; };
    // The pieces are chosen so that a wrong join shows. In the first three cases the opening
    // fragment and the final "123}" would together make a valid ping numbered 123, and a pong
    // would come back. In the last two a complete ping follows the stray continuation and must go
    // unanswered, because the connection is already being closed.
    const Case cases[] = {
        {"oversized text frame inside a message", {{1, R"({"op":"ping","t":)", false}, {1, big, true}, {0, "123}", true}}},
        {"oversized unfinished text frame inside a message", {{1, R"({"op":"ping","t":)", false}, {1, big, false}, {0, "123}", true}}},
        {"small text frame inside a message", {{1, R"({"op":"ping","t":)", false}, {1, "{}", true}, {0, "123}", true}}},
        {"oversized continuation with no message open", {{0, big, true}, {1, R"({"op":"ping","t":123})", true}}},
        {"continuation with no message open", {{0, "{}", true}, {1, R"({"op":"ping","t":123})", true}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mWhat);
        Peer& p = Connected();
        for (const Frame& f : k.mFrames) p.Client().SendFrame(f.mOp, f.mPayload, f.mFin);
        EXPECT_TRUE(Pump([&] { return p.mClosed; }));
        // 1002 is the WebSocket close code for a protocol error.
        EXPECT_NE(p.mCloseReason.find("1002"), std::string::npos) << p.mCloseReason;
        EXPECT_FALSE(HasUnread(p, "pong"));
    }
    // Control frames between fragments are allowed, and an oversized message is skipped whole.
    Peer& p = Connected();
    p.Client().SendFrame(1, R"({"op":"ping",)", false);
    p.Client().SendFrame(9, "hi", true);
    p.Client().SendFrame(0, R"("t":7})", true);
    EXPECT_EQ(Expect(p, "pong")["t"], 7);
    p.Client().SendFrame(1, big, false);
    // This payload is a complete ping by itself. It belongs to the message refused one line
    // earlier, so it must be dropped with it; the next pong is therefore 9 and not 8.
    p.Client().SendFrame(0, R"({"op":"ping","t":8})", true);
    p.Client().SendFrame(1, R"({"op":"ping","t":9})", true);
    EXPECT_EQ(Expect(p, "error")["code"], "frame_too_large");
    EXPECT_EQ(Expect(p, "pong")["t"], 9);
    EXPECT_FALSE(p.mClosed);
}

// A masked client frame with a zero mask, so the payload travels as it is.
std::string RawFrame(std::uint8_t op, const std::string& payload, bool fin = true) {
    std::string frame(1, static_cast<char>((fin ? 0x80 : 0) | op));
    if (payload.size() < 126) {
        frame += static_cast<char>(0x80 | payload.size());
    } else {
        frame += static_cast<char>(0x80 | 127);
        // The length goes out as eight bytes, highest first, as the protocol demands. That makes
        // the header 14 bytes long.
        for (int i = 7; i >= 0; --i) frame += static_cast<char>((static_cast<std::uint64_t>(payload.size()) >> (i * 8)) & 0xFF);
    }
    frame += std::string(4, '\0');
    return frame + payload;
}

TEST_F(HostileTest, AMessageTrickledByteByByteHasADeadline) {
    mServer->Stop();
    auto c = TestConfig();
    c.mFrameTimeoutMs = 600;
    c.mPingTimeoutMs = 60000; // so only the frame deadline can end it
    StartServer(c);
    const std::string ping = R"({"op":"ping","t":1})";
    // Sent whole within the deadline, in two parts, a message is served.
    {
        Peer& p = Connected();
        const std::string frame = RawFrame(1, ping);
        // Six header bytes and three of the payload. The pause of 200 ms that follows stays well
        // inside the 600 ms deadline.
        p.Client().SendRaw(frame.substr(0, 9));
        PumpFor(0.2);
        p.Client().SendRaw(frame.substr(9));
        EXPECT_EQ(Expect(p, "pong")["t"], 1);
    }
    // A byte every 150 ms: each one is a sign of life, but the message never arrives in time,
    // whether its frame header came whole or not, and whatever frames it is cut into.
    struct Case { const char* mWhat; std::string mStart; std::string mTrickled; };
    // Joined, the two parts are one valid ping, so a pong would appear if the server waited long
    // enough for the end.
    const std::string head = R"({"op":"ping",)", tail = R"("t":1, "pad":"                    "})";
    const Case cases[] = {
        {"one final frame from its first byte", "", RawFrame(1, ping)},
        {"one final frame after its whole header", RawFrame(1, ping).substr(0, 6), RawFrame(1, ping).substr(6)},
        {"the final fragment after a whole first one", RawFrame(1, head, false) + RawFrame(0, tail).substr(0, 14),
         RawFrame(0, tail).substr(14)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mWhat);
        auto peers = Room(2, k.mWhat);
        Peer& p = *peers[1];
        p.Client().SendRaw(k.mStart);
        // At 150 ms a byte the deadline passes after about four bytes. A frame of 25 bytes would
        // need 3.75 s, so the loop normally ends because the peer was closed.
        for (std::size_t i = 0; i < k.mTrickled.size() && !p.mClosed; ++i) {
            p.Client().SendRaw(k.mTrickled.substr(i, 1));
            PumpFor(0.15);
        }
        EXPECT_TRUE(Pump([&] { return p.mClosed; }, 5));
        EXPECT_FALSE(HasUnread(p, "pong"));
        // The other member learns the cause too. With the ping timeout at a minute, "timeout" can
        // only come from the frame deadline.
        EXPECT_EQ(Expect(*peers[0], "playerLeft")["cause"], "timeout");
    }
}

TEST_F(HostileTest, UnfinishedMessagesFromOneAddressShareABudget) {
    mServer->Stop();
    auto c = TestConfig();
    c.mMaxFrameBytes = 1 << 20;
    // As large as the frame limit, so any one of these messages is acceptable by itself and only
    // the sum can be too much.
    c.mMaxInputPerAddress = 1 << 20;
    StartServer(c);
    // Three connections from 127.0.0.1 each begin a message of 600 KiB and send 400 KiB of it:
    // the third takes the address past its 1 MiB.
    const std::string message = R"({"op":"ping","t":5,"pad":")" + std::string(600 * 1024, 'x') + "\"}";
    const std::string frame = RawFrame(1, message);
    std::vector<Peer*> peers;
    for (int i = 0; i < 3; ++i) {
        Peer& p = Connected();
        p.Client().SendRaw(frame.substr(0, 400 * 1024));
        // First the client's own queue has to drain, or the connection to close. The short pause
        // afterwards gives the server time to read, so that the connections reach the budget in
        // order.
        EXPECT_TRUE(Pump([&] { return p.Client().QueuedBytes() == 0 || p.mClosed; }));
        PumpFor(0.2);
        peers.push_back(&p);
    }
    EXPECT_TRUE(Pump([&] { return peers[2]->mClosed; }));
    // 1008 is the close code for a policy violation.
    EXPECT_NE(peers[2]->mCloseReason.find("1008"), std::string::npos) << peers[2]->mCloseReason;
    EXPECT_EQ(Expect(*peers[2], "error")["code"], "frame_too_large");
    // The others finish their messages and are served; what the closed one held is given back.
    for (int i = 0; i < 2; ++i) {
        // The first peer's remaining 200 KiB bring the total to 1000 KiB, which fits under 1024
        // only if the closed connection's share has been returned. Each peer is served before the
        // next one sends, so its share is free again.
        peers[static_cast<std::size_t>(i)]->Client().SendRaw(frame.substr(400 * 1024));
        EXPECT_EQ(Expect(*peers[static_cast<std::size_t>(i)], "pong")["t"], 5);
    }
    Peer& last = Connected();
    // A whole 600 KiB message fits only if the two finished messages no longer count.
    last.Client().SendRaw(frame);
    EXPECT_EQ(Expect(last, "pong")["t"], 5);
}

TEST_F(HostileTest, UpgradesNeedGetOverHttp11) {
    // The headers are a valid upgrade in every case, so the request line alone decides the status.
    const std::string headers = "Host: localhost\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    struct Case { std::string mRequestLine; const char* mStatus; };
    const Case cases[] = {
        {"GET /ws HTTP/1.1", "HTTP/1.1 101 "},
        {"GET /ws HTTP/1.0", "HTTP/1.1 400 "},
        {"POST /ws HTTP/1.1", "HTTP/1.1 405 "},
        {"GET /elsewhere HTTP/1.1", "HTTP/1.1 404 "},
    };
    for (const Case& c : cases) {
        std::string response = HttpRaw(c.mRequestLine + "\r\n" + headers);
        // rfind from position 0 tests for a prefix and does not search the rest of the response.
        EXPECT_EQ(response.rfind(c.mStatus, 0), 0u) << c.mRequestLine << ": " << response.substr(0, response.find('\r'));
        if (std::string(c.mStatus).find("405") != std::string::npos) {
            // HTTP requires a 405 to name the methods that are allowed.
            EXPECT_NE(response.find("\r\nAllow: GET\r\n"), std::string::npos);
        }
    }
    EXPECT_NE(HttpRaw("GET /healthz HTTP/1.0\r\n\r\n").find("200 OK"), std::string::npos); // plain HTTP/1.0 stays fine
}

TEST_F(HostileTest, RequestsWhoseBodyLengthIsUnclearAreRefused) {
    const std::string upgrade = "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                "Sec-WebSocket-Version: 13\r\n";
    struct Case { std::string mRequest; const char* mStatus; };
    // A length of 0 and plain chunked coding are clear, and are served. An unknown coding, or a
    // coding together with a length, leaves open where the body ends, and the bytes after it could
    // be read as another request. The last case shows that the check comes before an upgrade:
    // otherwise the status would be 101 and the "{}" would be taken for WebSocket data.
    const Case cases[] = {
        {"GET /healthz HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 200 "},
        {"GET /healthz HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "HTTP/1.1 200 "},
        {"GET /healthz HTTP/1.1\r\nTransfer-Encoding: xchunked\r\nContent-Length: 5\r\n\r\nhello", "HTTP/1.1 400 "},
        {"GET /healthz HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n", "HTTP/1.1 400 "},
        {"GET /healthz HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", "HTTP/1.1 400 "},
        {"GET /ws HTTP/1.1\r\n" + upgrade + "Transfer-Encoding: xchunked\r\nContent-Length: 2\r\n\r\n{}", "HTTP/1.1 400 "},
    };
    for (const Case& c : cases) {
        std::string response = HttpRaw(c.mRequest);
        EXPECT_EQ(response.rfind(c.mStatus, 0), 0u) << c.mRequest << ": " << response.substr(0, response.find('\r'));
    }
}

TEST_F(HostileTest, NamesAndPropertiesWithControlCharactersAreRefused) {
    Peer& host = Connected();
    Create(host, "clean", 4);
    struct Case { json mRequest; const char* mEvent; };
    // Covers escape, bell, a C1 control, delete and tab, in each place where a member in a room
    // can put a name: nickname, property key, property value and call name.
    const Case cases[] = {
        {{{"op", "setNickname"}, {"nickname", "\x1b[2J"}}, "error"},
        {{{"op", "setNickname"}, {"nickname", "bell\x07"}}, "error"},
        {{{"op", "setNickname"}, {"nickname", "c1\u009b31m"}}, "error"},
        {{{"op", "setProp"}, {"key", "Name"}, {"value", "Ann\x1b[31m"}}, "error"},
        {{{"op", "setProp"}, {"key", "k\x7f"}, {"value", 1}}, "error"},
        {{{"op", "call"}, {"name", "On\tRoll"}}, "error"},
    };
    for (const Case& c : cases) {
        host.Send(c.mRequest);
        json e = Expect(host, c.mEvent);
        EXPECT_EQ(e["code"], "bad_request") << c.mRequest.dump();
    }
    // A refused createRoom has an event of its own, so these are kept apart from the plain errors
    // above. The explicit length of 2 keeps the NUL in the room name, where a C string would have
    // ended before it.
    const json outside[] = {
        {{"op", "createRoom"}, {"name", std::string("r\0", 2)}, {"maxPlayers", 2}},
        {{"op", "createRoom"}, {"maxPlayers", 2}, {"props", {{"Name", "\r"}}}},
        {{"op", "createRoom"}, {"maxPlayers", 2}, {"props", {{"k\n", 1}}}, {"lobbyProps", {"k\n"}}},
    };
    for (const json& request : outside) {
        Peer& p = Connected();
        p.Send(request);
        EXPECT_EQ(Expect(p, "createRoomFailed")["code"], "bad_request") << request.dump();
    }
    // The nickname in the connect message takes another path from setNickname, so it is checked
    // separately.
    Peer& p = NewPeer();
    p.Send({{"op", "connect"}, {"protocol", 1}, {"gameVersion", "v"}, {"nickname", "\x1b]0;owned\x07"}});
    EXPECT_EQ(Expect(p, "error")["code"], "bad_request");
    // Printable text from anywhere is fine, and call parameters (chat lines) may hold line breaks.
    host.Send({{"op", "setNickname"}, {"nickname", "Zoë 🎲"}});
    EXPECT_EQ(Expect(host, "nicknameChanged")["nickname"], "Zoë 🎲");
    host.Send({{"op", "call"}, {"name", "OnSendChat"}, {"params", {"two\nlines"}}});
    // The call names no target, and the caller gets it back as well, so one peer is enough to see
    // that the line break survived.
    EXPECT_EQ(Expect(host, "call")["params"][0], "two\nlines");
}

TEST_F(HostileTest, NamesThatHideOrReorderTheirTextAreRefused) {
    Peer& host = Connected();
    Create(host, "shown", 4);
    // Direction overrides, isolates and marks, and characters of no width. Two names that look the
    // same could otherwise differ, or one could be drawn in another order than it is stored.
    const char* names[] = {
        "Ann\u202Egpj.exe", // drawn as "Annexe.jpg"
        "\u2066Ann\u2069", "Ann\u200F", "A\u200Bnn", "A\u200Dnn", "Ann\uFEFF", "Ann\u2060",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        host.Send({{"op", "setNickname"}, {"nickname", name}});
        EXPECT_EQ(Expect(host, "error")["code"], "bad_request");
        host.Send({{"op", "setProp"}, {"key", "Name"}, {"value", name}});
        EXPECT_EQ(Expect(host, "error")["code"], "bad_request");
        // The same name is tried on all the ways in: setNickname and a property from inside a
        // room, then connect and createRoom on peers of their own.
        Peer& p = NewPeer();
        p.Send({{"op", "connect"}, {"protocol", 1}, {"gameVersion", "v"}, {"nickname", name}});
        EXPECT_EQ(Expect(p, "error")["code"], "bad_request");
        Peer& q = Connected();
        q.Send({{"op", "createRoom"}, {"name", name}, {"maxPlayers", 2}});
        EXPECT_EQ(Expect(q, "createRoomFailed")["code"], "bad_request");
    }
    // Right-to-left names and emoji written with joiners are names like any other.
    for (const char* name : {"\u05D3\u05E0\u05D4", "\U0001F468\u200D\U0001F469\u200D\U0001F467"}) {
        host.Send({{"op", "setNickname"}, {"nickname", name}});
        // The joiner U+200D is accepted here between emoji but refused above between letters, so
        // the rule cannot be a plain ban on that character.
        EXPECT_EQ(Expect(host, "nicknameChanged")["nickname"], name);
    }
}

TEST_F(HostileTest, RefusalsAreAnsweredAtABoundedRateAndAFlooderIsClosed) {
    // Default limits: 50 messages a second, 10 error replies a second, 500 strikes.
    struct Case { const char* mWhat; std::function<void(Peer&)> mSend; };
    const Case cases[] = {
        {"malformed JSON", [](Peer& p) { p.SendText("x"); }},
        {"binary frames", [](Peer& p) { p.Client().SendFrame(2, "\x01"); }},
        {"oversized frames", [](Peer& p) { p.Client().SendFrame(1, std::string(20000, ' ')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        Peer& p = Connected();
        for (int i = 0; i < 3000 && !p.mClosed; ++i) {
            c.mSend(p);
            // Lets the client's I/O run now and then. Without it nothing would be flushed, and the
            // close that ends the loop would never be noticed.
            if (i % 100 == 0) PumpFor(0.001);
        }
        EXPECT_TRUE(Pump([&] { return p.mClosed; }));
        EXPECT_NE(p.mCloseReason.find("1008"), std::string::npos) << p.mCloseReason;
        int errors = 0;
        for (const json& e : p.mEvents) errors += e.value("ev", "") == "error";
        // At 10 error replies a second, answering every refused message would soon pass this
        // bound. 60 leaves room for an initial burst and a slow run.
        EXPECT_LE(errors, 60) << "one reply per refused message";
    }
    // A client that is briefly over the rate is answered and stays.
    Peer& p = Connected();
    for (int i = 0; i < 150; ++i) p.Send({{"op", "ping"}});
    EXPECT_EQ(Expect(p, "error")["code"], "rate_limited");
    // At 50 messages a second, half a second makes room for about 25 more. The pongs still unread
    // from the burst carry no number, so ExpectServed passes over them.
    PumpFor(0.5);
    ExpectServed(p, 1);
}

TEST_F(HostileTest, OutOfDescriptorsTheAcceptorWaitsAndCarriesOn) {
    // Fill this process's descriptor table (the server runs in it) under a lowered limit, with one
    // connection waiting in the listen queue that the server cannot take. The member already in
    // is served throughout.
    auto peers = Room(2, "already-in");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // The new limit has to lie above every descriptor already open, so the highest one is looked
    // up first.
    int highest = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d)) highest = std::max(highest, std::atoi(e->d_name));
        closedir(d);
    }
    rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(highest + 64);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> fillers;
    // open() hands out the lowest free number, so this fills the gaps as well as the new room and
    // ends when the table is full.
    for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) fillers.push_back(fd);
    ASSERT_FALSE(fillers.empty());
    // Exactly one is given back, for the client's end of the new connection. The server's end then
    // has none left, and accepting fails while the connection stays queued.
    close(fillers.back());
    fillers.pop_back();
    mPeers.push_back(std::make_unique<Peer>(mIo, mPort)); // takes the one free descriptor
    Peer& waiting = *mPeers.back();
    PumpFor(0.5);
    peers[0]->Send({{"op", "call"}, {"name", "During"}});
    EXPECT_EQ(Expect(*peers[1], "call")["name"], "During");
    PumpFor(0.5);
    // The descriptors and the old limit come back before the checks below, since the server needs
    // a free descriptor to take the waiting connection.
    for (int fd : fillers) close(fd);
    setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_TRUE(Pump([&] { return waiting.mOpen; })) << "the waiting connection was never taken";
    double backoffs = Metric("tollaro_accept_backoffs_total");
    EXPECT_GT(backoffs, 0);
    // The table stays full for roughly a second, so about 10 attempts are expected. 30 allows for
    // a slow machine, while a loop without a wait would go far beyond it.
    EXPECT_LE(backoffs, 30) << "about one attempt per 100 ms, not a spin";
}

// What a member that stops reading has not read, the kernel's buffers included, counts against the
// send-queue limits.
class SlowReaderTest : public Harness {
protected:
    // Only the two send-queue limits, 64 KiB and 1 s, are meant to act. The rate, string and ping
    // limits are raised so that none of them stops the host or drops the reader first.
    void SetUp() override {
        auto c = TestConfig();
        c.mSendQueueBytes = 64 * 1024;
        c.mSendQueueMaxAgeMs = 1000;
        c.mMaxFrameBytes = 64 * 1024;
        c.mMaxStringLength = 16 * 1024;
        c.mRatePerSecond = 100000;
        c.mRateBurst = 100000;
        c.mPingTimeoutMs = 60000; // only the send queue may drop the reader
        StartServer(c);
        mHost = &Connected();
        Create(*mHost, "reader", 2);
        mReader = &Connected("TollaroSkin_v1.0_RC", "", 4096);
        JoinByName(*mReader, "reader");
        // Read here so that the reader is known to be in the room before a test begins to send.
        Expect(*mHost, "playerEntered");
    }
    // Sends calls of `bytes` to the reader, `perSecond` of them, each one on the wire before the
    // next, until the server drops the reader (or `limit` calls); how many were sent.
    int SendUntilDropped(std::size_t bytes, int perSecond, int limit) {
        const std::string pad(bytes, 'z');
        int sent = 0;
        // Looks for the event without taking it, so that the test can still read the cause from
        // it.
        while (sent < limit && !HasUnread(*mHost, "playerLeft")) {
            mHost->Send({{"op", "call"}, {"name", "Fill"}, {"params", {pad}}, {"target", "others"}});
            ++sent;
            // Waiting for the host's own queue to empty makes the count mean calls that have left
            // the host, not calls piled up in the client.
            Pump([&] { return mHost->Client().QueuedBytes() == 0; });
            PumpFor(1.0 / perSecond);
        }
        // The drop may be noticed just after the last call, so allow it up to 3 s more.
        Pump([&] { return HasUnread(*mHost, "playerLeft"); }, 3);
        return sent;
    }
    Peer* mHost = nullptr;
    Peer* mReader = nullptr;
};

TEST_F(SlowReaderTest, DroppedWithinTheByteLimitAfterReadingFast) {
    // Reading 4 MB at full speed first lets the kernel grow its buffers for this socket.
    const std::string pad(8 * 1024, 'z');
    auto received = [&] {
        int calls = 0;
        for (const json& e : mReader->mEvents) calls += e.value("ev", "") == "call";
        return calls;
    };
    // 128 rounds of four 8 KiB calls make 4 MiB. Each round waits until all has arrived, so at
    // most about 32 KiB is under way and the warm-up stays below the 64 KiB limit.
    for (int round = 1; round <= 128; ++round) {
        for (int i = 0; i < 4; ++i) mHost->Send({{"op", "call"}, {"name", "Warm"}, {"params", {pad}}, {"target", "others"}});
        ASSERT_TRUE(Pump([&] { return received() == round * 4; }));
    }
    mReader->Client().PauseReading(true);
    int sent = SendUntilDropped(8 * 1024, 1000, 1000);
    EXPECT_EQ(Expect(*mHost, "playerLeft")["cause"], "slow_consumer");
    // 1 MiB is 128 calls, which at the pace asked for takes about 0.13 s. That is long before the
    // age limit of 1 s, so the drop has to come from the byte limit, whatever the kernel's buffers
    // could still take.
    EXPECT_LT(sent * 8 * 1024, 1024 * 1024) << "sent " << sent << " calls of 8 KiB before the reader was dropped";
}

TEST_F(SlowReaderTest, DroppedWithinTheAgeLimitWhenTheKernelStillTakesItAll) {
    mReader->Client().PauseReading(true);
    // 4 KiB a second: the kernel's buffers would take that for many seconds.
    int sent = SendUntilDropped(200, 20, 200);
    // All 200 calls together carry 40000 bytes of padding, less than the 64 KiB limit, so it is
    // the age of the unread data that ends this connection.
    EXPECT_EQ(Expect(*mHost, "playerLeft")["cause"], "slow_consumer");
    EXPECT_LT(sent, 200) << "not dropped in 10 s with a 1 s age limit";
}

} // namespace
