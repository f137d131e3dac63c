// The Easy and Hard levels of the computer seats. Normal seats never come here: their policy is
// AI.cpp's, unchanged. Easy keeps Normal's steps but chooses plainly worse (it keeps too much
// cash to buy, builds little, never asks for a trade, takes poor offers, gives up auctions early).
// Hard judges purchases, bids, builds and trades by the look-ahead.
#include "ai/AI.h"
#include "ai/Lookahead.h"

#include "rules/Board.h"
#include "rules/Card.h"
#include "rules/GameManager.h"
#include "rules/Piece.h"
#include "rules/Player.h"
#include "rules/Property.h"
#include "rules/Tile.h"
#include "services/AudioManager.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace Quarn::Vexil::Tollaro {

namespace {
constexpr double kStep = 2.0; // as AI.cpp's gap between decisions
constexpr int kHardReserve = 60; // cash a Hard seat keeps back when it bids or pays for a trade
constexpr int kHardBuildsPerTurn = 3;
// A choice must beat doing nothing by this share of the board's worth, or the seat does nothing:
// the futures are noisy and a change for nothing costs.
constexpr double kMargin = 0.002;

// Each look-ahead comparison in this file runs on this one budget, so changing it shifts the cost
// and the outcome of purchases, builds, bids and trades together.
const lookahead::Budget kBudget{96, 10};

// These three tolerate a null card or a missing link: a price or mortgage value falls back to 0
// and a square to -1, which Give ignores.
int Price(const Card* c) { return c && c->mProperty ? c->mProperty->mBuyout : 0; }
int MortgageValue(const Card* c) { return c && c->mProperty ? c->mProperty->mMortgageValue : 0; }
int SquareOf(const Card* c) { return c && c->mTile ? c->mTile->GetID() : -1; }

// Times one look-ahead decision into the seat's record.
class Stopwatch {
public:
    explicit Stopwatch(std::vector<double>& into) : mInto(into), mStart(std::chrono::steady_clock::now()) {}
    // The time is recorded on destruction, so every return after the stopwatch is set up is
    // counted, while returns before it leave no entry.
    ~Stopwatch() {
        mInto.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mStart).count());
    }
    // A copy would record the same decision a second time when it was destroyed.
    Stopwatch(const Stopwatch&) = delete;
    Stopwatch& operator=(const Stopwatch&) = delete;

private:
    std::vector<double>& mInto;
    std::chrono::steady_clock::time_point mStart;
};

// Changes only the owner in a look-ahead position, never the match itself. A square outside the
// board is skipped, so a card without a tile does no harm; money has to be moved separately.
void Give(lookahead::Position& p, int square, int to) {
    if (square >= 0 && square < static_cast<int>(p.mOwner.size())) p.mOwner[static_cast<std::size_t>(square)] = static_cast<std::int8_t>(to);
}

// The position after a trade's exchange (mortgaged deeds stay mortgaged; settling fees aside).
lookahead::Position Traded(lookahead::Position p, int initiator, const std::vector<Card*>& deciderCards, int initiatorMoney, int decider,
                           const std::vector<Card*>& initiatorCards, int deciderMoney) {
    // Cards cross over: what the decider is asked for goes to the initiator and the other way
    // round. The position is taken by value, so the caller's copy stays as the baseline to compare
    // with.
    for (const Card* c : deciderCards) Give(p, SquareOf(c), initiator);
    for (const Card* c : initiatorCards) Give(p, SquareOf(c), decider);
    auto& a = p.mSeats[static_cast<std::size_t>(initiator)];
    auto& b = p.mSeats[static_cast<std::size_t>(decider)];
    // The two changes cancel out, so no money appears or vanishes. If the initiator sends 100 and
    // asks for 20, it ends 80 down and the decider 80 up.
    a.mMoney += deciderMoney - initiatorMoney;
    b.mMoney += initiatorMoney - deciderMoney;
    return p;
}

} // namespace

void AI::SetLevel(int seat, ComputerLevel level) {
    // The levels are kept in the game object, not here. A seat number out of range is ignored, and
    // Level answers Normal for it.
    if (seat >= 0 && seat < static_cast<int>(mGame.mComputerLevels.size())) mGame.mComputerLevels[static_cast<std::size_t>(seat)] = level;
}

ComputerLevel AI::Level(int seat) const {
    return seat >= 0 && seat < static_cast<int>(mGame.mComputerLevels.size()) ? mGame.mComputerLevels[static_cast<std::size_t>(seat)]
                                                                              : ComputerLevel::Normal;
}

// The seed comes from the match state rather than a clock or a running generator, so asking again
// while the match is unchanged uses the same seed.
std::uint64_t AI::LookSeed() const { return mGame.CaptureState().Digest(); }

// ---- purchases ------------------------------------------------------------------------------------

bool AI::EasyBuys(int seat, int square) const {
    // Buys only while it could pay the price twice over.
    const Tile* tile = mGame.mBoard->GetTile(square);
    // The comparison is strict: at a price of 100 the seat needs at least 201, and with exactly
    // 200 it leaves the square to auction.
    return tile && tile->mCard && 2 * Price(tile->mCard) < mGame.GetPlayer(seat).mMoney;
}

// Compares two futures from the current match: this seat owning the square at full price, or a
// rival getting it cheaply. It only answers the question; LevelPerformMove does the buying.
bool AI::HardBuys(int seat, int square) {
    const Tile* tile = mGame.mBoard->GetTile(square);
    if (!tile || !tile->mCard) return false;
    const int price = Price(tile->mCard);
    // A price equal to all the seat's cash is refused too. The reserve used for bids and trades
    // isn't applied here.
    if (price >= mGame.GetPlayer(seat).mMoney) return false;
    Stopwatch watch(mThinkMs);
    const lookahead::Board board = lookahead::Board::From(mGame);
    const lookahead::Position now = lookahead::Position::From(mGame.CaptureState());
    lookahead::Position bought = now;
    Give(bought, square, seat);
    bought.mSeats[static_cast<std::size_t>(seat)].mMoney -= price;
    // Left to the auction: the richest other seat that can takes it at half its price.
    lookahead::Position auctioned = now;
    int richest = -1;
    for (int s = 0; s < static_cast<int>(now.mSeats.size()); ++s) {
        const auto& o = now.mSeats[static_cast<std::size_t>(s)];
        // Halving drops the fraction: at a price of 75 the rival is charged 37 and must hold at
        // least 38. On equal cash the lower seat number is kept, because the next test is strict.
        if (s == seat || o.mOut || o.mMoney <= price / 2) continue;
        if (richest < 0 || o.mMoney > now.mSeats[static_cast<std::size_t>(richest)].mMoney) richest = s;
    }
    // With no rival able to pay, this position stays equal to the present one, so buying is
    // weighed against the square remaining unsold.
    if (richest >= 0) {
        Give(auctioned, square, richest);
        auctioned.mSeats[static_cast<std::size_t>(richest)].mMoney -= price / 2;
    }
    const std::vector<double> v = lookahead::Compare(board, {bought, auctioned}, seat, kBudget, LookSeed());
    // A tie buys. No margin is asked for here, unlike building and trading.
    return v[0] >= v[1];
}

void AI::LevelPerformMove(Tile& tile) {
    if (!StillMyTurn() || !tile.mCard) return;
    // Acts only if the bank still owns the tile and the seat's piece is still standing on it;
    // otherwise it neither buys nor auctions.
    if (tile.mTileOwner != Game::Owner::Banker || mAIPlayer->mPiece == nullptr || mAIPlayer->mPiece->GetTileID() != tile.GetID()) return;
    // The buy and auction calls below take no square, so the tile has to be made the current one
    // first.
    mGame.SetCurrentTileID(tile.GetID());
    const int seat = mAIPlayer->mID;
    const bool buy = Level(seat) == ComputerLevel::Hard ? HardBuys(seat, tile.GetID()) : EasyBuys(seat, tile.GetID());
    if (!buy) {
        mGame.AuctionSite();
        return;
    }
    switch (tile.mTileType) {
    case Game::TileTypes::City: mGame.BuySite(); break;
    case Game::TileTypes::Station: mGame.BuyStation(); break;
    case Game::TileTypes::ElectricCompany:
    case Game::TileTypes::Waterworks: mGame.BuyUtility(); break;
    default: mGame.AuctionSite(); break;
    }
}

// ---- building -------------------------------------------------------------------------------------

int AI::HardBuildSquare(int seat) {
    Player& me = mGame.GetPlayer(seat);
    // CompleteGroupBuildCandidates takes no seat, so the asked-for seat is put in as the AI player
    // for that one call and the former one restored straight after. This lets a test ask for any
    // seat.
    Player* keep = mAIPlayer;
    mAIPlayer = &me;
    const std::vector<Card*> choices = CompleteGroupBuildCandidates();
    mAIPlayer = keep;
    if (choices.empty()) return -1;
    Stopwatch watch(mThinkMs);
    const lookahead::Board board = lookahead::Board::From(mGame);
    const lookahead::Position now = lookahead::Position::From(mGame.CaptureState());
    // Option 0 is building nothing, and option i is one more house on choices[i - 1]. The results
    // are read back by that offset, so both lists must keep the same order.
    std::vector<lookahead::Position> options{now};
    for (const Card* c : choices) {
        lookahead::Position p = now;
        const auto at = static_cast<std::size_t>(SquareOf(c));
        ++p.mHouses[at];
        p.mSeats[static_cast<std::size_t>(seat)].mMoney -= c->mProperty->mConstruction;
        options.push_back(std::move(p));
    }
    const std::vector<double> v = lookahead::Compare(board, options, seat, kBudget, LookSeed());
    std::size_t best = 0;
    for (std::size_t i = 1; i < v.size(); ++i) {
        if (v[i] > v[best]) best = i;
    }
    // With values 0.250, 0.251 and 0.2515 the best is the last, but it falls short of 0.252 and
    // nothing is built. At 0.253 the second choice's square would be returned.
    if (best == 0 || v[best] < v[0] + kMargin) return -1;
    return SquareOf(choices[best - 1]);
}

// Once past the turn check, each path either goes on through OnPreRollDecisionsComplete or
// schedules another build; a path doing neither would leave the turn waiting.
void AI::LevelBuild() {
    if (!StillMyTurn()) return;
    const int seat = mAIPlayer->mID;
    if (Level(seat) == ComputerLevel::Easy) {
        // One house a square at most: the rents that pay are left unbuilt.
        std::vector<Card*> choices = CompleteGroupBuildCandidates();
        std::erase_if(choices, [](const Card* c) { return c->mTile->mHouses >= 1; });
        if (!choices.empty()) mGame.BuildHousesAndHotel(*choices.front()->mTile);
        OnPreRollDecisionsComplete();
        return;
    }
    const int square = HardBuildSquare(seat);
    Tile* tile = square >= 0 ? mGame.mBoard->GetTile(square) : nullptr;
    if (!tile) {
        OnPreRollDecisionsComplete();
        return;
    }
    // The change in cash is how this code tells that the build went through; without one it moves
    // on instead of trying the same square again.
    const int before = mAIPlayer->mMoney;
    mGame.BuildHousesAndHotel(*tile);
    // Another house while the look-ahead wants one and the rules took this one.
    if (mAIPlayer->mMoney != before && ++mBuildsThisTurn < kHardBuildsPerTurn && mAIPlayer->IsBuildingHousesFeasible()) {
        Invoke("AIBuildHouse", kStep, [this] { LevelBuild(); });
        return;
    }
    OnPreRollDecisionsComplete();
}

// ---- auctions -------------------------------------------------------------------------------------

int AI::HardBidCeiling(int seat, int square, int ask) {
    const Tile* tile = mGame.mBoard->GetTile(square);
    if (!tile || !tile->mCard) return 0;
    Stopwatch watch(mThinkMs);
    const int price = Price(tile->mCard);
    const int money = mGame.GetPlayer(seat).mMoney;
    const lookahead::Board board = lookahead::Board::From(mGame);
    const lookahead::Position now = lookahead::Position::From(mGame.CaptureState());
    // Without it: the richest other seat in the auction takes it at the ask.
    lookahead::Position lost = now;
    int other = -1;
    for (int s = 0; s < static_cast<int>(now.mSeats.size()); ++s) {
        const auto& o = now.mSeats[static_cast<std::size_t>(s)];
        if (s == seat || o.mOut || o.mMoney < ask) continue;
        if (other < 0 || o.mMoney > now.mSeats[static_cast<std::size_t>(other)].mMoney) other = s;
    }
    if (other >= 0) {
        Give(lost, square, other);
        lost.mSeats[static_cast<std::size_t>(other)].mMoney -= ask;
    }
    std::vector<int> ladder;
    for (int percent : {25, 50, 75, 100, 125, 150, 200}) {
        // No rung lies below the ask, and repeats are dropped. At a price of 200, an ask of 120
        // and 300 in cash, the limit is 240 and the ladder is 120, 150, 200.
        const int x = std::max(ask, price * percent / 100);
        if (x <= money - kHardReserve && (ladder.empty() || x > ladder.back())) ladder.push_back(x);
    }
    // Not even the ask fits within the cash less the reserve, so the answer is 0 without a
    // look-ahead.
    if (ladder.empty()) return 0;
    // Option 0 is losing the square, so rung i is judged by v[i + 1].
    std::vector<lookahead::Position> options{lost};
    for (int x : ladder) {
        lookahead::Position p = now;
        Give(p, square, seat);
        p.mSeats[static_cast<std::size_t>(seat)].mMoney -= x;
        options.push_back(std::move(p));
    }
    const std::vector<double> v = lookahead::Compare(board, options, seat, kBudget, LookSeed());
    int ceiling = 0;
    for (std::size_t i = 0; i < ladder.size(); ++i) {
        // Rungs rise, so the last one to pass wins, even if a lower one failed.
        if (v[i + 1] >= v[0]) ceiling = ladder[i];
    }
    return ceiling;
}

std::optional<int> AI::LevelBid(int seat, int ask, int highest) {
    const ComputerLevel level = Level(seat);
    // An empty result means this level has no say, which differs from 0, the answer for not
    // bidding.
    if (level == ComputerLevel::Normal) return std::nullopt;
    const MatchState state = mGame.CaptureState();
    const int square = state.mAuction.mSquare;
    const Tile* tile = mGame.mBoard->GetTile(square);
    const int price = tile ? Price(tile->mCard) : 0;
    const int money = mGame.GetPlayer(seat).mMoney;
    // Easy bids the bare ask up to a quarter of the price: for a square priced 200 it stops once
    // the ask passes 50. It must also hold more than the ask.
    if (level == ComputerLevel::Easy) return ask <= price / 4 && ask < money ? std::optional<int>(ask) : std::optional<int>(0);
    // Worked out once an auction: the ceiling holds while the same square is sold to this seat.
    if (mCeilingSquare != square || mCeilingSeat != seat || mCeilingTurn != mGame.TurnsStarted()) {
        mCeiling = HardBidCeiling(seat, square, ask);
        mCeilingSquare = square;
        mCeilingSeat = seat;
        mCeilingTurn = mGame.TurnsStarted();
    }
    // It raises by the least step while the ask is worth it: the others set the pace.
    if (ask > mCeiling || ask > money || highest < 0) return 0;
    return ask;
}

// ---- trades ---------------------------------------------------------------------------------------

bool AI::HardAccepts(int initiatorID, const std::vector<Card*>& deciderCards, int initiatorMoney, int deciderID,
                     const std::vector<Card*>& initiatorCards, int deciderMoney) {
    Stopwatch watch(mThinkMs);
    return HardAcceptsUntimed(initiatorID, deciderCards, initiatorMoney, deciderID, initiatorCards, deciderMoney);
}

bool AI::HardAcceptsUntimed(int initiatorID, const std::vector<Card*>& deciderCards, int initiatorMoney, int deciderID,
                            const std::vector<Card*>& initiatorCards, int deciderMoney) {
    const lookahead::Board board = lookahead::Board::From(mGame);
    const lookahead::Position now = lookahead::Position::From(mGame.CaptureState());
    const lookahead::Position after = Traded(now, initiatorID, deciderCards, initiatorMoney, deciderID, initiatorCards, deciderMoney);
    const std::vector<double> v = lookahead::Compare(board, {now, after}, deciderID, kBudget, LookSeed());
    // The decider must gain by more than the margin; an even trade is refused.
    return v[1] > v[0] + kMargin;
}

bool AI::PredictAccept(int initiatorID, const std::vector<Card*>& deciderCards, int initiatorMoney, int deciderID,
                       const std::vector<Card*>& initiatorCards, int deciderMoney, bool nested) {
    const ComputerLevel level = Level(deciderID);
    if (level == ComputerLevel::Hard) {
        // Asked inside another decision, whose time it is.
        if (nested) return HardAcceptsUntimed(initiatorID, deciderCards, initiatorMoney, deciderID, initiatorCards, deciderMoney);
        return HardAccepts(initiatorID, deciderCards, initiatorMoney, deciderID, initiatorCards, deciderMoney);
    }
    // Normal and Easy grade by mortgage values, as DecideOnTrade does.
    int received = 0, given = 0;
    for (const Card* c : initiatorCards) received += MortgageValue(c);
    bool group = false;
    const Player& decider = mGame.GetPlayer(deciderID);
    for (const Card* c : deciderCards) {
        given += MortgageValue(c);
        if (!c || !c->mTile || !Game::IsPropertyType(c->mTile->mTileType)) continue;
        int subset = 0;
        for (const Card* own : decider.mOwnedCards) {
            if (own && own->mTile && own->mTile->mTileType == c->mTile->mTileType && own->mTile->mGroup == c->mTile->mGroup) ++subset;
        }
        // The count includes the card being given, so it takes a second card of the same type and
        // group to show that the trade would break up a holding.
        if (subset > 1) group = true;
    }
    // What the decider gives comes first, what it gets second. Easy passes false for the group, so
    // breaking up a set doesn't weigh on its grade.
    const Deal deal = GradeDeal(given + deciderMoney, received + initiatorMoney, level == ComputerLevel::Easy ? false : group,
                                decider.mMoney < 100);
    if (level == ComputerLevel::Easy) return deal != Deal::IsBadDeal;
    switch (deal) {
    case Deal::IsBadDeal: return false;
    // A middling offer is taken only when the decider is under 100 in cash and the initiator isn't
    // itself short of money.
    case Deal::IsOkayDeal: return !mGame.GetPlayer(initiatorID).NeedsMoney() && decider.mMoney < 100;
    default: return true;
    }
}

bool AI::LevelDecideOnTrade(int initiatorID, const std::vector<Card*>& deciderCards, int initiatorMoney, int deciderID,
                            const std::vector<Card*>& initiatorCards, int deciderMoney, JobQueueComplete& OnJobComplete) {
    // False tells the caller to decide by Normal's policy. This comes before the completion is
    // moved out, so the caller still holds it.
    if (Level(deciderID) == ComputerLevel::Normal) return false;
    const bool take = PredictAccept(initiatorID, deciderCards, initiatorMoney, deciderID, initiatorCards, deciderMoney, false);
    // The choice is made now but answered after the delay, so cards, amounts and completion are
    // stored in the answer that the scheduled step owns.
    TradeAnswer answer{initiatorID, deciderID, deciderCards, initiatorCards, initiatorMoney, deciderMoney, std::move(OnJobComplete)};
    if (take) {
        Invoke("AcceptOffer", kStep, [this, answer = std::move(answer)] { AcceptOffer(answer); });
    } else {
        Invoke("DeclineOffer", kStep, [this, answer = std::move(answer)] { DeclineOffer(answer); });
    }
    return true;
}

void AI::HardOfferTrade() {
    const int seat = mAIPlayer->mID;
    const std::vector<Card*> wanted = mAIPlayer->GetCardsNeededFromOtherPlayers();
    Card* bestCard = nullptr;
    int bestMoney = 0;
    {
        Stopwatch watch(mThinkMs);
        const lookahead::Board board = lookahead::Board::From(mGame);
        const lookahead::Position now = lookahead::Position::From(mGame.CaptureState());
        std::vector<lookahead::Position> options{now};
        std::vector<std::pair<Card*, int>> offers;
        for (Card* c : wanted) {
            if (!c || !c->mProperty || !c->IsTradable() || c->GetOwner() == Game::Owner::Banker) continue;
            const int decider = static_cast<int>(c->GetOwner());
            if (mGame.GetPlayer(decider).mIsBankrupt) continue;
            // The least of a few amounts the decider would take, as far as this seat can tell.
            for (int percent : {120, 160, 220, 300}) {
                const int money = MortgageValue(c) * percent / 100;
                // Amounts only rise, so the first one out of reach ends the search for this card.
                // At a mortgage value of 60 they are 72, 96, 132 and 180; a seat with 200 can go
                // to 140, so 180 is never tried.
                if (money <= 0 || money > mAIPlayer->mMoney - kHardReserve) break;
                if (!PredictAccept(seat, {c}, money, decider, {}, 0, true)) continue;
                // Options and offers grow together, with option 0 being no trade, so option i
                // belongs to offers[i - 1].
                options.push_back(Traded(now, seat, {c}, money, decider, {}, 0));
                offers.emplace_back(c, money);
                break;
            }
        }
        if (!offers.empty()) {
            const std::vector<double> v = lookahead::Compare(board, options, seat, kBudget, LookSeed());
            std::size_t best = 0;
            for (std::size_t i = 1; i < v.size(); ++i) {
                if (v[i] > v[best]) best = i;
            }
            if (best > 0 && v[best] > v[0] + kMargin) {
                bestCard = offers[best - 1].first;
                bestMoney = offers[best - 1].second;
            }
        }
    }
    if (!bestCard) {
        OnPreRollDecisionsComplete();
        return;
    }
    mGame.OfferTrade(mGame.GetActiveID(), {bestCard}, bestMoney, static_cast<int>(bestCard->GetOwner()), {}, 0);
    // Outside single player this seat schedules the follow-up itself. The turn may have passed on
    // during the delay, so it is checked again before continuing.
    if (!mGame.IsSingleplayer()) {
        Invoke("OnTradeStatusComplete", kStep, [this] {
            if (StillMyTurn()) OnTradeStatusComplete();
        });
    }
}

} // namespace Quarn::Vexil::Tollaro
