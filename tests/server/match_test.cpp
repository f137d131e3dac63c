// A started match on the relay: values it draws, seats fixed, a master replaced by vote, members
// suspended when their socket goes and their devices coming back. Hostile members send what
// server/PROTOCOL.md lets them send, and more.
#include "Harness.h"

#include <chrono>
#include <set>
#include <thread>

using namespace harness;

namespace {

class MatchTest : public Harness {
protected:
    struct Seat {
        Peer* mPeer = nullptr;
        int mActor = 0;
        std::string mToken;
    };
    void SetUp() override {}
    void Start(int graceSeconds = 90, int logCalls = 20000, int sendQueueBytes = 256 * 1024) {
        server::Config c = TestConfig();
        c.mSendQueueBytes = sendQueueBytes;
        c.mRatePerSecond = 1e6;
        c.mRateBurst = 1 << 20;
        c.mRejoinGraceSeconds = graceSeconds;
        c.mRoomLogCalls = logCalls;
        StartServer(c);
    }
    // `n` members of room `name`; the first is the master. Their playerEntered events are read.
    std::vector<Seat> Seats(int n, const std::string& name) {
        std::vector<Seat> seats;
        for (int i = 0; i < n; ++i) {
            Peer& p = Connected();
            json joined = i == 0 ? Create(p, name, n) : JoinByName(p, name);
            seats.push_back({&p, joined.value("actor", 0), joined.value("rejoinToken", "")});
        }
        for (int i = 0; i < n; ++i)
            for (int k = i + 1; k < n; ++k) Expect(*seats[static_cast<std::size_t>(i)].mPeer, "playerEntered");
        return seats;
    }
    // The master starts the match; every member reads the room's closing and the start call.
    void StartMatch(std::vector<Seat>& seats) {
        seats[0].mPeer->Send({{"op", "call"}, {"name", "StartMatch"}, {"params", json::array()}, {"start", true}});
        for (Seat& s : seats) {
            EXPECT_FALSE(Expect(*s.mPeer, "roomChanged").value("isOpen", true));
            EXPECT_TRUE(Expect(*s.mPeer, "call").value("start", false));
        }
    }
    static json Call(const std::string& name, json params, json target = "all") {
        return {{"op", "call"}, {"name", name}, {"params", std::move(params)}, {"target", std::move(target)}};
    }
    // The names and first parameters of the calls `p` receives until `last` (a call name) arrives.
    std::vector<std::string> CallsUntil(Peer& p, const std::string& last) {
        std::vector<std::string> out;
        for (;;) {
            json c = Expect(p, "call");
            if (c.empty()) return out;
            std::string text = c.value("name", "");
            if (!c["params"].empty()) text += ":" + c["params"][0].dump();
            out.push_back(text);
            if (c.value("name", "") == last) return out;
        }
    }
    json Rejoin(Peer& p, const std::string& room, int actor, const std::string& token, std::uint64_t seq) {
        p.Send({{"op", "rejoin"}, {"room", room}, {"actor", actor}, {"token", token}, {"seq", seq}});
        int index = -1;
        Pump([&] { return (index = p.FindUnread("rejoined")) >= 0 || p.FindUnread("rejoinFailed") >= 0; });
        return Expect(p, index >= 0 ? "rejoined" : "rejoinFailed");
    }
};

TEST_F(MatchTest, TheRelayDrawsTheValueAndNoMemberCanSupplyOne) {
    Start();
    auto seats = Seats(3, "draws");
    Peer& honest = *seats[0].mPeer;
    Peer& hostile = *seats[1].mPeer;
    std::set<std::string> seen;
    for (int k = 0; k < 20; ++k) {
        json roll = Call("OnRollDice", json::array());
        roll["draw"] = true;
        hostile.Send(roll);
        std::string first;
        for (Seat& s : seats) {
            json c = Expect(*s.mPeer, "call");
            std::string rand = c.value("rand", "");
            ASSERT_EQ(rand.size(), 16u) << c.dump();
            EXPECT_EQ(rand.find_first_not_of("0123456789abcdef"), std::string::npos);
            if (first.empty()) first = rand;
            EXPECT_EQ(rand, first) << "every member, the sender too, gets the same value";
        }
        seen.insert(first);
    }
    EXPECT_EQ(seen.size(), 20u) << "a fresh value for every call";

    // What a modified client might try; each is refused, relayed to nobody, and play goes on.
    struct Case { json mFields; const char* mCode; };
    const Case cases[] = {
        {{{"rand", "0000000000000001"}}, "bad_request"},
        {{{"rand", "0000000000000001"}, {"draw", true}}, "bad_request"},
        {{{"draw", true}, {"target", "others"}}, "bad_request"},
        {{{"draw", true}, {"target", 1}}, "bad_request"},
        {{{"draw", "yes"}}, "bad_request"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mFields.dump());
        json forged = Call("OnRollDice", json::array({6, 6}));
        for (auto it = c.mFields.begin(); it != c.mFields.end(); ++it) forged[it.key()] = it.value();
        hostile.Send(forged);
        json e = Expect(hostile, "error");
        EXPECT_EQ(e.value("code", ""), c.mCode);
    }
    hostile.Send(Call("OnEndTurn", json::array({false, false})));
    for (Seat& s : seats) EXPECT_EQ(CallsUntil(*s.mPeer, "OnEndTurn"), std::vector<std::string>{"OnEndTurn:false"});
    EXPECT_FALSE(HasUnread(honest, "call"));
    EXPECT_GE(Metric("tollaro_rejected_total{reason=\"forged_rand\"}"), 2);
}

// From the start call on every call carries the match's clock, the server's: the same for every
// member, counted from the start, never from what a member wrote in its request.
TEST_F(MatchTest, EveryCallOfAStartedMatchCarriesTheMatchsClock) {
    Start();
    auto seats = Seats(2, "clock");
    Peer& hostile = *seats[1].mPeer;
    hostile.Send(Call("SharePlayerInfo", json::array({"Ann"})));
    for (Seat& s : seats) EXPECT_FALSE(Expect(*s.mPeer, "call").contains("t")) << "no clock before the start";
    seats[0].mPeer->Send({{"op", "call"}, {"name", "StartMatch"}, {"params", json::array()}, {"start", true}});
    for (Seat& s : seats) {
        Expect(*s.mPeer, "roomChanged");
        EXPECT_EQ(Expect(*s.mPeer, "call").value("t", -1), 0);
    }
    std::int64_t last = 0;
    for (int k = 0; k < 3; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        json forged = Call("OnTimeOut", json::array({true, true, 0}));
        forged["t"] = 999999; // a member's own reading is ignored
        hostile.Send(forged);
        std::int64_t seen = -1;
        for (Seat& s : seats) {
            const json c = Expect(*s.mPeer, "call");
            ASSERT_TRUE(c.contains("t")) << c.dump();
            const std::int64_t t = c["t"].get<std::int64_t>();
            if (seen < 0) seen = t;
            EXPECT_EQ(t, seen) << "the same reading for every member";
        }
        EXPECT_GE(seen, last + 30);
        EXPECT_LT(seen, 60000);
        last = seen;
    }
}

TEST_F(MatchTest, TheMastersStartFixesTheSeatsAndClosesTheRoom) {
    Start();
    auto seats = Seats(3, "seats");
    Peer& hostile = *seats[2].mPeer;
    json early = Call("StartMatch", json::array());
    early["start"] = true;
    hostile.Send(early);
    EXPECT_EQ(Expect(hostile, "error").value("code", ""), "not_master");
    // Before the start a member chooses its seat freely.
    hostile.Send({{"op", "setProp"}, {"key", "PlayerID"}, {"value", 2}});
    for (Seat& s : seats) EXPECT_EQ(Expect(*s.mPeer, "propChanged").value("value", -1), 2);

    StartMatch(seats);
    json again = Call("StartMatch", json::array());
    again["start"] = true;
    seats[0].mPeer->Send(again);
    EXPECT_EQ(Expect(*seats[0].mPeer, "error").value("code", ""), "match_started");
    hostile.Send({{"op", "setProp"}, {"key", "PlayerID"}, {"value", 0}});
    EXPECT_EQ(Expect(hostile, "error").value("code", ""), "seat_fixed");
    hostile.Send({{"op", "setProp"}, {"key", "Name"}, {"value", "Ann"}}); // other properties still change
    for (Seat& s : seats) {
        json p = Expect(*s.mPeer, "propChanged");
        EXPECT_EQ(p.value("key", ""), "Name") << "the seat change reached nobody";
    }
    Peer& late = Connected();
    late.Send({{"op", "joinRoom"}, {"name", "seats"}});
    EXPECT_EQ(Expect(late, "joinRoomFailed").value("code", ""), "room_closed");
    EXPECT_GE(Metric("tollaro_rejected_total{reason=\"seat_fixed\"}"), 1);
}

TEST_F(MatchTest, ALostMemberIsSuspendedAndComesBackToTheCallsItMissed) {
    Start();
    auto seats = Seats(3, "back");
    StartMatch(seats);
    Peer& a = *seats[0].mPeer;
    Peer& c = *seats[2].mPeer;
    a.Send(Call("OnBid", json::array({1})));
    json seen = Expect(*seats[1].mPeer, "call"); // the last call member 2 played before it went
    for (Peer* p : {&a, &c}) Expect(*p, "call");
    const std::uint64_t lastSeq = seen.value("seq", std::uint64_t{0});

    seats[1].mPeer->Client().Close();
    for (Peer* p : {&a, &c}) {
        json s = Expect(*p, "memberSuspended");
        EXPECT_EQ(s.value("actor", 0), 2);
        EXPECT_EQ(s.value("graceSeconds", 0), 90);
    }
    EXPECT_FALSE(HasUnread(a, "playerLeft"));
    // Missed: calls to all, one to it alone, one to the others of a sender, one to someone else.
    a.Send(Call("OnBid", json::array({2})));
    c.Send(Call("OnBid", json::array({3}), 2));
    c.Send(Call("OnBid", json::array({4}), "others"));
    a.Send(Call("OnBid", json::array({5}), 3));
    json roll = Call("OnRollDice", json::array());
    roll["draw"] = true;
    c.Send(roll);
    EXPECT_EQ(CallsUntil(a, "OnRollDice"), (std::vector<std::string>{"OnBid:2", "OnBid:4", "OnRollDice"}));

    // Wrong tokens first: nothing changes for anyone.
    Peer& back = Connected();
    struct Case { int mActor; std::string mToken; const char* mCode; };
    const Case refused[] = {
        {2, std::string(32, '0'), "bad_token"},
        {2, seats[0].mToken, "bad_token"}, // another member's token
        {1, seats[1].mToken, "bad_token"},
        {9, seats[1].mToken, "bad_token"},
        {2, "not hex", "bad_token"},
    };
    for (const Case& r : refused) {
        SCOPED_TRACE(r.mToken);
        EXPECT_EQ(Rejoin(back, "back", r.mActor, r.mToken, lastSeq).value("code", ""), r.mCode);
    }
    EXPECT_EQ(Rejoin(back, "nowhere", 2, seats[1].mToken, lastSeq).value("code", ""), "not_found");
    EXPECT_FALSE(HasUnread(a, "memberResumed"));

    json rejoined = Rejoin(back, "back", 2, seats[1].mToken, lastSeq);
    ASSERT_EQ(rejoined.value("ev", ""), "rejoined") << rejoined.dump();
    EXPECT_EQ(rejoined.value("actor", 0), 2);
    EXPECT_TRUE(rejoined.value("started", false));
    EXPECT_FALSE(rejoined.contains("rejoinToken")) << "the token is handed once, at the join";
    // Exactly the calls after its last one that were meant for it, in order, with their numbers.
    EXPECT_EQ(CallsUntil(back, "OnRollDice"), (std::vector<std::string>{"OnBid:2", "OnBid:3", "OnBid:4", "OnRollDice"}));
    EXPECT_FALSE(HasUnread(back, "call"));
    for (Peer* p : {&a, &c}) EXPECT_EQ(Expect(*p, "memberResumed").value("actor", 0), 2);
    // And it is a member again: live calls reach it after the missed ones.
    c.Send(Call("OnEndTurn", json::array({false, false})));
    for (Peer* p : {&back, &a, &c}) EXPECT_EQ(CallsUntil(*p, "OnEndTurn").back(), "OnEndTurn:false");
    EXPECT_EQ(Metric("tollaro_rejoins_total"), 1);

    // A device rebuilt from nothing asks for everything from the start.
    back.Client().Close();
    for (Peer* p : {&a, &c}) Expect(*p, "memberSuspended");
    Peer& rebuilt = Connected();
    ASSERT_EQ(Rejoin(rebuilt, "back", 2, seats[1].mToken, 0).value("ev", ""), "rejoined");
    auto all = CallsUntil(rebuilt, "OnEndTurn");
    EXPECT_EQ(all, (std::vector<std::string>{"StartMatch", "OnBid:1", "OnBid:2", "OnBid:3", "OnBid:4", "OnRollDice", "OnEndTurn:false"}));
}

TEST_F(MatchTest, TheGraceEndsInTheDepartureAndAnOverflowingLogRefusesRejoins) {
    Start(1, 4);
    auto seats = Seats(3, "grace");
    StartMatch(seats); // one call in the log
    Peer& a = *seats[0].mPeer;
    seats[2].mPeer->Client().Close();
    Expect(a, "memberSuspended");
    json left = Expect(a, "playerLeft", 10);
    EXPECT_EQ(left.value("actor", 0), 3);
    EXPECT_EQ(left.value("cause", ""), "closed");
    Peer& late = Connected();
    EXPECT_EQ(Rejoin(late, "grace", 3, seats[2].mToken, 0).value("code", ""), "bad_token") << "the seat is gone";

    // Past the log's bound (4 calls) no device can be caught up: rejoins are refused, and a
    // socket lost from here is an ordinary departure.
    for (int k = 0; k < 4; ++k) a.Send(Call("OnBid", json::array({k})));
    for (int k = 0; k < 4; ++k) Expect(*seats[1].mPeer, "call");
    Peer& twin = Connected();
    json refused = Rejoin(twin, "grace", 2, seats[1].mToken, 0);
    EXPECT_EQ(refused.value("code", ""), "log_overflow");
    EXPECT_FALSE(seats[1].mPeer->mClosed) << "the refusal leaves the member where it was";
    seats[1].mPeer->Client().Close();
    EXPECT_EQ(Expect(a, "playerLeft").value("actor", 0), 2);
    EXPECT_FALSE(HasUnread(a, "memberSuspended"));
}

TEST_F(MatchTest, AMasterThatStopsIsVotedOutAndALostMasterHandsOverAtOnce) {
    Start();
    auto seats = Seats(4, "votes");
    StartMatch(seats);
    Peer& b = *seats[1].mPeer;
    Peer& c = *seats[2].mPeer;
    Peer& d = *seats[3].mPeer;
    seats[0].mPeer->Send({{"op", "voteMaster"}, {"master", 1}});
    EXPECT_EQ(Expect(*seats[0].mPeer, "error").value("code", ""), "bad_request");
    b.Send({{"op", "voteMaster"}, {"master", 3}});
    EXPECT_EQ(Expect(b, "error").value("code", ""), "not_master");
    b.Send({{"op", "voteMaster"}, {"master", 1}});
    for (Seat& s : seats) {
        json v = Expect(*s.mPeer, "masterVote");
        EXPECT_EQ(v.value("votes", 0), 1);
        EXPECT_EQ(v.value("needed", 0), 2);
    }
    b.Send({{"op", "voteMaster"}, {"master", 1}}); // the same member twice is one vote
    for (Seat& s : seats) EXPECT_EQ(Expect(*s.mPeer, "masterVote").value("votes", 0), 1);
    EXPECT_FALSE(HasUnread(b, "masterChanged"));
    c.Send({{"op", "voteMaster"}, {"master", 1}});
    for (Seat& s : seats) EXPECT_EQ(Expect(*s.mPeer, "masterChanged").value("actor", 0), 2);
    c.Send(Call("OnTimeOut", json::array()));
    EXPECT_FALSE(Expect(d, "call").value("fromMaster", true));
    b.Send(Call("OnTimeOut", json::array()));
    EXPECT_TRUE(Expect(d, "call").value("fromMaster", false));

    // The new master's connection goes: the role moves on at once, skipping seats that wait.
    d.Client().Close();
    for (Peer* p : {seats[0].mPeer, &b, &c}) Expect(*p, "memberSuspended");
    b.Client().Close();
    for (Peer* p : {seats[0].mPeer, &c}) {
        Expect(*p, "memberSuspended");
        EXPECT_EQ(Expect(*p, "masterChanged").value("actor", 0), 3);
    }
    // Back, the old master is an ordinary member.
    Peer& again = Connected();
    json rejoined = Rejoin(again, "votes", 2, seats[1].mToken, 0);
    EXPECT_EQ(rejoined.value("master", 0), 3);
    for (const json& m : rejoined["members"]) EXPECT_EQ(m.value("suspended", false), m.value("actor", 0) == 4) << m.dump();
}

TEST_F(MatchTest, ARejoinOfAConnectedSeatTakesItOver) {
    Start();
    auto seats = Seats(2, "twin");
    StartMatch(seats);
    Peer& fresh = Connected();
    ASSERT_EQ(Rejoin(fresh, "twin", 2, seats[1].mToken, 0).value("ev", ""), "rejoined");
    EXPECT_EQ(Expect(*seats[1].mPeer, "disconnected").value("cause", ""), "replaced");
    ASSERT_TRUE(Pump([&] { return seats[1].mPeer->mClosed; }));
    EXPECT_FALSE(HasUnread(*seats[0].mPeer, "playerLeft"));
    seats[0].mPeer->Send(Call("OnBid", json::array({7})));
    EXPECT_EQ(CallsUntil(fresh, "OnBid"), (std::vector<std::string>{"StartMatch", "OnBid:7"}));
}

// A log far larger than a connection's send queue goes out a slice at a time, as fast as the
// member reads it, and calls relayed while it does come after it, in their order. A device with
// little memory that is busy for a moment before it reads is caught up like one that reads at once.
TEST_F(MatchTest, ALongLogIsCaughtUpInOrderWithoutFillingTheQueue) {
    Start(90, 20000, 16 * 1024);
    const struct Case { const char* mWhat; int mReceiveBuffer; double mBusySeconds; } cases[] = {
        {"reads at once", 0, 0},
        {"little memory, busy first", 4096, 1.2}, // longer than a pass of the server's sweep
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        const std::string room = "long-" + std::to_string(&c - cases);
        auto seats = Seats(2, room);
        StartMatch(seats);
        Peer& a = *seats[0].mPeer;
        seats[1].mPeer->Client().Close();
        Expect(a, "memberSuspended");
        const std::string pad(60, 'x');
        for (int k = 0; k < 600; k += 50) { // in steps its own queue takes
            for (int i = k; i < k + 50; ++i) a.Send(Call("OnChat", json::array({i, pad})));
            for (int i = k; i < k + 50; ++i) Expect(a, "call");
        }
        Peer& back = Connected("TollaroSkin_v1.0_RC", "", c.mReceiveBuffer);
        back.Client().PauseReading(c.mBusySeconds > 0);
        back.Send({{"op", "rejoin"}, {"room", room}, {"actor", 2}, {"token", seats[1].mToken}, {"seq", 0}});
        a.Send(Call("OnChat", json::array({600, pad}))); // live, while the replay is under way
        PumpFor(c.mBusySeconds);
        back.Client().PauseReading(false);
        std::vector<int> got;
        for (int k = 0; k <= 601 && !back.mClosed; ++k) {
            json call = Expect(back, "call");
            if (call.empty()) break;
            if (call.value("name", "") == "OnChat") got.push_back(call["params"][0].get<int>());
        }
        ASSERT_EQ(got.size(), 601u) << "closed: " << back.mClosed;
        for (int k = 0; k <= 600; ++k) EXPECT_EQ(got[static_cast<std::size_t>(k)], k);
        EXPECT_FALSE(back.mClosed);
    }
}

} // namespace
