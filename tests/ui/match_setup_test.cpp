// The match set-up page: what its taps choose is what the next match is set up with; an
// untouched set-up is the standard match; a person who goes bankrupt may watch on to the end.
#include "MatchFixture.h"

#include "rules/DebtRules.h"
#include "rules/GameManager.h"
#include "rules/Player.h"
#include "rules/Board.h"
#include "rules/Piece.h"
#include "rules/Tile.h"
#include "scene/Scene.h"
#include "ui/MatchSetupController.h"
#include "ui/ScreenFlow.h"

#include <array>

using namespace Quarn::Vexil::Tollaro;

namespace {

class MatchSetupTest : public MatchFixture {
protected:
    void Tap(const std::string& path) { ASSERT_TRUE(mKit.Click(path)) << path; }
    void Play(int seats) {
        mKit.SetValue(mKit.Find("SelectPlayer/Slider"), static_cast<float>(seats));
        Tap("SelectPlayer/PlayButton");
        ASSERT_TRUE(RunUntil([this] { return RollUsable(); }, 10));
    }
};

TEST_F(MatchSetupTest, AgainstTheComputerTheTapsChooseLevelsAndRules) {
    StartApp();
    Tap("Title/SinglePlayerButton");
    Tap("SelectPlayer/SetupButton");
    EXPECT_TRUE(mKit.IsActive(mKit.Find("MatchSetup")));
    EXPECT_TRUE(mKit.IsActive(mKit.Find("MatchSetup/Levels")));
    EXPECT_FALSE(mKit.IsActive(mKit.Find("MatchSetup/Names")));
    EXPECT_EQ(mKit.Text(mKit.Find("MatchSetup/SummaryLabel")), "Standard rules");
    Tap("MatchSetup/Levels/Level1"); // seat 2: hard
    Tap("MatchSetup/Levels/Level2");
    Tap("MatchSetup/Levels/Level2"); // seat 3: easy
    EXPECT_EQ(mKit.Text(mKit.Find("MatchSetup/Levels/Level1/Label")), "HARD");
    EXPECT_EQ(mKit.Text(mKit.Find("MatchSetup/Levels/Level2/Label")), "EASY");
    Tap("MatchSetup/MoneyButton");
    EXPECT_EQ(mKit.Text(mKit.Find("MatchSetup/MoneyButton/Label")), "$1500");
    Tap("MatchSetup/LengthButton");
    EXPECT_EQ(mKit.Text(mKit.Find("MatchSetup/LengthButton/Label")), "20 ROUNDS");
    Tap("MatchSetup/AuctionsToggle");
    Tap("MatchSetup/PotToggle");
    Tap("MatchSetup/Watch/WatchToggle");
    EXPECT_FALSE(mKit.IsOn(mKit.Find("MatchSetup/AuctionsToggle")));
    EXPECT_NE(mKit.Text(mKit.Find("MatchSetup/SummaryLabel")).find("No auctions"), std::string::npos);
    Tap("MatchSetup/DoneButton");
    EXPECT_FALSE(mKit.IsActive(mKit.Find("MatchSetup")));
    Play(3);
    HouseRules want;
    want.mStartingMoney = 1500;
    want.mRounds = 20;
    want.mAuctions = false;
    want.mRestPot = true;
    EXPECT_EQ(Game().mRules, want);
    EXPECT_EQ(Game().mComputerLevels[1], ComputerLevel::Hard);
    EXPECT_EQ(Game().mComputerLevels[2], ComputerLevel::Easy);
    EXPECT_TRUE(Game().mWatchToEnd);
    EXPECT_EQ(Seat(0).mMoney, 1500);
    EXPECT_EQ(Seat(2).mMoney, 1500);
}

TEST_F(MatchSetupTest, PassAndPlayTakesTheNamesTypedAndAnUntouchedSetUpIsTheStandardMatch) {
    StartApp();
    Tap("Title/PassAndPlayButton");
    Tap("SelectPlayer/SetupButton");
    EXPECT_TRUE(mKit.IsActive(mKit.Find("MatchSetup/Names")));
    EXPECT_FALSE(mKit.IsActive(mKit.Find("MatchSetup/Levels")));
    mKit.Type(mKit.Find("MatchSetup/Names/Name1"), "  Ann  ");
    mKit.Type(mKit.Find("MatchSetup/Names/Name3"), "A name far too long for a tab");
    Tap("MatchSetup/DoneButton");
    Play(3);
    EXPECT_EQ(Seat(0).mName, "Ann");
    EXPECT_EQ(Seat(1).mName, "Player2");
    EXPECT_EQ(Seat(2).mName, "A name far t");
    EXPECT_EQ(Game().mRules, HouseRules{});
    for (auto level : Game().mComputerLevels) EXPECT_EQ(level, ComputerLevel::Normal);
    EXPECT_FALSE(Game().mWatchToEnd);
}

// A tap gives the seat the next piece and the seat that had it takes the tapped seat's: the
// pieces stay apart, and each seat's colour and symbol follow its piece onto the board and tabs.
TEST_F(MatchSetupTest, PassAndPlaySeatsChooseTheirPiecesAndNoTwoShareOne) {
    StartApp();
    Tap("Title/PassAndPlayButton");
    Tap("SelectPlayer/SetupButton");
    Tap("MatchSetup/Names/Piece1"); // seat 1 takes piece 1, seat 2 piece 0
    Tap("MatchSetup/Names/Piece1"); // seat 1 takes piece 2, seat 3 piece 1
    EXPECT_EQ(mKit.Text(mKit.Find("MatchSetup/Names/Piece1/Label")), GameManager::kPieceSymbols[2]);
    EXPECT_EQ(mKit.Text(mKit.Find("MatchSetup/Names/Piece3/Label")), GameManager::kPieceSymbols[1]);
    // The back key closes the set-up page and leaves the seat-count page showing.
    mApp->GetScene().Flow().BackButtonHandler();
    EXPECT_FALSE(mKit.IsActive(mKit.Find("MatchSetup")));
    EXPECT_TRUE(mKit.IsActive(mKit.Find("SelectPlayer")));
    Play(3);
    const std::array<int, 3> want{2, 0, 1};
    for (int seat = 0; seat < 3; ++seat) {
        const auto piece = static_cast<std::size_t>(want[static_cast<std::size_t>(seat)]);
        EXPECT_EQ(Game().mSeatPiece[static_cast<std::size_t>(seat)], want[static_cast<std::size_t>(seat)]) << seat;
        EXPECT_EQ(Seat(seat).mColor, GameManager::kPieceColors[piece]) << seat;
        EXPECT_EQ(PieceOf(seat).pieceColor.GetColor(), GameManager::kPieceColors[piece]) << seat;
        const std::string tab = "BoardPage/SeatTabs/Seat" + std::to_string(seat);
        EXPECT_EQ(mKit.GetColor(mKit.Find(tab + "/PiecePart1")), GameManager::kPieceColors[piece]) << seat;
        EXPECT_EQ(mKit.Text(mKit.Find(tab + "/PieceSymbol")), GameManager::kPieceSymbols[piece]) << seat;
    }
    Own(0, 1);
    GetBoard().GetTile(1)->RestoreOwner(Game::Owner::Player1);
    EXPECT_EQ(mKit.Text(GetBoard().GetTile(1)->mOwnerSymbol.Id()), GameManager::kPieceSymbols[2]);
}

TEST_F(MatchSetupTest, AgainstTheComputerEverySeatKeepsItsOwnPiece) {
    StartApp();
    Tap("Title/SinglePlayerButton");
    Play(4);
    for (int seat = 0; seat < 4; ++seat) {
        EXPECT_EQ(Game().mSeatPiece[static_cast<std::size_t>(seat)], seat);
        EXPECT_EQ(Seat(seat).mColor, GameManager::kPieceColors[static_cast<std::size_t>(seat)]);
    }
}

TEST_F(MatchSetupTest, CleanNameKeepsPrintableTextOfTwelveAtMost) {
    struct Row {
        const char* typed;
        const char* kept;
    } rows[] = {{"", ""}, {"   ", ""}, {" Bo ", "Bo"}, {"tab\there", "tabhere"}, {"Thirteen char", "Thirteen cha"}, {"\xC3\xA9t\xC3\xA9", "t"}};
    for (const Row& r : rows) EXPECT_EQ(MatchSetupController::CleanName(r.typed), r.kept) << r.typed;
}

// Without watching, the person's bankruptcy ends the match at once; watching, the computers play
// on to their winner and the person then sees the lost page.
TEST_F(MatchSetupTest, APersonWhoGoesBankruptMayWatchTheMatchToItsEnd) {
    for (bool watch : {false, true}) {
        StartApp();
        Game().mWatchToEnd = watch;
        StartSingleplayer(3);
        Game().Dispatch(Calls::OnDeclareBankruptcy{0, false}, {});
        EXPECT_EQ(Game().IsPostGame(), !watch);
        if (!watch) continue;
        ASSERT_TRUE(RunUntil([this] { return Game().IsPostGame(); }, 20000)) << "the computers never finished";
        Tick(1);
        EXPECT_TRUE(mKit.IsActive(mKit.Find("LostPage")));
        EXPECT_FALSE(mKit.IsActive(mKit.Find("WonPage")));
        EXPECT_NE(Game().mKOOrder.back(), 0);
    }
}

} // namespace
