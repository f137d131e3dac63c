#pragma once
// Plays whole matches headless in virtual time: the real scene on the in-memory toolkit, driven
// by an autoplayer that presses the same controls a person would.
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Quarn::Vexil::Tollaro {
class GameManager;
}

namespace sim {

struct MatchOptions {
    int mMatch = 0;
    std::string mMode = "pass-and-play"; // or "single": seat 0 the autoplayer, the rest computer seats
    int mSeats = 4;
    std::uint32_t mSeed = 1;
    std::string mSkin = "Tollaro";
    int mMaxTurns = 200;
    double mDt = 1.0 / 60.0;
    // Tick every frame; otherwise frames with nothing due are passed over (same match either way).
    bool mStep = false;
    std::ostream* mTrace = nullptr; // JSON lines of every executed action, when set
    std::string mResourceDir;       // empty: the build's resources/
    // Looks at the match before every executed action (tests check their invariants here).
    std::function<void(Quarn::Vexil::Tollaro::GameManager&, const std::string& call)> mInspect;
    // Checks the match's invariants after every executed action and stops at the first breach.
    bool mCheck = false;
};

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
    int mActions = 0;
    int mBought = 0;   // purchases the autoplayer made
    int mDeclined = 0; // offers it could not pay for, passed to the auction button
    int mHousesBuilt = 0;
    int mAuctions = 0;    // auctions opened by declining an offer
    int mAuctionsWon = 0; // of those, won by a bidder
    int mBids = 0;
    int mTradesOffered = 0;
    int mTradesAccepted = 0;
    int mTradesDeclined = 0;
    int mFolds = 0;
    int mRepaid = 0;       // debts it chose to repay
    int mBankruptcies = 0; // bankruptcies it declared
    std::string mError;
    MatchCounts mAll;
};

// The first broken invariant of the match as it stands, or empty.
std::string CheckInvariants(const Quarn::Vexil::Tollaro::GameManager& game);

MatchResult RunMatch(const MatchOptions& options);
// The per-match line of stdout.
std::string ResultLine(const MatchOptions& options, const MatchResult& result);

} // namespace sim
