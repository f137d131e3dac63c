#pragma once
// Everything that decides the rest of a match, as one value: two devices that hold equal states
// and play the same calls stay equal. It leaves out what only one device sees (whose seat the
// device shows, open windows, the square a person looks at) and names, colours and pictures.
//
// Its digest is FNV-1a 64 over a canonical byte encoding: its version byte, then every number a
// little-endian 32-bit two's complement integer, every flag one byte, every list its length
// first; no floating point, no addresses, no library hash. The same state gives the same digest
// on every platform and compiler. Encoding 1 left out each seat's deed order and the turn's
// square and stage; encoding 2 has them after the seat's and the turn's other fields; encoding 3
// (kDigestVersion) adds, after the auction's and the trade's other fields, the seat that opened
// the auction and whether its winner was declared, and the settlements waiting their turn; and
// after the trade, the stand-in seats. Traces say which one their digests use, so a trace
// recorded before still replays.
//
// Not in it, as what one device does rather than what the match is: who plays a seat on this
// device (a stand-in is the master's computer and a person's seat elsewhere), the computer's
// count of turns since its last offer (kept only where it decides), and which windows show.
#include "match/IdList.h"
#include "match/Parsed.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Quarn::Vexil::Tollaro {

inline constexpr int kBankOwner = 6; // a square's owner when no seat holds it
inline constexpr int kDigestVersion = 3;

struct SeatState {
    int mMoney = 0;
    int mSquare = 0;
    bool mInJail = false;
    int mJailTurns = 0; // failed rolls for a double in jail
    bool mFortuneJailCard = false;
    bool mTreasuryJailCard = false;
    bool mBankrupt = false;
    bool mInDebt = false;
    int mLostTurns = 0; // turns lost to the turn timer
    bool mInAuction = false;
    bool mInTrade = false;
    // The squares whose owner record names this seat, in the order it got them (which decides
    // the computer's ties). Kept by MatchState::SetOwner alone; the order is not the owner
    // records', so it is encoded (from the second encoding on).
    std::vector<int> mDeeds;
    friend bool operator==(const SeatState&, const SeatState&) = default;
};

// One owner record per square; squares without a deed keep the bank's.
struct SquareState {
    int mOwner = kBankOwner;
    int mHouses = 0;
    bool mHotel = false;
    bool mMortgaged = false;
    bool mInTrade = false;
    friend bool operator==(const SquareState&, const SquareState&) = default;
};

// A deck: the cards still to draw, top first, and the ones drawn since the last shuffle.
struct DeckState {
    std::vector<int> mPile;
    std::vector<int> mDrawn;
    friend bool operator==(const DeckState&, const DeckState&) = default;
};

struct TurnState {
    int mActive = 0;
    int mDie1 = 0;
    int mDie2 = 0;
    int mDoublesCount = 0;
    bool mSkipDouble = false;
    bool mTimedOut = false;
    bool mDrawing = false;
    int mSquare = 0; // the square the active seat's purchase or auction is of
    int mStage = 0;  // where the turn stands: 0 before the roll, 1 rolled, 2 what it brings is over
    friend bool operator==(const TurnState&, const TurnState&) = default;
};

struct AuctionState {
    bool mOpen = false;
    int mSquare = -1;
    int mAsk = 0;    // the lowest bid that stands now
    int mBidder = 0; // the seat whose bid it is
    std::vector<int> mBids;     // each seat's standing bid
    std::vector<bool> mFolded;  // each seat's
    int mStarter = 0;           // the seat whose landing opened it (encoding 3)
    bool mWinnerDeclared = false; // (encoding 3)
    friend bool operator==(const AuctionState&, const AuctionState&) = default;
};

// The offer waiting for its answer, and the settlement of received mortgaged deeds.
struct TradeState {
    bool mOpen = false;
    int mInitiator = -1;
    int mDecider = -1;
    CardList mRequested;
    CardList mOffered;
    int mSent = 0;
    int mAsked = 0;
    int mSettlementSeat = -1;
    CardList mSettlementDeeds;
    int mRedeemAllCost = 0;
    int mKeepMortgagedCost = 0;
    // Pass and play: the received mortgaged deeds of each side of an accepted trade (the decider's
    // first) waiting for their seat to settle them, one settlement at a time (encoding 3).
    int mWaitingSeatA = -1;
    CardList mWaitingA;
    int mWaitingSeatB = -1;
    CardList mWaitingB;
    friend bool operator==(const TradeState&, const TradeState&) = default;
};

struct MatchState {
    std::vector<SeatState> mSeats;
    std::vector<SquareState> mSquares;
    DeckState mFortune;
    DeckState mTreasury;
    TurnState mTurn;
    std::vector<int> mKnockOuts; // seats in the order they left
    AuctionState mAuction;
    TradeState mTrade;
    // The pot of levies and fines the rest corner pays out (a house rule). Encoded only while it
    // holds money, so a match without it encodes as matches always have.
    int mPot = 0;
    // Online, the seats computer players take for people (encoding 3).
    std::vector<int> mStandIns;
    // The seats in play. A state read back or captured holds just that many; the match
    // controller's own store keeps room for every seat the board allows. Not encoded: it is the
    // length of the seats.
    int mSeatCount = 0;
    friend bool operator==(const MatchState&, const MatchState&) = default;

    // The one way a square changes hands: its owner record, and the deed lists of the seat that
    // had it and the seat that gets it. Owners outside the seats are the bank.
    void SetOwner(int square, int owner);

    // The canonical JSON form: fixed key order, no spaces, integers and true/false only.
    std::string ToJson() const;
    // Reads exactly the canonical form back (of this build's encoding); anything else, a key out
    // of its place, a number out of range, an id listed twice, is an error naming where.
    static Parsed<MatchState> FromJson(std::string_view json);
    void Encode(std::string& bytes, int version = kDigestVersion) const;
    std::uint64_t Digest(int version = kDigestVersion) const;
};

// The digest as 16 lower-case hex digits.
std::string DigestText(std::uint64_t digest);

// Every field of the state in canonical order as (path, value) text pairs, e.g.
// ("seats[2].money", "350"); what FirstDifference and the JSON form are made from.
std::vector<std::pair<std::string, std::string>> StateFields(const MatchState& state);

// The first field in which two states differ, as "path: a != b"; empty when they are equal.
std::string FirstDifference(const MatchState& a, const MatchState& b);

} // namespace Quarn::Vexil::Tollaro
