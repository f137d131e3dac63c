// Auctions of a declined square: sessions one seat at a time, folds, the ask, the winner's
// purchase, the cancelled auction and a bidder who leaves the match.
#include "Completion.h"
#include "MatchFixture.h"

#include "rules/AuctionHouse.h"
#include "rules/Card.h"

#include <algorithm>

using namespace Quarn::Vexil::Tollaro;

namespace {

// Plays whole auctions through the window of a running match. Seat 0 rolls 1 and 2 from Go, lands
// on tile 3, declines the offer and so opens the auction; bids and folds are then clicked for
// whichever seat has the session. What the window cannot do, such as a bid out of turn or a seat
// leaving, is sent to the game with Dispatch. Results are read from the house's session fields,
// the window's texts and the recorded calls. A finished auction settles two seconds later, so
// tests tick past that before they look at the owner.
constexpr int kTanners = 3;
const std::string kWindow = "BoardPage/Windows/Auction/";

class Auction : public MatchFixture {
protected:
    AuctionHouse& House() { return mApp->GetScene().Auction(); }
    // Asks for the whole chain of parents, so a window inside a hidden page counts as hidden.
    bool Shown(const std::string& path) { return mKit.IsActiveInHierarchy(mKit.Find(path)); }
    // Brings a match to the point where seat 0 may bid. It returns void because ASSERT_TRUE needs
    // that, and a failed one ends this helper, not the test that called it.
    void Open(int seats) {
        StartPassAndPlay(seats);
        ASSERT_TRUE(Roll(1, 2));
        SettleTurn();
        ASSERT_TRUE(OfferShown());
        ASSERT_TRUE(mKit.Click("BoardPage/Windows/ForSale/AuctionButton"));
        ASSERT_TRUE(Shown("BoardPage/Windows/Auction"));
    }
    // True means that the button took the click, not that the bid was booked: a 5 typed under an
    // ask of 11 still clicks and is then refused with a reason.
    bool Bid(int amount) {
        mKit.Type(mKit.Find(kWindow + "BidInput"), std::to_string(amount));
        return mKit.Click(kWindow + "BidButton");
    }
    bool Fold() { return mKit.Click(kWindow + "FoldButton"); }
    // The log puts new entries on top, so child 0 is the newest. An empty log gives an empty
    // string.
    std::string NewestLine() {
        auto content = mKit.Find(kWindow + "Log/Content");
        if (mKit.ChildCount(content) == 0) return {};
        return mKit.Text(mKit.FindChild(mKit.Child(content, 0), "Text"));
    }
};

TEST_F(Auction, TheOpenerFoldsAndABidOfOneWinsTheSquare) {
    Open(2);
    EXPECT_EQ(Game().GetIngameMode(), Game::IngameMode::Auction);
    EXPECT_EQ(House().mCurrentBidSessionID, 0) << "the seat that declined bids first";
    EXPECT_EQ(mKit.Text(mKit.Find(kWindow + "BidAmountLabel")), "$1");
    EXPECT_EQ(Deed(kTanners).tileObject.Parent().Id(), mKit.Find(kWindow + "CardSlot"));
    ASSERT_TRUE(Fold());
    EXPECT_EQ(NewestLine(), "Player1 gives up.") << "the whole name: the seats are told apart";
    EXPECT_EQ(House().mCurrentBidSessionID, 1);
    EXPECT_EQ(Game().GetLocalID(), 1) << "the device goes to the next bidder";
    EXPECT_EQ(mKit.Text(mKit.Find(kWindow + "Bidder/Label")), "Player2 <size=20>is bidding...</size>");
    // With seat 0 out nobody can answer this bid, so it wins at once, at the opening ask of $1.
    ASSERT_TRUE(Bid(1));
    EXPECT_EQ(NewestLine(), "Player2 won.");
    EXPECT_FALSE(mKit.CanClick(mKit.Find(kWindow + "BidButton")));
    EXPECT_TRUE(GetBoard().IsBankOwned(kTanners)) << "the purchase waits two seconds";
    Tick(2.1);
    EXPECT_EQ(static_cast<int>(TileAt(kTanners).mTileOwner), 1);
    EXPECT_EQ(Seat(1).mMoney, 999);
    EXPECT_EQ(Game().GetIngameMode(), Game::IngameMode::None);
    EXPECT_FALSE(Shown("BoardPage/Windows/Auction"));
    EXPECT_EQ(Game().GetLocalID(), 0) << "back to the seat whose turn it is";
    EXPECT_TRUE(DoneShown());
    // Only the last four calls matter; rolling and opening the auction recorded others before
    // them. The purchase comes last because it waits for the delay.
    const std::vector<std::string> tail(mCalls.end() - 4, mCalls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"OnFold,0", "OnBid,1,1", "OnAuctionWon,1,1", "OnBuySite,3"}));
    EXPECT_TRUE(std::any_of(mLogLines.begin(), mLogLines.end(),
                            [](const std::string& l) { return l == "Player2 won the auction on TANNERS LANE for $1."; }));
}

// A seat that leaves the auction out of turn does not start a second session for the computer
// that is bidding: it bids once, for itself.
TEST_F(Auction, AFoldOutOfTurnLeavesTheComputersSessionAlone) {
    StartSingleplayer(4);
    ASSERT_TRUE(Roll(1, 2));
    SettleTurn();
    ASSERT_TRUE(OfferShown());
    ASSERT_TRUE(mKit.Click("BoardPage/Windows/ForSale/AuctionButton"));
    // Seat 0, the person, folds first so that the session passes to seat 1, which the computer
    // plays.
    ASSERT_TRUE(Fold());
    ASSERT_EQ(House().mCurrentBidSessionID, 1);
    // Remembers the length of the record so that only calls made after the stray fold are counted.
    const std::size_t before = mCalls.size();
    Game().Dispatch(Calls::OnFold{3}, {}); // seat 3 leaves while seat 1 is bidding
    Tick(2.1);
    const std::vector<std::string> calls(mCalls.begin() + static_cast<std::ptrdiff_t>(before), mCalls.end());
    const auto bids = std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("OnBid,", 0) == 0; });
    EXPECT_EQ(bids, 1) << "calls: " << ::testing::PrintToString(calls);
    for (const std::string& c : calls) {
        if (c.rfind("OnBid,", 0) == 0) {
            // The seat is the last field, so the text from the last comma on is compared:
            // "OnBid,12,1" gives ",1", and a seat 11 would not match.
            EXPECT_EQ(c.substr(c.rfind(',')), ",1") << "only seat 1 bids, for itself";
        }
    }
}

TEST_F(Auction, EveryoneFoldingCancelsTheAuctionAndTheSquareStaysWithTheBank) {
    Open(3);
    // Three identical clicks fold three different seats, since each fold hands the session and the
    // device to the next one.
    ASSERT_TRUE(Fold());
    ASSERT_TRUE(Fold());
    ASSERT_TRUE(Fold());
    EXPECT_EQ(NewestLine(), "Auction cancelled.");
    EXPECT_TRUE(Shown("BoardPage/Windows/Auction"));
    Tick(2.1);
    EXPECT_FALSE(Shown("BoardPage/Windows/Auction"));
    EXPECT_TRUE(GetBoard().IsBankOwned(kTanners));
    EXPECT_EQ(Game().GetIngameMode(), Game::IngameMode::None);
    EXPECT_EQ(Game().GetLocalID(), 0);
    EXPECT_TRUE(DoneShown()) << "the opener's turn is complete";
}

TEST_F(Auction, ABidderWhoLeavesCannotWinAndTheLastSeatMayBidExactlyItsMoney) {
    Open(3);
    ASSERT_TRUE(Fold());    // seat 0
    ASSERT_TRUE(Bid(20));   // seat 1
    ASSERT_EQ(House().mCurrentBidSessionID, 2);
    // Seat 1 holds the highest bid of 20 when it leaves. Seat 2 is then alone, yet it must still
    // bid for the square.
    Game().Dispatch(Calls::OnDeclareBankruptcy{1, false}, {});
    EXPECT_TRUE(House().HasFolded(1));
    EXPECT_TRUE(GetBoard().IsBankOwned(kTanners)) << "the old bid of a seat that left does not win";
    EXPECT_EQ(House().mCurrentBidSessionID, 2);
    // The bid of 20 set the ask to 21, so this is exactly enough: the button stays usable and the
    // purchase leaves 0.
    Seat(2).mMoney = 21;
    ASSERT_TRUE(mKit.CanClick(mKit.Find(kWindow + "BidButton")));
    ASSERT_TRUE(Bid(21));
    Tick(2.1);
    EXPECT_EQ(static_cast<int>(TileAt(kTanners).mTileOwner), 2);
    EXPECT_EQ(Seat(2).mMoney, 0);
}

TEST_F(Auction, BidsMustReachTheAskStayWithinTheMoneyAndComeInTurn) {
    Open(2);
    ASSERT_TRUE(Bid(10));
    ASSERT_EQ(House().mCurrentBidAmount, 11);
    // Each case breaks one rule while the ask is 11 and seat 1, with $1000, is to bid. 50 would be
    // a good amount, so the last two fail on the seat alone.
    struct Case {
        const char* mWhat;
        int mAmount;
        int mSeat;
    } cases[] = {{"below the ask", 10, 1}, {"above the money", 1001, 1}, {"out of turn", 50, 0}, {"no such seat", 50, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        Completion done(c.mWhat);
        Game().Dispatch(Calls::OnBid{c.mAmount, c.mSeat}, done.Callback());
        // A refused call must still run its callback, once, or whoever waits for it would wait for
        // ever.
        done.ExpectOnce();
        EXPECT_EQ(House().mCurrentBidAmount, 11);
        EXPECT_EQ(House().mCurrentBidSessionID, 1);
    }
    // The field holds what is typed; BID books nothing out of bounds and says why.
    struct Typed {
        const char* mText;
        const char* mReason;
    } typed[] = {{"5", "The lowest bid now is $11."}, {"5000", "You have only $1000."}, {"lots", "Type a whole amount to bid."}};
    for (const auto& t : typed) {
        SCOPED_TRACE(t.mText);
        mKit.Type(mKit.Find(kWindow + "BidInput"), t.mText);
        EXPECT_EQ(mKit.Text(mKit.Find(kWindow + "BidInput")), t.mText);
        EXPECT_TRUE(mKit.Click(kWindow + "BidButton"));
        EXPECT_EQ(mKit.Text(mKit.Find(kWindow + "BidReasonLabel")), t.mReason);
        EXPECT_EQ(House().mCurrentBidAmount, 11);
        EXPECT_EQ(House().mCurrentBidSessionID, 1);
    }
    // Seat 0 made the bid of 10 and folds out of turn. The second fold changes nothing but must
    // still complete.
    Game().Dispatch(Calls::OnFold{0}, {});
    Completion again("a second fold");
    Game().Dispatch(Calls::OnFold{0}, again.Callback());
    again.ExpectOnce();
    EXPECT_EQ(Game().GetIngameMode(), Game::IngameMode::Auction) << "seat 1 still has its session";
}

TEST_F(Auction, APersonBelowTheAskFoldsAtTheStartOfItsSession) {
    Open(2);
    Seat(1).mMoney = 30;
    // Raises the ask to 51, above the 30 that seat 1 has. It folds without a click, and seat 0
    // wins at its own 50.
    ASSERT_TRUE(Bid(50));
    EXPECT_TRUE(House().HasFolded(1));
    Tick(2.1);
    EXPECT_EQ(static_cast<int>(TileAt(kTanners).mTileOwner), 0);
    EXPECT_EQ(Seat(0).mMoney, 1000 - 50);
}

TEST_F(Auction, ShowingTheBoardFadesTheWindowAndHoldsBidsAndFolds) {
    Open(2);
    ASSERT_TRUE(mKit.Click(kWindow + "ShowBoardButton"));
    EXPECT_TRUE(House().onHideWindow);
    Tick(0.5);
    EXPECT_EQ(mKit.Alpha(mKit.Find("BoardPage/Windows/Auction")), 0.0f);
    const auto calls = mCalls.size();
    // The results are not checked here; what counts is that no call is recorded.
    Bid(5);
    Fold();
    EXPECT_EQ(mCalls.size(), calls) << "nothing is sent while the board shows";
    ASSERT_TRUE(mKit.Click(kWindow + "ShowBoardButton"));
    Tick(0.5);
    EXPECT_EQ(mKit.Alpha(mKit.Find("BoardPage/Windows/Auction")), 1.0f);
    // The same bid now goes through, and for seat 0, which shows that the fold clicked in between
    // was dropped too.
    ASSERT_TRUE(Bid(5));
    EXPECT_EQ(mCalls.back(), "OnBid,5,0");
}

TEST_F(Auction, TheBackKeyDoesNotLeaveARunningAuction) {
    Open(2);
    mApp->GetScene().GetBoard().BackButtonHandler();
    EXPECT_EQ(Game().GetIngameMode(), Game::IngameMode::Auction);
    EXPECT_TRUE(Shown("BoardPage/Windows/Auction"));
}

} // namespace
