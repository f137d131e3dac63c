// The saved-match reader on any three texts (the input's lines: seat count, squares, seats). A save
// it accepts is checked against the shipped board without a crash, and writing it again gives
// texts that read back to the same match. The whole input is also read as a saved record of
// play: one it accepts writes back as the same text.
#include "FuzzCheck.h"

#include "platform/Resources.h"
#include "rules/BoardDefinition.h"
#include "rules/MatchRecord.h"
#include "rules/SavedMatch.h"

#include <array>
#include <string>
#include <string_view>

using namespace Quarn::Vexil::Tollaro;

namespace {

// Passed to both the board parser and the save reader, so a match and the board it is checked
// against have the same number of squares.
constexpr int kTiles = 40;

// Loaded on the first call, which happens only once an input has been accepted, and then reused
// for the life of the process. A board that can't be read or parsed stops the run, so it is never
// mistaken for a refused save.
const BoardDefinition& ShippedBoard() {
    static const BoardDefinition board = [] {
        platform::FileResources resources(platform::FileResources::DefaultDirectory());
        const std::string name = BoardResourceName(9);
        auto text = resources.LoadText(name);
        FUZZ_CHECK(text.has_value(), "the shipped board is readable");
        BoardDefinition def = ParseBoardDefinition(*text, name, kTiles);
        FUZZ_CHECK(def.Ok(), def.mError.c_str());
        return def;
    }();
    return board;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (int seats = 2; seats <= 6; ++seats) {
        if (const auto record = MatchRecord::Read(rest, seats)) {
            FUZZ_CHECK(record->Seats().size() == static_cast<std::size_t>(seats), "one record per seat");
            const auto again = MatchRecord::Read(record->Text(), seats);
            FUZZ_CHECK(again.has_value() && again->Text() == record->Text(), "a record reads back as written");
        }
    }
    std::array<std::string_view, 3> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::size_t eol = i + 1 < texts.size() ? rest.find('\n') : std::string_view::npos;
        texts[i] = rest.substr(0, eol);
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
    }
    (void)ReadSavedPlayerCount(texts[0]);
    SavedMatchRead read = ReadSavedMatch(texts[0], texts[1], texts[2], kTiles);
    if (!read.mMatch) {
        FUZZ_CHECK(!read.mError.empty(), "a refused save says why");
        return 0;
    }
    const SavedMatch& match = *read.mMatch;
    FUZZ_CHECK(match.mTiles.size() == static_cast<std::size_t>(kTiles), "one record per square");
    FUZZ_CHECK(match.mSeats.size() == static_cast<std::size_t>(match.mPlayerCount), "one record per seat");
    (void)CheckSavedMatchAgainstBoard(match, ShippedBoard().mProperties);

    SavedMatchRead again = ReadSavedMatch(SaveStringText(match.mPlayerCount), TileDataText(match.mTiles),
                                          PawnDataText(match.mSeats), kTiles);
    FUZZ_CHECK(again.mMatch.has_value(), again.mError.c_str());
    FUZZ_CHECK(again.mMatch->mPlayerCount == match.mPlayerCount, "seat count");
    FUZZ_CHECK(again.mMatch->mTiles == match.mTiles, "squares");
    FUZZ_CHECK(again.mMatch->mSeats == match.mSeats, "seats");
    return 0;
}
