#pragma once
// The house rules a match is set up with. Every default is the game's own rule, so a match set up
// without touching them plays as every match always has. They travel as one short text (a saved
// match stores it beside its other texts; an online room carries it as a room property and
// matchmaking meets only rooms with the same text).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quarn::Vexil::Tollaro {

struct HouseRules {
    static constexpr int kMinMoney = 100;
    static constexpr int kMaxMoney = 10000;
    static constexpr int kMaxRounds = 500;
    static constexpr int kMaxMinutes = 600;

    int mStartingMoney = 1000;
    bool mAuctions = true;     // a square its visitor does not buy goes to auction; off, it stays with the bank
    bool mEvenBuilding = true; // houses go up and come down evenly across a colour group
    bool mRestPot = false;     // levies and fines go to a pot that the next visitor of the rest corner takes
    int mRounds = 0;           // the match ends after this many rounds, the richest winning (0: no limit)
    int mMinutes = 0;          // or after this many minutes of play (0: no limit)

    bool IsDefault() const { return *this == HouseRules{}; }
    friend bool operator==(const HouseRules&, const HouseRules&) = default;
};

// "money=1000,auctions=1,even=1,pot=0,rounds=0,minutes=0": every field, in this order.
std::string HouseRulesText(const HouseRules& rules);
// Reads a text of that form; fields may come in any order and missing ones keep their default.
// Nothing, with the reason, for an unknown field or a value out of range.
std::optional<HouseRules> ReadHouseRules(std::string_view text, std::string* error = nullptr);
// One line per rule that differs from the default, as the pause page lists them ("Standard
// rules" alone when none does).
std::vector<std::string> HouseRulesLines(const HouseRules& rules);

} // namespace Quarn::Vexil::Tollaro
