// Leaving a single-player match and continuing it brings the board back as it was saved.
#include "MatchFixture.h"

namespace {

class ContinueTest : public MatchFixture {
protected:
    void StartSingle() {
        // The person's first roll lands on the second site of the bottom row; the rest is seeded.
        StartApp({1, 2}, 5);
        ASSERT_TRUE(kit().Click("Title/SinglePlayerButton"));
        Run(0.2);
        ASSERT_TRUE(kit().Click("SelectPlayer/PlayButton"));
        Run(7);
    }
    // Runs until the person may roll again (the computer plays its turn meanwhile).
    bool UntilPersonRolls() {
        for (int i = 0; i < 240; ++i) {
            if (Usable("BoardPage/RollGroup/RollButton")) return true;
            kit().Click("BoardPage/Windows/BankruptcyOrRepay/DeclareBankruptcyButton");
            Run(0.5);
        }
        return false;
    }
};

TEST_F(ContinueTest, LeavingAndContinuingRestoresTheBoardOnScreen) {
    StartSingle();
    ASSERT_TRUE(Usable("BoardPage/RollGroup/RollButton"));
    ASSERT_TRUE(PlayTurnBuying());
    ASSERT_TRUE(UntilPersonRolls()) << "the computer never handed the turn back";
    // The person's second turn start saved the match.
    const std::string square = "BoardPage/Board/Side0/3";
    ASSERT_TRUE(Shown(square + "/OwnerMarker"));
    const std::string money0 = TextOf("BoardPage/SeatTabs/Seat0/MoneyLabel");
    const std::string money1 = TextOf("BoardPage/SeatTabs/Seat1/MoneyLabel");
    ASSERT_NE(money0, "$1000");

    ASSERT_TRUE(kit().Click("BoardPage/Options/Menu"));
    Run(0.2);
    ASSERT_TRUE(kit().Click("Pause/LeaveButton"));
    Run(0.5);
    ASSERT_TRUE(Shown("Title"));
    EXPECT_EQ(kit().ChildCount(kit().Find("BoardPage/Board/Side0")), 0) << "the board starts afresh";

    ASSERT_TRUE(kit().Click("Title/SinglePlayerButton"));
    Run(0.2);
    ASSERT_TRUE(Shown("NewOrContinue"));
    ASSERT_TRUE(kit().Click("NewOrContinue/ContinueButton"));
    Run(7.5);
    EXPECT_TRUE(Shown(square + "/OwnerMarker"));
    EXPECT_EQ(TextOf("BoardPage/SeatTabs/Seat0/MoneyLabel"), money0);
    EXPECT_EQ(TextOf("BoardPage/SeatTabs/Seat1/MoneyLabel"), money1);
    EXPECT_TRUE(Usable("BoardPage/RollGroup/RollButton")) << "the continued match resumes at the person's turn";
    Snapshot("app_continued");
    ExpectSceneComplete();
}

} // namespace
