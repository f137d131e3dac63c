// Building on screen: the Build mode marks the squares that can take a house, dims the rest, and
// a tap builds there.
#include "MatchFixture.h"

#include "scene/Scene.h"
#include "ui/ScreenFlow.h"

#include <QTest>

namespace {

class BuildTest : public MatchFixture {};

TEST_F(BuildTest, TheBuildModeBuildsAHouseOnATappedSquareOfACompleteGroup) {
    // The first seat buys both squares of the first group: the third square, then once round the
    // board (just visiting, the rest area, a site, the wealth levy) to the first. The second seat
    // stays out of its way.
    StartMatch({1, 2, /**/ 4, 6, /**/ 3, 4, /**/ 4, 6, /**/ 4, 6, /**/ 1, 4, /**/ 5, 6, /**/ 2, 1, /**/ 3, 4, /**/ 2, 3, /**/ 1, 2});
    for (int turn = 0; turn < 10; ++turn) ASSERT_TRUE(PlayTurnBuying()) << "turn " << turn;
    ASSERT_TRUE(kit().Click("BoardPage/RollGroup/RollButton"));
    Run(5);
    ASSERT_TRUE(Usable("BoardPage/Windows/ForSale/BuySiteButton"));
    ASSERT_TRUE(kit().Click("BoardPage/Windows/ForSale/BuySiteButton"));
    Run(3);
    const std::string first = "BoardPage/Board/Side0/1", third = "BoardPage/Board/Side0/3", station = "BoardPage/Board/Side0/5";
    ASSERT_TRUE(Shown(first + "/OwnerMarker"));
    ASSERT_TRUE(Shown(third + "/OwnerMarker"));
    const std::string moneyBefore = TextOf("BoardPage/SeatTabs/Seat0/MoneyLabel");

    ASSERT_TRUE(kit().Click("BoardPage/Options/Build"));
    Run(0.2);
    EXPECT_TRUE(Shown("BoardPage/Windows/Build"));
    EXPECT_EQ(TextOf("BoardPage/Windows/Build/HintLabel"), "Tap a marked square to build there.");
    // Both squares of the group offer a house at the group's price; the others are dimmed.
    for (const std::string& sq : {first, third}) {
        EXPECT_TRUE(Shown(sq + "/BuildBadge")) << sq;
        EXPECT_EQ(TextOf(sq + "/BuildBadge/Label"), "$40") << sq;
        EXPECT_FALSE(Shown(sq + "/Dim")) << sq;
    }
    EXPECT_TRUE(Shown(station + "/Dim"));
    EXPECT_FALSE(Shown(station + "/BuildBadge"));
    Snapshot("app_build_mode");

    ASSERT_TRUE(kit().Click(first + "/Button"));
    Run(1.5);
    EXPECT_TRUE(Shown(first + "/Houses/House0")) << "a house stands on the tapped square";
    EXPECT_FALSE(Shown(first + "/Houses/House1"));
    EXPECT_FALSE(Shown(third + "/Houses/House0"));
    const int before = std::stoi(moneyBefore.substr(1));
    EXPECT_EQ(TextOf("BoardPage/SeatTabs/Seat0/MoneyLabel"), "$" + std::to_string(before - 40));
    Snapshot("app_built_house");

    ASSERT_TRUE(kit().Click("BoardPage/Windows/Build/CloseButton"));
    Run(0.2);
    EXPECT_FALSE(Shown("BoardPage/Windows/Build"));
    EXPECT_FALSE(Shown(station + "/Dim"));
    EXPECT_FALSE(Shown(first + "/BuildBadge"));
    EXPECT_TRUE(Shown(first + "/Houses/House0"));
    ExpectSceneComplete();
}

TEST_F(BuildTest, TheBackKeyLeavesAModeAndClosesTheLog) {
    StartMatch({1, 2});
    shell->SetBackHandler([this] { game->GetScene().Flow().OnBack(); });
    ASSERT_TRUE(kit().Click("BoardPage/Options/Build"));
    Run(0.2);
    ASSERT_TRUE(Shown("BoardPage/Windows/Build"));
    ASSERT_TRUE(Shown("BoardPage/Board/Side0/1/Dim"));
    EXPECT_EQ(TextOf("BoardPage/Windows/Build/HintLabel"), "Own every street of a colour group to build on it.")
        << "nothing is marked, and the strip says why";
    Snapshot("app_build_mode_nothing_to_build");
    QTest::keyClick(&shell->View(), Qt::Key_Escape);
    Run(0.2);
    EXPECT_FALSE(Shown("BoardPage/Windows/Build"));
    EXPECT_FALSE(Shown("BoardPage/Board/Side0/1/Dim")) << "the board is lit again";

    ASSERT_TRUE(kit().Click("BoardPage/Options/Log"));
    Run(0.2);
    ASSERT_TRUE(Shown("BoardPage/Windows/Log"));
    QTest::keyClick(&shell->View(), Qt::Key_Escape);
    Run(0.2);
    EXPECT_FALSE(Shown("BoardPage/Windows/Log"));
    EXPECT_TRUE(Shown("BoardPage")) << "only the window closed, not the match";
    EXPECT_FALSE(Shown("QuitDialog"));
    EXPECT_FALSE(Shown("Pause"));
}

} // namespace
