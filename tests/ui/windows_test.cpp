// The windows of a purchase offer, of jail and of the pay-or-draw-a-fortune card, and the decision
// buttons that live in them.
#include "MatchFixture.h"

#include "rules/Card.h"
#include "rules/CardManager.h"

using namespace Quarn::Vexil::Tollaro;

namespace {

class Windows : public MatchFixture {
protected:
    bool Shown(const std::string& path) { return mKit.IsActiveInHierarchy(mKit.Find(path)); }
    // The dice 1 and 2 take seat 0 from the start to square 3, which the bank still owns. A failed
    // ASSERT here leaves only this helper, so the calling test would run on without an offer.
    void OfferTannersLane() {
        ASSERT_TRUE(Roll(1, 2));
        SettleTurn();
        ASSERT_TRUE(OfferShown());
    }
};

TEST_F(Windows, TheForSaleWindowDimsEveryOtherSquareUntilItCloses) {
    StartPassAndPlay(2);
    OfferTannersLane();
    EXPECT_TRUE(Shown("BoardPage/ForSaleOverlay"));
    EXPECT_TRUE(Shown("BoardPage/Board/Overlay"));
    EXPECT_EQ(mKit.LocalScale(Deed(3).tileObject.Id()), (platform::ui::Vec3{2.4f, 2.4f, 1}));
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        // All 40 squares stop taking taps, the offered one included, but square 3 alone stays
        // undimmed.
        EXPECT_FALSE(TileAt(i).mButton.IsInteractable());
        EXPECT_EQ(TileAt(i).IsDimmed(), i != 3);
    }
    ASSERT_TRUE(mKit.Click("BoardPage/Windows/ForSale/AuctionButton"));
    EXPECT_FALSE(Shown("BoardPage/Windows/ForSale"));
    EXPECT_FALSE(Shown("BoardPage/ForSaleOverlay"));
    EXPECT_FALSE(Shown("BoardPage/Board/Overlay"));
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(TileAt(i).mButton.IsInteractable());
        EXPECT_FALSE(TileAt(i).IsDimmed());
        // Making the board usable again must not leave build badges behind on it.
        EXPECT_FALSE(TileAt(i).mBuildBadge.IsActive());
    }
}

TEST_F(Windows, HidingTheDecisionButtonsSparesTheWindowThatIsShowing) {
    StartPassAndPlay(2);
    OfferTannersLane();
    // The fine button is switched on by hand while its window is closed, so it stands for a
    // leftover that has to go while the open window keeps its two buttons.
    Game().mOptions.mPay100FineButton.SetActive(true);
    Cards().HideTileOptions();
    EXPECT_TRUE(Shown("BoardPage/Windows/ForSale/BuySiteButton"));
    EXPECT_TRUE(Shown("BoardPage/Windows/ForSale/AuctionButton"));
    EXPECT_FALSE(Game().mOptions.mPay100FineButton.IsActive()) << "the in-jail window is closed";
    GetBoard().CloseForSaleBoard();
    // With the offer closed, the same call now has no window to spare and hides both purchase
    // buttons as well.
    Cards().HideTileOptions();
    EXPECT_FALSE(Game().mOptions.mBuySiteButton.IsActive());
    EXPECT_FALSE(Game().mOptions.mAuctionButton.IsActive());
}

TEST_F(Windows, ATurnStartClosesTheWindowsOfTheTurnBefore) {
    StartPassAndPlay(2);
    OfferTannersLane();
    // A second window is opened on top of the offer, so the timeout has two to close. The
    // undecided square must stay with the bank.
    GetBoard().DisplayPayOrDrawFortuneBoard(nullptr);
    Game().TimeOut(true);
    EXPECT_EQ(Game().GetActiveID(), 1);
    EXPECT_FALSE(OfferShown());
    EXPECT_FALSE(ChoiceShown());
    EXPECT_FALSE(Game().mOptions.mBuySiteButton.IsActive());
    EXPECT_FALSE(TileAt(5).IsDimmed());
    EXPECT_TRUE(GetBoard().IsBankOwned(3));
}

TEST_F(Windows, ALeftoverDeedMakesRoomInTheForSaleWindow) {
    StartPassAndPlay(2);
    // Opening and closing the offer for square 3 first leaves its deed behind, and the holder must
    // end up with the deed of square 39 alone.
    GetBoard().DisplayForSaleBoard(3);
    GetBoard().CloseForSaleBoard();
    GetBoard().DisplayForSaleBoard(39);
    EXPECT_EQ(mKit.ChildCount(mKit.Find("BoardPage/Windows/ForSale/CardHolder")), 1);
    EXPECT_EQ(Deed(39).tileObject.Parent().Id(), mKit.Find("BoardPage/Windows/ForSale/CardHolder"));
}

TEST_F(Windows, WindowsStartClosed) {
    StartPassAndPlay(2);
    for (const char* w : {"ForSale", "InJail", "PayOrFortune", "TradedMortgages", "BankruptcyOrRepay"}) {
        EXPECT_FALSE(Shown(std::string("BoardPage/Windows/") + w)) << w;
    }
    for (const char* b : {"ForSale/BuySiteButton", "ForSale/AuctionButton", "InJail/PayFineButton", "PayOrFortune/DrawFortuneButton",
                          "TradedMortgages/RedeemAllButton", "BankruptcyOrRepay/RepayDebtButton"}) {
        // The buttons' own state is checked, because inside a closed window Shown would be false
        // even for a button left on.
        EXPECT_FALSE(mKit.IsActive(mKit.Find(std::string("BoardPage/Windows/") + b))) << b;
    }
    EXPECT_FALSE(Shown("BoardPage/Cards/Store")) << "cards are made out of sight";
}

} // namespace
