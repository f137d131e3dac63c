/*
 * Turns a match's house rules into a short text and back, and into the sentences players read. One
 * table of fields drives both writing and reading, so the two directions agree on names and
 * ranges. The sentences are written by hand and do not use the table, so a new rule needs a row
 * there and a line of its own.
 */
#include "rules/HouseRules.h"

#include <charconv>

namespace Quarn::Vexil::Tollaro {

namespace {

// Exactly one of the two member pointers is set in a row; the other stays null and so tells the
// reader and the writer the field's type.
struct FieldSpec {
    const char* mName;
    int mLo, mHi;
    int HouseRules::*mInt = nullptr;
    bool HouseRules::*mFlag = nullptr;
};

// The row order is the order of the written text. Since texts are matched as a whole, moving a row
// changes the text of the same rules.
const FieldSpec kFields[] = {
    {"money", HouseRules::kMinMoney, HouseRules::kMaxMoney, &HouseRules::mStartingMoney, nullptr},
    {"auctions", 0, 1, nullptr, &HouseRules::mAuctions},
    {"even", 0, 1, nullptr, &HouseRules::mEvenBuilding},
    {"pot", 0, 1, nullptr, &HouseRules::mRestPot},
    {"rounds", 0, HouseRules::kMaxRounds, &HouseRules::mRounds, nullptr},
    {"minutes", 0, HouseRules::kMaxMinutes, &HouseRules::mMinutes, nullptr},
};

} // namespace

std::string HouseRulesText(const HouseRules& rules) {
    std::string out;
    for (const FieldSpec& f : kFields) {
        if (!out.empty()) out += ',';
        out += f.mName;
        out += '=';
        out += std::to_string(f.mInt ? rules.*(f.mInt) : (rules.*(f.mFlag) ? 1 : 0));
    }
    return out;
}

// Starts from the defaults, so an empty text gives the standard rules. A repeated field is
// accepted and its last value wins.
std::optional<HouseRules> ReadHouseRules(std::string_view text, std::string* error) {
    HouseRules rules;
    const auto fail = [&](const std::string& why) -> std::optional<HouseRules> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (text.size() > 256) return fail("the house rules text is too long");
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        // A trailing comma leaves nothing to read and is accepted, but an empty item before
        // another, as in ",pot=1", fails for lack of '='.
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        const std::size_t eq = item.find('=');
        if (eq == std::string_view::npos) return fail("house rule \"" + std::string(item) + "\" has no value");
        const std::string_view name = item.substr(0, eq);
        const std::string_view value = item.substr(eq + 1);
        const FieldSpec* spec = nullptr;
        for (const FieldSpec& f : kFields) {
            if (name == f.mName) spec = &f;
        }
        if (!spec) return fail("unknown house rule \"" + std::string(name) + "\"");
        int n = 0;
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        // The end pointer check refuses leftovers: "12x" parses as 12 but stops at the x. An empty
        // value fails through ec.
        if (ec != std::errc() || ptr != value.data() + value.size() || n < spec->mLo || n > spec->mHi) {
            return fail("house rule \"" + std::string(name) + "\" must be " + std::to_string(spec->mLo) + ".." + std::to_string(spec->mHi) +
                        ", not \"" + std::string(value) + "\"");
        }
        if (spec->mInt) {
            rules.*(spec->mInt) = n;
        } else {
            rules.*(spec->mFlag) = n == 1;
        }
    }
    return rules;
}

std::vector<std::string> HouseRulesLines(const HouseRules& r) {
    std::vector<std::string> lines;
    // Compared with a default object, so the line follows if the default amount changes.
    const HouseRules d;
    if (r.mStartingMoney != d.mStartingMoney) lines.push_back("Starting money: $" + std::to_string(r.mStartingMoney));
    if (!r.mAuctions) lines.push_back("No auctions: a square not bought stays with the bank");
    if (!r.mEvenBuilding) lines.push_back("Build and sell freely within a group");
    if (r.mRestPot) lines.push_back("Levies and fines go to the pot on the rest corner");
    if (r.mRounds > 0) lines.push_back("Ends after " + std::to_string(r.mRounds) + " rounds: the richest wins");
    if (r.mMinutes > 0) lines.push_back("Ends after " + std::to_string(r.mMinutes) + " minutes: the richest wins");
    if (lines.empty()) lines.push_back("Standard rules");
    return lines;
}

} // namespace Quarn::Vexil::Tollaro
