// The app killed mid-match and started again: the title offers the way back while the relay holds
// the seat, and the device rebuilds the match from the room's whole log, headless, then plays on
// in step with the others.
#include "RoomFixture.h"

#include "online/MatchReturn.h"
#include "online/RoomClient.h"
#include "rules/GameManager.h"
#include "sim/OnlineRunner.h"

#include "match/MatchState.h"

#include <algorithm>

namespace {

using Quarn::Vexil::Tollaro::MatchState;

class ReturnTest : public RoomFixture {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) AddDevice(7).SetClock([this] { return mTime; });
        Meet(3);
        ASSERT_TRUE(RunUntil([&] { return AllStarted(); }, 30));
        mAutoplay = true;
    }
    // Device k's app is killed; it starts again `down` seconds later on a new connection.
    void Kill(int k, double down) {
        platform::RoomService& fresh = mHub.AddDevice();
        mHub.Drop(Rooms(k));
        Dev(k).Restart(fresh);
        Dev(k).mRestartAt = mTime + down;
        Run(down);
        Dev(k).mRestartAt = -1;
    }
    bool Live(int k) { return !Dev(k).Game().IsPreGame() && !Dev(k).Room().IsCatchingUp() && !Dev(k).Rebuilding(); }
    // Back through the title, rebuilt, and in step with the others a minute on.
    void ReturnAndPlayOn(int k) {
        EXPECT_TRUE(Dev(k).mPlatform.mKit.IsActiveInHierarchy(Dev(k).mPlatform.mKit.Find("Title/ReturnButton")));
        ASSERT_TRUE(Dev(k).PressReturn());
        ASSERT_TRUE(RunUntil([&] { return Live(k); }, 60)) << "caught up " << Dev(k).Room().IsCatchingUp();
        EXPECT_EQ(Dev(k).mRebuildMismatch, "");
        EXPECT_FALSE(Dev(k).mPages.Has("OnLostConnection"));
        EXPECT_TRUE(Dev(k).mPages.Has("HideReconnecting"));
        const std::size_t at = Dev(k).mCalls.size();
        Run(60);
        EXPECT_GT(Dev(k).mCalls.size(), at + 5) << "it plays on";
        ExpectInStep();
        for (int d = 0; d < Count(); ++d) EXPECT_EQ(Dev(d).Room().DesyncCount(), 0) << d;
        // The kept way back is still the seat's while the match goes on.
        EXPECT_TRUE(MatchReturn::Load(Dev(k).mPlatform.mCredentials).has_value());
    }
    // Each situation in turn, the device in it killed (or only its connection lost) and back.
    void Situations(bool killed);
};

// The situations a player is most likely to be in when the app goes (or only its connection
// does): its own turn, another seat's auction, an offer to it waiting for its answer.
TEST_F(ReturnTest, BackFromTheLogInEverySituation) { Situations(true); }
TEST_F(ReturnTest, BackAfterALostConnectionInEverySituation) { Situations(false); }

void ReturnTest::Situations(bool killed) {
    struct Case {
        const char* mName;
        std::function<bool(sim::OnlineDevice&)> mWhen;
    };
    const std::vector<Case> cases = {
        {"its own turn", [](sim::OnlineDevice& d) { return d.Game().GetActiveID() == d.Game().GetLocalID() && d.Game().TurnsStarted() > 12; }},
        {"another seat's auction",
         [](sim::OnlineDevice& d) {
             const MatchState s = d.Game().CaptureState();
             return s.mAuction.mOpen && s.mTurn.mActive != d.Game().GetLocalID();
         }},
        {"an offer to it open",
         [](sim::OnlineDevice& d) {
             const MatchState s = d.Game().CaptureState();
             return s.mTrade.mOpen && s.mTrade.mDecider == d.Game().GetLocalID();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mName) + (killed ? ", the app killed" : ", the connection lost"));
        int k = -1;
        ASSERT_TRUE(RunUntil(
            [&] {
                for (int d = 1; d < Count() && k < 0; ++d)
                    if (!Dev(d).Game().IsMatchOver() && !Dev(d).Gone() && c.mWhen(Dev(d))) k = d;
                return k >= 0;
            },
            1200))
            << "the situation never came";
        if (killed) {
            Kill(k, 5);
            ReturnAndPlayOn(k);
        } else {
            // Within one run: back to the seat on its own, the missed calls caught up headless.
            const int before = Dev(k).Room().Rejoins();
            mHub.Drop(Rooms(k));
            ASSERT_TRUE(RunUntil([&] { return Dev(k).Room().Rejoins() > before && !Dev(k).Room().IsCatchingUp(); }, 60));
            Run(60);
            ExpectInStep();
            EXPECT_FALSE(Dev(k).mPages.Has("OnLostConnection"));
        }
        if (::testing::Test::HasFatalFailure() || Dev(0).Game().IsMatchOver()) return;
    }
}

// The master killed: the role moves on at once, and the app comes back as an ordinary member.
TEST_F(ReturnTest, TheMasterKilledComesBackAsAMember) {
    Run(20);
    ASSERT_TRUE(Dev(0).Room().IsMasterClient());
    Kill(0, 10);
    EXPECT_TRUE(Dev(1).Room().IsMasterClient() || Dev(2).Room().IsMasterClient());
    ReturnAndPlayOn(0);
    EXPECT_FALSE(Dev(0).Room().IsMasterClient());
}

// The connection lost again halfway through the rebuild: the device takes its seat once more from
// the last call it had, and finishes the rebuild in step.
TEST_F(ReturnTest, ARebuildInterruptedGoesOnFromWhereItWas) {
    Run(120);
    Kill(1, 3);
    const std::size_t before = Dev(1).mCalls.size();
    ASSERT_GT(before, 40u);
    ASSERT_TRUE(Dev(1).PressReturn());
    ASSERT_TRUE(RunUntil([&] { return Dev(1).Room().IsCatchingUp() && !Dev(1).Game().IsPreGame(); }, 20));
    ASSERT_TRUE(Dev(1).Rebuilding());
    mHub.Drop(Rooms(1));
    EXPECT_FALSE(Dev(1).Room().IsCatchingUp()) << "the waits for the seat run on the normal clock";
    ASSERT_TRUE(RunUntil([&] { return Live(1); }, 60));
    EXPECT_EQ(Dev(1).mRebuildMismatch, "");
    EXPECT_GE(Dev(1).Room().Rejoins(), 2);
    Run(30);
    ExpectInStep();
    EXPECT_GT(Dev(1).mCalls.size(), before);
}

// Past the grace the seat is gone: the title no longer offers the way back, and the record goes.
TEST_F(ReturnTest, PastTheGraceTheTitleOffersNothing) {
    Run(10);
    Kill(2, RoomClient::kRejoinGraceSeconds + 5);
    EXPECT_FALSE(Dev(2).PressReturn());
    EXPECT_FALSE(Dev(2).Game().CanReturnToOnlineMatch());
    EXPECT_FALSE(MatchReturn::Load(Dev(2).mPlatform.mCredentials).has_value());
    // The others put the seat out, once.
    ASSERT_TRUE(RunUntil([&] { return Dev(0).Game().GetPlayer(2).mIsBankrupt; }, 30));
}

// A record whose token the relay does not know (the room gave the seat up, or it was tampered
// with) is refused cleanly: the notice, no match, and the record is forgotten.
TEST_F(ReturnTest, ARefusedTokenEndsTheWayBack) {
    Run(10);
    Kill(1, 2);
    auto kept = MatchReturn::Load(Dev(1).mPlatform.mCredentials);
    ASSERT_TRUE(kept);
    kept->mTicket.mToken = std::string(32, '0');
    ASSERT_TRUE(kept->Save(Dev(1).mPlatform.mCredentials));
    ASSERT_TRUE(Dev(1).PressReturn());
    ASSERT_TRUE(RunUntil([&] { return Dev(1).mPages.Has("OnLostConnection"); }, 20));
    EXPECT_TRUE(Dev(1).Game().IsPreGame());
    EXPECT_FALSE(Dev(1).Room().IsCatchingUp());
    EXPECT_FALSE(MatchReturn::Load(Dev(1).mPlatform.mCredentials).has_value());
    EXPECT_EQ(Dev(1).mPlatform.mLoop.TimeScale(), 1.0);
}

// Leaving on purpose, and the match's end, take the way back away.
TEST_F(ReturnTest, NoWayBackAfterLeavingOnPurpose) {
    Run(10);
    EXPECT_TRUE(MatchReturn::Load(Dev(1).mPlatform.mCredentials).has_value());
    Dev(1).Game().DisconnectFromRoom();
    EXPECT_FALSE(MatchReturn::Load(Dev(1).mPlatform.mCredentials).has_value());
}

TEST(MatchReturnRecord, ReadsBackWhatItWroteAndRefusesDamage) {
    MatchReturn r;
    r.mTicket = {"9173", 3, "5f0c2e9b7a14d3c88e61b0f2a9d47c13", 212};
    r.mVersion = "v1";
    r.mPlayers = 4;
    r.mSeat = 2;
    r.mSeatOfActor = {{1, 0}, {2, 1}, {3, 2}};
    r.mStandIns = {3};
    r.mNames = {"Ann", "Bo", "Cy", "Guest"};
    r.mSavedAt = 1700000000.5;
    const auto back = MatchReturn::FromText(r.ToText());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ToText(), r.ToText());
    std::string text = r.ToText();
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"\"seat\":2", "\"seat\":4"},                   // a seat the match has not
             {"\"actor\":3", "\"actor\":0"},                 // no member
             {"5f0c2e9b7a14d3c88e61b0f2a9d47c13", "5f0c"},   // not a token
             {"\"players\":4", "\"players\":9"},             // more seats than a board
             {"[3,2]", "[3,7]"},                             // a member on no seat
             {"\"savedAt\":1700000000.5", "\"savedAt\":\"x\""}, // no time
         }) {
        std::string damaged = text;
        const std::size_t at = damaged.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        damaged.replace(at, from.size(), to);
        EXPECT_FALSE(MatchReturn::FromText(damaged)) << to;
    }
    EXPECT_FALSE(MatchReturn::FromText(text.substr(0, text.size() / 2)));
}

// The simulator's fault runs with restarts and losses past the grace: every restarted device
// rebuilds the same match and plays on, and every state stays the same on every device.
TEST(FaultRunsWithRestarts, EveryRestartedDeviceRebuildsTheSameMatch) {
    int restarts = 0, returns = 0, longLosses = 0;
    for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        sim::OnlineOptions o;
        o.mDevices = 4;
        o.mSeed = seed;
        o.mMaxTurns = 150;
        o.mFaults = true;
        o.mDelayMax = 0.05;
        const sim::OnlineResult r = sim::RunOnlineMatch(o);
        EXPECT_TRUE(r.mEnded == "won" || r.mEnded == "turn-limit") << seed << ": " << r.mEnded << ": " << r.mError;
        restarts += r.mRestarts;
        returns += r.mReturns;
        longLosses += r.mLongLosses;
    }
    EXPECT_GT(restarts, 1);
    EXPECT_GE(returns, restarts - 1); // one may fall after its match's end
    EXPECT_GT(longLosses, 0);
}

} // namespace
