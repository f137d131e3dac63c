// Leaving a single-player match and continuing it brings the board back as it was saved.
#include "MatchFixture.h"

#include "rules/GameManager.h"
#include "scene/Scene.h"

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
            kit().Click("BoardPage/BankruptcyConfirm/ConfirmButton");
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
    ASSERT_TRUE(kit().Click("LeaveConfirm/ConfirmButton"));
    Run(0.5);
    ASSERT_TRUE(Shown("Title"));
    EXPECT_EQ(kit().ChildCount(kit().Find("BoardPage/Board/Side0")), 0) << "the board starts afresh";

    ASSERT_TRUE(kit().Click("Title/SinglePlayerButton"));
    Run(0.2);
    ASSERT_TRUE(Shown("NewOrContinue"));
    ASSERT_TRUE(kit().Click("NewOrContinue/ContinueButton"));
    Run(4.5);
    ASSERT_TRUE(Shown("BoardPage/Opening"));
    EXPECT_EQ(TextOf("BoardPage/SeatTabs/Seat0/MoneyLabel"), money0) << "the countdown shows the saved money, not the start money";
    EXPECT_EQ(TextOf("BoardPage/SeatTabs/Seat1/MoneyLabel"), money1);
    EXPECT_EQ(TextOf("BoardPage/TipLabel"), "") << "no tip left from the match before";
    Snapshot("app_continue_countdown");
    Run(3);
    EXPECT_TRUE(Shown(square + "/OwnerMarker"));
    EXPECT_EQ(TextOf("BoardPage/SeatTabs/Seat0/MoneyLabel"), money0);
    EXPECT_EQ(TextOf("BoardPage/SeatTabs/Seat1/MoneyLabel"), money1);
    EXPECT_TRUE(Usable("BoardPage/RollGroup/RollButton")) << "the continued match resumes at the person's turn";
    Snapshot("app_continued");
    ExpectSceneComplete();
}

TEST_F(ContinueTest, ALostMatchShowsTheStandingsAndIsNotOfferedAgain) {
    StartApp({1, 2}, 5);
    ASSERT_TRUE(kit().Click("Title/SinglePlayerButton"));
    Run(0.2);
    kit().SetValue(kit().Find("SelectPlayer/Slider"), 3);
    ASSERT_TRUE(kit().Click("SelectPlayer/PlayButton"));
    Run(7);
    ASSERT_TRUE(PlayTurnBuying());
    // Deep in debt on its next turn, which saves the match first; the person gives up at once.
    game->GetScene().Game().DeductMoney(0, 5000);
    for (int i = 0; i < 480 && !Shown("LostPage"); ++i) {
        kit().Click("BoardPage/Windows/BankruptcyOrRepay/DeclareBankruptcyButton");
        kit().Click("BoardPage/BankruptcyConfirm/ConfirmButton");
        Run(0.25);
    }
    ASSERT_TRUE(Shown("LostPage"));
    EXPECT_FALSE(Shown("BoardPage/SavedBadge")) << "no saved badge over an end page";
    EXPECT_EQ(shell->Prefs().GetInt("GameSaved", -1), 0) << "a decided match is no longer saved";
    // Everyone's standing: the two still playing above, the person in last place below.
    for (int row = 0; row < 3; ++row) EXPECT_TRUE(Shown("LostPage/Standings/Row" + std::to_string(row))) << row;
    EXPECT_FALSE(Shown("LostPage/Standings/Row3"));
    EXPECT_EQ(TextOf("LostPage/Standings/Row2/PlaceLabel"), "3rd");
    EXPECT_EQ(TextOf("LostPage/Standings/Row2/NameLabel"), TextOf("BoardPage/SeatTabs/Seat0/NameLabel"));
    EXPECT_EQ(TextOf("LostPage/Standings/Row0/NameLabel"), "Player2");
    EXPECT_EQ(TextOf("LostPage/Standings/Row1/NameLabel"), "Player3");
    Snapshot("app_lost_page");

    ASSERT_TRUE(kit().Click("LostPage/ContinueButton"));
    Run(0.5);
    ASSERT_TRUE(Shown("Title"));
    ASSERT_TRUE(kit().Click("Title/SinglePlayerButton"));
    Run(0.2);
    EXPECT_FALSE(Shown("NewOrContinue")) << "nothing to continue";
    EXPECT_TRUE(Shown("SelectPlayer"));

    // The next match starts with clean tabs: no mark of the last one's bankruptcy.
    ASSERT_TRUE(kit().Click("SelectPlayer/PlayButton"));
    Run(7);
    for (int seat = 0; seat < 2; ++seat) {
        const std::string tab = "BoardPage/SeatTabs/Seat" + std::to_string(seat);
        EXPECT_FALSE(Shown(tab + "/GameOver")) << tab;
        EXPECT_EQ(TextOf(tab + "/MoneyLabel"), "$1000") << tab;
    }
    Snapshot("app_next_match_tabs");
    ExpectSceneComplete();
}

} // namespace
