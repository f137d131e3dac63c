// The relayed call queue: every device plays the same calls in the same order; calls a device
// may not send, malformed ones and late ones are refused everywhere alike and never stall it.
#include "RoomFixture.h"

#include "match/CallText.h"
#include "online/RoomClient.h"
#include "rules/GameManager.h"
#include "rules/Board.h"
#include "rules/Piece.h"
#include "rules/Tile.h"
#include "rules/TimeController.h"
#include "sim/OnlineRunner.h"
#include "sim/Replay.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <set>
#include <string>

using namespace Quarn::Vexil::Tollaro;

namespace {

class QueueTest : public RoomFixture {
protected:
    // Two people in a match of two, the first turn begun on both.
    void StartTwo() {
        AddDevice();
        AddDevice();
        Meet(2);
        ASSERT_TRUE(RunUntil([&] { return AllStarted(); }, 30));
        Run(0.5);
    }
    bool Refused(int device, const std::string& call) { return Dev(device).Logged("Refused " + call); }
    // The seat's piece stands on the square on every device, as after a landing there.
    void PutOn(int seat, int square) {
        for (auto& d : mDevices) d->Game().GetPlayer(seat).mPiece->SetTileID(square);
    }
    std::size_t QueueSize(int device) { return Dev(device).Room().mCallQueue.size(); }
    // Seat 0's piece stands on the square on this device.
    bool OnSquare(int device, int square) { return Dev(device).Game().GetPlayer(0).mPiece->GetTileID() == square; }
    // Seat 0 rolls four (to the wage levy, which asks nothing of it) and the move plays out on
    // both devices: its turn may end.
    // The relay deals the dice: the hub is handed a value whose dice are the ones wanted.
    void DealNextRoll(int d1, int d2) {
        std::uint64_t v = 0;
        while (RoomClient::DiceOf(v) != std::make_pair(d1, d2)) ++v;
        mHub.QueueRand(v);
    }
    void RollToTheWageLevy() {
        DealNextRoll(1, 3);
        Dev(0).Room().SendAction(Calls::OnRollDice{1, 3, false});
        ASSERT_TRUE(RunUntil([&] { return OnSquare(0, 4) && OnSquare(1, 4); }, 10));
        Run(1);
    }
};

} // namespace

TEST_F(QueueTest, ARollPlaysFromTheQueueOnEveryDeviceTheRollerIncluded) {
    StartTwo();
    ASSERT_EQ(Dev(0).Game().GetActiveID(), 0);
    Dev(0).Room().SendAction(Calls::OnRollDice{4, 4, true});
    // Not played at the press: only when it comes back, with the dice of the relay's value.
    EXPECT_TRUE(Dev(0).mCalls.empty());
    ASSERT_TRUE(RunUntil([&] { return Dev(0).mCalls.size() == 1 && Dev(1).mCalls.size() == 1; }, 5));
    const std::string played = Dev(0).mCalls[0];
    EXPECT_EQ(Dev(1).mCalls[0], played);
    EXPECT_TRUE(Dev(1).Logged("EnqueueCall : " + played + "; QueueCount : 0"));
    Run(5);
    ExpectInStep();
    EXPECT_EQ(Dev(0).Game().GetPlayer(0).mPiece->GetTileID(), Dev(1).Game().GetPlayer(0).mPiece->GetTileID());
}

// A device may act only for its own seat; the master also for the seats it plays and for the
// few calls it sends about any seat.
TEST_F(QueueTest, CallsForAnotherDevicesSeatAreRefusedEverywhere) {
    StartTwo();
    const MatchState before = Dev(0).Game().CaptureState();
    struct Forged {
        const char* name;
        platform::CallParams params;
    };
    const Forged forged[] = {
        {"OnRollDice", {6, 6, true}},       // dice of its own, and seat 0 is active: device 1 is seat 1
        {"OnEndTurn", {false, false}},
        {"OnPayJail100Fine", {0}},
        {"OnMortgageCard", {1, 0}},
        {"OnDeclareBankruptcy", {0, false}},
    };
    for (const Forged& f : forged) Rooms(1).SendCall(f.name, f.params, platform::CallTarget::All());
    Run(1);
    EXPECT_TRUE(Dev(0).mCalls.empty());
    EXPECT_TRUE(Dev(1).mCalls.empty());
    for (int d = 0; d < 2; ++d) {
        EXPECT_TRUE(Refused(d, "OnRollDice,6,6,True")) << d;
        EXPECT_TRUE(Refused(d, "OnDeclareBankruptcy,0,False")) << d;
        EXPECT_EQ(QueueSize(d), 0u);
        EXPECT_EQ(Dev(d).Game().CaptureState(), before);
    }
    // The deck order is the master's alone.
    Rooms(1).SendCall("SendShuffleLists", {std::vector<int>{1, 0}, std::vector<int>{1, 0}}, platform::CallTarget::Others());
    Run(0.5);
    EXPECT_TRUE(Refused(0, "SendShuffleLists,1 0,1 0"));
    EXPECT_EQ(Dev(0).Game().CaptureState(), before);
    // The match goes on.
    mAutoplay = true;
    Run(60);
    EXPECT_GT(Dev(1).mCalls.size(), 10u);
    ExpectInStep();
}

// A second press that left before the first came back names a turn that is over by the time it
// plays: the sender's own copy is refused like everyone else's, or the devices would part.
TEST_F(QueueTest, ADoublePressedEndOfTurnEndsOneTurn) {
    StartTwo();
    RollToTheWageLevy();
    Dev(0).Room().SendAction(Calls::OnEndTurn{false, false});
    Dev(0).Room().SendAction(Calls::OnEndTurn{false, false});
    Run(1);
    for (int d = 0; d < 2; ++d) {
        EXPECT_EQ(Dev(d).mCalls.size(), 2u) << d;
        EXPECT_EQ(Dev(d).Game().GetActiveID(), 1) << d;
    }
    ExpectInStep();
}

// Calls a device may send for its own seat, but that no person could make where the match
// stands: each is refused alike on every device, changes nothing, and the match goes on in step.
TEST_F(QueueTest, CallsThatDoNotFitWhereTheTurnStandsAreRefusedAlikeEverywhere) {
    StartTwo();
    ASSERT_EQ(Dev(0).Game().GetActiveID(), 0);
    // Seat 1 holds a whole group of cities, so its building and mortgaging can fail only on
    // whose turn it is.
    std::map<int, std::vector<int>> groups;
    for (int id = 0; id < Dev(0).Game().NumberOfTiles(); ++id) {
        const Tile* tile = Dev(0).Game().mBoard->GetTile(id);
        if (tile && tile->mCard && tile->mTileType == Game::TileTypes::City) groups[static_cast<int>(tile->mGroup)].push_back(id);
    }
    ASSERT_FALSE(groups.empty());
    const std::vector<int> group = std::min_element(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
                                       return a.second.size() < b.second.size();
                                   })->second;
    for (int d = 0; d < 2; ++d) {
        for (int id : group) Dev(d).Game().mBoard->GetTile(id)->RestoreOwner(static_cast<Game::Owner>(1));
    }
    ASSERT_EQ(Dev(0).Game().CaptureState(), Dev(1).Game().CaptureState());
    ASSERT_EQ(Dev(0).Game().GetPlayer(0).mMoney, 1000);
    const std::string deed = std::to_string(group.front());
    struct Forged {
        const char* mWhat;
        int mDevice;
        std::string mCall;
        const char* mRefusal; // what each device logs
    };
    const Forged forged[] = {
        {"an end of turn before the roll (which would skip rent or tax)", 0, "OnEndTurn,False,False", "OnEndTurn refused: seat 0's roll"},
        {"a house built by a seat whose turn it is not", 1, "OnBuildHousesAndHotel," + deed + ",50,0,1,False,1", "OnBuildHousesAndHotel refused: it is not seat 1's turn"},
        {"a deed mortgaged by a seat whose turn it is not", 1, "OnMortgageCard," + deed + ",1", "OnMortgageCard refused: it is not seat 1's turn"},
        {"a trade offered by a seat whose turn it is not", 1, "OnLoadTrade,1,,0,0," + deed + ",0", "OnLoadTrade refused: it is not seat 1's turn"},
        {"an offer of 5,000 from a seat holding 1,000", 0, "OnLoadTrade,0," + deed + ",5000,1,,0", "seat 0 does not hold the money it offers"},
        {"an offer of more than any seat holds", 0, "OnLoadTrade,0," + deed + ",2147483647,1,,0", "seat 0 does not hold the money it offers"},
        {"and its acceptance", 1, "OnAcceptTrade," + deed + ",2147483647,0,,0,1", "OnAcceptTrade refused"},
    };
    auto expectRefused = [&](const Forged& f) {
        const MatchState before = Dev(0).Game().CaptureState();
        const Parsed<GameAction> call = ParseCallText(f.mCall);
        ASSERT_TRUE(call.Ok()) << f.mCall;
        const std::size_t played = Dev(0).mCalls.size();
        Dev(f.mDevice).Room().SendAction(*call.mValue);
        ASSERT_TRUE(RunUntil([&] { return Dev(0).mCalls.size() > played && Dev(1).mCalls.size() > played; }, 5)) << f.mWhat;
        Run(0.5);
        for (int d = 0; d < 2; ++d) {
            EXPECT_EQ(Dev(d).Game().CaptureState(), before) << f.mWhat << " on device " << d;
            EXPECT_TRUE(Dev(d).Logged(f.mRefusal)) << f.mWhat << " on device " << d;
        }
        ExpectInStep();
    };
    for (const Forged& f : forged) expectRefused(f);
    EXPECT_EQ(Dev(0).Game().GetPlayer(0).mMoney, 1000);
    EXPECT_EQ(Dev(1).Game().GetPlayer(1).mMoney, 1000);
    // One roll per turn: a second one, before the first is over or after, is refused.
    RollToTheWageLevy();
    expectRefused({"a second roll in one turn", 0, "OnRollDice,2,3,False", "OnRollDice refused: seat 0 has rolled this turn"});
    // The turn then ends as a person ends it.
    Dev(0).Room().SendAction(Calls::OnEndTurn{false, false});
    ASSERT_TRUE(RunUntil([&] { return Dev(0).Game().GetActiveID() == 1 && Dev(1).Game().GetActiveID() == 1; }, 5));
    ExpectInStep();
}

TEST_F(QueueTest, MalformedAndOutOfRangeCallsAreLoggedAndCompleted) {
    StartTwo();
    const MatchState before = Dev(0).Game().CaptureState();
    struct Bad {
        const char* name;
        platform::CallParams params;
        const char* text;
    };
    const Bad bad[] = {
        {"NoSuchCall", {1}, "NoSuchCall,1"},
        {"OnRollDice", {9, 1, false}, "OnRollDice,9,1,False"},          // dice of its own, one of 9
        {"OnBuySite", {77}, "OnBuySite,77"},                             // no square 77
        {"OnMortgageCard", {1, 8}, "OnMortgageCard,1,8"},                // no seat 8
        {"OnEndTurn", {std::string("True,True")}, "OnEndTurn,True,True"}, // a comma inside a field
        {"OnBid", {std::string("ten"), 0}, "OnBid,ten,0"},
        {"OnRollDice", {}, "OnRollDice"},
    };
    for (const Bad& b : bad) Rooms(0).SendCall(b.name, b.params, platform::CallTarget::All());
    Run(1);
    for (int d = 0; d < 2; ++d) {
        for (const Bad& b : bad) EXPECT_TRUE(Refused(d, b.text)) << b.text << " on device " << d;
        EXPECT_TRUE(Dev(d).mCalls.empty());
        EXPECT_EQ(QueueSize(d), 0u);
        EXPECT_EQ(Dev(d).Game().CaptureState(), before);
    }
    // A good call after them plays at once.
    Dev(0).Room().SendAction(Calls::OnRollDice{1, 2, false});
    ASSERT_TRUE(RunUntil([&] { return Dev(0).mCalls.size() == 1 && Dev(1).mCalls.size() == 1; }, 5));
    ExpectInStep();
}

TEST_F(QueueTest, ACallForAMatchThatHasEndedChangesNothing) {
    StartTwo();
    for (int d = 0; d < 2; ++d) {
        GameManager& g = Dev(d).Game();
        g.GetPlayer(1).mIsBankrupt = true;
        g.OnGameEnded();
    }
    const MatchState before = Dev(1).Game().CaptureState();
    Dev(0).Room().SendAction(Calls::OnRollDice{2, 3, false});
    Run(1);
    EXPECT_TRUE(Refused(1, "OnRollDice,"));
    EXPECT_EQ(Dev(1).Game().CaptureState(), before);
    EXPECT_EQ(QueueSize(1), 0u);
}

// A time-out reaching the head while a card is still drawn waits for the draw; the turn then
// ends once, from the turn's own end.
TEST_F(QueueTest, ATimeOutDuringACardDrawWaitsForTheDraw) {
    StartTwo();
    // The time-out is sent at once: what is tried here is the draw's wait, not the turn's clock.
    for (int d = 0; d < 2; ++d) Dev(d).Room().mJudgeTimeOuts = false;
    for (int d = 0; d < 2; ++d) Dev(d).Game().mIsDrawingCard = true;
    Dev(0).Room().SendAction(Calls::OnTimeOut{true, true, 0});
    Run(2.5);
    for (int d = 0; d < 2; ++d) {
        EXPECT_TRUE(Dev(d).Logged("Still drawing")) << d;
        EXPECT_TRUE(Dev(d).Game().mTimedOut) << d;
        EXPECT_EQ(QueueSize(d), 1u) << "the time-out is still playing on device " << d;
        EXPECT_EQ(Dev(d).Game().GetActiveID(), 0);
    }
    for (int d = 0; d < 2; ++d) Dev(d).Game().mIsDrawingCard = false;
    Run(1.5);
    for (int d = 0; d < 2; ++d) {
        EXPECT_TRUE(Dev(d).Logged("Done drawing")) << d;
        EXPECT_EQ(QueueSize(d), 0u);
    }
    // The turn's own end, from the active seat's device once its roll is over, ends it; the flag
    // clears everywhere.
    RollToTheWageLevy();
    Dev(0).Game().EndTurn(false);
    Run(1);
    for (int d = 0; d < 2; ++d) {
        EXPECT_EQ(Dev(d).Game().GetActiveID(), 1);
        EXPECT_FALSE(Dev(d).Game().mTimedOut);
    }
    ExpectInStep();
}

// An open auction runs on its bid timer: a round time-out that reaches it is refused alike
// everywhere (it would end the turn under the auction, which then went on into the next turns),
// the master's own countdown sends none meanwhile, and the auction plays on.
TEST_F(QueueTest, ATimeOutWhileAnAuctionIsOpenIsRefused) {
    StartTwo();
    // Seat 0 idles until its turn's time has all but run out, then puts its square up.
    ASSERT_TRUE(RunUntil([&] { return Dev(0).Game().mTimeController->mTimeCurrentRound < 0.5; }, 40));
    for (auto& d : mDevices) d->Game().GetPlayer(0).mPiece->SetTileID(1);
    Dev(0).Room().SendAction(Calls::OnAuctionSite{1, 0});
    ASSERT_TRUE(RunUntil([&] { return Dev(0).mCalls.size() == 1 && Dev(1).mCalls.size() == 1; }, 5));
    Run(1);
    // Due on the match's clock, but the auction is open.
    Dev(0).Room().SendAction(Calls::OnTimeOut{true, true, 0});
    Run(1);
    for (int d = 0; d < 2; ++d) {
        EXPECT_TRUE(Dev(d).Logged("OnTimeOut refused: an auction is open")) << d;
        EXPECT_EQ(Dev(d).Game().GetIngameMode(), Game::IngameMode::Auction) << d;
        EXPECT_EQ(Dev(d).Game().GetActiveID(), 0) << d;
    }
    // The master's round clock has run out meanwhile: still nothing while the auction is open.
    Dev(0).Game().mTimeController->mTimeCurrentRound = -1;
    Dev(0).Game().OnRoundTimeExpired();
    EXPECT_FALSE(Dev(0).Game().mHandleTimeOutFlag);
    Run(0.5);
    EXPECT_EQ(Dev(1).mCalls.size(), 2u);
    ExpectInStep();
}

// The master acts on the round timer: a person who does not act loses the turn.
TEST_F(QueueTest, TheMastersRoundTimeOutEndsAnIdleTurn) {
    StartTwo();
    // Seat 1's device idles through seat 1's turn; seat 0 rolls and ends its own.
    RollToTheWageLevy();
    Dev(0).Game().EndTurn(false);
    ASSERT_TRUE(RunUntil([&] { return Dev(1).Game().GetActiveID() == 1; }, 5));
    ASSERT_TRUE(RunUntil([&] { return Dev(1).Game().GetActiveID() == 0; }, 40));
    EXPECT_EQ(Dev(1).mCalls.back().rfind("OnTimeOut,True,True,1", 0), 0u);
    EXPECT_EQ(Dev(1).Game().GetPlayer(1).AfkCount(), 1);
    EXPECT_TRUE(Dev(1).Logged("Recieved Time Out RPC Call"));
    ExpectInStep();
}

TEST_F(QueueTest, ADeviceThatPartsFromTheMasterReportsTheDesync) {
    StartTwo();
    mAutoplay = true;
    Run(10);
    // Something changes one device's match outside the calls.
    Dev(1).Game().GetPlayer(0).mMoney += 1;
    Run(60);
    EXPECT_TRUE(Dev(1).mPages.Has("ShowDesyncNotice"));
    EXPECT_EQ(std::count(Dev(1).mPages.mEvents.begin(), Dev(1).mPages.mEvents.end(), "ShowDesyncNotice"), 1);
    EXPECT_TRUE(Dev(1).Logged("Desync at end of turn"));
    EXPECT_TRUE(Dev(1).Logged("last calls: "));
    EXPECT_FALSE(Dev(0).mPages.Has("ShowDesyncNotice"));
    EXPECT_GT(Dev(1).Room().DesyncCount(), 0);
}

// With three devices the majority judges: a master whose match parted (or that sends a false
// digest) is the one that reports it, and the others put up no notice on its word.
TEST_F(QueueTest, TheDeviceThatPartsFromTheMajorityReportsNotTheOthers) {
    for (int i = 0; i < 3; ++i) AddDevice();
    Meet(3);
    ASSERT_TRUE(RunUntil([&] { return AllStarted(); }, 30));
    ASSERT_TRUE(Dev(0).Room().IsMasterClient());
    mAutoplay = true;
    Run(10);
    Dev(0).Game().GetPlayer(1).mMoney += 1;
    Run(60);
    EXPECT_TRUE(Dev(0).mPages.Has("ShowDesyncNotice"));
    EXPECT_TRUE(Dev(0).Logged("Desync at end of turn"));
    for (int d = 1; d < 3; ++d) {
        EXPECT_FALSE(Dev(d).mPages.Has("ShowDesyncNotice")) << d;
        EXPECT_EQ(Dev(d).Room().DesyncCount(), 0) << d;
    }
}

// The person at a device plays its own seat alone: nothing before the room starts the match,
// nothing while the other seat acts, and none of its presses is ever refused for the wrong seat.
TEST_F(QueueTest, EachDevicesPersonPressesOnlyForItsOwnSeat) {
    AddDevice();
    AddDevice();
    EXPECT_FALSE(sim::Autoplay(Dev(0))) << "the title page is left to the room";
    Meet(2);
    ASSERT_TRUE(RunUntil([&] { return AllStarted(); }, 30));
    Run(0.5);
    ASSERT_EQ(Dev(0).Game().GetActiveID(), 0);
    for (int d = 0; d < 2; ++d) ASSERT_TRUE(Dev(d).mPerson->SetUp()) << "the person takes the match under way";
    EXPECT_FALSE(sim::Autoplay(Dev(1)));
    EXPECT_TRUE(sim::Autoplay(Dev(0)));
    mAutoplay = true;
    Run(90);
    EXPECT_GT(Dev(0).mCalls.size(), 30u);
    for (int d = 0; d < 2; ++d) EXPECT_FALSE(Dev(d).Logged("Refused")) << d;
    ExpectInStep();
}

// Whole matches with people and computer seats: every call the relay carries is played on every
// device from the same state; auction winners come from the master alone.
TEST(OnlineMatches, EveryRelayedCallPlaysAlikeOnEveryDevice) {
    std::set<std::string> played;
    int saidWhy = 0; // declines that came with a computer's reason
    for (int computer : {0, 2}) {
        for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u}) {
            sim::OnlineOptions o;
            o.mDevices = 4;
            o.mComputer = computer;
            o.mSeed = seed;
            o.mMaxTurns = 400;
            o.mDelayMax = 0.05;
            o.mOnCall = [&](const std::string& call, bool fromMaster) {
                const std::string name = call.substr(0, call.find(','));
                played.insert(name);
                if (name == "OnAuctionWon") {
                    EXPECT_TRUE(fromMaster) << call;
                }
                if (name == "OnDeclineTrade" && std::count(call.begin(), call.end(), ',') == 5) ++saidWhy;
            };
            const sim::OnlineResult r = sim::RunOnlineMatch(o);
            ASSERT_TRUE(r.mEnded == "won" || r.mEnded == "turn-limit") << r.mEnded << ": " << r.mError;
            EXPECT_GE(r.mDigestsChecked, r.mCalls);
            EXPECT_GT(r.mCalls, 100);
        }
    }
    for (const char* name : {"OnRollDice", "OnBuySite", "OnBuyStation", "OnBuyUtility", "OnAuctionSite", "OnBid", "OnFold",
                             "OnAuctionWon", "OnEndTurn", "OnLoadTrade", "OnAcceptTrade", "OnDeclineTrade", "OnBuildHousesAndHotel",
                             "OnSellHousesAndHotel", "OnMortgageCard", "OnRedeemCard", "OnDeclareBankruptcy", "OnRepayDebt",
                             "OnPayJail100Fine", "OnUseJailFreeCard", "OnDrawFortune", "OnPayTreasuryFine", "OnRedeemAllMortgagedSites",
                             "OnKeepSitesMortgaged", "OnTimeOut"}) {
        EXPECT_TRUE(played.count(name)) << name << " was never played";
    }
    EXPECT_GT(saidWhy, 0) << "a computer's reason for a decline travels with it";
}

// The master acts on the bid timer: a bidder who lets the session run out gives up.
TEST_F(QueueTest, TheMastersBidTimeOutFoldsAnIdleBidder) {
    StartTwo();
    PutOn(0, 1);
    Dev(0).Room().SendAction(Calls::OnAuctionSite{1, 0});
    ASSERT_TRUE(RunUntil([&] { return Dev(1).Game().GetIngameMode() == Game::IngameMode::Auction; }, 5));
    // Nobody bids: each session ends with the master's fold, and the auction with nobody.
    ASSERT_TRUE(RunUntil([&] { return Dev(0).Game().GetIngameMode() == Game::IngameMode::None &&
                                      Dev(1).Game().GetIngameMode() == Game::IngameMode::None; },
                         40));
    for (int d = 0; d < 2; ++d) {
        int folds = 0;
        for (std::size_t k = 0; k < Dev(d).mCalls.size(); ++k) {
            if (Dev(d).mCalls[k].rfind("OnFold,", 0) != 0) continue;
            ++folds;
            EXPECT_TRUE(Dev(d).mSenders[k].mWasMaster);
        }
        EXPECT_EQ(folds, 2) << d;
        EXPECT_EQ(Dev(d).Game().CaptureState().mSquares[1].mOwner, kBankOwner);
    }
    ExpectInStep();
}

// Whole matches of every size, among them one whose third double ends in jail with a move that
// completes at once: the next call must wait until the roll's operation has returned.
TEST(OnlineMatches, MatchesOfEverySizeStayInStep) {
    struct Case {
        int seats;
        int computer;
        std::uint32_t seed;
    };
    for (const Case& c : {Case{2, 0, 5}, Case{3, 0, 46}, Case{5, 0, 48}, Case{5, 1, 8}, Case{6, 3, 12}}) {
        sim::OnlineOptions o;
        o.mDevices = c.seats;
        o.mComputer = c.computer;
        o.mSeed = c.seed;
        o.mMaxTurns = 400;
        o.mDelayMax = 0.05;
        const sim::OnlineResult r = sim::RunOnlineMatch(o);
        EXPECT_TRUE(r.mEnded == "won" || r.mEnded == "turn-limit") << c.seats << " seats, seed " << c.seed << ": " << r.mEnded << ": " << r.mError;
    }
}

// A room's house rules hold on every device: with a pot, free building, no auctions and a
// length of eight rounds, the devices' states agree after every call and the match ends with
// the richest when the rounds are played.
TEST(OnlineRules, EveryDevicePlaysByTheRoomsRules) {
    const auto rules = Quarn::Vexil::Tollaro::ReadHouseRules("money=1500,pot=1,even=0,auctions=0,rounds=8");
    ASSERT_TRUE(rules);
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        sim::OnlineOptions o;
        o.mDevices = 3;
        o.mComputer = 1;
        o.mSeed = seed;
        o.mDelayMax = 0.05;
        o.mRules = *rules;
        bool auctioned = false;
        o.mOnCall = [&](const std::string& call, bool) { auctioned = auctioned || call.rfind("OnBid,", 0) == 0; };
        const sim::OnlineResult r = sim::RunOnlineMatch(o);
        ASSERT_EQ(r.mEnded, "won") << r.mError;
        EXPECT_GE(r.mDigestsChecked, r.mCalls);
        EXPECT_LE(r.mTurns, 8 * 3 * 3); // eight rounds of three seats, doubles aside
        EXPECT_FALSE(auctioned);
    }
}
// A fold that leaves one bidder who cannot reach the ask: that bidder gives up by itself and the
// auction is cancelled two seconds later. The relayed fold completes only then, so a call behind
// it finds the auction closed on every device, however late it arrived on each.
TEST_F(QueueTest, AFoldThatEndsTheAuctionCompletesWhenTheAuctionCloses) {
    for (int i = 0; i < 3; ++i) AddDevice();
    Meet(3);
    ASSERT_TRUE(RunUntil([&] { return AllStarted(); }, 30));
    Run(0.5);
    // Seat 0 opens the bidding with nothing to bid, so it gives up at once; seat 2 cannot bid either.
    for (int d = 0; d < 3; ++d) {
        Dev(d).Game().GetPlayer(0).mMoney = 0;
        Dev(d).Game().GetPlayer(2).mMoney = 0;
    }
    PutOn(0, 1);
    Dev(0).Room().SendAction(Calls::OnAuctionSite{1, 0});
    ASSERT_TRUE(RunUntil([&] { return Dev(0).mCalls.size() == 1 && Dev(1).mCalls.size() == 1 && Dev(2).mCalls.size() == 1; }, 5));
    Run(0.5);
    Dev(1).Room().SendAction(Calls::OnFold{1});
    ASSERT_TRUE(RunUntil([&] { return Dev(0).mCalls.size() == 2 && Dev(1).mCalls.size() == 2 && Dev(2).mCalls.size() == 2; }, 5));
    Run(1);
    for (int d = 0; d < 3; ++d) EXPECT_EQ(QueueSize(d), 1u) << "the fold is still playing on device " << d;
    Run(1.5);
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(QueueSize(d), 0u) << d;
        EXPECT_EQ(Dev(d).Game().GetIngameMode(), Game::IngameMode::None) << d;
        for (int seat = 0; seat < 3; ++seat) EXPECT_FALSE(Dev(d).Game().GetPlayer(seat).mIsInAuction) << "seat " << seat << ", device " << d;
    }
    ExpectInStep();
}

// Long message delays: auctions that end in a fold, and presses that wait a long time for their
// call. Each pressed control sends one call, so nothing is refused on arrival.
TEST(OnlineMatches, LongDelaysKeepTheDevicesInStepAndSendEachPressOnce) {
    struct Case {
        int seats;
        int computer;
        double delayMax;
        std::uint32_t seed;
    };
    for (const Case& c : {Case{3, 1, 0.3, 3103}, Case{2, 0, 2.0, 2004}}) {
        sim::OnlineOptions o;
        o.mDevices = c.seats;
        o.mComputer = c.computer;
        o.mDelayMax = c.delayMax;
        o.mSeed = c.seed;
        const sim::OnlineResult r = sim::RunOnlineMatch(o);
        EXPECT_TRUE(r.mEnded == "won" || r.mEnded == "turn-limit") << "seed " << c.seed << ": " << r.mEnded << ": " << r.mError;
        EXPECT_EQ(r.mRefused, 0) << "seed " << c.seed;
        EXPECT_LT(r.mCalls, 20 * std::max(r.mTurns, 1)) << "seed " << c.seed << ": " << r.mCalls << " calls in " << r.mTurns << " turns";
    }
}

// With delays of seconds a late searcher's search ends in a room of its own: the runner names
// that device and compares only the devices of the match's room. The first device's trace
// plays the match again, call for call.
TEST(OnlineMatches, ASplitIsReportedAndAnOnlineTraceReplays) {
    sim::OnlineOptions o;
    o.mDevices = 4;
    o.mDelayMax = 2.0;
    o.mSeed = 1;
    o.mMaxTurns = 30;
    std::ostringstream trace;
    o.mTrace = &trace;
    const sim::OnlineResult r = sim::RunOnlineMatch(o);
    ASSERT_TRUE(r.mEnded == "won" || r.mEnded == "turn-limit") << r.mEnded << ": " << r.mError;
    EXPECT_EQ(r.mSplitDevices, std::vector<int>{3});
    EXPECT_NE(sim::OnlineResultLine(o, r).find("\"splitDevices\":[3]"), std::string::npos);
    const auto replayed = sim::ReplayTrace(trace.str());
    ASSERT_EQ(replayed.size(), 1u);
    EXPECT_EQ(replayed[0].mMismatch, "");
    EXPECT_GT(replayed[0].mCalls, 50);
    // A trace that says otherwise is caught at its record.
    std::string changed = trace.str();
    const std::size_t at = changed.find("\"money\":[1000");
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, 13, "\"money\":[1001");
    const auto mismatch = sim::ReplayTrace(changed);
    ASSERT_EQ(mismatch.size(), 1u);
    EXPECT_NE(mismatch[0].mMismatch.find("money"), std::string::npos) << mismatch[0].mMismatch;
}

// A buy or an auction pressed in an earlier turn of the same seat and played late (a time-out
// overtook it) names a square the seat's piece is not on: it buys or opens nothing, on every
// device alike.
TEST_F(QueueTest, ABuyOrAuctionForASquareTheSeatIsNotOnDoesNothing) {
    StartTwo();
    ASSERT_EQ(Dev(0).Game().GetActiveID(), 0);
    const MatchState before = Dev(0).Game().CaptureState();
    for (const GameAction& late : {GameAction{Calls::OnAuctionSite{1, 0}}, GameAction{Calls::OnBuySite{3}}, GameAction{Calls::OnBuyStation{5}}}) {
        Dev(0).Room().SendAction(late);
    }
    Run(3);
    for (int d = 0; d < 2; ++d) {
        EXPECT_EQ(Dev(d).mCalls.size(), 3u) << d;
        EXPECT_EQ(Dev(d).Game().GetIngameMode(), Game::IngameMode::None) << d;
        EXPECT_EQ(Dev(d).Game().CaptureState(), before) << d << ": " << FirstDifference(Dev(d).Game().CaptureState(), before);
    }
    ExpectInStep();
}

// Matches with faults at moments drawn from the seed: members who leave (the master among them),
// apps in the background for up to 90 s, bursts of message delay. The devices left play to the
// end in step; every departed seat goes out once. Among the seeds, two that once parted the
// devices: a late auction press from an earlier turn (106) and a hand-over to a member that had
// just left (751).
TEST(OnlineMatches, FaultRunsEndInStep) {
    int departures = 0, switches = 0, pauses = 0;
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 106u, 751u}) {
        sim::OnlineOptions o;
        o.mDevices = 4;
        o.mSeed = seed;
        o.mMaxTurns = 300;
        o.mFaults = true;
        const sim::OnlineResult r = sim::RunOnlineMatch(o);
        EXPECT_TRUE(r.mEnded == "won" || r.mEnded == "turn-limit") << "seed " << seed << ": " << r.mEnded << ": " << r.mError;
        departures += r.mDepartures;
        switches += r.mMasterSwitches;
        pauses += r.mPauses;
    }
    EXPECT_GT(departures, 5);
    EXPECT_GT(switches, 5);
    EXPECT_GT(pauses, 5);
}
