// The developer panel: a chosen roll and a doubles switch, and card draws on demand while the
// cheat switch is on.
#include "MatchFixture.h"

#include "rules/CardManager.h"
#include "ui/CheatController.h"

using namespace Quarn::Vexil::Tollaro;

namespace {

// Works the developer panel through its widgets and reads the outcome from CheatController, the
// seat's money, the deck and the log. The switches are read by class-level calls, not through the
// application, so TearDown flips both off while the panel still exists, lest a later test begin
// with one on.
class Cheats : public MatchFixture {
protected:
    void SetUp() override { StartPassAndPlay(2); }
    void TearDown() override {
        mKit.Flip(mKit.Find("BoardPage/Cheats/CheatToggle"), false);
        mKit.Flip(mKit.Find("BoardPage/Cheats/DoublesToggle"), false);
    }
};

TEST_F(Cheats, TheRollSliderAndTheSwitchesAreRemembered) {
    mKit.Drag(mKit.Find("BoardPage/Cheats/RollSlider"), 9.0f);
    EXPECT_EQ(mApp->Developer().mRoll, 9);
    EXPECT_EQ(mKit.Text(mKit.Find("BoardPage/Cheats/RollLabel")), "9");
    mKit.Flip(mKit.Find("BoardPage/Cheats/DoublesToggle"), true);
    EXPECT_TRUE(mApp->Developer().mDoublesEnabled);
    EXPECT_FALSE(mApp->Developer().mCheatEnabled);
    mKit.Flip(mKit.Find("BoardPage/Cheats/CheatToggle"), true);
    EXPECT_TRUE(mApp->Developer().mCheatEnabled);
}

TEST_F(Cheats, CardDrawsHappenOnlyWhileTheCheatSwitchIsOn) {
    PutOnTop(Game::TileTypes::Fortune, 2);            // collect 50
    PutOnTop(Game::TileTypes::Treasury, 15); // collect 100
    ASSERT_TRUE(mKit.Click("BoardPage/Cheats/FortuneButton"));
    ASSERT_TRUE(mKit.Click("BoardPage/Cheats/TreasuryButton"));
    EXPECT_EQ(Seat(0).mMoney, 1000);
    EXPECT_EQ(Cards().mFortuneCards.size(), 16u);
    mKit.Flip(mKit.Find("BoardPage/Cheats/CheatToggle"), true);
    ASSERT_TRUE(mKit.Click("BoardPage/Cheats/FortuneButton"));
    EXPECT_EQ(Seat(0).mMoney, 1050);
    ASSERT_TRUE(mKit.Click("BoardPage/Cheats/TreasuryButton"));
    EXPECT_EQ(Seat(0).mMoney, 1150);
    EXPECT_EQ(mLogLines.back(), "<b>Player1 collected $100 from their pension plan.");
    // Each draw is a call of its own, submitted and traced like any other.
    ASSERT_GE(mCalls.size(), 2u);
    EXPECT_EQ(mCalls[mCalls.size() - 2], "OnPanelDraw,0,True");
    EXPECT_EQ(mCalls.back(), "OnPanelDraw,0,False");
    ASSERT_TRUE(Relay("OnPanelDraw,1,True"));
    EXPECT_EQ(Cards().mFortuneCards.size(), 15u) << "seat 1 is not on turn";
}

TEST_F(Cheats, NoDrawWhileAPieceIsMoving) {
    mKit.Flip(mKit.Find("BoardPage/Cheats/CheatToggle"), true);
    PutOnTop(Game::TileTypes::Fortune, 2);
    ASSERT_TRUE(Roll(1, 2));
    Tick(0.4); // the dice have stopped and the piece is on its way
    ASSERT_TRUE(mKit.Click("BoardPage/Cheats/FortuneButton"));
    EXPECT_EQ(Cards().mFortuneCards.size(), 16u);
}

} // namespace
