/*
 * Keeps lifetime statistics as one preference string and shows the summary of a finished match.
 * OnMatchEnded reads the string, adds the result, saves it and redraws the profile label; nothing
 * is cached, so the preferences remain the single source. LifetimeStats converts between that
 * string and its numbers. The buttons on the won and lost pages open the summary, which is filled
 * from the match record at each opening.
 */
#include "ui/MatchSummaryController.h"

#include "rules/GameManager.h"
#include "rules/MatchRecord.h"
#include "rules/Player.h"
#include "services/AudioManager.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

using platform::ui::Object;
using namespace Quarn::Vexil::Tollaro;

namespace {
constexpr const char* kStatsKey = "LifetimeStats";

struct Field {
    const char* mName;
    int LifetimeStats::*mValue;
};
// Text and Read both walk this table, so a statistic is stored only if it has an entry here. The
// names are part of the saved format: after a rename, Read would skip the value saved under the
// old name.
const Field kFields[] = {{"matches", &LifetimeStats::mMatches},       {"single", &LifetimeStats::mSingle},
                         {"singleWins", &LifetimeStats::mSingleWins}, {"passAndPlay", &LifetimeStats::mPassAndPlay},
                         {"online", &LifetimeStats::mOnline},         {"onlineWins", &LifetimeStats::mOnlineWins},
                         {"bestPlace", &LifetimeStats::mBestPlace},   {"bestWorth", &LifetimeStats::mBestWorth}};

// "#rrggbb", as the chart reads a seat's colour.
std::string ColourText(platform::ui::Color c) {
    // Adding 0.5 rounds to the nearest value: 0.5 becomes 127.5, then 128, written as 80. The
    // clamp keeps each part within two hex digits, so the text with its terminator fits the eight
    // characters of out.
    const auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    char out[8];
    std::snprintf(out, sizeof out, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return out;
}

// Gives the right ending for 1 to 20, which covers the places of a match.
std::string Ordinal(int n) {
    const char* suffix = n == 1 ? "st" : n == 2 ? "nd" : n == 3 ? "rd" : "th";
    return std::to_string(n) + suffix;
}
} // namespace

std::string LifetimeStats::Text() const {
    std::string out;
    for (const Field& f : kFields) out += (out.empty() ? "" : ",") + std::string(f.mName) + "=" + std::to_string(this->*(f.mValue));
    return out;
}

// Tolerant by design of the loop: a bad item is skipped and its field keeps the default.
// "matches=3,single=x,online=2" sets matches and online and leaves single alone; empty text gives
// the defaults.
LifetimeStats LifetimeStats::Read(const std::string& text) {
    LifetimeStats s;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        // Without a comma, the npos count takes all that is left, and the next line then empties
        // rest to end the loop.
        const std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        const std::size_t eq = item.find('=');
        if (eq == std::string_view::npos) continue;
        int n = 0;
        const std::string_view value = item.substr(eq + 1);
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        // from_chars stops at the first character that is no digit, so "12a" is caught by the
        // pointer test; a number too large for int is caught by the error code.
        if (ec != std::errc() || ptr != value.data() + value.size() || n < 0) continue;
        for (const Field& f : kFields) {
            // If a name appears twice, the later value wins.
            if (item.substr(0, eq) == f.mName) s.*(f.mValue) = n;
        }
    }
    return s;
}

std::string LifetimeStats::Shown() const {
    if (mMatches == 0) return "No matches played yet";
    std::string out = std::to_string(mMatches) + (mMatches == 1 ? " match" : " matches") + " played\n";
    out += "Against the computer: " + std::to_string(mSingleWins) + " won of " + std::to_string(mSingle) + "\n";
    out += "Online: " + std::to_string(mOnlineWins) + " won of " + std::to_string(mOnline) + "  Pass and play: " +
           std::to_string(mPassAndPlay) + "\n";
    // A best place of 0 stands for none so far.
    out += "Best: " + (mBestPlace > 0 ? Ordinal(mBestPlace) + " place" : std::string("no place yet")) + ", worth $" + std::to_string(mBestWorth);
    return out;
}

MatchSummaryController::MatchSummaryController(SceneContext& ctx, GameManager& game) : mCtx(ctx), mGame(game) {
    mPage = Object::Find(ctx.mKit, "MatchSummary");
    for (const char* page : {"WonPage", "LostPage"}) {
        platform::ui::Button(Object::Find(ctx.mKit, std::string(page) + "/SummaryButton")).OnClick([this] {
            mCtx.mAudio.PlayButtonTap();
            OpenSummary();
        });
    }
    platform::ui::Button(Object::Find(ctx.mKit, "MatchSummary/CloseButton")).OnClick([this] {
        mCtx.mAudio.PlayButtonTap();
        CloseSummary();
    });
    // Fills the profile label from earlier runs, before any match has ended in this scene.
    ShowStats();
}

LifetimeStats MatchSummaryController::Stats() const { return LifetimeStats::Read(mCtx.mPrefs.GetString(kStatsKey)); }

// Empty in pass and play, where no single seat is this device's. With four players and the order
// 2, 0, seat 0 is one from the end and two seats are still in: 1 + (4 - 2) = 3, third place. With
// the full order 2, 0, 3, 1, seat 1 gets 1 + 0, the win.
std::optional<int> MatchSummaryController::Place() const {
    if (mGame.IsLocalMultiplayer()) return std::nullopt;
    const int seat = mGame.GetLocalID();
    const auto& out = mGame.mKOOrder;
    const auto it = std::find(out.begin(), out.end(), seat);
    if (it == out.end()) return std::nullopt; // still in when this device left the match
    // The last in the order is the winner; the first out takes the last place.
    return static_cast<int>(out.end() - it) + (mGame.mPlayerCount - static_cast<int>(out.size()));
}

void MatchSummaryController::OnMatchEnded() {
    // The number of turns started marks a match as counted, so a repeated call for the same ending
    // adds nothing.
    if (mCountedTurns == mGame.TurnsStarted()) return;
    mCountedTurns = mGame.TurnsStarted();
    LifetimeStats s = Stats();
    ++s.mMatches;
    const std::optional<int> place = Place();
    const bool won = place && *place == 1;
    // With a computer in the first seat nobody played against the computer, so the match adds to
    // neither these games nor these wins.
    if (mGame.IsSingleplayer() && !mGame.mFirstSeatComputer) {
        ++s.mSingle;
        s.mSingleWins += won ? 1 : 0;
    } else if (mGame.IsLocalMultiplayer()) {
        ++s.mPassAndPlay;
    } else if (mGame.IsOnlineMultiplayer()) {
        ++s.mOnline;
        s.mOnlineWins += won ? 1 : 0;
    }
    // The test for 0 lets the first place ever recorded in; after that only a lower number
    // replaces it.
    if (place && (s.mBestPlace == 0 || *place < s.mBestPlace)) s.mBestPlace = *place;
    const int seat = mGame.GetLocalID();
    // The range test comes before Worth, so it is asked only about a seat that is in the match.
    if (!mGame.IsLocalMultiplayer() && seat >= 0 && seat < mGame.mPlayerCount) s.mBestWorth = std::max(s.mBestWorth, mGame.Worth(seat));
    // Written before ShowStats, which reads the preferences again and would otherwise show the old
    // numbers.
    mCtx.mPrefs.SetString(kStatsKey, s.Text());
    mCtx.mPrefs.Save();
    ShowStats();
    // The listener is optional and runs last, with the win total that already includes this match.
    if (mGame.IsOnlineMultiplayer() && place && mOnOnlineResult) mOnOnlineResult(*place, s.mOnlineWins);
}

void MatchSummaryController::OpenSummary() {
    const MatchRecord& record = mGame.mRecord;
    platform::ui::Label(mPage.FindChild("Chart")).SetText(record.ChartText());
    std::string colours;
    for (int seat = 0; seat < mGame.mPlayerCount; ++seat) {
        // Seat order matters: the colours are matched to seats by position alone, as in
        // "#ff0000,#0000ff" for seats 0 and 1.
        colours += (seat ? "," : "") + ColourText(mGame.GetPlayer(seat).mColor);
    }
    platform::ui::Label(mPage.FindChild("Chart/Colors")).SetText(colours);
    for (int row = 0; row < 6; ++row) {
        Object r = mPage.FindChild("Row" + std::to_string(row));
        // The page has six fixed rows. A row is used only if its seat has both a player and a
        // record; the others are hidden and skipped before their seat is looked up.
        const bool used = row < mGame.mPlayerCount && row < static_cast<int>(record.Seats().size());
        r.SetActive(used);
        if (!used) continue;
        r.Child<platform::ui::Label>("NameLabel").SetPlainText(mGame.GetPlayer(row).mName);
        r.Child<platform::ui::Image>("Dot").SetColor(mGame.GetPlayer(row).mColor);
        r.Child<platform::ui::Label>("LineLabel").SetText(record.Line(row));
    }
    mPage.SetActive(true);
    mOpen = true;
}

void MatchSummaryController::CloseSummary() {
    mOpen = false;
    mPage.SetActive(false);
}

void MatchSummaryController::ShowStats() const {
    platform::ui::Label(Object::Find(mCtx.mKit, "Profile/StatsLabel")).SetText(Stats().Shown());
}
