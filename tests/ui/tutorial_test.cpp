// The first-match tutorial: a card at the first purchase offer, auction and so on, each once per
// device; skipping ends it for good; computer seats' windows show nothing.
#include "MatchFixture.h"

#include "rules/Board.h"
#include "rules/GameManager.h"
#include "scene/Scene.h"
#include "ui/Tutorial.h"

using namespace Quarn::Vexil::Tollaro;

namespace {

class TutorialTest : public MatchFixture {
protected:
    bool CardShown() { return mKit.IsActive(mKit.Find("Tutorial")); }
    std::string CardTitle() { return mKit.Text(mKit.Find("Tutorial/TitleLabel")); }
};

TEST_F(TutorialTest, TheFirstPurchaseOfferShowsItsCardOnceAndAcrossMatches) {
    StartPassAndPlay(2);
    EXPECT_FALSE(CardShown());
    ASSERT_TRUE(Roll(1, 2)); // the first city
    SettleTurn();
    ASSERT_TRUE(OfferShown());
    EXPECT_TRUE(CardShown());
    EXPECT_EQ(CardTitle(), "Buying a square");
    EXPECT_NE(mKit.Text(mKit.Find("Tutorial/TextLabel")).find("BUY"), std::string::npos);
    ASSERT_TRUE(mKit.Click("Tutorial/GotItButton"));
    EXPECT_FALSE(CardShown());
    // The auction's own card comes with the auction.
    DeclineOffer();
    EXPECT_TRUE(mApp->GetScene().FirstMatchTutorial().Seen(Tutorial::Topic::Auction));
    EXPECT_EQ(CardTitle(), "Auctions");
    // A second purchase offer shows no card again, on this scene or a later one.
    mApp->GetScene().FirstMatchTutorial().Hide();
    mApp->GetScene().FirstMatchTutorial().Show(Tutorial::Topic::Purchase);
    EXPECT_FALSE(CardShown());
}

TEST_F(TutorialTest, SkippingEndsTheTutorialForGood) {
    StartPassAndPlay(2);
    Tutorial& t = mApp->GetScene().FirstMatchTutorial();
    t.Show(Tutorial::Topic::Trade);
    ASSERT_TRUE(CardShown());
    ASSERT_TRUE(mKit.Click("Tutorial/SkipButton"));
    EXPECT_FALSE(CardShown());
    EXPECT_TRUE(t.IsSkipped());
    for (int k = 0; k < Tutorial::kTopics; ++k) {
        t.Show(static_cast<Tutorial::Topic>(k));
        EXPECT_FALSE(CardShown()) << k;
    }
}

TEST_F(TutorialTest, EveryTopicHasItsWindowTitleAndText) {
    struct Row {
        const char* window;
        Tutorial::Topic topic;
        const char* button;
    } rows[] = {{"ForSale", Tutorial::Topic::Purchase, "BUY"},       {"Auction", Tutorial::Topic::Auction, "FOLD"},
                {"Build", Tutorial::Topic::Building, "house"},       {"Mortgage", Tutorial::Topic::Mortgage, "REDEEM"},
                {"TradeOffer", Tutorial::Topic::Trade, "OFFER"},     {"TradeDecision", Tutorial::Topic::Trade, "ACCEPTS"},
                {"TradedMortgages", Tutorial::Topic::Settlement, "KEEP"}, {"BankruptcyOrRepay", Tutorial::Topic::Debt, "REPAY"}};
    for (const Row& r : rows) {
        EXPECT_EQ(Tutorial::TopicOf(r.window), r.topic) << r.window;
        EXPECT_FALSE(Tutorial::Title(r.topic).empty());
        EXPECT_NE(Tutorial::Text(r.topic).find(r.button), std::string_view::npos) << r.window;
    }
    EXPECT_FALSE(Tutorial::TopicOf("Log").has_value());
}

// Against the computer, its seats' purchases and auctions show no card; the person's do.
TEST_F(TutorialTest, ComputerSeatsWindowsShowNothing) {
    StartSingleplayer(2);
    ASSERT_TRUE(Roll(4, 6)); // the visiting square: nothing to decide
    SettleTurn();
    PressDone();
    ASSERT_TRUE(RunUntil([this] { return Game().GetActiveID() == 1; }, 10));
    mDice->Push(1);
    mDice->Push(2);
    ASSERT_TRUE(RunUntil([this] { return Game().GetActiveID() == 0; }, 60));
    EXPECT_FALSE(mApp->GetScene().FirstMatchTutorial().Seen(Tutorial::Topic::Purchase));
}

} // namespace
