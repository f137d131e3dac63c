// A trade on screen: the second seat composes an offer for the first seat's square, the device
// passes to the first seat, which accepts; the square and the money change hands.
#include "MatchFixture.h"
#include "rules/GameManager.h"
#include "scene/Scene.h"

#include <QQuickItem>

namespace {

QRectF SceneRect(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

class TradeTest : public MatchFixture {
protected:
    // A pane says which way its cards go; each deed in it, with its pick mark, shows whole inside
    // the pane, and the mark leaves the deed's name alone.
    void ExpectPaneReadable(const std::string& side, const std::string& way) {
        SCOPED_TRACE(side);
        kit().ForceLayout(kit().Find(side)); // as the next frame lays it out
        EXPECT_EQ(TextOf(side + "WayLabel"), way);
        const platform::ui::ElementId pane = kit().Find(side + "Cards/Content");
        const QRectF view = SceneRect(kit().Item(kit().Find(side + "Cards")));
        for (int i = 0; i < kit().ChildCount(pane); ++i) {
            const platform::ui::ElementId deed = kit().Child(pane, i);
            // Whole with its border and shadow, clear of the pane's edge.
            const QRectF card = SceneRect(kit().Item(deed));
            const double m = 0.025 * card.height();
            EXPECT_TRUE(view.contains(card.adjusted(-m, -m, m, m))) << "deed " << i << " is cut off";
            const QRectF title = SceneRect(kit().Item(kit().FindChild(deed, "Title")));
            for (const char* mark : {"IncomingTrade", "OutgoingTrade"}) {
                QQuickItem* m = kit().Item(kit().FindChild(deed, mark));
                if (!m->isVisible()) continue;
                EXPECT_TRUE(view.contains(SceneRect(m))) << mark << " is cut off";
                EXPECT_FALSE(SceneRect(m).intersects(title)) << mark << " covers the deed's name";
            }
        }
    }
    // Every seat's money stays in view over the trade windows.
    void ExpectSeatMoneyInView(const std::string& window) {
        const QRectF w = SceneRect(kit().Item(kit().Find(window)));
        for (int seat = 0; seat < 2; ++seat) {
            const std::string money = "BoardPage/SeatTabs/Seat" + std::to_string(seat) + "/MoneyLabel";
            EXPECT_FALSE(w.intersects(SceneRect(kit().Item(kit().Find(money))))) << window << " hides " << money;
        }
    }
};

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
    // Put aside and opened again, the panes show their deeds whole as the first time.
    ASSERT_TRUE(kit().Click(offer + "CancelButton"));
    Run(0.2);
    ASSERT_TRUE(kit().Click("BoardPage/Options/Trade"));
    Run(0.2);
    ExpectPaneReadable(offer + "Decider/", "YOU GET THE ONES YOU TAP");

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
    ExpectPaneReadable(offer + "Initiator/", "YOU GIVE THE ONES YOU TAP");
    ExpectPaneReadable(offer + "Decider/", "YOU GET THE ONES YOU TAP");
    ExpectSeatMoneyInView("BoardPage/Windows/TradeOffer");
    Snapshot("app_trade_offer");
    ASSERT_TRUE(kit().Click(offer + "OfferButton"));
    Run(0.3);

    // The device passes to the first seat, which sees what it gives and gets.
    const std::string answer = "BoardPage/Windows/TradeDecision/";
    EXPECT_FALSE(Shown("BoardPage/Windows/TradeOffer"));
    ASSERT_TRUE(Shown("BoardPage/Windows/TradeDecision"));
    EXPECT_EQ(kit().ChildCount(kit().Find(answer + "Decider/Cards/Content")), 1);
    EXPECT_EQ(TextOf(answer + "MoneyLine/ValueLabel"), "$100");
    ExpectPaneReadable(answer + "Initiator/", "YOU GET THESE");
    ExpectPaneReadable(answer + "Decider/", "YOU GIVE THESE");
    ExpectSeatMoneyInView("BoardPage/Windows/TradeDecision");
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

// A decline that comes with a reason (a computer seat's) says it under the banner's headline,
// both lines inside the band; a person's no leaves the second line out.
TEST_F(TradeTest, ADeclinedOfferSaysWhyUnderTheBanner) {
    StartMatch({1, 2});
    ASSERT_TRUE(PlayTurnBuying());
    Run(0.5);
    auto& g = game->GetScene().Game();
    const std::string banner = "BoardPage/VFX/TradeDeclined/";
    for (const bool withReason : {true, false}) {
        SCOPED_TRACE(withReason);
        ASSERT_TRUE(kit().Click("BoardPage/Options/Trade"));
        Run(0.2);
        const std::string offer = "BoardPage/Windows/TradeOffer/";
        ASSERT_TRUE(kit().Click(kit().Child(kit().Find(offer + "Decider/Cards/Content"), 0)));
        kit().Item(kit().Find(offer + "SendField"))->setProperty("text", QStringLiteral("10"));
        Run(0.1);
        ASSERT_TRUE(kit().Click(offer + "OfferButton"));
        Run(0.3);
        const auto open = g.OpenOffer();
        ASSERT_TRUE(open.has_value());
        if (withReason) {
            g.DeclineTrade(open->mRequested, open->mOffered, open->mInitiator, open->mDecider, Quarn::Vexil::Tollaro::TradeDeclineReason::TooLittle);
        } else {
            ASSERT_TRUE(kit().Click("BoardPage/Windows/TradeDecision/DeclineButton"));
        }
        Run(0.9);
        QTest::qWait(900); // the band's sweep is the window's animation, in real time
        ASSERT_TRUE(Shown("BoardPage/VFX/TradeDeclined"));
        EXPECT_NE(TextOf(banner + "Label").find("SAID NO"), std::string::npos);
        EXPECT_EQ(Shown(banner + "Reason"), withReason);
        if (withReason) {
            EXPECT_EQ(TextOf(banner + "Reason"), "Not enough in return");
            const QRectF head = SceneRect(kit().Item(kit().Find(banner + "Label")));
            const QRectF why = SceneRect(kit().Item(kit().Find(banner + "Reason")));
            EXPECT_FALSE(head.intersects(why)) << "the two lines stay apart";
            Snapshot("app_trade_declined_reason");
        } else {
            // Pass and play: the answer hands the device back, and the banner shows over the
            // pass screen that comes up with it.
            EXPECT_TRUE(Shown("BoardPage/PassScreen"));
            QQuickItem* clips = kit().Item(kit().Find("BoardPage/VFX"));
            QQuickItem* pass = kit().Item(kit().Find("BoardPage/PassScreen"));
            ASSERT_EQ(clips->parentItem(), pass->parentItem());
            const QList<QQuickItem*> siblings = pass->parentItem()->childItems();
            const bool above = clips->z() > pass->z() || (clips->z() == pass->z() && siblings.indexOf(clips) > siblings.indexOf(pass));
            EXPECT_TRUE(above) << "the banner draws over the pass screen";
            Snapshot("app_trade_declined_pass");
        }
        Run(3);
        EXPECT_FALSE(Shown("BoardPage/VFX/TradeDeclined"));
    }
}

} // namespace
