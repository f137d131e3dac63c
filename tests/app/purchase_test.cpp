// Buying a square on screen: the for-sale window, the buy button, the owner marker, the panel.
#include "MatchFixture.h"

namespace {

// Checks what buying and looking at deeds does to the board on screen. Each test starts a match
// with fixed dice, presses the real buttons, runs the clock and reads labels, colours and
// visibility back. The first follows one purchase from the roll to the buyer's list of holdings,
// the second repeats the sale after a long pause to check the pace of its animations, and the
// third opens a deed without rolling.
class PurchaseTest : public MatchFixture {};

TEST_F(PurchaseTest, LandingOnAnUnownedSiteAndBuyingItMarksTheSquareAndTellsEveryone) {
    // The first seat rolls 1 + 2: three squares on, to the second site of the bottom row.
    StartMatch({1, 2});
    const std::string square = "BoardPage/Board/Side0/3";
    ASSERT_FALSE(Shown(square + "/OwnerMarker"));
    // The opening balance, from which the amounts after the sale are worked out.
    ASSERT_EQ(TextOf("BoardPage/SeatTabs/Seat0/MoneyLabel"), "$1000");

    ASSERT_TRUE(kit().Click("BoardPage/RollGroup/RollButton"));
    Run(5);
    // The token is moved in the element tree, not just drawn elsewhere: after the walk its parent
    // is the contents of the square it stands on.
    ASSERT_EQ(kit().Parent(kit().Find("BoardPage/Board/Side0/3/Contents/Player1")), kit().Find(square + "/Contents"));

    // The offer: the deed in the window, its price, the buy and auction buttons; the rest of the
    // board dimmed.
    ASSERT_TRUE(Shown("BoardPage/Windows/ForSale"));
    EXPECT_TRUE(Shown("BoardPage/ForSaleOverlay"));
    EXPECT_EQ(kit().ChildCount(kit().Find("BoardPage/Windows/ForSale/CardHolder")), 1);
    EXPECT_EQ(TextOf("BoardPage/Windows/ForSale/PriceLabel"), TextOf(square + "/PriceLabel"));
    EXPECT_TRUE(Usable("BoardPage/Windows/ForSale/BuySiteButton"));
    EXPECT_TRUE(Usable("BoardPage/Windows/ForSale/AuctionButton"));
    // The square is a site, so the station's buy button must stay hidden.
    EXPECT_FALSE(Shown("BoardPage/Windows/ForSale/BuyStationButton"));
    // The offered square keeps its full brightness while a neighbour is dimmed.
    EXPECT_FALSE(Shown(square + "/Dim"));
    EXPECT_TRUE(Shown("BoardPage/Board/Side0/1/Dim"));
    Snapshot("app_for_sale");

    // Taken before the click, because buying closes the window. A label of $60 would give a cost
    // of 60 and a later balance of $940, so the test does not depend on the price itself.
    const std::string price = TextOf("BoardPage/Windows/ForSale/PriceLabel");
    ASSERT_EQ(price.front(), '$');
    const int cost = std::stoi(price.substr(1));
    ASSERT_TRUE(kit().Click("BoardPage/Windows/ForSale/BuySiteButton"));
    Run(0.5);

    EXPECT_FALSE(Shown("BoardPage/Windows/ForSale"));
    EXPECT_FALSE(Shown("BoardPage/ForSaleOverlay"));
    EXPECT_FALSE(Shown("BoardPage/Board/Side0/1/Dim"));
    // The square now carries the buyer's colour, and its labels step back.
    ASSERT_TRUE(Shown(square + "/OwnerMarker"));
    // The marker is compared with the buyer's own token, so no colour is fixed here.
    EXPECT_TRUE(SameColour(kit().GetColor(kit().Find(square + "/OwnerMarker")),
                           kit().GetColor(kit().Find(square + "/Contents/Player1/Part1"))));
    EXPECT_LT(kit().GetColor(kit().Find(square + "/CityNameLabel")).a, 0.9f);
    // Everyone is told: who bought what for how much, with the deed.
    ASSERT_TRUE(Shown("BoardPage/Notifications/BoughtSite"));
    EXPECT_EQ(TextOf("BoardPage/Notifications/BoughtSite/TitleLabel"), "LAND BOUGHT");
    EXPECT_EQ(TextOf("BoardPage/Notifications/BoughtSite/Player1/NameLabel"), TextOf("BoardPage/SeatTabs/Seat0/NameLabel"));
    const std::string told = TextOf("BoardPage/Notifications/BoughtSite/CostLabel");
    // Looks for the price and the city name inside the text, leaving the rest of the wording free.
    EXPECT_NE(told.find("for " + price), std::string::npos) << told;
    EXPECT_NE(told.find(TextOf(square + "/CityNameLabel")), std::string::npos) << told;
    EXPECT_EQ(kit().ChildCount(kit().Find("BoardPage/Notifications/BoughtSite/CardHolder")), 1);
    Snapshot("app_bought_site");

    Run(3);
    EXPECT_FALSE(Shown("BoardPage/Notifications/BoughtSite")) << "the panel closes by itself";
    EXPECT_EQ(TextOf("BoardPage/SeatTabs/Seat0/MoneyLabel"), "$" + std::to_string(1000 - cost));
    EXPECT_TRUE(Shown(square + "/OwnerMarker"));
    EXPECT_TRUE(Usable("BoardPage/DoneButton")) << "the turn is complete";

    // The buyer's tab opens its holdings: the one deed, no buildings.
    ASSERT_TRUE(kit().Click("BoardPage/SeatTabs/Seat0/Button"));
    // No dice are needed for this part; the holdings window must agree with the seat tab on the
    // balance.
    Run(0.2);
    ASSERT_TRUE(Shown("BoardPage/Windows/Deeds"));
    EXPECT_TRUE(Shown("BoardPage/Windows/Deeds/Row0"));
    EXPECT_FALSE(Shown("BoardPage/Windows/Deeds/Row1"));
    EXPECT_FALSE(Shown("BoardPage/Windows/Deeds/NoDeedsNotice"));
    EXPECT_EQ(kit().ChildCount(kit().Find("BoardPage/Windows/Deeds/Row0/Scroll/Content")), 1);
    EXPECT_EQ(TextOf("BoardPage/Windows/Deeds/HouseCountLabel"), "0");
    EXPECT_EQ(TextOf("BoardPage/Windows/Deeds/MoneyLabel"), "$" + std::to_string(1000 - cost));
    Snapshot("app_deeds");
    ASSERT_TRUE(kit().Click("BoardPage/Windows/Deeds/CloseButton"));
    Run(0.2);
    EXPECT_FALSE(Shown("BoardPage/Windows/Deeds"));
    ExpectSceneComplete();
}

TEST_F(PurchaseTest, AfterHalfAMinuteOfThoughtTheSoldPanelAndTheTipKeepTheirPace) {
    StartMatch({1, 2});
    ASSERT_TRUE(kit().Click("BoardPage/RollGroup/RollButton"));
    Run(5);
    ASSERT_TRUE(Usable("BoardPage/Windows/ForSale/BuySiteButton"));
    // The person thinks: the sleeping window's first tick afterwards brings time up to now at once.
    kit().EnterCore();
    // One step of thirty seconds, not thirty seconds of frames. An animation that counted this
    // lump as its own time would be finished or cut short as soon as it began.
    shell->Loop().Tick(30);
    kit().LeaveCore();
    ASSERT_TRUE(kit().Click("BoardPage/Windows/ForSale/BuySiteButton"));
    Run(0.25);
    ASSERT_TRUE(Shown("BoardPage/Notifications/BoughtSite"));
    EXPECT_NEAR(kit().LocalScale(kit().Find("BoardPage/Notifications/BoughtSite")).x, 1.0f, 0.05f) << "popped up in a few frames";
    Run(0.5);
    // The tip has 25 letters. At sixty frames a second that takes about 0.42 seconds, and 0.75
    // have run since the purchase.
    EXPECT_EQ(TextOf("BoardPage/TipLabel"), "Tap Done to end your turn") << "typed at a letter a frame";
    Snapshot("app_sold_after_a_pause");
    // This brings the time since the purchase to 3.25 seconds, enough for the panel's two seconds
    // and its opening and closing.
    Run(2.5);
    EXPECT_FALSE(Shown("BoardPage/Notifications/BoughtSite")) << "and gone after its two seconds";
}

TEST_F(PurchaseTest, TappingASquareShowsItsDeedLargeUntilClosed) {
    StartMatch({1, 2});
    const std::string holder = "BoardPage/Preview/Holder";
    ASSERT_FALSE(Shown("BoardPage/Preview/CloseButton"));
    ASSERT_TRUE(kit().Click("BoardPage/Board/Side0/5/Button")); // the first station
    Run(0.2);
    ASSERT_EQ(kit().ChildCount(kit().Find(holder)), 1);
    // The card is put under the holder when the square is tapped, so the test reaches it as the
    // holder's child and looks up its parts from there.
    const platform::ui::ElementId deed = kit().Child(kit().Find(holder), 0);
    EXPECT_TRUE(kit().IsActiveInHierarchy(deed));
    EXPECT_NE(kit().Text(kit().FindChild(deed, "Title")).find("STATION"), std::string::npos);
    EXPECT_TRUE(kit().IsActiveInHierarchy(kit().FindChild(deed, "Backdrop"))) << "the board is dimmed behind it";
    EXPECT_TRUE(Shown("BoardPage/Preview/CloseButton"));
    Snapshot("app_deed_preview");
    ASSERT_TRUE(kit().Click("BoardPage/Preview/CloseButton"));
    Run(0.2);
    // Closing must remove the card from the holder, not merely hide it, or a second preview would
    // find the old one still there.
    EXPECT_EQ(kit().ChildCount(kit().Find(holder)), 0);
    EXPECT_FALSE(Shown("BoardPage/Preview/CloseButton"));
    ExpectSceneComplete();
}

} // namespace
