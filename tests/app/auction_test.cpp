// An auction on screen: the opener passes on buying, both seats bid in turn, one folds, and the
// square goes to the other at its bid.
#include "MatchFixture.h"

#include <QQuickItem>
#include <QTest>

namespace {

class AuctionTest : public MatchFixture {
protected:
    const std::string w = "BoardPage/Windows/Auction/";
    int LogLines() { return kit().ChildCount(kit().Find(w + "Log/Content")); }
    // The newest line of the auction's log is its first.
    std::string NewestLine() { return kit().Text(kit().FindChild(kit().Child(kit().Find(w + "Log/Content"), 0), "Text")); }
    QPoint Centre(const std::string& path) {
        QQuickItem* item = kit().Item(kit().Find(path));
        return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint() : QPoint();
    }
    // A finger on the field, then the keys: select all, and type over it (empty: clear it).
    void TypeBid(const QString& keys) {
        QTest::mouseClick(&shell->View(), Qt::LeftButton, {}, Centre(w + "BidInput"));
        Run(0.1);
        QTest::keyClick(&shell->View(), Qt::Key_A, Qt::ControlModifier);
        if (keys.isEmpty()) QTest::keyClick(&shell->View(), Qt::Key_Backspace);
        for (QChar c : keys) {
            QTest::keyClick(&shell->View(), c.toLatin1());
            Run(0.2); // a person's pace between keys
        }
        Run(0.1);
    }
    // Taps of a finger `ms` apart: the system makes every second one a double click.
    void QuickTaps(const std::string& path, int taps, int ms) {
        for (int i = 0; i < taps; ++i) {
            QTest::mouseClick(&shell->View(), Qt::LeftButton, {}, Centre(path), ms);
            QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval; // QTest keeps clicks apart; a finger does not
            Run(ms / 1000.0);
        }
    }
    // Opens the auction of the third square, the first seat bidding first.
    void OpenAuction() {
        StartMatch({1, 2});
        ASSERT_TRUE(kit().Click("BoardPage/RollGroup/RollButton"));
        Run(5);
        ASSERT_TRUE(kit().Click("BoardPage/Windows/ForSale/AuctionButton"));
        Run(0.5);
        ASSERT_TRUE(Shown("BoardPage/Windows/Auction"));
    }
};

TEST_F(AuctionTest, ATypedBidIsExactlyWhatIsTypedAndBidChecksItAgainstTheAskAndTheCash) {
    OpenAuction();
    // Over the ask in the field, the person types another amount: the field holds what was typed.
    TypeBid("41");
    EXPECT_EQ(TextOf(w + "BidInput"), "41");
    TypeBid("50");
    EXPECT_EQ(TextOf(w + "BidInput"), "50");
    EXPECT_EQ(TextOf(w + "BidAmountLabel"), "$50");
    ASSERT_TRUE(kit().Click(w + "BidButton"));
    Run(0.5);
    ASSERT_EQ(LogLines(), 1);
    EXPECT_NE(NewestLine().find("$50"), std::string::npos) << NewestLine();

    // The second seat: the ask is 51. An amount under it stays in the field, and BID says why.
    EXPECT_EQ(TextOf(w + "BidInput"), "51");
    TypeBid("");
    EXPECT_EQ(TextOf(w + "BidInput"), "") << "a cleared field stays empty";
    TypeBid("5");
    EXPECT_EQ(TextOf(w + "BidInput"), "5");
    ASSERT_TRUE(kit().Click(w + "BidButton"));
    Run(0.3);
    EXPECT_EQ(LogLines(), 1) << "nothing booked";
    EXPECT_TRUE(Shown(w + "BidReasonLabel"));
    EXPECT_EQ(TextOf(w + "BidReasonLabel"), "The lowest bid now is $51.");
    EXPECT_EQ(TextOf(w + "BidInput"), "5");
    Snapshot("app_auction_bid_refused");

    // More than the seat has: refused too, with the seat's cash.
    TypeBid("5000");
    EXPECT_EQ(TextOf(w + "BidInput"), "5000");
    EXPECT_FALSE(Shown(w + "BidReasonLabel")) << "typing again clears the reason";
    ASSERT_TRUE(kit().Click(w + "BidButton"));
    Run(0.3);
    EXPECT_EQ(LogLines(), 1);
    EXPECT_EQ(TextOf(w + "BidReasonLabel"), "You have only $1000.");

    // Cleared and typed anew: exactly the typed amount is booked.
    TypeBid("");
    TypeBid("60");
    EXPECT_EQ(TextOf(w + "BidInput"), "60");
    ASSERT_TRUE(kit().Click(w + "BidButton"));
    Run(0.5);
    ASSERT_EQ(LogLines(), 2);
    EXPECT_NE(NewestLine().find("$60"), std::string::npos) << NewestLine();
    EXPECT_FALSE(Shown(w + "BidReasonLabel"));
}

TEST_F(AuctionTest, EveryQuickTapOnThePlusButtonCounts) {
    OpenAuction();
    ASSERT_EQ(TextOf(w + "BidInput"), "1");
    QuickTaps(w + "IncreaseButton", 8, 200);
    Run(0.5);
    EXPECT_EQ(TextOf(w + "BidInput"), "9") << "eight taps, eight steps";
    QuickTaps(w + "DecreaseButton", 3, 150);
    Run(0.5);
    EXPECT_EQ(TextOf(w + "BidInput"), "6");
}

TEST_F(AuctionTest, TheSecondSeatOutbidsTheOpenerAndBuysTheSquareAtItsBid) {
    StartMatch({1, 2}); // the first seat lands on the third square, a site
    const std::string square = "BoardPage/Board/Side0/3";
    ASSERT_TRUE(kit().Click("BoardPage/RollGroup/RollButton"));
    Run(5);
    ASSERT_TRUE(Usable("BoardPage/Windows/ForSale/AuctionButton"));
    ASSERT_TRUE(kit().Click("BoardPage/Windows/ForSale/AuctionButton"));
    Run(0.5);

    // The window: the deed on offer, the opener bidding first, the ask at 1.
    ASSERT_TRUE(Shown("BoardPage/Windows/Auction"));
    EXPECT_FALSE(Shown("BoardPage/Windows/ForSale"));
    EXPECT_EQ(kit().ChildCount(kit().Find(w + "CardSlot")), 1);
    EXPECT_EQ(TextOf(w + "BidAmountLabel"), "$1");
    EXPECT_NE(TextOf(w + "Bidder/Label").find(TextOf("BoardPage/SeatTabs/Seat0/NameLabel")), std::string::npos);
    EXPECT_TRUE(SameColour(kit().GetColor(kit().Find(w + "Bidder")), kit().GetColor(kit().Find(square + "/Contents/Player1/Part1"))));
    ASSERT_TRUE(Usable(w + "BidButton"));
    ASSERT_TRUE(Usable(w + "FoldButton"));

    // The window can step aside to show the board, and come back.
    ASSERT_TRUE(kit().Click(w + "ShowBoardButton"));
    Run(0.5);
    EXPECT_NEAR(kit().Alpha(kit().Find("BoardPage/Windows/Auction")), 0.0f, 0.01f);
    EXPECT_TRUE(Shown(w + "ShowBoardButton"));
    EXPECT_EQ(kit().Item(kit().Find(w + "ShowBoardButton"))->opacity(), 1.0) << "the way back stays in view";
    Snapshot("app_auction_board_view");
    ASSERT_TRUE(kit().Click(w + "ShowBoardButton"));
    Run(0.5);
    EXPECT_NEAR(kit().Alpha(kit().Find("BoardPage/Windows/Auction")), 1.0f, 0.01f);

    // The plus button raises the amount by one.
    ASSERT_TRUE(kit().Click(w + "IncreaseButton"));
    Run(0.1);
    EXPECT_EQ(TextOf(w + "BidAmountLabel"), "$2");
    EXPECT_EQ(TextOf(w + "BidInput"), "2");
    ASSERT_TRUE(kit().Click(w + "BidButton"));
    Run(0.5);
    ASSERT_EQ(LogLines(), 1);
    EXPECT_NE(NewestLine().find("$2"), std::string::npos) << NewestLine();

    // The device passes to the second seat, which types its amount into the field.
    EXPECT_NE(TextOf(w + "Bidder/Label").find(TextOf("BoardPage/SeatTabs/Seat1/NameLabel")), std::string::npos);
    EXPECT_EQ(TextOf(w + "BidAmountLabel"), "$3") << "the ask is one above the standing bid";
    kit().Item(kit().Find(w + "BidInput"))->setProperty("text", QStringLiteral("25")); // as typed
    Run(0.1);
    EXPECT_EQ(TextOf(w + "BidAmountLabel"), "$25");
    EXPECT_EQ(kit().Value(kit().Find(w + "BidSlider")), 25.0f);
    ASSERT_TRUE(kit().Click(w + "BidButton"));
    Run(0.5);
    ASSERT_EQ(LogLines(), 2);
    EXPECT_NE(NewestLine().find("$25"), std::string::npos) << NewestLine();
    Snapshot("app_auction");

    // The opener gives up: the second seat has won.
    ASSERT_TRUE(kit().Click(w + "FoldButton"));
    Run(0.5);
    EXPECT_GE(LogLines(), 4) << "the fold and the win are logged";
    EXPECT_NE(NewestLine().find(TextOf("BoardPage/SeatTabs/Seat1/NameLabel") + " won."), std::string::npos) << NewestLine();
    EXPECT_TRUE(Shown(kit().PathOf(kit().FindChild(kit().Child(kit().Find(w + "Log/Content"), 0), "WinLeft"))));
    EXPECT_FALSE(Usable(w + "BidButton"));
    Snapshot("app_auction_won");
    Run(3);

    EXPECT_FALSE(Shown("BoardPage/Windows/Auction"));
    ASSERT_TRUE(Shown(square + "/OwnerMarker"));
    EXPECT_TRUE(SameColour(kit().GetColor(kit().Find(square + "/OwnerMarker")), kit().GetColor(kit().Find("BoardPage/SeatTabs/Seat1/NameTab"))));
    EXPECT_EQ(TextOf("BoardPage/SeatTabs/Seat1/MoneyLabel"), "$975");
    EXPECT_EQ(TextOf("BoardPage/SeatTabs/Seat0/MoneyLabel"), "$1000");
    EXPECT_TRUE(Usable("BoardPage/DoneButton")) << "the opener's turn is complete";
    ExpectSceneComplete();

    // Leaving the match takes what it put into the scene along: no bid lines or log lines wait
    // in the scene for the next match.
    ASSERT_TRUE(kit().Click("BoardPage/Options/Menu"));
    ASSERT_TRUE(kit().Click("Pause/LeaveButton"));
    ASSERT_TRUE(kit().Click("LeaveConfirm/ConfirmButton"));
    Run(0.5);
    ASSERT_TRUE(Shown("Title"));
    EXPECT_EQ(kit().ChildCount(kit().Find(w + "Log/Content")), 0);
    EXPECT_EQ(kit().ChildCount(kit().Find("BoardPage/Windows/Log/Scroll/Content")), 0);
}

} // namespace
