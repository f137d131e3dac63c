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
    std::string mMode = "pass-and-play";
    int mSeats = 4;
    std::uint32_t mSeed = 1;
    std::string mSkin = "Tollaro";
    int mMaxTurns = 200;
    double mDt = 1.0 / 60.0;
    std::ostream* mTrace = nullptr; // JSON lines of every executed action, when set
    std::string mResourceDir;       // empty: the build's resources/
    // Looks at the match before every executed action (tests check their invariants here).
    std::function<void(Quarn::Vexil::Tollaro::GameManager&, const std::string& call)> mInspect;
};

struct MatchResult {
    int mTurns = 0;
    std::string mEnded; // "won", "turn-limit", or "stalled"/"error" when something went wrong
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
};

MatchResult RunMatch(const MatchOptions& options);
// The per-match line of stdout.
std::string ResultLine(const MatchOptions& options, const MatchResult& result);

} // namespace sim
