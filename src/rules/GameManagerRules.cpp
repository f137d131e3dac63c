// The house rules that act outside a single step of the rules: the match's length and the rest
// corner's pot. The rest are checked where their step is (starting money at set-up, auctions in
// OnAuctionSite, even building in the seat's build and sell checks).
#include "rules/Board.h"
#include "rules/Card.h"
#include "rules/DebtRules.h"
#include "rules/GameManager.h"
#include "rules/Player.h"
#include "rules/Property.h"
#include "rules/Tile.h"
#include "services/Debugger.h"

#include <algorithm>

namespace Quarn::Vexil::Tollaro {

int GameManager::Worth(int seat) const {
    const Player& p = GetPlayer(seat);
    long long w = p.mMoney;
    for (const Card* c : p.mOwnedCards) {
        if (!c || !c->mProperty || !c->mTile) continue;
        w += c->IsCardInMortgage() ? c->mProperty->mMortgageValue : c->mProperty->mBuyout;
        w += static_cast<long long>(c->mTile->mHasHotel ? 5 : c->mTile->mHouses) * c->mProperty->mConstruction;
    }
    return static_cast<int>(std::clamp<long long>(w, -Game::kMoneyLimit, Game::kMoneyLimit));
}

std::vector<int> GameManager::SeatMoney() const {
    std::vector<int> money;
    for (int i = 0; i < mPlayerCount; ++i) money.push_back(GetPlayer(i).mMoney);
    return money;
}

bool GameManager::EndWhenLengthRunsOut() {
    // A round is over when the turn comes back round past the last seat (a double keeps the seat).
    if (mTurnsStarted > 0 && mActiveID < mLastTurnSeat) ++mRoundsPlayed;
    mLastTurnSeat = mActiveID;
    const bool rounds = mRules.mRounds > 0 && mRoundsPlayed >= mRules.mRounds;
    // Minutes are this device's clock: online only the rounds are the room's, alike on every device.
    const bool minutes = mRules.mMinutes > 0 && !IsOnlineMultiplayer() && mCtx.mLoop.Time() - mMatchStartTime >= 60.0 * mRules.mMinutes;
    if (!IsInGame() || (!rounds && !minutes)) return false;
    // The seats still in are placed by worth, the richest last, as the winner is.
    std::vector<int> in;
    for (int i = 0; i < mPlayerCount; ++i) {
        if (!GetPlayer(i).mIsBankrupt) in.push_back(i);
    }
    std::stable_sort(in.begin(), in.end(), [this](int a, int b) { return Worth(a) < Worth(b); });
    for (int i : in) mKOOrder.push_back(i);
    mCtx.mDebugger.LogPlain(rounds ? "The match's rounds are played: the richest wins" : "The match's time is up: the richest wins");
    Debts().OnWonGame();
    return true;
}

void GameManager::IntoPot(int amount) {
    if (!mRules.mRestPot || amount <= 0) return;
    mMatch.mPot = static_cast<int>(std::min<long long>(static_cast<long long>(mMatch.mPot) + amount, Game::kMoneyLimit));
}

void GameManager::TakePot(int seat) {
    if (!mRules.mRestPot || mMatch.mPot <= 0 || !ValidSeat(seat)) return;
    const int pot = mMatch.mPot;
    mMatch.mPot = 0;
    CreditMoney(seat, pot, {MoneyReason::RestPot, -1});
}

} // namespace Quarn::Vexil::Tollaro
