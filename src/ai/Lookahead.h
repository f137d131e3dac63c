#pragma once
// The hard computer's look-ahead: a small model of the board that plays many short futures from
// a match state, fast enough to judge one decision in a few milliseconds on a phone's core.
//
// A future plays dice, moves, salary, rent, levies and jail as the rules do, and every seat in it
// plays a plain policy (buy what it can pay for, build evenly on whole groups with a reserve, pay
// its way out of jail, sell and mortgage to pay, leave when it cannot). Cards, trades and
// auctions are left out of the futures: they are what the decisions themselves are about, and
// leaving them out keeps a future to a few hundred nanoseconds a turn.
//
// Options are compared on common dice: future k of every option throws the same dice, so the
// difference between two options is the decision's, not the dice's.
#include <array>
#include <cstdint>
#include <vector>

namespace Quarn::Vexil::Tollaro {

class GameManager;
struct MatchState;

namespace lookahead {

enum class Kind : std::uint8_t { Plain, Site, Station, Utility, Levy, ToJail };

struct Square {
    Kind mKind = Kind::Plain;
    int mPrice = 0;
    std::array<int, 6> mRent{}; // bare, 1..4 houses, hotel (stations: 1..4 held)
    int mHouseCost = 0;
    int mGroup = -1; // colour group of a site
    int mLevy = 0;
};

struct Board {
    std::vector<Square> mSquares;
    std::array<int, 8> mGroupSize{};
    int mJail = 10;
    int mSalary = 200;
    int mJailFine = 100;
    // The board of a match as its rules read it.
    static Board From(const GameManager& game);
};

struct Seat {
    int mMoney = 0;
    int mSquare = 0;
    bool mInJail = false;
    int mJailTurns = 0;
    bool mOut = false;
};

struct Position {
    std::vector<Seat> mSeats;
    std::vector<std::int8_t> mOwner;  // -1: the bank
    std::vector<std::int8_t> mHouses; // 5: a hotel
    std::vector<std::uint8_t> mMortgaged;
    int mActive = 0;
    static Position From(const MatchState& state);

    // What a seat is worth: money, deeds at price (half when mortgaged) and buildings at cost.
    int Worth(const Board& board, int seat) const;
    bool WholeGroup(const Board& board, int group, int seat) const;
};

struct Budget {
    int mFutures = 96;
    int mRounds = 10; // each future plays this many rounds of the seats still in
};

// The mean, over the futures, of `seat`'s share of what the seats still in are worth at the end
// (0 in a future where it is out), for each position. Futures start with the turn after the
// position's active seat; the same seed and positions give the same answer.
std::vector<double> Compare(const Board& board, const std::vector<Position>& options, int seat, const Budget& budget,
                            std::uint64_t seed);

// One future's play of a seat's turn (exposed for tests): dice from `dice`, two per roll.
struct Dice {
    std::uint64_t mState;
    int Roll() {
        // splitmix64: a fresh, well mixed number per call.
        std::uint64_t z = (mState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return 1 + static_cast<int>((z >> 33) % 6);
    }
};
void PlayTurn(const Board& board, Position& position, int seat, Dice& dice);

} // namespace lookahead
} // namespace Quarn::Vexil::Tollaro
