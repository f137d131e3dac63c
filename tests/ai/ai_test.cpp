// The computer seat's decisions on scripted single-player matches: buying or auctioning, jail,
// raising money, and valuing trade offers.
#include "Completion.h"
#include "MatchFixture.h"

#include "ai/AI.h"
#include "rules/Card.h"
#include "rules/Player.h"
#include "rules/Property.h"
#include "rules/TradeController.h"
#include "services/Debugger.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

using namespace Quarn::Vexil::Tollaro;

namespace {

struct TimedCall {
    double mTime;
    std::string mCall;
};

class AITest : public MatchFixture {
protected:
    void SetUp() override {
        StartSingleplayer(2);
        Game().mOnAction = [this](const std::string& call) {
            mCalls.push_back(call);
            mTimed.push_back({mLoop.Time(), call});
        };
    }

    AI& Computer() { return mApp->GetScene().Computer(); }

    // The person's turn: a roll of ten to the visiting square (no decision to make), then done;
    // the computer seat's turn starts.
    void PassToComputer() {
        ASSERT_TRUE(Roll(4, 6));
        SettleTurn();
        ASSERT_TRUE(DoneShown());
        PressDone();
        ASSERT_TRUE(RunUntil([this] { return Game().GetActiveID() == 1; }, 10));
    }

    // A bank city reachable from the start with a roll that is not a double.
    int BankCityAtRoll(int& d1, int& d2) {
        for (int sum = 3; sum <= 9; ++sum) {
            Tile& t = TileAt(sum);
            if (t.mTileType == Game::TileTypes::City && t.mTileOwner == Game::Owner::Banker) {
                d1 = 1;
                d2 = sum - 1;
                return sum;
            }
        }
        return -1;
    }

    // The reason goes with the relayed decline, so every device can say it: in the log and under
    // the banner's headline.
    void ExpectDeclinedBecause(const std::string& why) {
        ASSERT_FALSE(mLogLines.empty());
        EXPECT_EQ(mLogLines.back(), "Player2 declined Guest's trade offer: " + why + ".");
        std::string line = why;
        line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
        EXPECT_EQ(mKit.Text(mKit.Find("BoardPage/VFX/TradeDeclined/Reason")), line);
        EXPECT_EQ(mKit.Text(mKit.Find("BoardPage/VFX/TradeDeclined/Label")), "Player2 SAID NO");
    }

    int Count(const std::string& prefix) const {
        return static_cast<int>(std::count_if(mCalls.begin(), mCalls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }

    // A group of exactly two cities.
    std::vector<int> TwoCityGroup() {
        for (int g = 0; g < 8; ++g) {
            if (GetBoard().GetGroupCounts(g) != 2) continue;
            std::vector<int> tiles;
            for (const auto& t : GetBoard().Tiles()) {
                if (t && t->mTileType == Game::TileTypes::City && static_cast<int>(t->mGroup) == g) tiles.push_back(t->GetID());
            }
            if (tiles.size() == 2) return tiles;
        }
        return {};
    }

    std::vector<TimedCall> mTimed;
};

// Cash equal to the price is not enough: no reserve, but the price must be below the cash.
class AIPurchaseTest : public AITest, public ::testing::WithParamInterface<int> {};

TEST_P(AIPurchaseTest, BuysOnlyWhenThePriceIsBelowItsCash) {
    const int extra = GetParam();
    int d1 = 0, d2 = 0;
    const int tile = BankCityAtRoll(d1, d2);
    ASSERT_GE(tile, 0);
    const int price = Game().GetProperty(tile).mBuyout;
    Seat(1).mMoney = price + extra;
    PassToComputer();
    mDice->Push(d1);
    mDice->Push(d2);
    ASSERT_TRUE(RunUntil([&] { return Count("OnBuySite,") + Count("OnAuctionSite,") > 0; }, 20));
    if (extra == 0) {
        EXPECT_EQ(Count("OnBuySite,"), 0);
        EXPECT_EQ(Count("OnAuctionSite,"), 1);
    } else {
        EXPECT_EQ(Count("OnBuySite,"), 1);
        EXPECT_EQ(TileAt(tile).mTileOwner, Game::Owner::Player2);
        EXPECT_EQ(Seat(1).mMoney, extra);
    }
}

INSTANTIATE_TEST_SUITE_P(CashAgainstPrice, AIPurchaseTest, ::testing::Values(0, 1));

// The computer's bid in an auction of the dearest bank city (price p): it folds when its cash does
// not exceed the ask, when the ask is past the price, and when it holds the price or more but the
// ask is past half of it; otherwise it draws a ceiling from the ask up to just under half the
// price (cash above half, ask below half), the price (cash above the price), or its cash. Its
// opening bid is 1; after that the ceiling, but no more than one past the richest rival's cash and
// never below the ask.
struct AuctionRow {
    // An amount as halves of the price plus a sum.
    struct Amount {
        int halves = 0;
        int plus = 0;
        int Of(int price) const { return halves * (price / 2) + plus; }
    };
    const char* what;
    Amount cash;
    std::optional<Amount> opening; // the person's opening bid (the ask is one more); none: the computer opens
    Amount rival;                  // the person's cash once it has bid
    int draw;                      // clamped into the range the ceiling is drawn from
    std::optional<Amount> bid;     // none: it folds
};

constexpr int kTopOfRange = 1'000'000;

class AIAuctionTest : public AITest, public ::testing::WithParamInterface<AuctionRow> {};

TEST_P(AIAuctionTest, BidsOrFoldsByItsCashTheAskAndTheRichestRival) {
    const AuctionRow& row = GetParam();
    SCOPED_TRACE(row.what);
    int tile = -1;
    for (const auto& t : GetBoard().Tiles()) {
        if (t && t->mTileType == Game::TileTypes::City && t->mTileOwner == Game::Owner::Banker &&
            (tile < 0 || Game().GetProperty(t->GetID()).mBuyout > Game().GetProperty(tile).mBuyout)) {
            tile = t->GetID();
        }
    }
    ASSERT_GE(tile, 0);
    const int price = Game().GetProperty(tile).mBuyout;
    ASSERT_GT(price, 200);
    ASSERT_EQ(price % 2, 0);
    Seat(0).mMoney = 10 * price;
    Seat(1).mMoney = row.cash.Of(price);
    Game().Dispatch(Calls::OnAuctionSite{tile, row.opening ? 0 : 1}, {});
    if (row.opening) Game().Dispatch(Calls::OnBid{row.opening->Of(price), 0}, {});
    Seat(0).mMoney = row.rival.Of(price);
    mCalls.clear();
    mDice->Push(row.draw);
    const auto answer = [&]() -> const std::string* {
        for (const std::string& c : mCalls) {
            if (c.rfind("OnBid,", 0) == 0 || c.rfind("OnFold,", 0) == 0) return &c;
        }
        return nullptr;
    };
    ASSERT_TRUE(RunUntil([&] { return answer() != nullptr; }, 10));
    const std::string expected = row.bid ? "OnBid," + std::to_string(row.bid->Of(price)) + ",1" : "OnFold,1";
    EXPECT_EQ(*answer(), expected);
}

// Amounts as {halves of the price, plus}: {1, -1} is half the price less one.
INSTANTIATE_TEST_SUITE_P(
    AskCashAndRival, AIAuctionTest,
    ::testing::Values(
        AuctionRow{"cash not above the ask", {1, 0}, {{1, -1}}, {4, 0}, kTopOfRange, std::nullopt},
        AuctionRow{"ask below half the price: up to just under half", {2, 0}, {{0, 9}}, {4, 0}, kTopOfRange, {{1, -1}}},
        AuctionRow{"the lowest ceiling is the ask", {2, 0}, {{0, 9}}, {4, 0}, 0, {{0, 10}}},
        AuctionRow{"no more than one past the richest rival", {2, 0}, {{0, 9}}, {0, 20}, kTopOfRange, {{0, 21}}},
        AuctionRow{"one past the rival is below the ask: the ask", {2, 0}, {{0, 29}}, {0, 20}, kTopOfRange, {{0, 30}}},
        AuctionRow{"ask past the price", {4, 0}, {{2, 0}}, {4, 0}, kTopOfRange, std::nullopt},
        AuctionRow{"ask at the price", {4, 0}, {{2, -1}}, {4, 0}, kTopOfRange, std::nullopt},
        AuctionRow{"cash above the price, ask past half: up to just under the price", {2, 1}, {{1, 0}}, {4, 0}, kTopOfRange,
                   {{2, -1}}},
        AuctionRow{"cash at the price, ask past half", {2, 0}, {{1, 0}}, {4, 0}, kTopOfRange, std::nullopt},
        AuctionRow{"cash under the price, ask past half: up to just under its cash", {1, 50}, {{1, 0}}, {4, 0}, kTopOfRange,
                   {{1, 49}}},
        AuctionRow{"cash at most half the price: up to just under its cash", {1, -20}, {{0, 9}}, {4, 0}, kTopOfRange,
                   {{1, -21}}},
        AuctionRow{"the opening bid is 1", {2, 0}, std::nullopt, {4, 0}, kTopOfRange, {{0, 1}}}));

TEST_F(AITest, InJailItUsesItsCardRatherThanPaying) {
    Seat(1).mIsInJail = true;
    Seat(1).mHasGetOutOfJailFortuneCard = true;
    Seat(1).mMoney = 500;
    PassToComputer();
    ASSERT_TRUE(RunUntil([&] { return Count("OnRollDice,") >= 2; }, 20));
    EXPECT_EQ(Count("OnUseJailFreeCard,"), 1);
    EXPECT_EQ(Count("OnPayJail100Fine,"), 0);
    EXPECT_FALSE(Seat(1).mHasGetOutOfJailFortuneCard);
}

// Hotels first, then houses from the fullest squares, a second apart, then the roll.
TEST_F(AITest, RaisesADebtByHotelsThenHousesOneSecondApart) {
    const std::vector<int> group = TwoCityGroup();
    ASSERT_EQ(group.size(), 2u);
    for (int t : group) {
        Own(1, t);
        Build(t, 4, true);
    }
    const int demolition = Game().GetProperty(group[0]).mDemolition;
    ASSERT_GT(demolition, 0);
    const int debt = 2 * demolition + demolition / 2; // three sales needed
    Seat(1).mMoney = -debt;
    Seat(1).mIsInDebt = true;
    PassToComputer();
    ASSERT_TRUE(RunUntil([&] { return Count("OnRollDice,") >= 2; }, 30));
    std::vector<TimedCall> sales;
    for (const auto& c : mTimed) {
        if (c.mCall.rfind("OnSellHousesAndHotel,", 0) == 0) sales.push_back(c);
    }
    ASSERT_EQ(sales.size(), 3u);
    EXPECT_NE(sales[0].mCall.find(",True,"), std::string::npos) << sales[0].mCall;
    EXPECT_NE(sales[1].mCall.find(",True,"), std::string::npos) << sales[1].mCall;
    EXPECT_EQ(sales[2].mCall.find(",True,"), std::string::npos) << sales[2].mCall;
    EXPECT_NEAR(sales[1].mTime - sales[0].mTime, 1.0, 0.05);
    EXPECT_NEAR(sales[2].mTime - sales[1].mTime, 1.0, 0.05);
    EXPECT_FALSE(TileAt(group[0]).mHasHotel);
    EXPECT_FALSE(TileAt(group[1]).mHasHotel);
    EXPECT_EQ(TileAt(group[0]).mHouses + TileAt(group[1]).mHouses, 7);
    EXPECT_GE(Seat(1).mMoney, 0);
}

// In debt at its turn, the computer repays when its deeds' mortgage values exceed the debt
// (mortgaging the dearest deed first, one at a time, until the debt is paid, then rolling), and
// declares bankruptcy otherwise.
TEST_F(AITest, InDebtItMortgagesTheDearestDeedsFirstOrDeclaresBankruptcy) {
    int cheap = -1, dear = -1;
    for (const auto& t : GetBoard().Tiles()) {
        if (!t || t->mTileType != Game::TileTypes::City) continue;
        const int price = Game().GetProperty(t->GetID()).mBuyout;
        if (cheap < 0 || price < Game().GetProperty(cheap).mBuyout) cheap = t->GetID();
        if (dear < 0 || price > Game().GetProperty(dear).mBuyout) dear = t->GetID();
    }
    ASSERT_GE(cheap, 0);
    const int cheapValue = Game().GetProperty(cheap).mBuyout / 2;
    const int dearValue = Game().GetProperty(dear).mBuyout / 2;
    ASSERT_LT(cheapValue, dearValue);
    const std::string rolls = "OnRollDice,";
    const std::string bankrupt = "OnDeclareBankruptcy,1,";
    const std::string mortgageDear = "OnMortgageCard," + std::to_string(dear) + ",1";
    const std::string mortgageCheap = "OnMortgageCard," + std::to_string(cheap) + ",1";
    struct Row {
        const char* what;
        bool deeds;
        int debt;
        std::vector<std::string> expected; // the computer's calls, each by its start
    } rows[] = {
        {"the dearest deed covers it", true, 1, {mortgageDear, rolls}},
        {"the dearest deed just covers it", true, dearValue, {mortgageDear, rolls}},
        {"both deeds needed", true, dearValue + 1, {mortgageDear, mortgageCheap, rolls}},
        {"the deeds are worth just the debt", true, dearValue + cheapValue, {bankrupt}},
        {"no deeds", false, 1, {bankrupt}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh match for every row.
        mApp.reset();
        StartSingleplayer(2);
        ASSERT_FALSE(HasFatalFailure());
        mCalls.clear();
        Game().mOnAction = [this](const std::string& call) { mCalls.push_back(call); };
        if (row.deeds) {
            Own(1, cheap);
            Own(1, dear);
        }
        Seat(1).mMoney = -row.debt;
        Seat(1).mIsInDebt = true;
        PassToComputer();
        ASSERT_FALSE(HasFatalFailure());
        const std::size_t start = mCalls.size();
        ASSERT_TRUE(RunUntil([&] { return Count(rolls) >= 2 || Count(bankrupt) == 1; }, 30));
        std::vector<std::string> made;
        for (std::size_t i = start; i < mCalls.size(); ++i) {
            const std::string& c = mCalls[i];
            if (c.rfind("OnMortgageCard,", 0) == 0) made.push_back(c);
            if (c.rfind(rolls, 0) == 0) made.push_back(rolls);
            if (c.rfind(bankrupt, 0) == 0) made.push_back(bankrupt);
        }
        EXPECT_EQ(made, row.expected);
        EXPECT_EQ(Seat(1).mIsBankrupt, row.expected.back() == bankrupt);
    }
}

TEST(AIGrades, TheDifferenceIsGradedOnTheMeanValue) {
    using D = AI::Deal;
    struct Row {
        int given, received;
        bool group, considerate;
        D expected;
    } rows[] = {
        {60, 100, false, false, D::IsVeryGoodDeal},  // P = 50
        {100, 120, false, false, D::IsGoodDeal},     // P ~ 18.2
        {100, 120, true, false, D::IsOkayDeal},
        {100, 145, true, false, D::IsOkayDeal},      // P ~ 36.9: not good with the flag
        {100, 145, true, true, D::IsGoodDeal},       // raised one grade
        {100, 125, true, false, D::IsGoodDeal},      // P ~ 22.2
        {100, 100, false, false, D::IsOkayDeal},     // balanced
        {100, 100, false, true, D::IsGoodDeal},
        {100, 100, true, false, D::IsBadDeal},
        {100, 100, true, true, D::IsOkayDeal},
        {100, 50, false, false, D::IsBadDeal},
        {100, 50, false, true, D::IsOkayDeal},
        {100, 95, false, false, D::IsOkayDeal},      // loses under ten percent
        {100, 200, true, false, D::IsVeryGoodDeal},  // P ~ 66.7
        {100, 200, false, true, D::IsVeryGoodDeal},  // never raised past very good
        {0, 0, false, false, D::IsOkayDeal},         // nothing for nothing
    };
    for (const Row& r : rows) {
        EXPECT_EQ(AI::GradeDeal(r.given, r.received, r.group, r.considerate), r.expected)
            << r.given << " for " << r.received << " group " << r.group << " considerate " << r.considerate;
    }
}

// An offer of money for one of the computer's deeds is answered two seconds later.
TEST_F(AITest, AnswersAnOfferTwoSecondsLaterByItsGrade) {
    int d1 = 0, d2 = 0;
    const int tile = BankCityAtRoll(d1, d2);
    ASSERT_GE(tile, 0);
    Own(1, tile);
    const int mortgage = Game().GetProperty(tile).mMortgageValue;
    struct Row {
        int money, aiCash, personCash;
        bool accepted;
        const char* why; // what the log and the banner say of a decline
    } rows[] = {
        {mortgage * 2, 500, 500, true, ""},                           // very good
        {mortgage, 500, 500, false, "not enough in return"},          // balanced: okay, and the seat is not short
        {mortgage / 2, 50, 500, true, ""},                            // bad, raised to okay by a short seat
        {mortgage / 2, 50, 90, false, "Guest is short of cash"},      // ... unless the initiator is short too
        {mortgage / 4, 500, 500, false, "not enough in return"},      // bad
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.money);
        Seat(1).mMoney = r.aiCash;
        Seat(0).mMoney = r.personCash;
        mCalls.clear();
        Game().OfferTrade(0, {&Deed(tile)}, r.money, 1, {}, 0);
        Tick(1.9);
        EXPECT_EQ(Count("OnAcceptTrade,") + Count("OnDeclineTrade,"), 0);
        Tick(0.2);
        EXPECT_EQ(Count(r.accepted ? "OnAcceptTrade," : "OnDeclineTrade,"), 1);
        EXPECT_EQ(TileAt(tile).mTileOwner, r.accepted ? Game::Owner::Player1 : Game::Owner::Player2);
        if (!r.accepted) ExpectDeclinedBecause(r.why);
        if (r.accepted) {
            EXPECT_EQ(Seat(1).mMoney, r.aiCash + r.money);
            // Back to the computer for the next row.
            TileAt(tile).mTileOwner = Game::Owner::Banker;
            Deed(tile).SetOwner(Game::Owner::Banker);
            Own(1, tile);
        }
    }
}

// A station held with another station, and a utility with the other utility, break a set when
// they go: the computer grades such an offer on the stricter scale.
TEST_F(AITest, StationsAndUtilitiesCountAsSetsWhenValuingAnOffer) {
    struct Row {
        const char* what;
        std::vector<int> held;
        int asked;
        bool accepted;
    } rows[] = {
        {"a lone station", {5}, 5, true},
        {"one of two stations", {5, 15}, 5, false},
        {"a lone utility", {13}, 13, true},
        {"one of both utilities", {13, 28}, 13, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        for (int t : r.held) Own(1, t);
        Seat(1).mMoney = 500;
        // A fifth above the mortgage value: good on the lenient scale, okay (declined) on the strict.
        const int money = Game().GetProperty(r.asked).mMortgageValue * 6 / 5;
        mCalls.clear();
        Game().OfferTrade(0, {&Deed(r.asked)}, money, 1, {}, 0);
        Tick(2.1);
        EXPECT_EQ(Count(r.accepted ? "OnAcceptTrade," : "OnDeclineTrade,"), 1);
        if (!r.accepted) ExpectDeclinedBecause("it would break up a colour group");
        // Everything back to the bank for the next row.
        for (int t : r.held) {
            TileAt(t).mTileOwner = Game::Owner::Banker;
            Deed(t).SetOwner(Game::Owner::Banker);
        }
        Seat(0).mMoney = 1000;
    }
}

// An offer of the computer's that the rules refuse ends its trade step: its turn goes on to the roll.
TEST_F(AITest, ARefusedOfferOfTheComputerEndsItsTradeStep) {
    Own(1, 5);
    Own(0, 15);
    // The next qualifying turn is an offer turn; the offer made then names a negative amount.
    Seat(1).HasRecentlyTraded();
    Seat(1).HasRecentlyTraded();
    Computer().mOfferTrade = [this] { Game().OfferTrade(1, {&Deed(15)}, -5, 0, {}, 0); };
    PassToComputer();
    EXPECT_TRUE(RunUntil([&] { return Count("OnRollDice,") >= 2; }, 10)) << "the computer rolls";
    EXPECT_FALSE(GetBoard().mTradeDecisionWindow.IsActive());
    EXPECT_FALSE(Deed(15).IsCardInTrade());
}

TEST_F(AITest, RedeemsOneAffordableMortgagedDeedAtRandomAndBuildingWaits) {
    const std::vector<int> group = TwoCityGroup();
    ASSERT_EQ(group.size(), 2u);
    for (int t : group) {
        Own(1, t);
        Deed(t).SetCardState(Game::CardState::InMortgage);
    }
    Seat(1).mMoney = 1500;
    PassToComputer();
    mDice->Push(1); // the second of the two
    ASSERT_TRUE(RunUntil([&] { return Count("OnRollDice,") >= 2; }, 20));
    EXPECT_EQ(Count("OnRedeemCard,"), 1);
    EXPECT_TRUE(Deed(group[0]).IsCardInMortgage());
    EXPECT_FALSE(Deed(group[1]).IsCardInMortgage());
    EXPECT_EQ(Count("OnBuildHousesAndHotel,"), 0);
}

// The fine is paid three times in ten, and only with more than the fine in cash.
TEST_F(AITest, PaysTheTenOnlyOnALowDrawWithMoreThanTenInCash) {
    struct Row {
        int cash, draw;
        const char* expected;
    } rows[] = {{10, 0, "OnDrawFortune,"}, {11, 0, "OnPayTreasuryFine,"}, {11, 2, "OnPayTreasuryFine,"}, {500, 3, "OnDrawFortune,"}};
    PassToComputer();
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.cash) + " " + std::to_string(r.draw));
        Seat(1).mMoney = r.cash;
        mCalls.clear();
        mDice->Push(r.draw);
        Computer().DecideOnPayOrDrawFortune();
        ASSERT_FALSE(mCalls.empty());
        EXPECT_EQ(mCalls.front().rfind(r.expected, 0), 0u) << mCalls.front();
    }
}

// A mortgaged deed received in a trade stays mortgaged; the fee is a tenth of its mortgage value.
TEST_F(AITest, KeepsAReceivedMortgagedDeedMortgagedAndPaysTheFee) {
    int d1 = 0, d2 = 0;
    const int tile = BankCityAtRoll(d1, d2);
    ASSERT_GE(tile, 0);
    Own(0, tile);
    Deed(tile).SetCardState(Game::CardState::InMortgage);
    Seat(1).mMoney = 500;
    const int fee = static_cast<int>(static_cast<float>(Game().GetProperty(tile).mMortgageValue) * 0.1f);
    Game().OfferTrade(0, {}, 0, 1, {&Deed(tile)}, 0);
    Tick(2.1);
    EXPECT_EQ(Count("OnAcceptTrade,"), 1);
    EXPECT_EQ(Count("OnKeepSitesMortgaged,1,"), 1);
    EXPECT_EQ(TileAt(tile).mTileOwner, Game::Owner::Player2);
    EXPECT_TRUE(Deed(tile).IsCardInMortgage());
    EXPECT_EQ(Seat(1).mMoney, 500 - fee);
}

// Two stations against a rival's third and nothing to redeem or build: an offer every third turn.
TEST_F(AITest, OffersForAWantedDeedOnEveryThirdQualifyingTurn) {
    std::vector<int> stations;
    for (const auto& t : GetBoard().Tiles()) {
        if (t && t->mTileType == Game::TileTypes::Station) stations.push_back(t->GetID());
    }
    ASSERT_GE(stations.size(), 3u);
    Own(1, stations[0]);
    Own(1, stations[1]);
    Own(0, stations[2]);
    auto& debugger = mApp->GetScene().Context().mDebugger;
    const bool gameEvents = Debugger::mEnableGameEvent;
    Debugger::mEnableGameEvent = true;
    int qualifying = 0;
    debugger.SetSink([&](std::string_view line) {
        // Read as the computer's turn starts, before it decides.
        if (line.find("Turn of seat 1") == std::string_view::npos) return;
        const Player& p = Seat(1);
        if (!p.mIsInJail && !p.mIsInDebt && p.mMoney >= 0 && !p.IsBuildingHousesFeasible()) ++qualifying;
    });
    const auto decline = mKit.Find("BoardPage/Windows/TradeDecision/DeclineButton");
    int offers = 0;
    for (int turn = 0; turn < 9; ++turn) {
        SCOPED_TRACE(turn);
        // The person lands on a square of its own, so its turn needs no decision.
        const int from = PieceOf(0).GetTileID();
        int roll = 3;
        while (roll < 10 && (!TileAt((from + roll) % 40).mCard || TileAt((from + roll) % 40).mTileOwner == Game::Owner::Player2)) ++roll;
        ASSERT_LT(roll, 10);
        if (TileAt((from + roll) % 40).mTileOwner == Game::Owner::Banker) Own(0, (from + roll) % 40);
        Seat(1).mMoney = 2000;
        ASSERT_TRUE(Roll(1, roll - 1));
        SettleTurn();
        ASSERT_TRUE(DoneShown());
        PressDone();
        ASSERT_TRUE(RunUntil(
            [&] {
                if (mKit.CanClick(decline)) {
                    ++offers;
                    mKit.Click(decline);
                }
                if (mKit.CanClick(mKit.Find("BoardPage/Windows/ForSale/AuctionButton"))) return true;
                if (mKit.CanClick(mKit.Find("BoardPage/Windows/Auction/FoldButton"))) mKit.Click(mKit.Find("BoardPage/Windows/Auction/FoldButton"));
                return Game().GetActiveID() == 0 && RollUsable();
            },
            60));
        ASSERT_FALSE(Seat(0).mIsInJail);
    }
    debugger.SetSink({});
    Debugger::mEnableGameEvent = gameEvents;
    ASSERT_GE(qualifying, 3);
    EXPECT_EQ(offers, qualifying / 3);
}

} // namespace
