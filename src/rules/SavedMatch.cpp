/*
 * Turns a match into three stored texts and reads them back. ReadSavedMatch checks every field for
 * type and range, then the records against each other, and hands out a match only when all of it
 * holds; otherwise the result carries an error naming the first problem. It knows only the number
 * of squares, so CheckSavedMatchAgainstBoard compares the result with the board's kinds of square
 * as a second step. Computer levels are kept apart, as a comma-separated list.
 */
#include "rules/SavedMatch.h"

#include "platform/Json.h"
#include "rules/Property.h"


namespace Quarn::Vexil::Tollaro {

using platform::json::Value;

namespace {

std::string B(bool b) { return b ? "1" : "0"; }
std::string I(int v) { return std::to_string(v); }

// An integer field within [lo, hi]; a missing or wrong field is an error naming it.
bool Field(const Value& record, const char* key, std::int64_t lo, std::int64_t hi, int& out, std::string& error,
           const std::string& where) {
    const Value* v = record.Find(key);
    if (!v || !v->IsNumber()) {
        error = where + ": \"" + key + "\" is missing";
        return false;
    }
    std::int64_t n = v->AsInt();
    // Comparing with the double refuses fractions: 2.5 can equal no whole n.
    if (n < lo || n > hi || static_cast<double>(n) != v->AsDouble()) {
        error = where + ": \"" + key + "\" is " + platform::json::Write(*v) + ", outside " + std::to_string(lo) + ".." +
                std::to_string(hi);
        return false;
    }
    // Written only on success, so after a failure the caller's variable keeps its earlier value.
    out = static_cast<int>(n);
    return true;
}

// Flags are stored as the numbers 0 and 1, as B writes them; any other number is refused, not
// taken as true.
bool Flag(const Value& record, const char* key, bool& out, std::string& error, const std::string& where) {
    int v = 0;
    if (!Field(record, key, 0, 1, v, error, where)) return false;
    out = v == 1;
    return true;
}

// A jail card flag under its key, or under the key builds before the decks' own names wrote
// (a match saved by such a build continues).
bool JailCardFlag(const Value& record, const char* key, const char* olderKey, bool& out, std::string& error,
                  const std::string& where) {
    // The older key is used only when the current one is absent. If both are missing, the current
    // key is looked up, so the error names that one.
    return Flag(record, record.Find(key) || !record.Find(olderKey) ? key : olderKey, out, error, where);
}

// The list under `root` of one stored text.
std::optional<std::vector<Value>> List(std::string_view text, const char* name, const char* root, std::string& error) {
    // Stored texts may leave containers open at the end (the seat count's record is never closed).
    auto parsed = platform::json::Parse(text, {.mCloseAtEnd = true});
    // The error names the stored text, so a caller can tell which of the three is damaged.
    if (!parsed.Ok()) {
        error = std::string("\"") + name + "\" does not parse: " + parsed.mError.mMessage;
        return std::nullopt;
    }
    const Value* list = parsed.mValue->Find(root);
    if (!list || !list->IsArray()) {
        error = std::string("\"") + name + "\" has no \"" + root + "\" list";
        return std::nullopt;
    }
    return list->Items();
}

} // namespace

std::string LevelsText(const std::vector<ComputerLevel>& levels) {
    std::string out;
    for (ComputerLevel l : levels) {
        if (!out.empty()) out += ',';
        out += LevelName(l);
    }
    return out;
}

// An empty text is a valid empty list. One unknown name, or a seventh entry, fails the whole text;
// no partial list is returned.
std::optional<std::vector<ComputerLevel>> ReadLevels(std::string_view text) {
    std::vector<ComputerLevel> out;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        // Without a comma the count is npos, and substr then takes all that is left.
        const auto level = ParseLevel(text.substr(0, comma));
        if (!level || out.size() >= 6) return std::nullopt;
        out.push_back(*level);
        // The last entry needs its own case: npos + 1 wraps to 0, which would leave the text as it
        // is and repeat the loop on the same name.
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
    return out;
}

// Not strict JSON: the record's brace stays open and a comma stands before the bracket. List
// parses with mCloseAtEnd for this reason, so a change to the layout must keep the reader in step.
std::string SaveStringText(int playerCount, const SavedTurn& turn) {
    return "{\"Save\":[{\"PlayerCount\":" + I(playerCount) + ",\"Active\":" + I(turn.mActive) + ",\"Rolled\":" + B(turn.mRolled) +
           ",\"Doubles\":" + I(turn.mDoubles) + ",\"Die1\":" + I(turn.mDie1) + ",\"Die2\":" + I(turn.mDie2) +
           ",\"SkipDouble\":" + B(turn.mSkipDouble) + ",]}";
}

// Each record carries its own position as "Tile", and the reader insists on it, so the vector must
// be in board order with no square left out.
std::string TileDataText(const std::vector<SavedTile>& tiles) {
    std::string s = "{\"TileData\":[";
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const SavedTile& t = tiles[i];
        s += "{\"Tile\":" + std::to_string(i) + ",\"Owned\":" + I(t.mOwned) + ",\"Mortgage\":" + I(t.mMortgage) +
             ",\"Houses\":" + I(t.mHouses) + ",\"Hotel\":" + B(t.mHotel) + ",},";
    }
    return s + "]}";
}

// Seats are written in seat order, because the reader requires "Owner" to equal the record's
// position. The jail cards go out under their current keys only.
std::string PawnDataText(const std::vector<SavedSeat>& seats) {
    std::string s = "{\"PawnData\":[";
    for (const SavedSeat& p : seats) {
        s += "{\"TileID\":" + I(p.mTileID) + ",\"Owner\":" + I(p.mOwner) + ",\"InJail\":" + B(p.mInJail) +
             ",\"Money\":" + I(p.mMoney) + ",\"WasInJail\":" + I(p.mWasInJail) + ",\"FortuneCard\":" + B(p.mFortuneCard) +
             ",\"TreasuryCard\":" + B(p.mTreasuryCard) + ",\"IsBankrupt\":" + B(p.mIsBankrupt) +
             ",\"IsInDebt\":" + B(p.mIsInDebt) + ",},";
    }
    return s + "]}";
}

// Returns the seat count, from 2 to 6. The error pointer may be null, and on success its text is
// left untouched.
std::optional<int> ReadSavedPlayerCount(std::string_view saveString, std::string* error) {
    std::string err;
    auto list = List(saveString, "SaveString", "Save", err);
    int count = 0;
    // An empty list parses without an error, so it needs a message of its own before the first
    // record is touched.
    if (list && list->empty()) err = "\"SaveString\" has no record";
    if (list && !list->empty() && Field((*list)[0], "PlayerCount", 2, 6, count, err, "\"SaveString\"")) return count;
    if (error) *error = err;
    return std::nullopt;
}

SavedMatchRead ReadSavedMatch(std::string_view saveString, std::string_view tileData, std::string_view pawnData,
                              int tileCount) {
    SavedMatchRead read;
    // Refers into the result, so a helper that fills it has already prepared what the early
    // returns hand back.
    std::string& error = read.mError;
    auto count = ReadSavedPlayerCount(saveString, &error);
    if (!count) return read;
    SavedMatch match;
    match.mPlayerCount = *count;
    {
        // The turn's fields came later: a save without them is the person's turn, not yet rolled.
        auto list = List(saveString, "SaveString", "Save", error);
        // Needs no check of its own: ReadSavedPlayerCount has parsed this same text and found a
        // first record in it.
        const Value& r = (*list)[0];
        SavedTurn& t = match.mTurn;
        const std::string where = "\"SaveString\"";
        // "Active" decides for the whole group: once it is present, the other five fields are
        // required too.
        if (r.Find("Active") &&
            (!Field(r, "Active", 0, *count - 1, t.mActive, error, where) || !Flag(r, "Rolled", t.mRolled, error, where) ||
             !Field(r, "Doubles", 0, 2, t.mDoubles, error, where) || !Field(r, "Die1", 0, 6, t.mDie1, error, where) ||
             !Field(r, "Die2", 0, 6, t.mDie2, error, where) || !Flag(r, "SkipDouble", t.mSkipDouble, error, where))) {
            return read;
        }
    }

    auto tiles = List(tileData, "TileData", "TileData", error);
    if (!tiles) return read;
    // Must hold before the loop, which indexes the list up to tileCount.
    if (static_cast<int>(tiles->size()) != tileCount) {
        error = "\"TileData\" has " + std::to_string(tiles->size()) + " squares, the board has " + std::to_string(tileCount);
        return read;
    }
    for (int i = 0; i < tileCount; ++i) {
        const Value& r = (*tiles)[static_cast<std::size_t>(i)];
        const std::string where = "\"TileData\" record " + std::to_string(i);
        SavedTile t;
        int index = 0;
        // Bounds of i to i force "Tile" to match its position, so a missing, doubled or reordered
        // square is caught.
        if (!Field(r, "Tile", i, i, index, error, where) || !Field(r, "Owned", 0, 6, t.mOwned, error, where) ||
            !Field(r, "Mortgage", -1, 1, t.mMortgage, error, where) || !Field(r, "Houses", 0, 4, t.mHouses, error, where) ||
            !Flag(r, "Hotel", t.mHotel, error, where)) {
            return read;
        }
        // 6 means no owner. In a match of three, owners 0 to 2 and 6 pass, while 3 to 5 are within
        // the field's range but name no seat.
        if (t.mOwned != 6 && t.mOwned >= match.mPlayerCount) {
            error = where + ": owner " + std::to_string(t.mOwned) + " is no seat of " + std::to_string(match.mPlayerCount);
            return read;
        }
        // A hotel is added on top of the houses, so any other count would give a level the
        // building rules never produce.
        if (t.mHotel && t.mHouses != 4) {
            error = where + ": a hotel stands only on four houses";
            return read;
        }
        match.mTiles.push_back(t);
    }

    auto seats = List(pawnData, "PawnData", "PawnData", error);
    if (!seats) return read;
    if (static_cast<int>(seats->size()) != match.mPlayerCount) {
        error = "\"PawnData\" has " + std::to_string(seats->size()) + " seats, the match has " +
                std::to_string(match.mPlayerCount);
        return read;
    }
    for (int i = 0; i < match.mPlayerCount; ++i) {
        const Value& r = (*seats)[static_cast<std::size_t>(i)];
        const std::string where = "\"PawnData\" record " + std::to_string(i);
        SavedSeat p;
        // Money may be negative, since a seat in debt is saved as it stands; the limit applies in
        // both directions.
        if (!Field(r, "TileID", 0, tileCount - 1, p.mTileID, error, where) || !Field(r, "Owner", i, i, p.mOwner, error, where) ||
            !Flag(r, "InJail", p.mInJail, error, where) || !Field(r, "Money", -Game::kMoneyLimit, Game::kMoneyLimit, p.mMoney, error, where) ||
            !Field(r, "WasInJail", 0, 2, p.mWasInJail, error, where) || !JailCardFlag(r, "FortuneCard", "ChanceCard", p.mFortuneCard, error, where) ||
            !JailCardFlag(r, "TreasuryCard", "CommunityCard", p.mTreasuryCard, error, where) ||
            !Flag(r, "IsBankrupt", p.mIsBankrupt, error, where) || !Flag(r, "IsInDebt", p.mIsInDebt, error, where)) {
            return read;
        }
        match.mSeats.push_back(p);
    }
    // Each jail card exists once, only a seat still playing holds anything, and the person and at
    // least one other seat are still in the match: a continued match must be one that can go on.
    int fortune = 0, treasury = 0, playing = 0;
    // Runs only after all records are read, because these rules compare seats with each other and
    // with the squares.
    for (int i = 0; i < match.mPlayerCount; ++i) {
        const SavedSeat& p = match.mSeats[static_cast<std::size_t>(i)];
        fortune += p.mFortuneCard ? 1 : 0;
        treasury += p.mTreasuryCard ? 1 : 0;
        playing += p.mIsBankrupt ? 0 : 1;
        const std::string where = "\"PawnData\" record " + std::to_string(i);
        if (p.mIsBankrupt && (p.mFortuneCard || p.mTreasuryCard)) {
            error = where + ": a bankrupt seat holds a jail card";
            return read;
        }
        for (std::size_t t = 0; t < match.mTiles.size(); ++t) {
            if (p.mIsBankrupt && match.mTiles[t].mOwned == i) {
                error = where + ": a bankrupt seat owns square " + std::to_string(t);
                return read;
            }
        }
    }
    if (fortune > 1 || treasury > 1) {
        error = std::string("\"PawnData\": two seats hold the ") + (fortune > 1 ? "Fortune" : "Treasury") + " jail card";
        return read;
    }
    // Seat 0 is the person. With three seats of which two are bankrupt, playing is 1 and there is
    // nobody left to play against.
    if (match.mSeats[0].mIsBankrupt || playing < 2) {
        error = "\"PawnData\": the match is over (the person or every other seat is bankrupt)";
        return read;
    }
    // "Active" was checked against the seat count and the seats were counted, so the index is
    // within the list.
    if (match.mSeats[static_cast<std::size_t>(match.mTurn.mActive)].mIsBankrupt) {
        error = "\"SaveString\": the turn is a bankrupt seat's";
        return read;
    }
    // A rolled turn is accepted for seat 0 only; a save with "Active" 2 and "Rolled" 1 is refused.
    if (match.mTurn.mRolled && match.mTurn.mActive != 0) {
        error = "\"SaveString\": only the person's turn is kept after its roll";
        return read;
    }
    // The only place where the match is handed over, so a result with an error never carries a
    // half-read match.
    read.mMatch = std::move(match);
    return read;
}

// Returns an empty text when the save fits the board, otherwise the first mismatch. The tiles must
// come from ReadSavedMatch, whose range checks are not repeated here.
std::string CheckSavedMatchAgainstBoard(const SavedMatch& match, const std::vector<Property>& squares) {
    // Checked first because the loop uses one index for both lists.
    if (match.mTiles.size() != squares.size()) return "the save has " + std::to_string(match.mTiles.size()) + " squares";
    for (std::size_t i = 0; i < squares.size(); ++i) {
        const SavedTile& t = match.mTiles[i];
        const Game::TileTypes type = squares[i].mType;
        const bool tax = type == Game::TileTypes::WageLevy || type == Game::TileTypes::WealthLevy;
        // Tax squares count as deeds here only because their mortgage state is 0 and not -1; the
        // test for tax below still forbids an owner.
        const bool deed = Game::IsPropertyType(type) || tax;
        const std::string where = "square " + std::to_string(i);
        // A square without a deed must carry owner 6 and mortgage -1, the two values that stand
        // for none.
        if (!deed && (t.mOwned != 6 || t.mMortgage != -1)) return where + " has no deed to own or mortgage";
        if (deed && t.mMortgage == -1) return where + " has a deed but no mortgage state";
        if (tax && (t.mOwned != 6 || t.mMortgage != 0)) return where + " is a tax square";
        if (type != Game::TileTypes::City && (t.mHouses != 0 || t.mHotel)) return where + " cannot be built on";
        // Buildings need an owner and an unmortgaged deed: one house with owner 6, or with
        // mortgage 1, is refused.
        if ((t.mHouses > 0 || t.mHotel) && (t.mOwned == 6 || t.mMortgage == 1)) return where + " has buildings without an owner in play";
    }
    return {};
}

} // namespace Quarn::Vexil::Tollaro
