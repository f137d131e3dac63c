/*
 * Estimates how good a position is for one seat by playing random futures from it. Board::From and
 * Position::From first copy the live match into flat vectors indexed by square, so the futures
 * never touch the match itself. Compare then copies an option, runs PlayTurn seat after seat, and
 * averages the share of total worth the judged seat ends with. Within a turn, Build comes first,
 * then the dice, then Land, which may leave money below zero until Settle raises cash or puts the
 * seat out. Board stays constant throughout; only the Position and the Dice change.
 */
#include "ai/Lookahead.h"

#include "match/MatchState.h"
#include "rules/Board.h"
#include "rules/GameManager.h"
#include "rules/MovementManager.h"
#include "rules/Property.h"
#include "rules/Tile.h"

#include <algorithm>

namespace Quarn::Vexil::Tollaro::lookahead {

namespace {
// The levies the rules charge on their squares (wage, wealth).
constexpr int kWageLevy = 200;
constexpr int kWealthLevy = 100;
// What a seat of the futures keeps back when it builds.
constexpr int kBuildReserve = 150;
} // namespace

// Squares keep the index of their tile, which Position relies on for its own vectors. A null tile
// leaves a Plain square, so movement still counts it. The jail fine is not read from the game and
// keeps the struct's default, as does the jail square when no tile is a jail.
Board Board::From(const GameManager& game) {
    Board b;
    const auto& tiles = game.mBoard->Tiles();
    b.mSquares.resize(tiles.size());
    b.mSalary = MovementManager::kSalary;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const Tile* t = tiles[i].get();
        Square& s = b.mSquares[i];
        if (!t) continue;
        // Only indexes below NumberOfTiles are looked up as properties; a tile past that keeps
        // price, house cost and rents at zero.
        const bool hasDeed = static_cast<int>(i) < game.NumberOfTiles();
        const Property* p = hasDeed ? &game.GetProperty(static_cast<int>(i)) : nullptr;
        const auto rents = [&] {
            if (!p || !p->mRentValues) return;
            const auto& v = *p->mRentValues;
            // A rent table shorter than six repeats its last entry: with four values, indexes 4
            // and 5 both read v[3]. An empty table gives zeros.
            for (std::size_t k = 0; k < s.mRent.size(); ++k) s.mRent[k] = v.empty() ? 0 : v[std::min(k, v.size() - 1)];
        };
        switch (t->mTileType) {
        case Game::TileTypes::City:
            s.mKind = Kind::Site;
            s.mGroup = static_cast<int>(t->mGroup);
            // Counted here so that WholeGroup can tell a complete set from a partial one.
            if (s.mGroup >= 0 && s.mGroup < 8) ++b.mGroupSize[static_cast<std::size_t>(s.mGroup)];
            rents();
            break;
        case Game::TileTypes::Station:
            s.mKind = Kind::Station;
            rents();
            break;
        case Game::TileTypes::ElectricCompany:
        case Game::TileTypes::Waterworks: s.mKind = Kind::Utility; break;
        case Game::TileTypes::WageLevy:
            s.mKind = Kind::Levy;
            s.mLevy = kWageLevy;
            break;
        case Game::TileTypes::WealthLevy:
            s.mKind = Kind::Levy;
            s.mLevy = kWealthLevy;
            break;
        case Game::TileTypes::GotoJail: s.mKind = Kind::ToJail; break;
        case Game::TileTypes::Jail: b.mJail = static_cast<int>(i); break;
        default: break;
        }
        if (p && (s.mKind == Kind::Site || s.mKind == Kind::Station || s.mKind == Kind::Utility)) {
            s.mPrice = p->mBuyout;
            s.mHouseCost = p->mConstruction;
        }
    }
    return b;
}

Position Position::From(const MatchState& state) {
    Position p;
    // Filled by position, so the order must match the fields of Seat: money, square, in jail, jail
    // turns, out.
    for (const SeatState& s : state.mSeats) p.mSeats.push_back({s.mMoney, s.mSquare, s.mInJail, s.mJailTurns, s.mBankrupt});
    for (const SquareState& q : state.mSquares) {
        // An owner that is no valid seat index becomes -1, the bank, so later code can index
        // mSeats with any owner that is not negative.
        p.mOwner.push_back(static_cast<std::int8_t>(q.mOwner >= 0 && q.mOwner < static_cast<int>(state.mSeats.size()) ? q.mOwner : -1));
        // A hotel is stored as 5 so the count doubles as the index into mRent and as the number of
        // house costs in Worth.
        p.mHouses.push_back(static_cast<std::int8_t>(q.mHotel ? 5 : q.mHouses));
        p.mMortgaged.push_back(q.mMortgaged ? 1 : 0);
    }
    p.mActive = state.mTurn.mActive;
    return p;
}

int Position::Worth(const Board& board, int seat) const {
    int w = mSeats[static_cast<std::size_t>(seat)].mMoney;
    for (std::size_t i = 0; i < mOwner.size() && i < board.mSquares.size(); ++i) {
        if (mOwner[i] != seat) continue;
        const Square& s = board.mSquares[i];
        w += mMortgaged[i] ? s.mPrice / 2 : s.mPrice;
        w += mHouses[i] * s.mHouseCost;
    }
    return w;
}

// A single site of the group that is mortgaged or held by someone else is enough to fail. Both the
// doubled bare rent and the right to build therefore end when one deed of the group is mortgaged.
bool Position::WholeGroup(const Board& board, int group, int seat) const {
    int held = 0;
    for (std::size_t i = 0; i < board.mSquares.size(); ++i) {
        if (board.mSquares[i].mKind != Kind::Site || board.mSquares[i].mGroup != group) continue;
        if (mOwner[i] != seat || mMortgaged[i]) return false;
        ++held;
    }
    return held > 0 && held == board.mGroupSize[static_cast<std::size_t>(group)];
}

namespace {

// Expects an owned square; Land has already ruled out bank, own and mortgaged squares.
int Rent(const Board& board, const Position& p, int square, int roll) {
    const Square& s = board.mSquares[static_cast<std::size_t>(square)];
    const int owner = p.mOwner[static_cast<std::size_t>(square)];
    switch (s.mKind) {
    case Kind::Site: {
        const int h = p.mHouses[static_cast<std::size_t>(square)];
        if (h > 0) return s.mRent[static_cast<std::size_t>(h)];
        return p.WholeGroup(board, s.mGroup, owner) ? 2 * s.mRent[0] : s.mRent[0];
    }
    case Kind::Station:
    case Kind::Utility: {
        int n = 0;
        for (std::size_t i = 0; i < board.mSquares.size(); ++i) {
            if (board.mSquares[i].mKind == s.mKind && p.mOwner[i] == owner && !p.mMortgaged[i]) ++n;
        }
        // The factor depends on how many unmortgaged utilities the owner holds: a roll of 7 costs
        // 28 with one and 70 with two.
        if (s.mKind == Kind::Utility) return (n >= 2 ? 10 : 4) * roll;
        // Three stations held read mRent[2]; the cap at 4 keeps the index within the station
        // entries.
        return n > 0 ? s.mRent[static_cast<std::size_t>(std::min(n, 4) - 1)] : 0;
    }
    default: return 0;
    }
}

// Sells buildings, then mortgages, until the seat's money is back to zero; out of the match
// (everything back to the bank) when that is not enough.
void Settle(const Board& board, Position& p, int seat) {
    Seat& me = p.mSeats[static_cast<std::size_t>(seat)];
    const std::size_t n = board.mSquares.size();
    // Goes in board order and stops as soon as the debt is covered. At -120 with houses costing
    // 100, three sales at 50 each leave 30.
    for (std::size_t i = 0; i < n && me.mMoney < 0; ++i) {
        while (p.mOwner[i] == seat && p.mHouses[i] > 0 && me.mMoney < 0) {
            --p.mHouses[i];
            me.mMoney += board.mSquares[i].mHouseCost / 2;
        }
    }
    for (std::size_t i = 0; i < n && me.mMoney < 0; ++i) {
        if (p.mOwner[i] == seat && !p.mMortgaged[i] && p.mHouses[i] == 0) {
            p.mMortgaged[i] = 1;
            me.mMoney += board.mSquares[i].mPrice / 2;
        }
    }
    if (me.mMoney >= 0) return;
    me.mOut = true;
    for (std::size_t i = 0; i < n; ++i) {
        if (p.mOwner[i] != seat) continue;
        // Back with the bank and cleared of houses and mortgage, the deed can be bought again by
        // the next seat to land there.
        p.mOwner[i] = -1;
        p.mHouses[i] = 0;
        p.mMortgaged[i] = 0;
    }
}

// One house on the emptiest square of a whole group, when the money allows with a reserve.
void Build(const Board& board, Position& p, int seat) {
    Seat& me = p.mSeats[static_cast<std::size_t>(seat)];
    int best = -1;
    for (std::size_t i = 0; i < board.mSquares.size(); ++i) {
        const Square& s = board.mSquares[i];
        if (s.mKind != Kind::Site || p.mOwner[i] != seat || p.mHouses[i] >= 5 || s.mHouseCost <= 0) continue;
        // The reserve must survive the purchase: a house costing 100 needs at least 250 in hand.
        if (me.mMoney - s.mHouseCost < kBuildReserve) continue;
        // Equal counts keep the earlier square, and this cheap test spares the group scans below.
        if (best >= 0 && p.mHouses[i] >= p.mHouses[static_cast<std::size_t>(best)]) continue;
        if (!p.WholeGroup(board, s.mGroup, seat)) continue;
        // Evenly: not above the group's lowest square.
        bool even = true;
        for (std::size_t j = 0; j < board.mSquares.size(); ++j) {
            if (board.mSquares[j].mKind == Kind::Site && board.mSquares[j].mGroup == s.mGroup && p.mHouses[j] < p.mHouses[i]) even = false;
        }
        if (even) best = static_cast<int>(i);
    }
    if (best < 0) return;
    ++p.mHouses[static_cast<std::size_t>(best)];
    me.mMoney -= board.mSquares[static_cast<std::size_t>(best)].mHouseCost;
}

void Land(const Board& board, Position& p, int seat, int roll) {
    Seat& me = p.mSeats[static_cast<std::size_t>(seat)];
    const std::size_t at = static_cast<std::size_t>(me.mSquare);
    const Square& s = board.mSquares[at];
    switch (s.mKind) {
    case Kind::Site:
    case Kind::Station:
    case Kind::Utility: {
        const int owner = p.mOwner[at];
        if (owner < 0) {
            // The price must be strictly below the money held, so a seat with exactly 200 does not
            // buy at 200. Squares without a price are never sold.
            if (s.mPrice > 0 && s.mPrice < me.mMoney) {
                p.mOwner[at] = static_cast<std::int8_t>(seat);
                me.mMoney -= s.mPrice;
            }
        } else if (owner != seat && !p.mMortgaged[at] && !p.mSeats[static_cast<std::size_t>(owner)].mOut) {
            const int rent = Rent(board, p, me.mSquare, roll);
            // Money may drop below zero here; PlayTurn calls Settle right after Land returns.
            me.mMoney -= rent;
            p.mSeats[static_cast<std::size_t>(owner)].mMoney += rent;
        }
        break;
    }
    case Kind::Levy: me.mMoney -= s.mLevy; break;
    case Kind::ToJail:
        // Set directly rather than through the move in PlayTurn, so no salary is paid on the way
        // to jail.
        me.mSquare = board.mJail;
        me.mInJail = true;
        me.mJailTurns = 0;
        break;
    default: break;
    }
}

} // namespace

// Needs a board with at least one square, because the move wraps with a modulo.
void PlayTurn(const Board& board, Position& p, int seat, Dice& dice) {
    Seat& me = p.mSeats[static_cast<std::size_t>(seat)];
    if (me.mOut) return;
    Build(board, p, seat);
    if (me.mInJail && me.mMoney >= board.mJailFine) {
        me.mMoney -= board.mJailFine;
        me.mInJail = false;
    }
    const int squares = static_cast<int>(board.mSquares.size());
    for (int doubles = 0; doubles < 3; ++doubles) {
        const int d1 = dice.Roll(), d2 = dice.Roll();
        const bool twin = d1 == d2;
        if (me.mInJail) {
            // Reached only by a seat that could not pay the fine at the start of its turn. Two
            // failed throws end the turn and raise the count to 2; the third failure charges the
            // fine anyway and the seat moves.
            if (!twin && me.mJailTurns < 2) {
                ++me.mJailTurns;
                return;
            }
            if (!twin) me.mMoney -= board.mJailFine;
            me.mInJail = false;
            me.mJailTurns = 0;
        } else if (twin && doubles == 2) {
            // A third double in a row goes to jail without moving or landing.
            me.mSquare = board.mJail;
            me.mInJail = true;
            me.mJailTurns = 0;
            return;
        }
        const int to = me.mSquare + d1 + d2;
        // Landing exactly on square 0 pays too. On 40 squares, 38 plus a roll of 5 gives 43:
        // salary paid, square 3.
        if (to >= squares) me.mMoney += board.mSalary;
        me.mSquare = to % squares;
        Land(board, p, seat, d1 + d2);
        if (me.mMoney < 0) Settle(board, p, seat);
        if (me.mOut || me.mInJail || !twin) return;
    }
}

std::vector<double> Compare(const Board& board, const std::vector<Position>& options, int seat, const Budget& budget,
                            std::uint64_t seed) {
    std::vector<double> sums(options.size(), 0.0);
    if (options.empty() || board.mSquares.empty()) return sums;
    Position p;
    for (int k = 0; k < budget.mFutures; ++k) {
        for (std::size_t o = 0; o < options.size(); ++o) {
            // A fresh copy each time, since PlayTurn changes it; p lives outside the loops so its
            // vectors can reuse their memory.
            p = options[o];
            const int seats = static_cast<int>(p.mSeats.size());
            if (seat < 0 || seat >= seats) continue;
            // The seed depends on k and not on the option, which is what gives options common
            // dice. Once two options use different numbers of throws, the same stream falls on
            // different turns.
            Dice dice{seed ^ (0xA24BAED4963EE407ull * static_cast<std::uint64_t>(k + 1))};
            int turn = p.mActive;
            // Seats that are out still use up a step, as PlayTurn returns at once for them; 10
            // rounds with 4 seats make 40 steps.
            for (int t = 0; t < budget.mRounds * seats; ++t) {
                turn = (turn + 1) % seats;
                PlayTurn(board, p, turn, dice);
                if (p.mSeats[static_cast<std::size_t>(seat)].mOut) break;
            }
            if (p.mSeats[static_cast<std::size_t>(seat)].mOut) continue;
            double all = 0;
            for (int s = 0; s < seats; ++s) {
                if (!p.mSeats[static_cast<std::size_t>(s)].mOut) all += std::max(0, p.Worth(board, s));
            }
            // Worth 1500 out of 6000 among the seats still in adds 0.25.
            sums[o] += all > 0 ? std::max(0, p.Worth(board, seat)) / all : 0.0;
        }
    }
    // Futures where the seat went out added nothing but still count in the divisor, so they pull
    // the mean down.
    for (double& s : sums) s /= std::max(1, budget.mFutures);
    return sums;
}

} // namespace Quarn::Vexil::Tollaro::lookahead
