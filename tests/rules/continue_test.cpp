// Saving a single-player match at the person's turns and continuing it later.
#include "MatchFixture.h"

#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/HouseRules.h"
#include "rules/MatchRecord.h"
#include "ui/ScreenFlow.h"

#include <algorithm>
#include <functional>

using namespace Quarn::Vexil::Tollaro;

namespace {

// Saves a match with OnSave, checks the texts left in mPrefs, then continues the match through the
// title screen and compares what comes back. The tests set squares and seats directly instead of
// playing up to them. mPrefs is what links the two halves: it keeps its contents when the match is
// left, or when the app is destroyed and started again. The damaged saves are written straight
// into it, with no match behind them.
class Continue : public MatchFixture {
protected:
    // Hands a square to a seat as a continued match restores it.
    void RestoreOwned(int tile, int seat) {
        // Ownership is kept in two places, the square's owner and the seat's list of cards. Both
        // must be set, or a later check of mOwnedCards would disagree with the board.
        Tile& t = *GetBoard().GetTile(tile);
        // Seat numbers convert directly to owners: seat 0 becomes Owner::Player1.
        t.RestoreOwner(static_cast<Game::Owner>(seat));
        Seat(seat).BoughtTile(t);
    }
    // A failed ASSERT in here returns from this helper only, not from the test that called it.
    // That is why the callers assert IsInGame right afterwards.
    void LeaveAndContinue() {
        mApp->GetScene().Flow().OnLeaveGame();
        Tick(0.1);
        ASSERT_TRUE(mKit.Click("Title/SinglePlayerButton"));
        ASSERT_EQ(mApp->GetScene().Flow().CurrentScreen(), UI::ScreenID::NewOrContinue);
        ASSERT_TRUE(mKit.Click("NewOrContinue/ContinueButton"));
        Tick(7); // the opening, then the first turn and the restore
    }
    static int Count(const std::string& text, const std::string& piece) {
        int n = 0;
        // The search resumes one character past the start of the last match, so overlapping
        // matches count too: "aa" is found twice in "aaa".
        for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
        return n;
    }
};

TEST_F(Continue, TheSavedTextsOfAKnownState) {
    StartSingleplayer(2);
    RestoreOwned(1, 1);
    GetBoard().GetTile(3)->PutOnMortgage();
    RestoreOwned(3, 0);
    Game().OnSave();
    EXPECT_EQ(mPrefs.GetInt("GameSaved"), 1);
    EXPECT_EQ(mPrefs.GetString("SaveString").rfind("{\"Save\":[{\"PlayerCount\":2,\"Active\":0,\"Rolled\":0,", 0), 0u);
    const std::string tiles = mPrefs.GetString("TileData");
    EXPECT_EQ(Count(tiles, ",},"), 40);
    EXPECT_NE(tiles.find("{\"Tile\":0,\"Owned\":6,\"Mortgage\":-1,\"Houses\":0,\"Hotel\":0,},"), std::string::npos);
    EXPECT_NE(tiles.find("{\"Tile\":1,\"Owned\":1,\"Mortgage\":0,\"Houses\":0,\"Hotel\":0,},"), std::string::npos);
    EXPECT_NE(tiles.find("{\"Tile\":3,\"Owned\":0,\"Mortgage\":1,"), std::string::npos);
    EXPECT_NE(tiles.find("{\"Tile\":4,\"Owned\":6,\"Mortgage\":0,"), std::string::npos) << "a tax square has a card";
    const std::string pawns = mPrefs.GetString("PawnData");
    EXPECT_EQ(Count(pawns, ",},"), 2);
    EXPECT_EQ(pawns.rfind("{\"PawnData\":[{\"TileID\":0,\"Owner\":0,\"InJail\":0,\"Money\":1000,\"WasInJail\":0,", 0), 0u);
}

TEST_F(Continue, ARichStateComesBackAtThePersonsTurn) {
    StartSingleplayer(3);
    RestoreOwned(1, 0);
    RestoreOwned(3, 0);
    GetBoard().GetTile(1)->RestoreBuildings(4, true);
    GetBoard().GetTile(3)->RestoreBuildings(2, false);
    RestoreOwned(5, 1);
    GetBoard().GetTile(5)->PutOnMortgage();
    Seat(0).mMoney = -50;
    Seat(0).mIsInDebt = true;
    Seat(0).mHasGetOutOfJailFortuneCard = true;
    Seat(1).PutInJail();
    Seat(1).mWasInJailTurns = 2;
    PieceOf(1).SetTileID(10);
    PieceOf(2).SetTileID(10);
    Seat(2).mMoney = 2222;
    Game().OnSave();
    const std::string saved = mPrefs.GetString("TileData");

    LeaveAndContinue();
    ASSERT_TRUE(Game().IsInGame());
    EXPECT_EQ(Game().GetActiveID(), 0);
    Tile& hotel = *GetBoard().GetTile(1);
    EXPECT_EQ(hotel.mTileOwner, Game::Owner::Player1);
    EXPECT_TRUE(hotel.mHasHotel);
    EXPECT_EQ(hotel.mHouses, 4);
    EXPECT_TRUE(mKit.IsActive(mKit.Find("BoardPage/Board/Side0/1/Hotel")));
    EXPECT_FALSE(mKit.IsActive(mKit.Find("BoardPage/Board/Side0/1/Houses/House0"))) << "a hotel shows no houses";
    EXPECT_TRUE(mKit.IsActive(mKit.Find("BoardPage/Board/Side0/3/Houses/House1")));
    EXPECT_FALSE(mKit.IsActive(mKit.Find("BoardPage/Board/Side0/3/Houses/House2")));
    EXPECT_TRUE(GetBoard().GetTile(5)->IsMortgaged());
    EXPECT_EQ(Seat(0).mOwnedCards.size(), 2u);
    EXPECT_EQ(Seat(1).mOwnedCards.size(), 1u);
    EXPECT_EQ(Seat(0).mMoney, -50);
    EXPECT_TRUE(Seat(0).mIsInDebt);
    EXPECT_TRUE(GetBoard().IsBankruptcyOrRepayShowing()) << "the person in debt is offered the debt choices at once";
    EXPECT_TRUE(Seat(0).mHasGetOutOfJailFortuneCard);
    EXPECT_EQ(Seat(2).mMoney, 2222);
    EXPECT_EQ(mKit.Text(mKit.Find("BoardPage/SeatTabs/Seat2/MoneyLabel")), "$2222");
    EXPECT_TRUE(Seat(1).mIsInJail);
    EXPECT_EQ(Seat(1).mWasInJailTurns, 2);
    // On the jail square: the jailed piece in the cell, the other just visiting.
    EXPECT_EQ(mKit.Parent(PieceOf(1).pieceTrans.Id()), GetBoard().PieceArea(10, false).Id());
    EXPECT_EQ(mKit.Parent(PieceOf(2).pieceTrans.Id()), GetBoard().PieceArea(10, true).Id());
    EXPECT_NE(GetBoard().PieceArea(10, false).Id(), GetBoard().PieceArea(10, true).Id());
    EXPECT_EQ(mPrefs.GetString("TileData"), saved) << "the first turn of a continued match does not save";
    // The person's next turn saves again.
    Game().SetActiveID(0);
    Game().OnCurrentTurn();
    EXPECT_EQ(mPrefs.GetInt("GameSaved"), 1);
    EXPECT_TRUE(mKit.IsActive(mKit.Find("BoardPage/SavedBadge")));
}

// A match saved by a build from before the decks had their own names (its jail cards under the
// keys "ChanceCard" and "CommunityCard") continues, the cards held where the save says.
TEST_F(Continue, AMatchSavedByAnEarlierBuildContinues) {
    StartSingleplayer(3);
    RestoreOwned(3, 2);
    Seat(0).mHasGetOutOfJailTreasuryCard = true;
    Seat(1).mHasGetOutOfJailFortuneCard = true;
    Game().OnSave();
    // The same save as the earlier build wrote it.
    std::string pawns = mPrefs.GetString("PawnData");
    ASSERT_EQ(Count(pawns, "\"FortuneCard\":"), 3);
    for (const auto& [now, then] : {std::pair<std::string, std::string>{"\"FortuneCard\":", "\"ChanceCard\":"},
                                    {"\"TreasuryCard\":", "\"CommunityCard\":"}}) {
        for (auto at = pawns.find(now); at != std::string::npos; at = pawns.find(now, at)) pawns.replace(at, now.size(), then);
    }
    mPrefs.SetString("PawnData", pawns);

    LeaveAndContinue();
    ASSERT_TRUE(Game().IsInGame());
    EXPECT_TRUE(Seat(0).mHasGetOutOfJailTreasuryCard);
    EXPECT_TRUE(Seat(1).mHasGetOutOfJailFortuneCard);
    EXPECT_FALSE(Seat(0).mHasGetOutOfJailFortuneCard || Seat(1).mHasGetOutOfJailTreasuryCard);
    EXPECT_EQ(static_cast<int>(GetBoard().GetTile(3)->mTileOwner), 2);
}

// A continued match holds what the save says and nothing twice: a held jail card is not in its
// deck, and the seats that went bankrupt keep their places in the standings (in seat order, as
// the save does not say in which order they left).
TEST_F(Continue, HeldJailCardsLeaveTheirDecksAndBankruptSeatsKeepTheirPlaces) {
    StartSingleplayer(4);
    Seat(0).mHasGetOutOfJailFortuneCard = true;
    Seat(2).mHasGetOutOfJailTreasuryCard = true;
    for (int seat : {3, 1}) Game().Dispatch(Calls::OnDeclareBankruptcy{seat, false}, {});
    Game().OnSave();

    LeaveAndContinue();
    ASSERT_TRUE(Game().IsInGame());
    CardManager& cards = Cards();
    for (const auto* deck : {&cards.mFortuneCards, &cards.mUsedFortuneCards}) {
        EXPECT_EQ(std::count(deck->begin(), deck->end(), cards.mGetOutOfJailFortuneCard), 0);
    }
    for (const auto* deck : {&cards.mTreasuryCards, &cards.mUsedTreasuryCards}) {
        EXPECT_EQ(std::count(deck->begin(), deck->end(), cards.mGetOutOfJailTreasuryCard), 0);
    }
    EXPECT_TRUE(cards.mGetOutOfJailFortuneCard->mIsPlayerOwned);
    EXPECT_TRUE(cards.mGetOutOfJailTreasuryCard->mIsPlayerOwned);
    EXPECT_EQ(Game().mKOOrder, (std::vector<int>{1, 3}));
    EXPECT_EQ(mKit.Text(mKit.Find("BoardPage/SeatTabs/Seat1/GameOver/ReasonLabel")), "Bankrupt");
    EXPECT_TRUE(mKit.IsActive(mKit.Find("BoardPage/SeatTabs/Seat1/GameOver")));
    // The last computer seat leaves: every seat has its place on the won page.
    Game().Dispatch(Calls::OnDeclareBankruptcy{2, false}, {});
    EXPECT_EQ(Game().mKOOrder, (std::vector<int>{1, 3, 2, 0}));
    EXPECT_EQ(mKit.Text(mKit.Find("WonPage/Standings/Row3/PlaceLabel")), "4th");
    EXPECT_EQ(mKit.Text(mKit.Find("WonPage/Standings/Row3/NameLabel")), Seat(1).mName);
}

// The person's roll is over and paid for: a continue comes back with Done up, the roll not
// played again; a computer seat's turn saved at its start is played from there.
TEST_F(Continue, AMatchLeftAfterTheRollComesBackWithDoneAndAComputerTurnAtItsStart) {
    StartSingleplayer(2);
    RestoreOwned(3, 1);
    ASSERT_TRUE(Roll(1, 2)); // onto the computer's square: rent
    SettleTurn();
    ASSERT_TRUE(DoneShown());
    const int money0 = Seat(0).mMoney, money1 = Seat(1).mMoney;
    ASSERT_LT(money0, 1000);
    EXPECT_NE(mPrefs.GetString("SaveString").find("\"Active\":0,\"Rolled\":1,"), std::string::npos);
    LeaveAndContinue();
    EXPECT_EQ(Game().GetActiveID(), 0);
    EXPECT_TRUE(DoneShown()) << "the turn comes back where it stood";
    EXPECT_FALSE(RollUsable());
    EXPECT_EQ(Seat(0).mMoney, money0);
    EXPECT_EQ(Seat(1).mMoney, money1);
    EXPECT_EQ(PieceOf(0).GetTileID(), 3);

    // Done: the computer's turn starts, and its start is saved.
    PressDone();
    RunUntil([&] { return Game().GetActiveID() == 1; });
    EXPECT_EQ(Game().GetActiveID(), 1);
    EXPECT_NE(mPrefs.GetString("SaveString").find("\"Active\":1,\"Rolled\":0,"), std::string::npos);
    LeaveAndContinue();
    EXPECT_EQ(Game().GetActiveID(), 1) << "the computer's turn, not the person's previous one";
    EXPECT_EQ(Seat(0).mMoney, money0);
    EXPECT_TRUE(RunUntil([&] { return Game().GetActiveID() == 0 && RollUsable(); })) << "the computer plays its turn";
}

// A save the store could not write is not reported as saved: no badge, and one notice.
TEST_F(Continue, ASaveThatCannotBeWrittenShowsNoBadgeAndSaysSoOnce) {
    StartSingleplayer(2);
    Tick(3); // the badge of the first turn's save has gone
    mPrefs.mFailSaves = true;
    auto notices = [this] {
        return std::count_if(Raised().begin(), Raised().end(),
                             [](const auto& n) { return n.mType == Board::NotificationType::SaveFailed; });
    };
    for (int save = 0; save < 2; ++save) {
        Game().OnSave();
        EXPECT_FALSE(mKit.IsActive(mKit.Find("BoardPage/SavedBadge")));
    }
    EXPECT_EQ(notices(), 1) << "told once, not at every turn";
    Tick(0.05);
    EXPECT_EQ(mKit.Text(mKit.Find("BoardPage/Notifications/SaveFailed/CostLabel")), "The match could not be saved.");
    EXPECT_TRUE(mKit.IsActive(mKit.Find("BoardPage/Notifications/SaveFailed")));
    mPrefs.mFailSaves = false;
    Game().OnSave();
    EXPECT_TRUE(mKit.IsActive(mKit.Find("BoardPage/SavedBadge")));
    mPrefs.mFailSaves = true;
    Game().OnSave();
    EXPECT_EQ(notices(), 2) << "a new failure after a save that went through is told again";
}

TEST_F(Continue, ADamagedSaveStartsANewGameAndSaysSo) {
    const std::string goodTiles = [] {
        std::vector<SavedTile> tiles(40);
        return TileDataText(tiles);
    }();
    // Each pair is the square a piece stands on and the seat that owns it.
    const std::string goodPawns = PawnDataText({{0, 0}, {0, 1}});
    struct Case {
        const char* mWhat;
        std::string mSave, mTiles, mPawns;
    } cases[] = {
        {"not JSON", "Save=2", goodTiles, goodPawns},
        {"seat count 9", SaveStringText(9), goodTiles, goodPawns},
        {"houses on Go", SaveStringText(2),
         "{\"TileData\":[{\"Tile\":0,\"Owned\":6,\"Mortgage\":-1,\"Houses\":3,\"Hotel\":0,}]}", goodPawns},
        {"owner of a square without a deed", SaveStringText(2), [] {
             std::vector<SavedTile> tiles(40);
             // Gives a few deed squares the mortgage value of a deed in play. Square 2 has no deed
             // and is left out, so the owner set on it next is the contradiction under test.
             for (int i : {1, 3, 4, 5}) tiles[static_cast<std::size_t>(i)].mMortgage = 0;
             tiles[2].mOwned = 1;
             return TileDataText(tiles);
         }(),
         goodPawns},
        {"a piece off the board", SaveStringText(2), goodTiles, PawnDataText({{77, 0}, {0, 1}})},
        {"missing texts", SaveStringText(2), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The old app goes before the store is filled, and the new one starts with this case's
        // texts already in place. Nothing of the previous case's match is left.
        mApp.reset();
        mPrefs.SetInt("GameSaved", 1);
        mPrefs.SetString("SaveString", c.mSave);
        mPrefs.SetString("TileData", c.mTiles);
        mPrefs.SetString("PawnData", c.mPawns);
        StartApp();
        ASSERT_TRUE(mKit.Click("Title/SinglePlayerButton"));
        ASSERT_TRUE(mKit.Click("NewOrContinue/ContinueButton"));
        // The person lands on the seat selection of a new game instead of the board, with the
        // reason in its message label.
        EXPECT_EQ(mApp->GetScene().Flow().CurrentScreen(), UI::ScreenID::VersusPlayer);
        EXPECT_NE(mKit.Text(mKit.Find("SelectPlayer/MessageLabel")).find("could not be continued"), std::string::npos);
        // The saved flag is cleared along with the refusal, so the damaged match is not offered
        // again.
        EXPECT_EQ(mPrefs.GetInt("GameSaved"), 0);
        EXPECT_FALSE(Game().IsInGame()) << "nothing half restored";
        // The new game starts normally from here.
        ASSERT_TRUE(mKit.Click("SelectPlayer/PlayButton"));
        ASSERT_TRUE(RunUntil([this] { return RollUsable(); }, 10));
        // The starting money shows that the match is a fresh one.
        EXPECT_EQ(Seat(0).mMoney, 1000);
    }
}

} // namespace

namespace {

// A save keeps the match's house rules, rounds played and computer levels; a save from before
// them continues with the defaults; a damaged rules text refuses the save whole.
TEST_F(Continue, HouseRulesAndLevelsComeBackWithTheSave) {
    HouseRules rules;
    rules.mAuctions = false;
    rules.mRestPot = true;
    rules.mRounds = 40;
    struct Row {
        const char* what;
        std::function<void(TestPrefs&)> edit;
        bool continues;
        HouseRules expect;
        ComputerLevel level1;
    } rows[] = {
        {"as saved", [](TestPrefs&) {}, true, rules, ComputerLevel::Hard},
        {"from before house rules",
         [](TestPrefs& p) {
             p.SetString("HouseRules", "");
             p.SetString("ComputerLevels", "");
         },
         true, HouseRules{}, ComputerLevel::Normal},
        {"damaged rules", [](TestPrefs& p) { p.SetString("HouseRules", "auctions=7"); }, false, HouseRules{}, ComputerLevel::Normal},
        {"damaged levels", [](TestPrefs& p) { p.SetString("ComputerLevels", "normal,wizard"); }, false, HouseRules{}, ComputerLevel::Normal},
    };
    for (const Row& row : rows) {
        mPrefs.SetInt("GameSaved", 0); // a new match from the title page, not the last row's save
        StartApp();
        Game().mSetUpRules = rules;
        Game().mSetUpLevels[1] = ComputerLevel::Hard;
        StartSingleplayer(2);
        ASSERT_EQ(Game().mRules, rules);
        Game().OnSave();
        EXPECT_EQ(mPrefs.GetString("HouseRules"), HouseRulesText(rules));
        EXPECT_EQ(mPrefs.GetString("ComputerLevels"), "normal,hard");
        row.edit(mPrefs);
        // The set-up's choice for new matches is back to the defaults meanwhile.
        Game().mSetUpRules = HouseRules{};
        Game().mSetUpLevels[1] = ComputerLevel::Normal;
        LeaveAndContinue();
        EXPECT_EQ(Game().IsInGame(), row.continues) << row.what;
        if (!row.continues) continue;
        EXPECT_EQ(Game().mRules, row.expect) << row.what;
        EXPECT_EQ(Game().mComputerLevels[1], row.level1) << row.what;
    }
}

// The summary of a continued match carries on from the match's start: its money series and sums
// come back with the save; a save without a record, or with a damaged one, still continues and
// starts the record at the save.
TEST_F(Continue, TheRecordOfPlayCarriesOnThroughASave) {
    const struct {
        const char* what;
        std::function<void(TestPrefs&)> edit;
        bool carried;
    } rows[] = {
        {"as saved", [](TestPrefs&) {}, true},
        {"from before the record", [](TestPrefs& p) { p.SetString("MatchRecord", ""); }, false},
        {"damaged", [](TestPrefs& p) { p.SetString("MatchRecord", "1,0;x,1"); }, false},
    };
    for (const auto& row : rows) {
        mPrefs.SetInt("GameSaved", 0);
        StartApp();
        StartSingleplayer(2);
        for (int turn = 0; turn < 5; ++turn) Game().mRecord.Sample({1000 + turn, 900 - turn});
        Game().mRecord.OnTrade(0, 1);
        const MatchRecord before = Game().mRecord;
        Game().OnSave();
        row.edit(mPrefs);
        LeaveAndContinue();
        ASSERT_TRUE(Game().IsInGame()) << row.what;
        if (row.carried) {
            ASSERT_GE(Game().mRecord.Seats().size(), 2u) << row.what;
            EXPECT_EQ(Game().mRecord.Seats()[1].mTrades, 1) << row.what;
            EXPECT_EQ(Game().mRecord.ChartText().rfind(before.ChartText().substr(0, before.ChartText().find(';')), 0), 0u) << row.what;
        } else {
            EXPECT_EQ(Game().mRecord.Seats()[1].mTrades, 0) << row.what;
            EXPECT_LE(Game().mRecord.Seats()[0].mMoney.size(), 2u) << row.what;
        }
    }
    // What it writes it reads back; a text of another seat count or out of its bounds is nothing.
    const MatchRecord r = Game().mRecord;
    ASSERT_TRUE(MatchRecord::Read(r.Text(), 2));
    EXPECT_EQ(MatchRecord::Read(r.Text(), 2)->Text(), r.Text());
    EXPECT_FALSE(MatchRecord::Read(r.Text(), 3));
    for (const char* bad : {"", "0,0;0,0,0,0,5;0,0,0,0,5", "1,0;0,0,0,0;0,0,0,0,5", "1,0;0,0,0,0,5;0,0,0,0,5,6", "1,0;-1,0,0,0,5;0,0,0,0,5"}) {
        EXPECT_FALSE(MatchRecord::Read(bad, 2)) << bad;
    }
}

} // namespace
