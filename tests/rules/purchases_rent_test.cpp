// Landing on property squares: the purchase offer, purchases, rent by every formula, taxes, and
// money going into and out of debt.
#include "Completion.h"
#include "MatchFixture.h"

#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/MovementManager.h"
#include "ui/UIManager.h"
#include "RulesProbe.h"

#include <algorithm>

using namespace Quarn::Vexil::Tollaro;

namespace {

// Plays landings on property and tax squares in a two-seat match and checks what follows in money,
// owners, notices, log lines and window state. Most tests place a piece, roll chosen dice and let
// the turn settle; others call the rule methods directly, after setting by hand the current
// square, active seat or roll that those methods read. Each seat starts with 1000, which the
// expected sums count from. Tests that loop over whole matches drop mApp and clear the recorded
// lines before starting the next one, so that no case inherits deeds or money from the one before.
class Purchases : public MatchFixture {
protected:
    // Counts over every notice raised so far, not just the latest, so a test that acts several
    // times must expect a running total.
    int Count(Board::NotificationType type) {
        const auto& raised = Raised();
        return static_cast<int>(std::count_if(raised.begin(), raised.end(), [type](const auto& n) { return n.mType == type; }));
    }
    // Goes by the whole hierarchy, so a button inside a closed window does not count as shown even
    // if it is itself active.
    bool Shown(const std::string& path) { return mKit.IsActiveInHierarchy(mKit.Find(path)); }
    // Stricter than being shown: a buy button the seat cannot afford is visible but cannot be
    // clicked.
    bool Usable(const std::string& path) { return mKit.CanClick(mKit.Find(path)); }
};

TEST_F(Purchases, AnUnownedSquareIsOfferedAndBoughtForItsPrice) {
    const std::string w = "BoardPage/Windows/ForSale/";
    struct Case {
        // The start plus both dice gives the square: 10 + 1 + 2 = 13, 25 + 1 + 2 = 28. The two
        // dice differ in each row, so doubles play no part.
        int mStart, mD1, mD2, mTile;
        const char* mButton;
        int mPrice;
        const char* mTitle;
        const char* mLog;
        const char* mCall;
    } cases[] = {
        {0, 1, 2, 3, "BuySiteButton", 65, "LAND BOUGHT", "Player1 bought TANNERS LANE for $65.", "OnBuySite,3"},
        {0, 2, 3, 5, "BuyStationButton", 180, "STATION BOUGHT", "Player1 bought ASHCOMBE STATION for $180.", "OnBuyStation,5"},
        {10, 1, 2, 13, "BuyUtilityButton", 140, "UTILITY BOUGHT", "Player1 bought VOLTRA POWER for $140.", "OnBuyUtility,13"},
        {25, 1, 2, 28, "BuyUtilityButton", 140, "UTILITY BOUGHT", "Player1 bought CLEARBROOK WATER for $140.", "OnBuyUtility,28"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mTile);
        // The old match has to go before the next begins, or the price already paid would break
        // the 1000 - price check below.
        mApp.reset();
        mLogLines.clear();
        mCalls.clear();
        StartPassAndPlay(2);
        PieceOf(0).SetTileID(c.mStart);
        ASSERT_TRUE(Roll(c.mD1, c.mD2));
        SettleTurn();
        ASSERT_TRUE(OfferShown());
        EXPECT_FALSE(DoneShown()) << "the offer waits for the person";
        // The window holds one buy button for each kind of square, and only the one that fits this
        // square may show. Both sides are compared as std::string, since comparing the char
        // pointers would compare addresses.
        for (const char* b : {"BuySiteButton", "BuyStationButton", "BuyUtilityButton"}) {
            EXPECT_EQ(Shown(w + b), std::string(b) == c.mButton) << b;
        }
        EXPECT_TRUE(Usable(w + c.mButton));
        EXPECT_TRUE(Usable(w + "AuctionButton"));
        EXPECT_EQ(mKit.Text(mKit.Find(w + "PriceLabel")), "$" + std::to_string(c.mPrice));
        // The deed's own object is moved into the window's holder; no second picture of the card
        // is expected there.
        EXPECT_EQ(Deed(c.mTile).tileObject.Parent().Id(), mKit.Find(w + "CardHolder"));
        EXPECT_EQ(mKit.Text(mKit.Find("BoardPage/TipLabel")), "Make a decision");
        // The next square stands for the rest of the board, which is dimmed while the offered
        // square stays bright. The highest square used is 28, so adding 1 stays on the board.
        EXPECT_TRUE(TileAt(c.mTile + 1).IsDimmed());
        EXPECT_FALSE(TileAt(c.mTile).IsDimmed());

        // Nothing is run between this click and the checks after it, so the whole purchase, from
        // payment to notice, must be complete by the time Click returns.
        ASSERT_TRUE(mKit.Click(w + c.mButton));
        EXPECT_EQ(Seat(0).mMoney, 1000 - c.mPrice);
        EXPECT_EQ(TileAt(c.mTile).mTileOwner, Game::Owner::Player1);
        EXPECT_EQ(Deed(c.mTile).GetOwner(), Game::Owner::Player1);
        EXPECT_EQ(Seat(0).mOwnedCards, std::vector<Card*>{&Deed(c.mTile)});
        EXPECT_TRUE(TileAt(c.mTile).mOwnerMarker.IsActive());
        EXPECT_EQ(TileAt(c.mTile).mOwnerMarker.GetColor(), Game().mPlayerColor[0]);
        EXPECT_FLOAT_EQ(TileAt(c.mTile).mPriceLabel.GetColor().a, 0.6f) << "owned squares' labels are dimmed";
        EXPECT_FALSE(OfferShown());
        EXPECT_FALSE(TileAt(c.mTile + 1).IsDimmed());
        EXPECT_EQ(mLogLines.back(), c.mLog);
        EXPECT_EQ(mCalls.back(), c.mCall);
        const auto& bought = Raised().back();
        // Stations and utilities raise this same notice type; only the title text tells the three
        // kinds apart.
        EXPECT_EQ(bought.mType, Board::NotificationType::BoughtSite);
        EXPECT_EQ(bought.mCard, &Deed(c.mTile));
        EXPECT_EQ(bought.mCost, c.mPrice);
        EXPECT_EQ(bought.mText, c.mTitle);
        EXPECT_TRUE(DoneShown());
    }
}

TEST_F(Purchases, AnOfferThatCannotBePaidLeavesOnlyTheAuction) {
    const std::string w = "BoardPage/Windows/ForSale/";
    StartPassAndPlay(2);
    // One short of the price, so this is the closest case that must be refused.
    Seat(0).mMoney = 64; // Tanners Lane costs 65
    ASSERT_TRUE(Roll(1, 2));
    SettleTurn();
    ASSERT_TRUE(OfferShown());
    EXPECT_TRUE(Shown(w + "BuySiteButton"));
    EXPECT_FALSE(Usable(w + "BuySiteButton"));
    EXPECT_FLOAT_EQ(mKit.GetColor(mKit.Find(w + "BuySiteButton/Label")).a, 0.5f);
    // The click itself must be turned down, not merely drawn faded: the money is still 64 at the
    // end.
    EXPECT_FALSE(mKit.Click(w + "BuySiteButton"));
    ASSERT_TRUE(mKit.Click(w + "AuctionButton"));
    EXPECT_FALSE(OfferShown());
    EXPECT_EQ(mCalls.back(), "OnAuctionSite,3,0");
    // Everyone folds, so the auction closes without a buyer: the square stays with the bank,
    // nobody pays, and the turn can be finished.
    FoldAll();
    EXPECT_TRUE(GetBoard().IsBankOwned(3));
    EXPECT_EQ(Seat(0).mMoney, 64);
    EXPECT_TRUE(DoneShown());
    PressDone();
    EXPECT_EQ(Game().GetActiveID(), 1);
}

// Three refusals, each for a different reason: the square has an owner, it is a station and not a
// site, or the price is negative. The checks at the end cover all three calls together, so a
// single one going through would show up in the money, the owners or the deed list.
TEST_F(Purchases, ABuyOfASquareThatIsNotForSaleIsRefused) {
    StartPassAndPlay(2);
    Own(1, 3);
    // OnBuySite is not told a square; it works on the current one, which therefore has to be set
    // before each call.
    Game().SetCurrentTileID(3);
    Completion owned("purchase of an owned square");
    RulesProbe(Game()).OnBuySite(0, -1, owned.Callback());
    Game().SetCurrentTileID(5);
    Completion kind("site purchase of a station");
    RulesProbe(Game()).OnBuySite(0, -1, kind.Callback());
    // Square 1 is an unowned site, so the price is the only ground for refusal. Taking -60 from
    // the seat would have raised its money.
    Game().SetCurrentTileID(1);
    Completion paid("a purchase at a negative price");
    RulesProbe(Game()).OnBuySite(0, -60, paid.Callback());
    EXPECT_EQ(Seat(0).mMoney, 1000);
    EXPECT_EQ(TileAt(3).mTileOwner, Game::Owner::Player2);
    EXPECT_TRUE(GetBoard().IsBankOwned(5));
    EXPECT_TRUE(GetBoard().IsBankOwned(1));
    EXPECT_TRUE(Seat(0).mOwnedCards.empty());
}

// Calls OnPayRent directly for one landing per row. Rent counts only what is not mortgaged: a full
// group doubles the bare site rent from 6 to 12, and one mortgaged member brings it back to 6;
// three stations with one mortgaged pay as two, 45.
TEST_F(Purchases, RentFollowsTheKindOfSquareAndWhatItsOwnerHolds) {
    // Seat 0 (Ann) owns; seat 1 lands. Cyan 6, 7, 9 rent 6/30/80/220/320/430; stations 20/45/95/170.
    struct Case {
        const char* mWhat;
        std::vector<int> mOwned;
        // Squares that are also in mOwned: they keep their owner and lose only their part in the
        // rent.
        std::vector<int> mMortgaged;
        int mTile;
        int mHouses;
        // The hotel row keeps its four houses, and the hotel's rent of 430 replaces the 320 of
        // four houses instead of adding to it.
        bool mHotel;
        // Matters to utilities alone: 9 x 4 = 36 with one in force, 9 x 10 = 90 with both.
        int mRoll;
        int mRent; // 0: no rent, no notice, no log line
        // The owner's name as the log line gives it: rent for a site shows the name set below,
        // while rent for a station or utility shows the seat as Player1.
        const char* mReceiver;
    } cases[] = {
        {"a site alone", {6}, {}, 6, 0, false, 7, 6, "Ann"},
        {"the whole group", {6, 7, 9}, {}, 6, 0, false, 7, 12, "Ann"},
        {"the whole group, one mortgaged", {6, 7, 9}, {9}, 6, 0, false, 7, 6, "Ann"},
        {"one house", {6, 7, 9}, {}, 7, 1, false, 7, 30, "Ann"},
        {"four houses", {6, 7, 9}, {}, 7, 4, false, 7, 320, "Ann"},
        {"a hotel", {6, 7, 9}, {}, 7, 4, true, 7, 430, "Ann"},
        {"a mortgaged site", {6, 7, 9}, {6}, 6, 0, false, 7, 0, ""},
        {"one station", {5}, {}, 5, 0, false, 7, 20, "Player1"},
        {"two stations", {5, 15}, {}, 15, 0, false, 7, 45, "Player1"},
        {"three stations, one mortgaged", {5, 15, 25}, {25}, 5, 0, false, 7, 45, "Player1"},
        {"four stations", {5, 15, 25, 35}, {}, 35, 0, false, 7, 170, "Player1"},
        {"a mortgaged station", {5, 15}, {15}, 15, 0, false, 7, 0, ""},
        {"one utility, roll 9", {13}, {}, 13, 0, false, 9, 36, "Player1"},
        {"both utilities, roll 9", {13, 28}, {}, 28, 0, false, 9, 90, "Player1"},
        {"both utilities, one mortgaged, roll 9", {13, 28}, {28}, 13, 0, false, 9, 36, "Player1"},
        {"a mortgaged utility", {13, 28}, {13}, 13, 0, false, 9, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mApp.reset();
        mLogLines.clear();
        StartPassAndPlay(2);
        Seat(0).mName = "Ann";
        for (int t : c.mOwned) Own(0, t);
        for (int t : c.mMortgaged) Deed(t).SetCardState(Game::CardState::InMortgage);
        Build(c.mTile, c.mHouses, c.mHotel);
        // No turn is played here, so seat 1 is made the active seat and this device's seat by
        // hand, and the roll is set the same way.
        Game().SetActiveID(1);
        Game().SetPlayerID(1);
        Game().mRoll = c.mRoll;
        PieceOf(1).SetTileID(c.mTile);
        // Taken just before the call, so lines logged during the setup do not count towards the
        // rent's own line.
        const std::size_t lines = mLogLines.size();
        Game().OnPayRent(PieceOf(1));
        EXPECT_EQ(Seat(1).mMoney, 1000 - c.mRent);
        EXPECT_EQ(Seat(0).mMoney, 1000 + c.mRent);
        EXPECT_EQ(Count(Board::NotificationType::PaidRent), c.mRent ? 1 : 0);
        if (c.mRent) {
            ASSERT_EQ(mLogLines.size(), lines + 1);
            EXPECT_EQ(mLogLines.back(), "Player2 paid " + std::string(c.mReceiver) + " $" + std::to_string(c.mRent) + " in rent.");
            const auto& n = Raised().back();
            EXPECT_EQ(n.mPlayer1, 1);
            EXPECT_EQ(n.mPlayer2, 0);
            EXPECT_EQ(n.mCost, c.mRent);
        } else {
            EXPECT_EQ(mLogLines.size(), lines);
        }
    }
}

TEST_F(Purchases, LandingOnAnotherSeatsSquarePaysRentInFullEvenIntoDebt) {
    StartPassAndPlay(2);
    Own(1, 3); // Tanners Lane, rent 4
    Seat(0).mMoney = 3;
    ASSERT_TRUE(Roll(1, 2));
    // Waits for the debt window, because this turn does not come to its Done button while the debt
    // is open.
    RunUntil([&] { return GetBoard().IsBankruptcyOrRepayShowing(); });
    EXPECT_FALSE(OfferShown());
    EXPECT_FALSE(DoneShown()) << "the debt holds the turn until it is settled";
    // 3 - 4 = -1: the payer goes below zero, and the owner is not limited to the 3 that were
    // there.
    EXPECT_EQ(Seat(0).mMoney, -1);
    EXPECT_TRUE(Seat(0).mIsInDebt);
    EXPECT_EQ(Seat(1).mMoney, 1004) << "the owner receives all of it";
    EXPECT_EQ(mLogLines.back(), "Player1 paid Player2 $4 in rent.");
}

TEST_F(Purchases, OwnSquaresCompleteTheMoveWithoutRent) {
    StartPassAndPlay(2);
    Own(0, 3);
    ASSERT_TRUE(Roll(1, 2));
    SettleTurn();
    EXPECT_FALSE(OfferShown());
    EXPECT_TRUE(DoneShown());
    EXPECT_EQ(Seat(0).mMoney, 1000);
    EXPECT_EQ(Count(Board::NotificationType::PaidRent), 0);
}

TEST_F(Purchases, TaxesTakeFixedAmountsWhateverTheBoardPrints) {
    auto board = mFiles.LoadText("Tollaro_OriginalBoard");
    ASSERT_TRUE(board);
    std::string text = *board;
    // Each search changes the first match only. A cost that is not in the board text makes find
    // return npos, and replace then throws std::out_of_range instead of letting the test run on an
    // unchanged board.
    for (const char* cost : {"\"Cost\": 200", "\"Cost\": 100"}) text.replace(text.find(cost), std::string(cost).size(), "\"Cost\": 999");
    struct Case {
        int mStart, mD1, mD2;
        int mTax;
        const char* mLog;
    } cases[] = {{1, 1, 2, 200, "Player1 paid $200 in WAGE LEVY."}, {35, 1, 2, 100, "Player1 paid $100 in WEALTH LEVY."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mTax);
        mApp.reset();
        mLogLines.clear();
        // Set before the match starts, so that the match loads the changed board.
        mResources.Set("Tollaro_OriginalBoard", text);
        StartPassAndPlay(2);
        // Proves that the changed board is in use; without it, the fixed tax amounts below would
        // show nothing.
        ASSERT_EQ(mKit.Text(TileAt(4).mPriceLabel.Id()), "PAY $999");
        PieceOf(0).SetTileID(c.mStart);
        ASSERT_TRUE(Roll(c.mD1, c.mD2));
        SettleTurn();
        EXPECT_EQ(Seat(0).mMoney, 1000 - c.mTax);
        EXPECT_EQ(mLogLines.back(), c.mLog);
        const auto& n = Raised().back();
        EXPECT_EQ(n.mType, Board::NotificationType::PaidTax);
        EXPECT_EQ(n.mCost, c.mTax);
        EXPECT_TRUE(DoneShown());
    }
}

TEST_F(Purchases, MoneyGoesIntoDebtAndOutAgain) {
    StartPassAndPlay(2);
    struct Step {
        int mSeat;
        int mAmount; // below 0: deducted
        // The seat's balance after this step. The steps share one match and build on each other:
        // 1000 - 1030 = -30, then -20, then 0.
        int mMoney;
        bool mInDebt;
        // A running total, which is why it stays at 1 through both of seat 1's steps.
        int mPaidOff; // paid-off-debt notices so far
    } steps[] = {
        {0, -1030, -30, true, 0},
        {0, 10, -20, true, 0},
        {0, 20, 0, false, 1}, // exactly the debt: out of debt at 0
        {1, -1001, -1, true, 1},
        {1, 1, 0, false, 1}, // not the seat this device plays: no notice here
    };
    for (const auto& s : steps) {
        if (s.mAmount < 0) {
            // DeductMoney takes the amount as a positive number, so the sign is turned here.
            Game().DeductMoney(s.mSeat, -s.mAmount, true);
        } else {
            Game().CreditMoney(s.mSeat, s.mAmount, true);
        }
        EXPECT_EQ(Seat(s.mSeat).mMoney, s.mMoney);
        EXPECT_EQ(Seat(s.mSeat).mIsInDebt, s.mInDebt);
        EXPECT_EQ(Count(Board::NotificationType::PaidOffDebt), s.mPaidOff);
    }
    EXPECT_TRUE(mKit.Interactable(mKit.Find("BoardPage/Options/Trade")));
}

TEST_F(Purchases, ADebtPaidOffBeforeTheRollGivesTheRollBackButNotDuringTheMove) {
    StartPassAndPlay(2);
    // The dice are switched off first, so that finding them usable below can only come from paying
    // off the debt: 1000 - 1100 = -100, then +200 = 100.
    Game().mUIManager->ToggleDice(false);
    Game().DeductMoney(0, 1100, true);
    Game().CreditMoney(0, 200, true);
    EXPECT_TRUE(RollUsable()) << "cleared before this turn's roll";

    // Cleared by the salary of a move: no second roll. (A person in debt cannot roll; the move
    // here is one played from elsewhere, as a replay plays it.)
    PieceOf(0).SetTileID(37);
    Game().DeductMoney(0, 300, true); // -200: the salary clears it
    // The result is not asserted because this roll is meant to be held back: the piece must stay
    // on 37.
    Roll(1, 3);
    EXPECT_TRUE(GetBoard().IsBankruptcyOrRepayShowing()) << "the roll asks for the decision first";
    EXPECT_FALSE(Game().mMovement->IsMoving());
    EXPECT_EQ(PieceOf(0).GetTileID(), 37);
    Game().mIsLocalPlayerMove = true;
    // 37 + 4 = 41 passes the end of the 40 squares and lands on 1. The salary takes -200 to
    // exactly 0, which already counts as out of debt, yet the dice must stay unusable because this
    // turn's move has been made.
    RulesProbe(Game()).OnRollDisplay(1, 3, false, {}); // over Go to tile 1
    SettleTurn();
    EXPECT_FALSE(Seat(0).mIsInDebt);
    EXPECT_FALSE(RollUsable());
}

} // namespace
