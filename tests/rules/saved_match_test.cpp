// The saved match's stored texts: their exact form, reading them back, and refusing damaged ones.
#include "rules/SavedMatch.h"

#include <gtest/gtest.h>

using namespace Quarn::Vexil::Tollaro;

namespace {

// Checks the three texts a saved match is stored as: the save text with seat count and turn, the
// tile text and the pawn text. SaveStringText, TileDataText and PawnDataText write them, and
// ReadSavedMatch takes all three with the board's size and gives back either a match or an error.
// The tests pin the exact form, send a full state through writing and reading, and then damage one
// text at a time to see it refused for the expected reason. The tile lists start from the board
// built here, where squares without a deed keep a mortgage value of -1 and squares with one get 0.
std::vector<SavedTile> FreshBoard() {
    std::vector<SavedTile> tiles(40);
    for (int i : {1, 3, 5, 6, 8, 9}) tiles[static_cast<std::size_t>(i)].mMortgage = 0; // squares with deeds
    return tiles;
}

TEST(SavedMatch, TextsOfAKnownTwoSeatState) {
    // The turn's values are, in order, active seat, rolled, doubles, first die, second die and
    // skip-double. The expected text has a comma after its last field and no closing brace for the
    // inner record, so it is not strict JSON, and the reader has to accept it in this form.
    EXPECT_EQ(SaveStringText(2, {1, false, 1, 3, 3, false}),
              "{\"Save\":[{\"PlayerCount\":2,\"Active\":1,\"Rolled\":0,\"Doubles\":1,\"Die1\":3,\"Die2\":3,\"SkipDouble\":0,]}");
    auto tiles = FreshBoard();
    // In order: owner, mortgage, houses, hotel. Owner 6, seen on untouched squares in the text
    // below, is the bank.
    tiles[1] = {0, 1, 0, false};
    tiles[3] = {1, 0, 4, true};
    const std::string tileText = TileDataText(tiles);
    // Searching backwards from position 0 can match only at the very start, so this tests what the
    // text begins with.
    EXPECT_EQ(tileText.rfind("{\"TileData\":[{\"Tile\":0,\"Owned\":6,\"Mortgage\":-1,\"Houses\":0,\"Hotel\":0,},{\"Tile\":1,\"Owned\":0,", 0), 0u);
    EXPECT_NE(tileText.find("{\"Tile\":3,\"Owned\":1,\"Mortgage\":0,\"Houses\":4,\"Hotel\":1,},"), std::string::npos);
    EXPECT_EQ(tileText.substr(tileText.size() - 5), ",},]}");
    std::size_t records = 0;
    // Each tile record ends in this mark, so counting the marks counts the records.
    for (std::size_t at = tileText.find(",},"); at != std::string::npos; at = tileText.find(",},", at + 1)) ++records;
    EXPECT_EQ(records, 40u);

    // In order: square, owner, in jail, money, jail turns, Fortune card, Treasury card, bankrupt,
    // in debt. Flags are written as 0 or 1, and a debt keeps its minus sign.
    std::vector<SavedSeat> seats = {{10, 0, true, -120, 2, true, false, false, true}, {39, 1, false, 2400, 0, false, true, false, false}};
    EXPECT_EQ(PawnDataText(seats),
              "{\"PawnData\":[{\"TileID\":10,\"Owner\":0,\"InJail\":1,\"Money\":-120,\"WasInJail\":2,\"FortuneCard\":1,"
              "\"TreasuryCard\":0,\"IsBankrupt\":0,\"IsInDebt\":1,},{\"TileID\":39,\"Owner\":1,\"InJail\":0,\"Money\":2400,"
              "\"WasInJail\":0,\"FortuneCard\":0,\"TreasuryCard\":1,\"IsBankrupt\":0,\"IsInDebt\":0,},]}");
}

TEST(SavedMatch, RoundTripOfARichState) {
    // The state covers as much as the reader allows at once: a mortgage, a hotel on its four
    // houses, a negative balance, the two jail cards with different seats, and a bankrupt seat
    // that holds neither squares nor cards.
    auto tiles = FreshBoard();
    tiles[1] = {1, 1, 0, false};
    tiles[3] = {0, 0, 4, true};
    tiles[5] = {1, 0, 3, false};
    std::vector<SavedSeat> seats = {{10, 0, true, -50, 1, false, true, false, true},
                                    {10, 1, false, 0, 0, true, false, false, false},
                                    {22, 2, false, 3100, 0, false, false, true, false}};
    // Seat 0 is the only seat whose turn may be saved after its roll, and 2 is the highest doubles
    // count accepted.
    const SavedTurn turn{0, true, 2, 4, 4, true};
    SavedMatchRead read = ReadSavedMatch(SaveStringText(3, turn), TileDataText(tiles), PawnDataText(seats), 40);
    // An ASSERT, since the match is dereferenced below and is empty when reading fails.
    ASSERT_TRUE(read.mMatch) << read.mError;
    EXPECT_EQ(read.mMatch->mPlayerCount, 3);
    EXPECT_EQ(read.mMatch->mTiles, tiles);
    EXPECT_EQ(read.mMatch->mSeats, seats);
    EXPECT_EQ(read.mMatch->mTurn, turn);
}

TEST(SavedMatch, WhereTheTurnStoodIsCheckedAndAnOlderSaveIsThePersonsTurn) {
    // Seat 2 is bankrupt so that a row below can give it the turn. The seats and tiles are
    // otherwise valid, which leaves the save text as the only source of an error.
    const std::vector<SavedSeat> seats = {{0, 0, false, 900, 0, false, false, false, false},
                                          {0, 1, false, 900, 0, false, false, false, false},
                                          {0, 2, false, 0, 0, false, false, true, false}};
    const std::string tiles = TileDataText(FreshBoard());
    // Only a save with none of the turn's fields counts as an older one and gets the default turn.
    // Once \"Active\" is there, the others are required, as the last row shows.
    SavedMatchRead older = ReadSavedMatch("{\"Save\":[{\"PlayerCount\":3,]}", tiles, PawnDataText(seats), 40);
    ASSERT_TRUE(older.mMatch) << older.mError;
    EXPECT_EQ(older.mMatch->mTurn, SavedTurn{}) << "a save from before the turn was kept";
    struct Case {
        const char* mWhat;
        std::string mSave;
        const char* mError;
    } cases[] = {
        {"a seat out of the match", SaveStringText(3, {3, false, 0, 1, 2, false}), "\"Active\" is 3, outside 0..2"},
        {"a bankrupt seat's turn", SaveStringText(3, {2, false, 0, 1, 2, false}), "the turn is a bankrupt seat's"},
        {"a computer seat after its roll", SaveStringText(3, {1, true, 0, 1, 2, false}), "only the person's turn is kept after its roll"},
        {"three doubles", SaveStringText(3, {0, true, 3, 1, 1, false}), "\"Doubles\" is 3, outside 0..2"},
        {"a die of seven", SaveStringText(3, {0, true, 0, 7, 1, false}), "\"Die1\" is 7, outside 0..6"},
        {"a field missing", "{\"Save\":[{\"PlayerCount\":3,\"Active\":1,]}", "\"Rolled\" is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        SavedMatchRead read = ReadSavedMatch(c.mSave, tiles, PawnDataText(seats), 40);
        EXPECT_FALSE(read.mMatch);
        EXPECT_NE(read.mError.find(c.mError), std::string::npos) << read.mError;
    }
}

TEST(SavedMatch, DamagedSavesAreRefusedWithTheReason) {
    // A valid two-seat save whose turn is left at its default. Most rows reuse it and damage the
    // tiles or seats instead.
    const std::string good3 = SaveStringText(2);
    const std::string tiles = TileDataText(FreshBoard());
    const std::string seats = PawnDataText({{0, 0}, {0, 1}});
    // Swaps one record in the finished text of a fresh board. Working on text allows records that
    // a SavedTile could not produce, such as a word for the owner or a \"Tile\" number that does
    // not match its position.
    auto withTile = [](int i, const std::string& record) {
        auto t = TileDataText(FreshBoard());
        // The comma belongs to the key: without it, a search for square 3 could also fit 30 to 39.
        std::string key = "{\"Tile\":" + std::to_string(i) + ",";
        auto at = t.find(key);
        // Moves past the three characters that close the record, because the replacement brings
        // its own.
        auto end = t.find(",},", at) + 3;
        return t.substr(0, at) + record + t.substr(end);
    };
    struct Case {
        const char* mWhat;
        // Each row spoils one thing and keeps the rest valid, so the reason given must be the one
        // under test. The writers do not check ranges, which is why SaveStringText(7) can supply a
        // bad seat count. In the row where all three texts are empty, the save text is the one
        // reported.
        std::string mSave, mTiles, mSeats;
        // Only a part of the message, often with the value that was found, so the wording around
        // it can change without breaking the row.
        const char* mExpected;
    } cases[] = {
        {"not JSON", "PlayerCount=2", tiles, seats, "\"SaveString\" does not parse"},
        {"cut inside a key", "{\"Save\":[{\"PlayerCo", tiles, seats, "\"SaveString\" does not parse"},
        {"seat count 7", SaveStringText(7), tiles, seats, "\"PlayerCount\" is 7, outside 2..6"},
        {"seat count 1", SaveStringText(1), tiles, seats, "outside 2..6"},
        {"no tile list", good3, "{\"Tiles\":[]}", seats, "has no \"TileData\" list"},
        {"39 squares", good3, TileDataText(std::vector<SavedTile>(39)), seats, "has 39 squares, the board has 40"},
        {"houses above 4", good3, withTile(5, "{\"Tile\":5,\"Owned\":0,\"Mortgage\":0,\"Houses\":5,\"Hotel\":0,},"), seats,
         "record 5: \"Houses\" is 5"},
        {"owner above 6", good3, withTile(5, "{\"Tile\":5,\"Owned\":7,\"Mortgage\":0,\"Houses\":0,\"Hotel\":0,},"), seats,
         "\"Owned\" is 7"},
        {"owner not seated", good3, withTile(5, "{\"Tile\":5,\"Owned\":3,\"Mortgage\":0,\"Houses\":0,\"Hotel\":0,},"), seats,
         "owner 3 is no seat of 2"},
        {"hotel without houses", good3, withTile(5, "{\"Tile\":5,\"Owned\":0,\"Mortgage\":0,\"Houses\":2,\"Hotel\":1,},"),
         seats, "a hotel stands only on four houses"},
        {"tile out of order", good3, withTile(5, "{\"Tile\":44,\"Owned\":0,\"Mortgage\":0,\"Houses\":0,\"Hotel\":0,},"),
         seats, "record 5: \"Tile\" is 44"},
        {"text for a number", good3, withTile(5, "{\"Tile\":5,\"Owned\":\"x\",\"Mortgage\":0,\"Houses\":0,\"Hotel\":0,},"),
         seats, "\"Owned\" is missing"},
        {"three seats for two", good3, tiles, PawnDataText({{0, 0}, {0, 1}, {0, 2}}), "has 3 seats, the match has 2"},
        {"piece off the board", good3, tiles, PawnDataText({{40, 0}, {0, 1}}), "\"TileID\" is 40"},
        {"seats swapped", good3, tiles, PawnDataText({{0, 1}, {0, 0}}), "record 0: \"Owner\" is 1"},
        {"flag of 2", good3, tiles,
         "{\"PawnData\":[{\"TileID\":0,\"Owner\":0,\"InJail\":2,\"Money\":1,\"WasInJail\":0,\"FortuneCard\":0,"
         "\"TreasuryCard\":0,\"IsBankrupt\":0,\"IsInDebt\":0,},{\"TileID\":0,\"Owner\":1,\"InJail\":0,\"Money\":1,"
         "\"WasInJail\":0,\"FortuneCard\":0,\"TreasuryCard\":0,\"IsBankrupt\":0,\"IsInDebt\":0,},]}",
         "\"InJail\" is 2"},
        {"money past 32 bits", good3, tiles,
         "{\"PawnData\":[{\"TileID\":0,\"Owner\":0,\"InJail\":0,\"Money\":9999999999,\"WasInJail\":0,\"FortuneCard\":0,"
         "\"TreasuryCard\":0,\"IsBankrupt\":0,\"IsInDebt\":0,},{\"TileID\":0,\"Owner\":1,\"InJail\":0,\"Money\":1,"
         "\"WasInJail\":0,\"FortuneCard\":0,\"TreasuryCard\":0,\"IsBankrupt\":0,\"IsInDebt\":0,},]}",
         "\"Money\" is 9999999999"},
        {"empty", "", "", "", "\"SaveString\" does not parse"},
        // Money a match cannot reach, within 32 bits: a salary on top of it would overflow.
        {"money past the limit", good3, tiles, PawnDataText({{0, 0, false, 2'000'000'000}, {0, 1}}), "\"Money\" is 2000000000"},
        {"debt past the limit", good3, tiles, PawnDataText({{0, 0}, {0, 1, false, -2'000'000'000}}), "\"Money\" is -2000000000"},
        // Each jail card exists once, and only a seat in the match holds anything.
        {"one card held twice", good3, tiles, PawnDataText({{0, 0, false, 1, 0, true}, {0, 1, false, 1, 0, true}}),
         "two seats hold the Fortune jail card"},
        {"a card with a bankrupt seat", SaveStringText(3), tiles,
         PawnDataText({{0, 0}, {0, 1}, {0, 2, false, 1, 0, false, true, true}}), "a bankrupt seat holds a jail card"},
        {"a square of a bankrupt seat", SaveStringText(3), withTile(5, "{\"Tile\":5,\"Owned\":2,\"Mortgage\":0,\"Houses\":0,\"Hotel\":0,},"),
         PawnDataText({{0, 0}, {0, 1}, {0, 2, false, 1, 0, false, false, true}}), "a bankrupt seat owns square 5"},
        {"the person bankrupt", good3, tiles, PawnDataText({{0, 0, false, 1, 0, false, false, true}, {0, 1}}), "the match is over"},
    };
    for (const auto& c : cases) {
        // 40 is the number of squares the tile list must match, and it also bounds a piece's
        // position: 40 itself is already off the board.
        SavedMatchRead read = ReadSavedMatch(c.mSave, c.mTiles, c.mSeats, 40);
        EXPECT_FALSE(read.mMatch) << c.mWhat;
        EXPECT_NE(read.mError.find(c.mExpected), std::string::npos) << c.mWhat << ": " << read.mError;
    }
}

} // namespace
