#pragma once
// The saved single-player match: the three stored texts in their exact form, and reading them
// back into checked values, so that a damaged save is refused whole instead of half restored.
#include "rules/ComputerPolicy.h"
#include "rules/HouseRules.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quarn::Vexil::Tollaro {

struct SavedTile {
    int mOwned = 6;     // 0..5 a seat, 6 the bank (also for squares without a deed)
    int mMortgage = -1; // 1 mortgaged, 0 not, -1 no deed
    int mHouses = 0;    // 4 while a hotel stands
    bool mHotel = false;
    friend bool operator==(const SavedTile&, const SavedTile&) = default;
};

struct SavedSeat {
    int mTileID = 0;
    int mOwner = 0;
    bool mInJail = false;
    int mMoney = 1000;
    int mWasInJail = 0;
    bool mFortuneCard = false;
    bool mTreasuryCard = false;
    bool mIsBankrupt = false;
    bool mIsInDebt = false;
    friend bool operator==(const SavedSeat&, const SavedSeat&) = default;
};

// Where the turn stood: whose it is, and whether that seat's roll is over (the person's Done is
// up). Saves written before the turn was kept read as the person's turn, not yet rolled.
struct SavedTurn {
    int mActive = 0;
    bool mRolled = false;
    int mDoubles = 0; // doubles rolled in a row so far
    int mDie1 = 0, mDie2 = 0;
    bool mSkipDouble = false;
    friend bool operator==(const SavedTurn&, const SavedTurn&) = default;
};

struct SavedMatch {
    int mPlayerCount = 2;
    SavedTurn mTurn;
    std::vector<SavedTile> mTiles;
    std::vector<SavedSeat> mSeats;
    // Stored beside the three texts since house rules and levels came; a save from before has
    // none and continues with the defaults.
    HouseRules mRules;
    int mRoundsPlayed = 0;
    std::vector<ComputerLevel> mLevels;
    // The record of play so far ("MatchRecord"), for the summary; empty in a save from before.
    std::string mRecord;
};

// The computer levels as stored ("normal,hard,easy"), and read back: nothing for a bad entry.
std::string LevelsText(const std::vector<ComputerLevel>& levels);
std::optional<std::vector<ComputerLevel>> ReadLevels(std::string_view text);

// The texts as they are stored ("SaveString", "TileData", "PawnData").
std::string SaveStringText(int playerCount, const SavedTurn& turn = {});
std::string TileDataText(const std::vector<SavedTile>& tiles);
std::string PawnDataText(const std::vector<SavedSeat>& seats);

struct SavedMatchRead {
    std::optional<SavedMatch> mMatch;
    std::string mError; // what is wrong, when mMatch is empty
};

// The seat count of "SaveString" (2..6), or nothing with the reason.
std::optional<int> ReadSavedPlayerCount(std::string_view saveString, std::string* error = nullptr);
// All three texts, checked against a board of `tileCount` squares.
SavedMatchRead ReadSavedMatch(std::string_view saveString, std::string_view tileData, std::string_view pawnData,
                              int tileCount);

struct Property;
// What a read save says that the board in use cannot hold (owners or buildings on squares
// without a deed, houses off the sites, a mortgage under houses); empty when it fits.
std::string CheckSavedMatchAgainstBoard(const SavedMatch& match, const std::vector<Property>& squares);

} // namespace Quarn::Vexil::Tollaro
