// A trade on screen: the second seat composes an offer for the first seat's square, the device
// passes to the first seat, which accepts; the square and the money change hands.
#include "MatchFixture.h"

#include <QQuickItem>

namespace {

class TradeTest : public MatchFixture {};

TEST_F(TradeTest, AnOfferComposedWithAPickedDeedAndMoneyIsAcceptedAndSettled) {
    StartMatch({1, 2}); // the first seat lands on the third square and buys it
    const std::string square = "BoardPage/Board/Side0/3";
    ASSERT_TRUE(PlayTurnBuying());
    Run(0.5);
    ASSERT_TRUE(Shown(square + "/OwnerMarker"));

    // The second seat, before rolling, opens the composer.
    const std::string offer = "BoardPage/Windows/TradeOffer/";
    ASSERT_TRUE(kit().Click("BoardPage/Options/Trade"));
    Run(0.2);
    ASSERT_TRUE(Shown("BoardPage/Windows/TradeOffer"));
    const std::string first = TextOf("BoardPage/SeatTabs/Seat0/NameLabel"), second = TextOf("BoardPage/SeatTabs/Seat1/NameLabel");
    EXPECT_NE(TextOf(offer + "Initiator/NameLabel").find(second), std::string::npos);
    EXPECT_EQ(TextOf(offer + "Decider/NameLabel"), first);
    EXPECT_TRUE(Shown(offer + "Initiator/NoCards")) << "the second seat owns nothing yet";
    EXPECT_FALSE(Shown(offer + "Decider/NoCards"));
    const platform::ui::ElementId pane = kit().Find(offer + "Decider/Cards/Content");
    ASSERT_EQ(kit().ChildCount(pane), 1);
    EXPECT_FALSE(Shown(offer + "LeftArrow")) << "with two seats there is no other partner to pick";

    // Pick the partner's deed and put money on the table.
    const platform::ui::ElementId deed = kit().Child(pane, 0);
    ASSERT_TRUE(kit().Click(deed));
    Run(0.1);
    EXPECT_TRUE(kit().IsActiveInHierarchy(kit().FindChild(deed, "IncomingTrade")));
    EXPECT_TRUE(Shown(offer + "SendMoney"));
    kit().Item(kit().Find(offer + "SendField"))->setProperty("text", QStringLiteral("100")); // as typed
    Run(0.1);
    EXPECT_EQ(kit().Value(kit().Find(offer + "SendSlider")), 100.0f);
    EXPECT_EQ(TextOf(offer + "SummaryLabel"), "-$100");
    Snapshot("app_trade_offer");
    ASSERT_TRUE(kit().Click(offer + "OfferButton"));
    Run(0.3);

    // The device passes to the first seat, which sees what it gives and gets.
    const std::string answer = "BoardPage/Windows/TradeDecision/";
    EXPECT_FALSE(Shown("BoardPage/Windows/TradeOffer"));
    ASSERT_TRUE(Shown("BoardPage/Windows/TradeDecision"));
    EXPECT_EQ(kit().ChildCount(kit().Find(answer + "Decider/Cards/Content")), 1);
    EXPECT_EQ(TextOf(answer + "MoneyLine/ValueLabel"), "$100");
    Snapshot("app_trade_decision");
    ASSERT_TRUE(kit().Click(answer + "AcceptButton"));
    Run(4);

    EXPECT_FALSE(Shown("BoardPage/Windows/TradeDecision"));
    ASSERT_TRUE(Shown(square + "/OwnerMarker"));
    EXPECT_TRUE(SameColour(kit().GetColor(kit().Find(square + "/OwnerMarker")), kit().GetColor(kit().Find("BoardPage/SeatTabs/Seat1/NameTab"))))
        << "the square is the second seat's now";
    EXPECT_EQ(TextOf("BoardPage/SeatTabs/Seat1/MoneyLabel"), "$900");
    EXPECT_EQ(TextOf("BoardPage/SeatTabs/Seat0/MoneyLabel"), "$1035");
    ExpectSceneComplete();
}

TEST_F(TradeTest, AMortgagedSquareChangesHandsAndItsNewOwnerSettlesTheMortgage) {
    StartMatch({1, 2});
    const std::string square = "BoardPage/Board/Side0/3";
    ASSERT_TRUE(kit().Click("BoardPage/RollGroup/RollButton"));
    Run(5);
    ASSERT_TRUE(kit().Click("BoardPage/Windows/ForSale/BuySiteButton"));
    Run(3);

    // The buyer mortgages the square at once through the Mortgage mode.
    ASSERT_TRUE(kit().Click("BoardPage/Options/Mortgage"));
    Run(0.2);
    ASSERT_TRUE(Shown("BoardPage/Windows/Mortgage"));
    EXPECT_FALSE(Shown(square + "/Dim"));
    EXPECT_TRUE(Shown("BoardPage/Board/Side0/1/Dim"));
    ASSERT_TRUE(kit().Click(square + "/Button"));
    Run(1);
    EXPECT_TRUE(Shown(square + "/Mortgaged"));
    EXPECT_EQ(TextOf("BoardPage/SeatTabs/Seat0/MoneyLabel"), "$967") << "half the price of 65 back";
    ASSERT_TRUE(kit().Click("BoardPage/Windows/Mortgage/CloseButton"));
    Run(0.2);
    ASSERT_TRUE(kit().Click("BoardPage/DoneButton"));
    Run(0.5);

    // The second seat asks for it in exchange for nothing but money.
    const std::string offer = "BoardPage/Windows/TradeOffer/";
    ASSERT_TRUE(kit().Click("BoardPage/Options/Trade"));
    Run(0.2);
    ASSERT_TRUE(kit().Click(kit().Child(kit().Find(offer + "Decider/Cards/Content"), 0)));
    kit().Item(kit().Find(offer + "SendField"))->setProperty("text", QStringLiteral("50")); // as typed
    Run(0.1);
    ASSERT_TRUE(kit().Click(offer + "OfferButton"));
    Run(0.3);
    ASSERT_TRUE(kit().Click("BoardPage/Windows/TradeDecision/AcceptButton"));
    Run(4);

    // Its new owner settles: redeem now or keep it mortgaged for a fee.
    const std::string settle = "BoardPage/Windows/TradedMortgages/";
    ASSERT_TRUE(Shown("BoardPage/Windows/TradedMortgages"));
    EXPECT_EQ(TextOf(settle + "NameTab/NameLabel"), TextOf("BoardPage/SeatTabs/Seat1/NameLabel"));
    EXPECT_FALSE(TextOf(settle + "CostLabel").empty());
    EXPECT_TRUE(Shown(settle + "RedeemAllButton"));
    Snapshot("app_traded_mortgages");
    ASSERT_TRUE(kit().Click(settle + "KeepMortgagedButton"));
    Run(1);
    EXPECT_FALSE(Shown("BoardPage/Windows/TradedMortgages"));
    EXPECT_TRUE(Shown(square + "/Mortgaged")) << "kept mortgaged";
    EXPECT_TRUE(SameColour(kit().GetColor(kit().Find(square + "/OwnerMarker")), kit().GetColor(kit().Find("BoardPage/SeatTabs/Seat1/NameTab"))));
    ExpectSceneComplete();
}

} // namespace
