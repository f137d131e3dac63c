// The four in-match modes and what a tap on a square does in each: building houses and the
// hotel, selling them, mortgaging and redeeming, with their prices and the money checks.
#include "Completion.h"
#include "MatchFixture.h"
#include "ui/ScreenFlow.h"

#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/Property.h"
#include "RulesProbe.h"

#include <algorithm>
#include <functional>

using namespace Quarn::Vexil::Tollaro;

namespace {

// The Brown group of the shipped board (construction 40) and its first station.
constexpr int kBramble = 1;
constexpr int kTanners = 3;
constexpr int kStation = 5;

// Seat 0 holds the whole Brown group before each test starts, so building is possible at once. A
// test that needs the station as well hands it over itself.
class Construction : public MatchFixture {
protected:
    void SetUp() override {
        StartPassAndPlay(2);
        Own(0, kBramble);
        Own(0, kTanners);
    }
    bool Shown(const std::string& path) { return mKit.IsActiveInHierarchy(mKit.Find(path)); }
    // Goes through the square's own button, as a person's tap would. True says the click was
    // taken, not that the rules did anything: a tap without the money or during an auction returns
    // true too.
    bool Tap(int tile) { return mKit.Click(TileAt(tile).mButton.Id()); }
    bool Enter(const char* option) { return mKit.Click(std::string("BoardPage/Options/") + option); }
    // The highlighted squares in ascending board order, so the expected lists below must be sorted
    // as well. In a mode these are the squares the action may be used on; with no mode every one
    // of the 40 squares is undimmed.
    std::vector<int> Undimmed() {
        std::vector<int> out;
        for (int i = 0; i < GetBoard().NumberOfTiles(); ++i) {
            if (!TileAt(i).IsDimmed()) out.push_back(i);
        }
        return out;
    }
    int Money() { return Seat(0).mMoney; }
    const Property& Prop(int tile) { return Game().GetProperty(tile); }
};

// Follows one build from the mode button to the closed window. The mode does not end with the
// build: the highlighting is worked out again after the tap, and the person closes the window when
// finished.
TEST_F(Construction, TheBuildModeHighlightsTheGroupAndATapBuildsOneHouse) {
    ASSERT_TRUE(Enter("Build"));
    EXPECT_EQ(Game().GetIngameMode(), Game::IngameMode::Build);
    EXPECT_TRUE(Shown("BoardPage/Windows/Build"));
    // The mode's window has to be the last entry in the board's list of open windows, not merely
    // visible; closing it must leave that list empty again.
    EXPECT_EQ(GetBoard().OpenWindows().back(), GetBoard().mBuildWindow);
    EXPECT_FALSE(mKit.IsActive(PieceOf(0).pieceObject.Id())) << "pieces step aside in a mode";
    EXPECT_EQ(Undimmed(), (std::vector<int>{kBramble, kTanners}));
    EXPECT_TRUE(TileAt(kBramble).mBuildBadge.IsActive());

    ASSERT_TRUE(Tap(kBramble));
    EXPECT_EQ(TileAt(kBramble).mHouses, 1);
    EXPECT_TRUE(TileAt(kBramble).mHouses_[0].IsActive());
    EXPECT_EQ(Money(), 1000 - 40);
    // The recorded call reads square 1, house price 40, hotel price 40, one house, no hotel, seat
    // 0.
    EXPECT_EQ(mCalls.back(), "OnBuildHousesAndHotel,1,40,40,1,False,0");
    EXPECT_NE(mLogLines.back().find("has built a house on"), std::string::npos) << mLogLines.back();
    // Even building: the square just built waits for the other one.
    EXPECT_EQ(Undimmed(), (std::vector<int>{kTanners}));
    EXPECT_EQ(Game().GetIngameMode(), Game::IngameMode::Build) << "the mode stays for the next tap";

    ASSERT_TRUE(mKit.Click("BoardPage/Windows/Build/CloseButton"));
    EXPECT_EQ(Game().GetIngameMode(), Game::IngameMode::None);
    EXPECT_FALSE(Shown("BoardPage/Windows/Build"));
    EXPECT_TRUE(GetBoard().OpenWindows().empty());
    EXPECT_EQ(Undimmed().size(), 40u);
}

// Two ways out are tried in one match, and both pieces are checked after each, not just the piece
// of the seat in turn.
TEST_F(Construction, PiecesComeBackHoweverAModeIsLeft) {
    auto shown = [&] {
        for (int i = 0; i < 2; ++i) {
            if (!mKit.IsActive(PieceOf(i).pieceObject.Id())) return false;
        }
        return true;
    };
    Game().BuildMode();
    EXPECT_FALSE(mKit.IsActive(PieceOf(0).pieceObject.Id())) << "the board shows the squares alone";
    ASSERT_TRUE(mKit.Click("BoardPage/Windows/Build/CloseButton"));
    EXPECT_TRUE(shown()) << "closed by its button";
    Game().MortgageMode();
    mApp->GetScene().Flow().BackButtonHandler();
    EXPECT_TRUE(shown()) << "closed by the back key";
}

// Starts one step short of a full group, 3 and 4 houses, so the even rule leaves only the first
// square to build on. The fourth house takes 1000 to 960 and the hotel takes it to 920.
TEST_F(Construction, TheFourthHouseAndThenTheHotelEachCostOneHouse) {
    Build(kBramble, 3);
    Build(kTanners, 4);
    ASSERT_TRUE(Enter("Build"));
    ASSERT_TRUE(Tap(kBramble));
    EXPECT_EQ(TileAt(kBramble).mHouses, 4);
    EXPECT_EQ(Money(), 960);
    // With both at four, the hotel goes where the count is lowest: both squares.
    EXPECT_EQ(Undimmed(), (std::vector<int>{kBramble, kTanners}));
    // The badge shows what the next tap would build, so it changes to the hotel picture once the
    // square has four houses.
    EXPECT_EQ(TileAt(kBramble).mBuildBadgePicture.Picture(), "ui/hotel");
    ASSERT_TRUE(Tap(kBramble));
    EXPECT_TRUE(TileAt(kBramble).mHasHotel);
    // The house count stays at 4 under a hotel while the house pictures are hidden. Code that
    // reads the count alone cannot tell a hotel from four houses; it has to look at mHasHotel too.
    EXPECT_EQ(TileAt(kBramble).mHouses, 4) << "a hotel stands on its four houses";
    EXPECT_TRUE(TileAt(kBramble).mHotel.IsActive());
    EXPECT_FALSE(TileAt(kBramble).mHouses_[0].IsActive());
    EXPECT_EQ(Money(), 920);
    // For a hotel the house price and house count are sent as 0, and the 40 travels in the hotel
    // price.
    EXPECT_EQ(mCalls.back(), "OnBuildHousesAndHotel,1,0,40,0,True,0");
    EXPECT_NE(mLogLines.back().find("has built a hotel on"), std::string::npos);
    EXPECT_EQ(Undimmed(), (std::vector<int>{kTanners}));
}

// The money check lets a seat spend down to exactly zero. With a price of 40, a seat holding 40
// builds and ends at 0, while a seat holding 39 keeps its 39 and gets the notice.
TEST_F(Construction, BuildingAndRedeemingNeedTheMoneyAndNoMore) {
    struct Case {
        const char* mWhat;
        bool mRedeem;
        int mShortBy; // 0: exactly the price
    } cases[] = {{"build with exactly the price", false, 0}, {"build one short", false, 1},
                 {"redeem with exactly the price", true, 0}, {"redeem one short", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        Deed(kBramble).SetCardState(Game::CardState::InPlay);
        // Takes away the house that the first case builds. Left standing, it would make the second
        // case look as if its build had gone through.
        Build(kBramble, 0);
        if (c.mRedeem) Deed(kBramble).SetCardState(Game::CardState::InMortgage);
        const int price = c.mRedeem ? Prop(kBramble).mRedeemValue : Prop(kBramble).mConstruction;
        Seat(0).mMoney = price - c.mShortBy;
        ASSERT_TRUE(Enter(c.mRedeem ? "Redeem" : "Build"));
        ASSERT_TRUE(Tap(kBramble));
        const bool done = c.mRedeem ? Deed(kBramble).IsCardInPlay() : TileAt(kBramble).mHouses == 1;
        EXPECT_EQ(done, c.mShortBy == 0);
        EXPECT_EQ(Money(), c.mShortBy == 0 ? 0 : price - c.mShortBy);
        EXPECT_EQ(Shown("BoardPage/Windows/InsufficientFunds"), c.mShortBy != 0);
        // When the money is short, the notice takes the place of the mode's window and dims the
        // whole board, but the mode itself is kept.
        if (c.mShortBy != 0) {
            EXPECT_FALSE(Shown(c.mRedeem ? "BoardPage/Windows/Redeem" : "BoardPage/Windows/Build"));
            EXPECT_TRUE(Undimmed().empty()) << "every square dimmed under the notice";
            EXPECT_NE(Game().GetIngameMode(), Game::IngameMode::None) << "the mode stays";
            ASSERT_TRUE(mKit.Click("BoardPage/Windows/InsufficientFunds/CloseButton"));
            EXPECT_FALSE(Shown("BoardPage/Windows/InsufficientFunds"));
        }
        // Neither outcome ends the mode by itself, so it is reset here to let the next case enter
        // its own from a clean start.
        Game().ResetMode();
    }
}

// Sales pay half the construction price, 20 of 40. The hotel goes first, as it ranks above four
// houses, taking the money to 1020; then a house from the other square makes 1040. That square is
// now at 3 against 4, so only the first may sell next.
TEST_F(Construction, SellingAHotelPaysHalfAndLeavesFourHousesThenSellingStaysEven) {
    Build(kBramble, 4, true);
    Build(kTanners, 4);
    ASSERT_TRUE(Enter("Sell"));
    EXPECT_EQ(Undimmed(), (std::vector<int>{kBramble}));
    EXPECT_TRUE(TileAt(kBramble).mSellBadge.IsActive());
    ASSERT_TRUE(Tap(kBramble));
    EXPECT_FALSE(TileAt(kBramble).mHasHotel);
    EXPECT_EQ(TileAt(kBramble).mHouses, 4);
    EXPECT_EQ(Money(), 1000 + 20);
    EXPECT_EQ(mCalls.back(), "OnSellHousesAndHotel,1,0,20,0,True,0");
    EXPECT_NE(mLogLines.back().find("sold a Hotel at"), std::string::npos);
    EXPECT_EQ(Undimmed(), (std::vector<int>{kBramble, kTanners}));
    ASSERT_TRUE(Tap(kTanners));
    EXPECT_EQ(TileAt(kTanners).mHouses, 3);
    EXPECT_EQ(Money(), 1040);
    EXPECT_EQ(mCalls.back(), "OnSellHousesAndHotel,3,20,0,1,False,0");
    EXPECT_NE(mLogLines.back().find(" sold a house at "), std::string::npos) << mLogLines.back();
    EXPECT_EQ(Undimmed(), (std::vector<int>{kBramble}));
}

// A mode offers just the deeds it can act on: mortgaging lists the three deeds in play, redeeming
// only the one in mortgage. Both brown squares qualify for a mortgage here because they are bare.
TEST_F(Construction, MortgagingPaysTheMortgageValueAndRedeemingCostsTheRedeemValue) {
    Own(0, kStation);
    ASSERT_TRUE(Enter("Mortgage"));
    EXPECT_EQ(Undimmed(), (std::vector<int>{kBramble, kTanners, kStation}));
    ASSERT_TRUE(Tap(kStation));
    EXPECT_TRUE(Deed(kStation).IsCardInMortgage());
    EXPECT_TRUE(TileAt(kStation).mMortgaged.IsActive());
    EXPECT_EQ(Money(), 1000 + Prop(kStation).mMortgageValue);
    EXPECT_EQ(mCalls.back(), "OnMortgageCard,5,0");
    EXPECT_EQ(Undimmed(), (std::vector<int>{kBramble, kTanners})) << "the station leaves the highlighting at once";

    // Redeem is entered with the mortgage mode still open, so the switch itself has to close the
    // earlier window.
    ASSERT_TRUE(Enter("Redeem"));
    EXPECT_FALSE(Shown("BoardPage/Windows/Mortgage")) << "one mode at a time";
    EXPECT_EQ(Undimmed(), (std::vector<int>{kStation}));
    ASSERT_TRUE(Tap(kStation));
    EXPECT_TRUE(Deed(kStation).IsCardInPlay());
    EXPECT_FALSE(TileAt(kStation).mMortgaged.IsActive());
    EXPECT_EQ(Money(), 1000 + Prop(kStation).mMortgageValue - Prop(kStation).mRedeemValue);
    EXPECT_EQ(mCalls.back(), "OnRedeemCard,5,0");
    // The redeem mode is still on but has no deed left to offer, so every square is dimmed. Had
    // the mode ended, all would be undimmed instead.
    EXPECT_TRUE(Undimmed().empty());
}

TEST_F(Construction, ATapWithoutAModePreviewsTheDeedAndDuringAnAuctionDoesNothing) {
    ASSERT_TRUE(Tap(39));
    EXPECT_EQ(Deed(39).tileObject.Parent().Id(), GetBoard().PreviewHolder().Id());
    EXPECT_TRUE(mKit.IsActive(mKit.Find("BoardPage/Preview/CloseButton")));
    // The deed shown by the first tap must leave the holder, or the empty holder checked below
    // would say nothing about the tap made during the auction.
    Cards().ClosePreview();
    Game().SetIngameMode(Game::IngameMode::Auction);
    const auto calls = mCalls.size();
    ASSERT_TRUE(Tap(kBramble));
    EXPECT_EQ(mKit.ChildCount(GetBoard().PreviewHolder().Id()), 0);
    EXPECT_EQ(mCalls.size(), calls);
    // The result is ignored on purpose, since what counts is that the auction mode survives the
    // press.
    Enter("Build");
    EXPECT_EQ(Game().GetIngameMode(), Game::IngameMode::Auction) << "the auction keeps the board";
    Game().SetIngameMode(Game::IngameMode::None);
}

// These calls go straight to the rules, past the highlighting that keeps a person from such taps.
// A refused call must still report completion, exactly once, as its caller waits for that.
TEST_F(Construction, ActionsThatDoNotFitTheSquareChangeNothingAndCompleteOnce) {
    // A hotel on the second square serves two of the cases, the fifth house and the mortgage of a
    // built square. It also keeps the even rule from being the reason a house on the bare first
    // square is refused.
    Build(kTanners, 4, true);
    auto& g = Game();
    struct Case {
        const char* mWhat;
        std::function<void(JobQueueComplete)> mRun;
    } cases[] = {
        {"a house on a square of another seat", [&](JobQueueComplete d) { RulesProbe(g).OnBuildHousesAndHotel(TileAt(kBramble), 1, 40, 40, 1, false, 1, d); }},
        {"a house on a station", [&](JobQueueComplete d) { RulesProbe(g).OnBuildHousesAndHotel(TileAt(kStation), 5, 40, 40, 1, false, 0, d); }},
        {"a fifth house", [&](JobQueueComplete d) { RulesProbe(g).OnBuildHousesAndHotel(TileAt(kTanners), 3, 40, 40, 1, false, 0, d); }},
        {"a seat out of range", [&](JobQueueComplete d) { RulesProbe(g).OnBuildHousesAndHotel(TileAt(kBramble), 1, 40, 40, 1, false, 9, d); }},
        {"a house sold from a bare square", [&](JobQueueComplete d) { RulesProbe(g).OnSellHousesAndHotel(TileAt(kBramble), 1, 20, 0, 1, false, 0, d); }},
        {"a mortgage of a built square", [&](JobQueueComplete d) { RulesProbe(g).OnMortgageCard(TileAt(kTanners), 0, d); }},
        {"a mortgage of a square without a deed", [&](JobQueueComplete d) { RulesProbe(g).OnMortgageCard(TileAt(0), 0, d); }},
        {"a redemption of a deed in play", [&](JobQueueComplete d) { RulesProbe(g).OnRedeemCard(TileAt(kBramble), 0, d); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        Completion done(c.mWhat);
        c.mRun(done.Callback());
        done.ExpectOnce();
        EXPECT_EQ(Money(), 1000);
        EXPECT_EQ(TileAt(kBramble).mHouses, 0);
        EXPECT_EQ(TileAt(kTanners).mHouses, 4);
        EXPECT_TRUE(Deed(kTanners).IsCardInPlay());
    }
    // The same call as the first case but for the seat, which now owns the square. It goes
    // through, so the refusals above came from what was wrong in each call and not from the
    // set-up.
    Completion built("a house that fits");
    RulesProbe(g).OnBuildHousesAndHotel(TileAt(kBramble), 1, 40, 40, 1, false, 0, built.Callback());
    built.ExpectOnce();
    EXPECT_EQ(TileAt(kBramble).mHouses, 1);
}

// Relayed calls come from other devices: what is built or sold, and for how much, is the board's
// and the rules' whatever the call says.
TEST_F(Construction, BuildingAndSellingTakeTheBoardsPricesAndRulesWhateverTheCallSays) {
    auto& g = Game();
    // The board's own price, 40 here, from which the expected sums are worked out: a build leaves
    // 960 and a sale 1020, even when the call asks for 0 or 9999.
    const int c = Prop(kBramble).mConstruction;
    // A call that asks for too much or the wrong kind is cut to the one step the square allows.
    // Two houses, or a hotel on bare ground, become one house for 40; a hotel sale from a single
    // house sells that house for 20. A step against the even rule does nothing.
    struct Case {
        const char* mWhat;
        int mBramble, mTanners; // houses before
        bool mSell;
        int mHouseCost, mHotelCost, mHouses;
        bool mHotel;
        int mMoney;          // afterwards
        int mHousesAfter;    // on Old Kent Road
        bool mHotelAfter;
    } cases[] = {
        {"a house for nothing", 0, 0, false, 0, 0, 1, false, 1000 - c, 1, false},
        {"two houses for one price", 0, 0, false, c, c, 2, false, 1000 - c, 1, false},
        {"a hotel on no houses", 0, 0, false, 0, c, 0, true, 1000 - c, 1, false},
        {"a house against the even rule", 1, 0, false, c, c, 1, false, 1000, 1, false},
        {"a sale at a made-up price", 1, 1, true, 9999, 0, 1, false, 1000 + c / 2, 0, false},
        {"a hotel sold from a house", 1, 1, true, 0, 9999, 0, true, 1000 + c / 2, 0, false},
        {"a sale against the even rule", 1, 2, true, c / 2, 0, 1, false, 1000, 1, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mWhat);
        // Money and both squares are set afresh for each case, as the cases before it have moved
        // them.
        Seat(0).mMoney = 1000;
        Build(kBramble, k.mBramble);
        Build(kTanners, k.mTanners);
        Completion done(k.mWhat);
        if (k.mSell) {
            RulesProbe(g).OnSellHousesAndHotel(TileAt(kBramble), kBramble, k.mHouseCost, k.mHotelCost, k.mHouses, k.mHotel, 0, done.Callback());
        } else {
            RulesProbe(g).OnBuildHousesAndHotel(TileAt(kBramble), kBramble, k.mHouseCost, k.mHotelCost, k.mHouses, k.mHotel, 0, done.Callback());
        }
        done.ExpectOnce();
        EXPECT_EQ(Money(), k.mMoney);
        EXPECT_EQ(TileAt(kBramble).mHouses, k.mHousesAfter);
        EXPECT_EQ(TileAt(kBramble).mHasHotel, k.mHotelAfter);
    }
    // A group the seat does not hold whole takes no house, and no money moves; nor does a sale
    // or a mortgage from a group tied up in an offer, nor a redemption the seat cannot pay.
    Build(kBramble, 0);
    Build(kTanners, 0);
    Seat(0).mMoney = 1000;
    // Giving the second square to seat 1 splits the group, so the first square is still seat 0's
    // own but can no longer be built on.
    Own(1, kTanners);
    RulesProbe(g).OnBuildHousesAndHotel(TileAt(kBramble), kBramble, c, c, 1, false, 0, {});
    EXPECT_EQ(TileAt(kBramble).mHouses, 0) << "an incomplete group";
    Own(0, kStation);
    Deed(kStation).mIsInTrade = true;
    RulesProbe(g).OnMortgageCard(TileAt(kStation), 0, {});
    EXPECT_TRUE(Deed(kStation).IsCardInPlay()) << "a deed in an offer";
    // The offer is lifted before the redemption is tried, so that the missing single unit of money
    // is the only thing left to refuse it.
    Deed(kStation).mIsInTrade = false;
    Deed(kStation).SetCardState(Game::CardState::InMortgage);
    Seat(0).mMoney = Prop(kStation).mRedeemValue - 1;
    RulesProbe(g).OnRedeemCard(TileAt(kStation), 0, {});
    EXPECT_TRUE(Deed(kStation).IsCardInMortgage()) << "a redemption without the money";
    EXPECT_EQ(Money(), Prop(kStation).mRedeemValue - 1);
}

// However a mode ends, the pieces it hid come back.
TEST_F(Construction, ModesLeftByAResetShowThePiecesAgain) {
    // Here nobody closes the mode. Opening the log, opening a trade or a turn change resets it
    // from elsewhere, and each path has to bring the pieces back.
    struct Case {
        const char* mWhat;
        const char* mMode;
        std::function<void()> mReset;
    } cases[] = {
        {"sell, then the log", "Sell", [&] { ASSERT_TRUE(mKit.Click("BoardPage/Options/Log")); }},
        {"mortgage, then a trade", "Mortgage", [&] { ASSERT_TRUE(mKit.Click("BoardPage/Options/Trade")); }},
        {"redeem, then the turn start", "Redeem", [&] { RulesProbe(Game()).OnEndTurn(false, false, {}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        ASSERT_TRUE(Enter(c.mMode));
        // Confirms the mode really hid the piece; otherwise finding it visible after the reset
        // would prove nothing.
        ASSERT_FALSE(mKit.IsActive(PieceOf(0).pieceObject.Id()));
        c.mReset();
        EXPECT_EQ(Game().GetIngameMode(), Game::IngameMode::None);
        EXPECT_TRUE(mKit.IsActive(PieceOf(0).pieceObject.Id()));
        EXPECT_TRUE(mKit.IsActive(PieceOf(1).pieceObject.Id()));
        // Puts the match back for the next case: windows closed, seat 0 in turn on this device and
        // its option buttons set up again, since the next mode is entered through them. The log is
        // closed only if it is listed as open, as not every case opens it.
        Game().CloseOtherWindows();
        if (GetBoard().IsListed(GetBoard().mLogWindow)) GetBoard().CloseLogBoard();
        Game().SetActiveID(0);
        Game().SetPlayerID(0);
        GetBoard().HandlePlayerOptions();
    }
}

// The dice can be rolled with a mode still open. The roll has to end the mode itself, closing its
// window and showing the piece that is about to move.
TEST_F(Construction, RollingLeavesTheModeAndBringsThePiecesBack) {
    ASSERT_TRUE(Enter("Mortgage"));
    ASSERT_TRUE(Roll(2, 3));
    EXPECT_EQ(Game().GetIngameMode(), Game::IngameMode::None);
    EXPECT_FALSE(Shown("BoardPage/Windows/Mortgage"));
    EXPECT_TRUE(mKit.IsActive(PieceOf(0).pieceObject.Id()));
    EXPECT_TRUE(GetBoard().OpenWindows().empty());
}

} // namespace
