#pragma once
// Plays whole matches headless in virtual time: the real scene on the in-memory toolkit, driven
// by an autoplayer that presses the same controls a person would.
#include "match/MatchState.h"
#include "autoplay/Autoplayer.h"
#include "platform/Json.h"
#include "rules/ComputerPolicy.h"
#include "rules/HouseRules.h"
#include "services/PlaySettings.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Quarn::Vexil::Tollaro {
class GameManager;
}
namespace platform::sim {
class SimToolkit;
}

namespace sim {

// A match that goes this long in match time without an action is stopped as a livelock.
inline constexpr double kQuietSeconds = 300.0;

struct MatchOptions {
    int mMatch = 0;
    std::string mMode = "pass-and-play"; // or "single": seat 0 the autoplayer, the rest computer seats;
                                         // or "computers": every seat a computer at its level
    // Each seat's computer level (computers mode); missing seats play Normal.
    std::vector<Quarn::Vexil::Tollaro::ComputerLevel> mLevels;
    // The house rules of the match (the defaults: the game's own rules).
    Quarn::Vexil::Tollaro::HouseRules mRules;
    int mSeats = 4;
    std::uint32_t mSeed = 1;
    std::string mSkin = "Tollaro";
    int mMaxTurns = 200;
    double mDt = 1.0 / 60.0;
    // How quickly the computer seats of a single-player match play (the settings page's choice);
    // the line tells the speed and the time on screen only when one is given.
    std::optional<PlaySettings::Speed> mSpeed;
    // Tick every frame; otherwise frames with nothing due are passed over (same match either way).
    bool mStep = false;
    std::ostream* mTrace = nullptr; // JSON lines of every executed action, when set
    bool mTraceFull = false;        // each trace record carries the whole match state too
    std::string mResourceDir;       // empty: the build's resources/
    // Looks at the match before every executed action (tests check their invariants here).
    std::function<void(Quarn::Vexil::Tollaro::GameManager&, const std::string& call)> mInspect;
    // Checks the match's invariants after every executed action and stops at the first breach.
    bool mCheck = false;
    // Asked before the autoplayer's own choices at every step; while it presses something (returns
    // true) the autoplayer does nothing else. Tests make the autoplayer misbehave with it.
    std::function<bool(platform::sim::SimToolkit&)> mPress;
    // Called after every frame of the match (tests play another match in between).
    std::function<void()> mAfterFrame;
};

// A trace record of the match as it stands: the call about to run (or "Begin"/"End"), the
// visible state fields, the digest of the match state and, when full, the state itself. `frame`
// is the frame of the match the call was made in and `tick` whether it was made inside the
// frame's tick (by something scheduled) rather than before it (by a press). The digest is of
// the given encoding (a replay of a trace recorded before takes that trace's).
platform::json::Value TraceRecord(int match, int seq, const std::string& call, Quarn::Vexil::Tollaro::GameManager& game,
                                  std::vector<std::string>& log, int frame, bool tick, bool full,
                                  int digestVersion = Quarn::Vexil::Tollaro::kDigestVersion);

// Counts over every seat, read from the executed actions.
struct MatchCounts {
    int mPurchases = 0;
    int mAuctions = 0;
    int mTradesOffered = 0;
    int mTradesAccepted = 0;
    int mHouses = 0;
    int mHotels = 0;
    int mBankruptcies = 0;
};

struct MatchResult {
    int mTurns = 0;
    // "won", "lost" (the person left the match), "turn-limit", or "stalled"/"error"/"invariant"
    // when something went wrong
    std::string mEnded;
    std::optional<int> mWinner;
    std::vector<int> mStandings;
    double mGameSeconds = 0;
    // Frames the match took, and those in computer seats' turns: at a game speed above normal
    // the game clock runs ahead of the screen's, so time on screen is counted in frames.
    std::uint64_t mFrames = 0;
    std::uint64_t mComputerFrames = 0;
    int mComputerTurns = 0;
    int mActions = 0;
    // What the autoplayer did, counted as it pressed.
    AutoplayTally mDid;
    int mAuctionsWon = 0; // of the auctions it opened, those won by a bidder
    // Computers mode: milliseconds of every look-ahead decision of the match.
    std::vector<double> mThinkMs;
    std::string mError;
    MatchCounts mAll;
};

// The first broken invariant of the match as it stands, or empty.
std::string CheckInvariants(const Quarn::Vexil::Tollaro::GameManager& game);

MatchResult RunMatch(const MatchOptions& options);
// The per-match line of stdout.
std::string ResultLine(const MatchOptions& options, const MatchResult& result);

} // namespace sim
