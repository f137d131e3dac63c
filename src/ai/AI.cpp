#include "ai/AI.h"

#include "rules/Board.h"
#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Player.h"
#include "rules/Tile.h"
#include "services/Debugger.h"

#include <cstdlib>

namespace Quarn::Vexil::Tollaro {

namespace {
constexpr double kStep = 2.0; // between a computer seat's decisions
constexpr double kMoveDecision = 1.0;
constexpr double kRecoveryStep = 1.0;

int Value(const Card* c, int Property::*field) { return c && c->mProperty ? c->mProperty->*field : 0; }
} // namespace

AI::AI(SceneContext& ctx, GameManager& game)
    : Behaviour(ctx.mLoop),
      mGame(game),
      mCtx(ctx),
      r(ctx.mMakeRandom ? ctx.mMakeRandom() : std::make_unique<platform::MtRandom>(platform::MtRandom::ClockSeed())) {}

bool AI::StillMyTurn() const {
    if (!mAIPlayer || !mGame.IsInGame() || mAIPlayer->mIsBankrupt) return false;
    const Player& active = mGame.GetPlayer(mGame.GetActiveID());
    return &active == mAIPlayer && active.IsAI();
}

void AI::OnCurrentTurn(Player& player) {
    mAIPlayer = &player;
    AIDecisionMaking();
}

void AI::AIDecisionMaking() {
    if (mAIPlayer->mIsInDebt || mAIPlayer->mMoney < 0) {
        mCtx.mDebugger.Log("mAIPlayer IsInDebt", Debugger::AI);
        HandleInDebt();
    } else if (mAIPlayer->mIsInJail) {
        HandleInJail({});
    } else {
        HandleExcessFunds();
    }
}

void AI::OnPreRollDecisionsComplete() {
    Invoke("OnRollDice", kStep, [this] { OnRollDice(); });
}

void AI::OnRollDice() {
    if (!StillMyTurn()) return;
    mGame.OnRollDice();
}

void AI::HandleInDebt() {
    if (mAIPlayer->CanRepayDebt(-1)) {
        mCtx.mDebugger.Log("CanRepayDebt", Debugger::AI);
        mRecoverTarget = std::abs(mAIPlayer->mMoney);
        Invoke("RecoverTotalMoney", kStep, [this] { RecoverTotalMoney(); });
    } else {
        mCtx.mDebugger.Log("Declaring Bankruptcy", Debugger::AI);
        Invoke("DeclareBankruptcy", kStep, [this] { DeclareBankruptcy(); });
    }
}

void AI::DeclareBankruptcy() {
    if (!StillMyTurn()) return;
    mGame.AIDeclareBankruptcy();
}

void AI::RecoverTotalMoney() {
    if (!StillMyTurn()) return;
    RecoverMoney([this] { OnPreRollDecisionsComplete(); });
}

void AI::RecoverMoney(DecisionComplete OnDecisionComplete) {
    if (!StillMyTurn()) return;
    if (!RecoverMoneyBySellingHotels() && !RecoverMoneyBySellingHouses() && !RecoverMoneyByMortgage()) {
        // Nothing left to sell while still in debt (the state changed since the test): the seat
        // cannot pay, so it leaves the match rather than wait for ever.
        if (mAIPlayer->mMoney < 0) {
            DeclareBankruptcy();
            return;
        }
    }
    RecoveredAmount(std::move(OnDecisionComplete));
}

bool AI::RecoverMoneyBySellingHotels() {
    Card* best = nullptr;
    for (Card* c : mAIPlayer->mOwnedCards) {
        if (!c || !c->mTile || !c->mTile->mHasHotel) continue;
        if (!mAIPlayer->IsHouseSellSymmetricallyValid(*c, mAIPlayer->mOwnedCards)) continue;
        if (!best || Value(c, &Property::mDemolition) > Value(best, &Property::mDemolition)) best = c;
    }
    if (!best) return false;
    mGame.SellHousesAndHotel(*best->mTile);
    return true;
}

bool AI::RecoverMoneyBySellingHouses() {
    Card* best = nullptr;
    for (Card* c : mAIPlayer->mOwnedCards) {
        if (!c || !c->mTile || c->mTile->mHasHotel || c->mTile->mHouses <= 0) continue;
        if (!mAIPlayer->IsHouseSellSymmetricallyValid(*c, mAIPlayer->mOwnedCards)) continue;
        if (!best || Value(c, &Property::mConstruction) > Value(best, &Property::mConstruction)) best = c;
    }
    if (!best) return false;
    mGame.SellHousesAndHotel(*best->mTile);
    return true;
}

bool AI::RecoverMoneyByMortgage() {
    Card* best = nullptr;
    for (Card* c : mAIPlayer->mOwnedCards) {
        if (!c || !c->mTile || !c->IsCardInPlay() || c->IsCardInTrade()) continue;
        if (!best || Value(c, &Property::mBuyout) > Value(best, &Property::mBuyout)) best = c;
    }
    if (!best) return false;
    const int before = mAIPlayer->mMoney;
    mGame.MortgageCard(*best->mTile);
    return mAIPlayer->mMoney != before;
}

void AI::RecoveredAmount(DecisionComplete OnDecisionComplete) {
    if (mAIPlayer->mMoney < 0) {
        StartRoutine("RecoverMoneyRoutine", RecoverMoneyRoutine(std::move(OnDecisionComplete)));
    } else if (OnDecisionComplete) {
        OnDecisionComplete();
    }
}

platform::Routine AI::RecoverMoneyRoutine(DecisionComplete OnDecisionComplete) {
    co_await platform::WaitSeconds{kRecoveryStep};
    RecoverMoney(std::move(OnDecisionComplete));
}

void AI::HandleInJail(DecisionComplete OnDecisionComplete) {
    if (mAIPlayer->mHasGetOutOfJailChanceCard || mAIPlayer->mHasGetOutOfJailCommunityChestCard) {
        mCtx.mDebugger.Log("AI is going to use the card to get out of jail", Debugger::AI);
        mGame.UseJailFreeCard();
    } else if (mAIPlayer->mMoney >= 100) {
        mCtx.mDebugger.Log("AI paid the 100$ Fine", Debugger::AI);
        mGame.PayJail100Fine();
    } else {
        mCtx.mDebugger.Log("AI is feeling lucky and wants to roll a double", Debugger::AI);
    }
    if (OnDecisionComplete) {
        OnDecisionComplete();
    } else {
        OnPreRollDecisionsComplete();
    }
}

void AI::HandleExcessFunds() {
    if (mAIPlayer->HasRedeemableProperties()) {
        Invoke("AIRedeemProperty", kStep, [this] { AIRedeemProperty(); });
    } else if (mAIPlayer->IsBuildingHousesFeasible()) {
        Invoke("AIBuildHouse", kStep, [this] { AIBuildHouse(); });
    } else if (mAIPlayer->IsGroupableCardsOwnedByOtherPlayers() && !mAIPlayer->HasRecentlyTraded() && mOfferTrade) {
        mCtx.mDebugger.Log("AI found player holding a card its needs", Debugger::AI);
        Invoke("AIOfferTrade", kStep, [this] {
            if (StillMyTurn()) mOfferTrade();
        });
    } else {
        OnPreRollDecisionsComplete();
    }
}

void AI::AIRedeemProperty() {
    if (!StillMyTurn()) return;
    std::vector<Card*> choices;
    for (Card* c : mAIPlayer->mOwnedCards) {
        if (c && c->mTile && c->IsCardInMortgage() && !c->IsCardInTrade() && Value(c, &Property::mRedeemValue) <= mAIPlayer->mMoney) {
            choices.push_back(c);
        }
    }
    if (!choices.empty()) {
        Card* pick = choices[static_cast<std::size_t>(r->Range(0, static_cast<int>(choices.size())))];
        mGame.RedeemCard(*pick->mTile);
    }
    OnPreRollDecisionsComplete();
}

std::vector<Card*> AI::CompleteGroupBuildCandidates() const {
    std::vector<Card*> out;
    for (int group = 0; group < 8; ++group) {
        const int need = mGame.mBoard->GetGroupCounts(group);
        if (need == 0) continue;
        std::vector<Card*> deeds;
        bool usable = true;
        for (Card* c : mAIPlayer->mOwnedCards) {
            if (!c || !c->mTile || c->mTile->mTileType != Game::TileTypes::City || static_cast<int>(c->mTile->mGroup) != group) continue;
            if (c->IsCardInMortgage() || c->IsCardInTrade()) usable = false;
            deeds.push_back(c);
        }
        // Building needs the whole group, none of it mortgaged or tied up in an offer.
        if (!usable || static_cast<int>(deeds.size()) != need) continue;
        for (Card* c : deeds) {
            if (c->mTile->mHasHotel || Value(c, &Property::mConstruction) > mAIPlayer->mMoney) continue;
            if (mAIPlayer->IsHouseBuildSymmetricallyValid(*c, deeds)) out.push_back(c);
        }
    }
    return out;
}

void AI::AIBuildHouse() {
    if (!StillMyTurn()) return;
    std::vector<Card*> choices = CompleteGroupBuildCandidates();
    if (!choices.empty()) {
        Card* pick = choices[static_cast<std::size_t>(r->Range(0, static_cast<int>(choices.size())))];
        mGame.BuildHousesAndHotel(*pick->mTile);
    }
    OnPreRollDecisionsComplete();
}

void AI::OnTradeStatusComplete() { OnPreRollDecisionsComplete(); }

void AI::OnPerformMove(Tile& tile) {
    mCurrentTile = &tile;
    Invoke("PerformMove", kMoveDecision, [this] { PerformMove(); });
}

void AI::PerformMove() {
    if (!StillMyTurn() || !mCurrentTile || !mCurrentTile->mCard) return;
    Tile& tile = *mCurrentTile;
    const int price = Value(tile.mCard, &Property::mBuyout);
    mGame.SetCurrentTileID(tile.GetID());
    // No reserve: a price one below the cash is bought.
    if (price < mAIPlayer->mMoney) {
        switch (tile.mTileType) {
        case Game::TileTypes::City: mGame.BuySite(); break;
        case Game::TileTypes::Station: mGame.BuyStation(); break;
        case Game::TileTypes::ElectricCompany:
        case Game::TileTypes::Waterworks: mGame.BuyUtility(); break;
        default: break;
        }
    } else {
        mGame.AuctionSite();
    }
}

void AI::DecideOnPayOrTakeAChance() {
    if (!mAIPlayer) mAIPlayer = &mGame.GetPlayer(mGame.GetActiveID());
    const int d = r->Range(0, 10);
    if (mAIPlayer->mMoney > 10 && d < 3) {
        mGame.mCardManager->PayCC10Fine();
    } else {
        mGame.mCardManager->TakeAChance();
    }
}

void AI::OnTurnComplete() {
    Invoke("EndTurn", kStep, [this] { EndTurn(); });
}

void AI::EndTurn() {
    if (!StillMyTurn()) return;
    mGame.AIEndTurn(false);
}

} // namespace Quarn::Vexil::Tollaro
