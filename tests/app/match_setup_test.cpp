// The match set-up page and the pause page's house rules in the real scene, on a phone and a
// tablet: every element the game touches is there, the set-up's choices reach the match, and
// screenshots of each land in the test's artifacts.
#include "MatchFixture.h"

#include "rules/DebtRules.h"
#include "rules/GameManager.h"
#include "scene/Scene.h"
#include "ui/ScreenFlow.h"

#include <QSize>
#include <QTest>

#include <string>

using namespace Quarn::Vexil::Tollaro;

namespace {

// Drives the app by scene path, pressing controls, letting frames run, then reading labels or the
// match's own state. The test bodies run once for each window size in the list at the end:
// ShellOptions puts the size into the shell's options, and Size names the screenshots after it, so
// one size's pictures don't overwrite the other's.
class MatchSetupApp : public MatchFixture, public ::testing::WithParamInterface<QSize> {
protected:
    AppShell::Options ShellOptions() override {
        // Starts from the fixture's options so that only the window size differs.
        AppShell::Options options = MatchFixture::ShellOptions();
        options.windowSize = GetParam();
        return options;
    }
    std::string Size() const { return std::to_string(GetParam().width()) + "x" + std::to_string(GetParam().height()); }
};

TEST_P(MatchSetupApp, LevelsAndRulesAreChosenOnTheSetUpPageAndListedOnThePausePage) {
    StartApp({1, 3, 2, 4});
    ASSERT_TRUE(kit().Click("Title/SinglePlayerButton"));
    Run(0.2);
    ASSERT_TRUE(kit().Click("SelectPlayer/SetupButton"));
    Run(0.3);
    ASSERT_TRUE(Shown("MatchSetup"));
    // One press moves each control one step from where it starts, and the later checks count on
    // exactly one: Level1 reads HARD, the money $1500, auctions end off and the pot on.
    for (const char* path : {"MatchSetup/Levels/Level1", "MatchSetup/MoneyButton", "MatchSetup/LengthButton", "MatchSetup/AuctionsToggle",
                             "MatchSetup/PotToggle"}) {
        ASSERT_TRUE(kit().Click(path)) << path;
        Run(0.1);
    }
    ASSERT_TRUE(kit().Click("MatchSetup/Levels/Level2"));
    ASSERT_TRUE(kit().Click("MatchSetup/Levels/Level2"));
    Run(0.3);
    EXPECT_EQ(TextOf("MatchSetup/Levels/Level1/Label"), "HARD");
    EXPECT_EQ(TextOf("MatchSetup/MoneyButton/Label"), "$1500");
    EXPECT_FALSE(kit().IsOn(kit().Find("MatchSetup/AuctionsToggle")));
    EXPECT_TRUE(kit().IsOn(kit().Find("MatchSetup/PotToggle")));
    QTest::qWait(300); // the switches' slide is real time
    // The joined string is a temporary that lives until this statement ends, so the pointer is
    // good only during the call.
    Snapshot(("match_setup_" + Size()).c_str());
    ASSERT_TRUE(kit().Click("MatchSetup/DoneButton"));
    kit().SetValue(kit().Find("SelectPlayer/Slider"), 4);
    ASSERT_TRUE(kit().Click("SelectPlayer/PlayButton"));
    Run(7);
    ASSERT_TRUE(Shown("BoardPage"));
    GameManager& g = game->GetScene().Game();
    // Read from the running match rather than a label, to prove the choices outlived the return to
    // SelectPlayer and the slider change.
    EXPECT_EQ(g.mRules.mStartingMoney, 1500);
    EXPECT_FALSE(g.mRules.mAuctions);
    EXPECT_EQ(g.mComputerLevels[1], ComputerLevel::Hard);
    ASSERT_TRUE(kit().Click("BoardPage/Options/Menu"));
    Run(0.5);
    ASSERT_TRUE(Shown("Pause"));
    // A substring search, since the label lists other rules too. This is the only check on the
    // single LengthButton press.
    EXPECT_NE(TextOf("Pause/RulesLabel").find("20 rounds"), std::string::npos) << TextOf("Pause/RulesLabel");
    Snapshot(("pause_rules_" + Size()).c_str());
    ExpectSceneComplete();
}


} // namespace

namespace {

TEST_P(MatchSetupApp, TheSummaryAndTheStatisticsPage) {
    StartMatch({1, 2, 4, 6, 3, 5}, 2);
    ASSERT_TRUE(PlayTurnBuying());
    Run(3);
    GameManager& g = game->GetScene().Game();
    // The turn has to pass to seat 1 before the second PlayTurnBuying, so that both seats have
    // played.
    ASSERT_TRUE(RunUntil([&] { return g.GetActiveID() == 1; }, 5000));
    ASSERT_TRUE(PlayTurnBuying());
    Run(3);
    // Dispatched straight to the game instead of played out: with two seats, one going bankrupt
    // leaves a winner and brings up WonPage.
    g.Dispatch(Calls::OnDeclareBankruptcy{1, false}, {});
    Run(2);
    ASSERT_TRUE(Shown("WonPage"));
    ASSERT_TRUE(kit().Click("WonPage/SummaryButton"));
    Run(0.5);
    ASSERT_TRUE(Shown("MatchSummary"));
    EXPECT_FALSE(TextOf("MatchSummary/Row0/LineLabel").empty());
    QTest::qWait(100);
    Snapshot(("match_summary_" + Size()).c_str());
    // The summary was opened from WonPage, so it is closed before that page's ContinueButton is
    // pressed.
    ASSERT_TRUE(kit().Click("MatchSummary/CloseButton"));
    ASSERT_TRUE(kit().Click("WonPage/ContinueButton"));
    Run(2);
    ASSERT_TRUE(RunUntil([&] { return Shown("Title"); }, 5000));
    game->GetScene().Flow().OnEditProfile(); // the title's button waits for the profile's picture to load
    Run(0.5);
    ASSERT_TRUE(Shown("Profile"));
    // Holds only if the profile began with no matches counted and the one above was counted once.
    EXPECT_NE(TextOf("Profile/StatsLabel").find("1 match played"), std::string::npos) << TextOf("Profile/StatsLabel");
    Snapshot(("statistics_" + Size()).c_str());
    ExpectSceneComplete();
}

} // namespace

namespace {

TEST_P(MatchSetupApp, ATutorialCardAtTheFirstPurchaseOffer) {
    StartMatch({1, 2}, 2);
    ASSERT_TRUE(kit().Click("BoardPage/RollGroup/RollButton"));
    ASSERT_TRUE(RunUntil([&] { return Shown("BoardPage/Windows/ForSale"); }, 5000));
    Run(0.5);
    ASSERT_TRUE(Shown("Tutorial"));
    EXPECT_EQ(TextOf("Tutorial/TitleLabel"), "Buying a square");
    QTest::qWait(100);
    Snapshot(("tutorial_" + Size()).c_str());
    ASSERT_TRUE(kit().Click("Tutorial/GotItButton"));
    Run(0.2);
    EXPECT_FALSE(Shown("Tutorial"));
    // The offer must outlast the card: once it is dismissed, the buy button can be pressed.
    EXPECT_TRUE(Usable("BoardPage/Windows/ForSale/BuySiteButton"));
    ExpectSceneComplete();
}

} // namespace

namespace {
// Three tests at two sizes make six runs, with suffixes 720x1560 and 1536x2048.
INSTANTIATE_TEST_SUITE_P(PhoneAndTablet, MatchSetupApp, ::testing::Values(QSize(720, 1560), QSize(1536, 2048)));
} // namespace
