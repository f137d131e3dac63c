// The screens that help people follow the turns and decide safely, on the real scene: the
// hand-over screen, the turn banner, the drawer on a card panel, the computer mark, the badges of
// the mortgage mode, the two confirmations and the settings page's new choices. Screenshots of
// each (turns_*.png) land beside the test binary.
#include "MatchFixture.h"

#include "rules/GameManager.h"
#include "rules/Card.h"
#include "rules/Player.h"
#include "rules/Tile.h"
#include "scene/Scene.h"
#include "services/PlaySettings.h"
#include "../support/RulesProbe.h"

namespace {

class TurnCuesApp : public MatchFixture {
protected:
    Quarn::Vexil::Tollaro::GameManager& Game() { return game->GetScene().Game(); }
    void Own(int seat, int tile) {
        auto& t = *game->GetScene().GetBoard().GetTile(tile);
        const auto owner = static_cast<Quarn::Vexil::Tollaro::Game::Owner>(seat);
        t.mTileOwner = owner;
        t.mCard->SetOwner(owner);
        Game().GetPlayer(seat).BoughtTile(t);
    }
};

TEST_F(TurnCuesApp, PassAndPlayScreens) {
    // The first seat rolls to the first Fortune square; the second one rolls a plain 5.
    StartMatch({2, 6, /**/ 2, 3});
    ASSERT_TRUE(kit().Click("BoardPage/RollGroup/RollButton"));
    for (int i = 0; i < 40 && !Shown("BoardPage/CardPanels/Fortune"); ++i) Run(0.1);
    ASSERT_TRUE(Shown("BoardPage/CardPanels/Fortune"));
    Run(0.2);
    EXPECT_EQ(TextOf("BoardPage/CardPanels/Fortune/Player1/NameLabel"), "Player1");
    Snapshot("turns_card_drawer");
    for (int i = 0; i < 60 && !Usable("BoardPage/DoneButton"); ++i) {
        kit().Click("BoardPage/Windows/PayOrFortune/PayFineButton");
        kit().Click("BoardPage/Windows/ForSale/AuctionButton");
        kit().Click("BoardPage/Windows/Auction/FoldButton");
        kit().Click("BoardPage/PassScreen/ContinueButton");
        Run(0.5);
    }
    ASSERT_TRUE(Game().GetActiveID() == 0 && kit().Click("BoardPage/DoneButton"));
    Run(0.2);
    ASSERT_TRUE(Shown("BoardPage/PassScreen"));
    EXPECT_EQ(TextOf("BoardPage/PassScreen/NameLabel"), "Pass to Player2");
    Snapshot("turns_pass_screen");
    ASSERT_TRUE(kit().Click("BoardPage/PassScreen/ContinueButton"));
    Run(0.1);
    EXPECT_FALSE(Shown("BoardPage/PassScreen"));
    // The banner of the turn is still up for a moment after the hand-over.
    Quarn::Vexil::Tollaro::RulesProbe(Game()).OnEndTurn(false, false, {});
    Quarn::Vexil::Tollaro::RulesProbe(Game()).OnEndTurn(false, false, {});
    kit().Click("BoardPage/PassScreen/ContinueButton");
    kit().Click("BoardPage/PassScreen/ContinueButton");
    Run(0.3);
    ASSERT_TRUE(Shown("BoardPage/TurnBanner"));
    EXPECT_EQ(TextOf("BoardPage/TurnBanner/Label"), "Player2's turn");
    Snapshot("turns_banner");
    Run(2);
    EXPECT_FALSE(Shown("BoardPage/TurnBanner"));

    // The mortgage mode shows what each eligible square brings.
    Own(1, 1);
    Own(1, 3);
    Own(1, 5);
    ASSERT_TRUE(kit().Click("BoardPage/Options/Mortgage"));
    Run(0.3);
    for (const char* sq : {"BoardPage/Board/Side0/1", "BoardPage/Board/Side0/3", "BoardPage/Board/Side0/5"}) {
        EXPECT_TRUE(Shown(std::string(sq) + "/MortgageBadge")) << sq;
    }
    EXPECT_EQ(TextOf("BoardPage/Board/Side0/5/MortgageBadge/Label"), "$90");
    Snapshot("turns_mortgage_badges");
    ASSERT_TRUE(kit().Click("BoardPage/Windows/Mortgage/CloseButton"));
    Run(0.2);
    for (const char* sq : {"BoardPage/Board/Side0/1", "BoardPage/Board/Side0/3", "BoardPage/Board/Side0/5"}) {
        EXPECT_FALSE(Shown(std::string(sq) + "/MortgageBadge")) << sq << ": closed without a tap, the badges go";
    }

    // Bankruptcy asks first.
    Game().DeductMoney(1, 5000);
    Quarn::Vexil::Tollaro::RulesProbe(Game()).OnEndTurn(false, false, {});
    kit().Click("BoardPage/PassScreen/ContinueButton");
    Quarn::Vexil::Tollaro::RulesProbe(Game()).OnEndTurn(false, false, {});
    kit().Click("BoardPage/PassScreen/ContinueButton");
    Run(0.5);
    ASSERT_TRUE(Shown("BoardPage/Windows/BankruptcyOrRepay"));
    ASSERT_TRUE(kit().Click("BoardPage/Windows/BankruptcyOrRepay/DeclareBankruptcyButton"));
    Run(0.2);
    ASSERT_TRUE(Shown("BoardPage/BankruptcyConfirm"));
    Snapshot("turns_bankruptcy_confirm");
    ASSERT_TRUE(kit().Click("BoardPage/BankruptcyConfirm/CancelButton"));
    Run(0.1);
    EXPECT_FALSE(Game().GetPlayer(1).mIsBankrupt);

    // Leaving asks first.
    ASSERT_TRUE(kit().Click("BoardPage/Options/Menu"));
    ASSERT_TRUE(kit().Click("Pause/LeaveButton"));
    Run(0.2);
    ASSERT_TRUE(Shown("LeaveConfirm"));
    Snapshot("turns_leave_confirm");
    ASSERT_TRUE(kit().Click("LeaveConfirm/CancelButton"));
    Run(0.1);
    EXPECT_TRUE(Shown("Pause"));
    EXPECT_TRUE(Game().IsInGame());
    ExpectSceneComplete();
}

TEST_F(TurnCuesApp, SinglePlayerAtInstantSpeed) {
    StartApp({1, 2}, 5);
    ASSERT_TRUE(kit().Click("Title/SettingsButton"));
    Run(0.2);
    ASSERT_TRUE(kit().Click("Settings/Speed/Instant"));
    Run(0.2);
    EXPECT_EQ(PlaySettings(*shell->Services().mPrefs).GetSpeed(), PlaySettings::Speed::Instant);
    Snapshot("turns_settings");
    ASSERT_TRUE(kit().Click("Settings/BackButton"));
    ASSERT_TRUE(kit().Click("Title/SinglePlayerButton"));
    Run(0.2);
    kit().SetValue(kit().Find("SelectPlayer/Slider"), 3);
    ASSERT_TRUE(kit().Click("SelectPlayer/PlayButton"));
    Run(7);
    EXPECT_TRUE(Shown("BoardPage/SeatTabs/Seat1/ComputerMark"));
    EXPECT_TRUE(Shown("BoardPage/SeatTabs/Seat2/ComputerMark"));
    EXPECT_FALSE(Shown("BoardPage/SeatTabs/Seat0/ComputerMark"));
    ASSERT_TRUE(kit().Click("BoardPage/RollGroup/RollButton"));
    for (int i = 0; i < 40 && !Usable("BoardPage/DoneButton"); ++i) {
        kit().Click("BoardPage/Windows/ForSale/BuySiteButton");
        Run(0.25);
    }
    ASSERT_TRUE(kit().Click("BoardPage/DoneButton"));
    // Both computer seats play their turns in a few frames each.
    Run(0.05);
    EXPECT_EQ(TextOf("BoardPage/TurnBanner/Label"), "Player2's turn");
    Snapshot("turns_computer_turn");
    int frames = 0;
    while (frames < 600 && !Usable("BoardPage/RollGroup/RollButton")) {
        Run(0.02);
        ++frames;
    }
    EXPECT_TRUE(Usable("BoardPage/RollGroup/RollButton"));
    EXPECT_LT(frames, 120) << "two computer turns at instant speed";
    EXPECT_EQ(TextOf("BoardPage/TurnBanner/Label"), "Your turn");
    // The pause page offers the same choice during the match.
    ASSERT_TRUE(kit().Click("BoardPage/Options/Menu"));
    Run(0.2);
    ASSERT_TRUE(Shown("Pause/Speed"));
    EXPECT_TRUE(kit().IsOn(kit().Find("Pause/Speed/Instant")));
    Snapshot("turns_pause_speed");
    ExpectSceneComplete();
}

} // namespace
