/*
 * Plays the computer seats' turns and answers trade offers made to them. OnCurrentTurn stores the
 * seat in mAIPlayer and AIDecisionMaking picks one path: debt, jail or spending. Unless the seat
 * goes bankrupt, these paths lead to OnPreRollDecisionsComplete and the roll; OnPerformMove then
 * deals with a square and OnTurnComplete closes the turn. Steps are mostly delayed through Invoke,
 * and because the match can change during the wait, they test StillMyTurn again before acting.
 * DecideOnTrade stands apart from this: it judges an offer for the seat named in its arguments,
 * not for mAIPlayer.
 */
#include "ai/AI.h"

#include "rules/Board.h"
#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Piece.h"
#include "rules/Player.h"
#include "rules/Tile.h"
#include "rules/TradeController.h"
#include "services/AudioManager.h"
#include "services/Debugger.h"

#include <cstdlib>
#include <string>
#include <utility>

namespace Quarn::Vexil::Tollaro {

namespace {
constexpr double kStep = 2.0; // between a computer seat's decisions
constexpr double kMoveDecision = 1.0;
// The pause between two sales or mortgages while the cash is still below zero.
constexpr double kRecoveryStep = 1.0;

// The member pointer lets one helper read whichever price is asked for. A missing card or property
// counts as 0, so callers can compare and add without testing first.
int Value(const Card* c, int Property::*field) { return c && c->mProperty ? c->mProperty->*field : 0; }

// Deeds that make a set together: sites of one colour group, the stations, the utilities.
bool SameSet(const Tile& a, const Tile& b) {
    // Once either tile is a site, both must be, and of the same colour group; the group is not
    // looked at for stations and utilities.
    if (a.mTileType == Game::TileTypes::City || b.mTileType == Game::TileTypes::City) {
        return a.mTileType == b.mTileType && a.mGroup == b.mGroup;
    }
    if (a.mTileType == Game::TileTypes::Station || b.mTileType == Game::TileTypes::Station) return a.mTileType == b.mTileType;
    return Game::IsUtility(a.mTileType) && Game::IsUtility(b.mTileType);
}
} // namespace

AI::AI(SceneContext& ctx, GameManager& game)
    : Behaviour(ctx.mLoop),
      mGame(game),
      mCtx(ctx),
      r(ctx.mMakeRandom ? ctx.mMakeRandom(RandomPurpose::ComputerDecisions) : std::make_unique<platform::MtRandom>(platform::MtRandom::ClockSeed())) {
    // HandleExcessFunds tests mOfferTrade before planning an offer. Emptying it therefore stops
    // offers from Hard seats too, although those run HardOfferTrade and not this callable.
    mOfferTrade = [this] { AIOfferTrade(); };
}

// The guard for delayed steps. It compares addresses, so mAIPlayer must be the very object
// GetPlayer returns, and it also fails when the match has stopped, the seat is bankrupt or it is
// no longer played by the computer.
bool AI::StillMyTurn() const {
    if (!mAIPlayer || !mGame.IsMatchRunning() || mAIPlayer->mIsBankrupt) return false;
    const Player& active = mGame.GetPlayer(mGame.GetActiveID());
    return &active == mAIPlayer && active.IsAI();
}

// The one place here that sets mAIPlayer, which keeps its value after the turn ends.
// AIDecisionMaking uses it without a null test, so a turn has to start here.
void AI::OnCurrentTurn(Player& player) {
    mAIPlayer = &player;
    AIDecisionMaking();
}

void AI::AIDecisionMaking() {
    // Debt comes before jail and spending: a seat with negative cash must not reach the branches
    // that pay a fine, redeem or build.
    if (mAIPlayer->mIsInDebt || mAIPlayer->mMoney < 0) {
        mCtx.mDebugger.Log("mAIPlayer IsInDebt", Debugger::AI);
        HandleInDebt();
    } else if (mAIPlayer->mIsInJail) {
        HandleInJail({});
    } else {
        HandleExcessFunds();
    }
}

// The common way out of the decisions before the roll. A path that neither comes here nor leaves
// the match would keep the turn waiting.
void AI::OnPreRollDecisionsComplete() {
    Invoke("OnRollDice", kStep, [this] { OnRollDice(); });
}

void AI::OnRollDice() {
    if (!StillMyTurn()) return;
    // A settlement since the turn began (a trade's mortgaged deeds) may have left it in debt.
    if (mAIPlayer->mMoney < 0) {
        // This is a detour, not the end of the turn: after the money is raised, RecoverTotalMoney
        // goes through OnPreRollDecisionsComplete and back to this method, which then rolls.
        HandleInDebt();
        return;
    }
    mGame.OnRollDice();
}

// Decides between raising money and giving up, but does neither at once; both are delayed by
// kStep. With cash of -120 the target noted is 120.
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

// Reached after a delay from HandleInDebt and OnTurnComplete, and directly from RecoverMoney when
// there is nothing left to sell.
void AI::DeclareBankruptcy() {
    if (!StillMyTurn()) return;
    mGame.AIDeclareBankruptcy();
}

void AI::RecoverTotalMoney() {
    if (!StillMyTurn()) return;
    RecoverMoney([this] { OnPreRollDecisionsComplete(); });
}

// One pass raises money at most once, then RecoveredAmount either runs the callback or schedules
// another pass. From -120, a sale worth 50 leaves -70 and brings a second pass; a further 80 makes
// it 10 and the callback runs. The first sale is tried before the balance is looked at.
void AI::RecoverMoney(DecisionComplete OnDecisionComplete) {
    if (!StillMyTurn()) return;
    // The order matters, and && stops at the first success: hotels go first, then houses, and
    // deeds are mortgaged only when no building could be sold.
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

// The price field only ranks the candidates, demolition value for hotels and construction cost for
// houses. What the sale brings in is up to SellHousesAndHotel.
bool AI::RecoverMoneyBySellingHotels() { return RecoverMoneyBySellingBuildings(true, &Property::mDemolition); }

bool AI::RecoverMoneyBySellingHouses() { return RecoverMoneyBySellingBuildings(false, &Property::mConstruction); }

bool AI::RecoverMoneyBySellingBuildings(bool hotels, int Property::*price) {
    Card* best = nullptr;
    for (Card* c : mAIPlayer->mOwnedCards) {
        if (!c || !c->mTile) continue;
        // A square with a hotel is left out of the house pass whatever its mHouses says, so the
        // two passes never compete for the same square.
        const bool eligible = hotels ? c->mTile->mHasHotel : !c->mTile->mHasHotel && c->mTile->mHouses > 0;
        // Of the squares the rules let it sell from, the fullest first, then the dearest.
        if (!eligible || !mAIPlayer->CanSellFrom(*c)) continue;
        // With 3 houses on one square and 2 on another, the 3 are chosen whatever the prices. At 3
        // each the higher price wins, and on a full tie the card earlier in mOwnedCards stays.
        if (!best || c->mTile->mHouses > best->mTile->mHouses ||
            (c->mTile->mHouses == best->mTile->mHouses && Value(c, price) > Value(best, price))) {
            best = c;
        }
    }
    if (!best) return false;
    // A sale the rules refuse raises nothing: the next way of raising money is tried instead.
    const int before = mAIPlayer->mMoney;
    mGame.SellHousesAndHotel(*best->mTile);
    // Success is read from the cash, as the call's own outcome is not used. A false result lets
    // RecoverMoney move on to the next method.
    return mAIPlayer->mMoney != before;
}

// Mortgages the single deed with the highest buyout among those CanMortgage allows, so few deeds
// are tied up for a given debt.
bool AI::RecoverMoneyByMortgage() {
    Card* best = nullptr;
    for (Card* c : mAIPlayer->mOwnedCards) {
        if (!c || !c->mTile || !mAIPlayer->CanMortgage(*c)) continue;
        if (!best || Value(c, &Property::mBuyout) > Value(best, &Property::mBuyout)) best = c;
    }
    if (!best) return false;
    const int before = mAIPlayer->mMoney;
    mGame.MortgageCard(*best->mTile);
    return mAIPlayer->mMoney != before;
}

// Zero counts as recovered; only a negative balance starts another round. The callback is handed
// on through the rounds and runs once the debt is cleared.
void AI::RecoveredAmount(DecisionComplete OnDecisionComplete) {
    if (mAIPlayer->mMoney < 0) {
        StartRoutine("RecoverMoneyRoutine", RecoverMoneyRoutine(std::move(OnDecisionComplete)));
    } else if (OnDecisionComplete) {
        OnDecisionComplete();
    }
}

// The callback is taken by value so that it lives in the coroutine across the wait; a reference
// could outlive what it points to. RecoverMoney tests StillMyTurn again after the pause.
platform::Routine AI::RecoverMoneyRoutine(DecisionComplete OnDecisionComplete) {
    co_await platform::WaitSeconds{kRecoveryStep};
    RecoverMoney(std::move(OnDecisionComplete));
}

// A card is used before money, and the fine is chosen from a cash balance of exactly 100 upwards.
// With 99 and no card the seat does nothing here and relies on the roll.
void AI::HandleInJail(DecisionComplete OnDecisionComplete) {
    if (mAIPlayer->mHasGetOutOfJailFortuneCard || mAIPlayer->mHasGetOutOfJailTreasuryCard) {
        mCtx.mDebugger.Log("AI is going to use the card to get out of jail", Debugger::AI);
        mGame.UseJailFreeCard();
    } else if (mAIPlayer->mMoney >= 100) {
        mCtx.mDebugger.Log("AI paid the 100$ Fine", Debugger::AI);
        mGame.PayJail100Fine();
    } else {
        mCtx.mDebugger.Log("AI is feeling lucky and wants to roll a double", Debugger::AI);
    }
    // AIDecisionMaking passes an empty callback, which means carrying on to the roll. A caller
    // with its own callback takes over that step.
    if (OnDecisionComplete) {
        OnDecisionComplete();
    } else {
        OnPreRollDecisionsComplete();
    }
}

// A chain, not a list: a turn takes the first branch that fits, so a seat that can redeem a deed
// neither builds nor trades in that step. Levels differ in the building routine and in trading.
void AI::HandleExcessFunds() {
    const ComputerLevel level = Level(mAIPlayer->mID);
    if (mAIPlayer->HasRedeemableProperties()) {
        Invoke("AIRedeemProperty", kStep, [this] { AIRedeemProperty(); });
    } else if (mAIPlayer->IsBuildingHousesFeasible()) {
        if (level == ComputerLevel::Normal) {
            Invoke("AIBuildHouse", kStep, [this] { AIBuildHouse(); });
        } else {
            // Cleared before LevelBuild is scheduled, because this object serves turn after turn
            // and the old count would otherwise carry over.
            mBuildsThisTurn = 0;
            Invoke("AIBuildHouse", kStep, [this] { LevelBuild(); });
        }
    } else if (level == ComputerLevel::Easy && mAIPlayer->IsGroupableCardsOwnedByOtherPlayers()) {
        // An Easy seat never asks for a trade.
        OnPreRollDecisionsComplete();
    } else if (level == ComputerLevel::Hard && mAIPlayer->IsGroupableCardsOwnedByOtherPlayers() && !mAIPlayer->HasRecentlyTraded() &&
               mOfferTrade) {
        Invoke("AIOfferTrade", kStep, [this] {
            if (StillMyTurn()) HardOfferTrade();
        });
    } else if (mAIPlayer->IsGroupableCardsOwnedByOtherPlayers() && !mAIPlayer->HasRecentlyTraded() && mOfferTrade) {
        mCtx.mDebugger.Log("AI found player holding a card its needs", Debugger::AI);
        Invoke("AIOfferTrade", kStep, [this] {
            if (StillMyTurn()) mOfferTrade();
        });
    } else {
        OnPreRollDecisionsComplete();
    }
}

// Redeems one deed at random among those it can pay for. Spending the last of the cash is allowed:
// a redeem value of 110 qualifies with 110 in hand.
void AI::AIRedeemProperty() {
    if (!StillMyTurn()) return;
    std::vector<Card*> choices;
    for (Card* c : mAIPlayer->mOwnedCards) {
        if (c && c->mTile && c->IsCardInMortgage() && !c->IsCardInTrade() && Value(c, &Property::mRedeemValue) <= mAIPlayer->mMoney) {
            choices.push_back(c);
        }
    }
    if (!choices.empty()) {
        // The number is used directly as an index, so Range must exclude its upper bound: three
        // choices give 0, 1 or 2.
        Card* pick = choices[static_cast<std::size_t>(r->Range(0, static_cast<int>(choices.size())))];
        mGame.RedeemCard(*pick->mTile);
    }
    // Runs even when nothing could be redeemed, or the turn would stop here.
    OnPreRollDecisionsComplete();
}

// Lists the deeds that can take a building now. A group counts only as a whole: two deeds out of
// three, or three with one mortgaged, add nothing. An empty result is normal, and the caller must
// test for it.
std::vector<Card*> AI::CompleteGroupBuildCandidates() const {
    std::vector<Card*> out;
    for (int group = 0; group < 8; ++group) {
        const int need = mGame.mBoard->GetGroupCounts(group);
        if (need == 0) continue;
        std::vector<Card*> deeds;
        bool usable = true;
        for (Card* c : mAIPlayer->mOwnedCards) {
            if (!c || !c->mTile || c->mTile->mTileType != Game::TileTypes::City || static_cast<int>(c->mTile->mGroup) != group) continue;
            // The deed still goes on the list; the flag alone rules the group out, so one blocked
            // deed holds back its neighbours too.
            if (c->IsCardInMortgage() || c->IsCardInTrade()) usable = false;
            deeds.push_back(c);
        }
        // Building needs the whole group, none of it mortgaged or tied up in an offer.
        if (!usable || static_cast<int>(deeds.size()) != need) continue;
        for (Card* c : deeds) {
            // Cost is tested deed by deed against the present cash, since AIBuildHouse buys only
            // one building. A cost equal to the cash is accepted.
            if (c->mTile->mHasHotel || Value(c, &Property::mConstruction) > mAIPlayer->mMoney) continue;
            // Takes the group's full deed list, which is why the candidates are checked in a
            // second loop, after the list is complete.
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

void AI::OnTradedMortgagedProperty(int id) {
    mCtx.mDebugger.Log("Ai traded mortgaged property", Debugger::AI);
    mGame.AIKeepSitesMortgaged(id);
}

// ---- trading ------------------------------------------------------------------------------------

void AI::AIOfferTrade() {
    if (!StillMyTurn()) return;
    OfferTrade([this] { OnPreRollDecisionsComplete(); });
}

// Makes one random attempt and does not try another deed if that one fails the tests. The callback
// runs only when no offer goes out; after HasFundsForTrade it is dropped, and the turn goes on
// from the trade itself or from the timer set there.
void AI::OfferTrade(DecisionComplete OnDecisionComplete) {
    const std::vector<Card*> wanted = mAIPlayer->GetCardsNeededFromOtherPlayers();
    if (wanted.empty()) {
        if (OnDecisionComplete) OnDecisionComplete();
        return;
    }
    Card* pick = wanted[static_cast<std::size_t>(r->Range(0, static_cast<int>(wanted.size())))];
    // An unaffordable deed, or one that cannot change hands now, is not asked for.
    if (!pick || !pick->mProperty || pick->mProperty->mBuyout >= mAIPlayer->mMoney || !pick->IsTradable() ||
        pick->GetOwner() == Game::Owner::Banker || mGame.GetPlayer(static_cast<int>(pick->GetOwner())).mIsBankrupt) {
        if (OnDecisionComplete) OnDecisionComplete();
        return;
    }
    HasFundsForTrade(*pick);
}

// Relies on OfferTrade's tests: mProperty is set, and the owner is a seat and not the Banker, so
// the cast gives a usable player number.
void AI::HasFundsForTrade(Card& card) {
    const int deciderID = static_cast<int>(card.GetOwner());
    const int lo = card.mProperty->mMortgageValue;
    const int hi = card.mProperty->mBuyout;
    // Bids between the mortgage value and the buyout: 50 and 100 give 50 to 99. OfferTrade has
    // already made sure that the buyout is below the cash, so such a bid is covered. With no gap
    // between the two, the mortgage value is bid.
    const int money = hi > lo ? r->Range(lo, hi) : lo;
    const int initiatorID = mGame.GetActiveID();
    // The offer is cash for one deed: the seat sends no cards and asks for no money back.
    mGame.OfferTrade(initiatorID, {&card}, money, deciderID, {}, 0);
    // Locally the answer's carrying out goes on with the turn; elsewhere the turn goes on after a
    // fixed wait, whatever the answer.
    if (!mGame.IsSingleplayer()) {
        Invoke("OnTradeStatusComplete", kStep, [this] {
            if (StillMyTurn()) OnTradeStatusComplete();
        });
    }
}

// Weighs an offer from the decider's side. OnJobComplete runs at once when the seat numbers are
// refused, and otherwise after the delayed accept or decline; LevelDecideOnTrade takes it over
// when it returns true. Any new way out must run it too, or whoever handed in the job never hears
// that it is done.
void AI::DecideOnTrade(int initiatorID, const std::vector<Card*>& deciderCards, int initiatorMoney, int deciderID,
                       const std::vector<Card*>& initiatorCards, int deciderMoney, JobQueueComplete OnJobComplete) {
    if (!mGame.mTradeDecision || initiatorID < 0 || initiatorID >= mGame.mPlayerCount || deciderID < 0 ||
        deciderID >= mGame.mPlayerCount) {
        mCtx.mDebugger.LogPlain("DecideOnTrade refused: seats " + std::to_string(initiatorID) + " and " + std::to_string(deciderID));
        if (OnJobComplete) OnJobComplete();
        return;
    }
    mGame.mTradeDecision->OnLoadTradeOffer(initiatorID, deciderCards, initiatorMoney, deciderID, initiatorCards, deciderMoney);
    // The callback is copied here, not moved, because the code below still needs it when this
    // returns false.
    if (LevelDecideOnTrade(initiatorID, deciderCards, initiatorMoney, deciderID, initiatorCards, deciderMoney, OnJobComplete)) return;
    const Player& initiator = mGame.GetPlayer(initiatorID);
    const Player& decider = mGame.GetPlayer(deciderID);
    mCtx.mDebugger.LogPlain("DecideOnTrade called: Initiator - " + initiator.mName + "; Decider - " + decider.mName);
    mCtx.mDebugger.LogPlain("InitiatorMoney: " + std::to_string(initiatorMoney));
    mCtx.mDebugger.LogPlain("DeciderMoney: " + std::to_string(deciderMoney));
    int received = 0;
    // Cards on both sides are counted at mortgage value, not at buyout, so the two sums can be
    // compared.
    for (const Card* c : initiatorCards) received += Value(c, &Property::mMortgageValue);
    mCtx.mDebugger.LogPlain("InitiatorCardValue: " + std::to_string(received));
    int given = 0;
    bool hasGroupFlag = false;
    for (const Card* c : deciderCards) {
        given += Value(c, &Property::mMortgageValue);
        if (!c || !c->mTile || !Game::IsPropertyType(c->mTile->mTileType)) continue;
        // The count includes the requested deed itself, as it is still among the decider's cards.
        // Hence the test for more than 1: a seat with two stations asked for one of them counts 2
        // and sets the flag.
        int subset = 0;
        for (const Card* own : decider.mOwnedCards) {
            if (own && own->mTile && SameSet(*own->mTile, *c->mTile)) ++subset;
        }
        mCtx.mDebugger.LogPlain("Subset Count: " + std::to_string(subset));
        if (subset > 1) hasGroupFlag = true;
        mCtx.mDebugger.LogPlain("Decider Card Value: " + std::to_string(Value(c, &Property::mMortgageValue)));
    }
    mCtx.mDebugger.LogPlain("Decider Card Value Total: " + std::to_string(given));
    // Each sum is what that side would receive, not what it owns. For a deed with mortgage value
    // 60 against 75 in cash, the initiator's is 60 and the decider's is 75.
    const int initiatorNetworth = given + deciderMoney;
    const int deciderNetworth = received + initiatorMoney;
    mCtx.mDebugger.LogPlain("Initiator Networth: " + std::to_string(initiatorNetworth));
    mCtx.mDebugger.LogPlain("Decider Networth: " + std::to_string(deciderNetworth));
    DecideDealMerit(initiatorNetworth, deciderNetworth, hasGroupFlag, decider.mMoney < 100,
                    {initiatorID, deciderID, deciderCards, initiatorCards, initiatorMoney, deciderMoney, std::move(OnJobComplete)});
}

// Grades an offer by who gains and by how much. Receiving 75 for 60 is a gain of about 22 percent:
// very good normally, but only good when a set would be broken. A limit belongs to the band above
// it, so exactly 10 percent is graded with 10 to 20.
AI::Deal AI::GradeDeal(int initiatorNetworth, int deciderNetworth, bool hasGroupFlag, bool beConsiderate) {
    const int G = initiatorNetworth;
    const int R = deciderNetworth;
    const float P = DealPercent(G, R);
    Deal deal = Deal::IsBadDeal;
    if (R > G) {
        if (P < 10) deal = hasGroupFlag ? Deal::IsBadDeal : Deal::IsOkayDeal;
        else if (P < 20) deal = hasGroupFlag ? Deal::IsOkayDeal : Deal::IsGoodDeal;
        else if (P < 30) deal = hasGroupFlag ? Deal::IsGoodDeal : Deal::IsVeryGoodDeal;
        else if (P < 40) deal = hasGroupFlag ? Deal::IsOkayDeal : Deal::IsVeryGoodDeal;
        else deal = Deal::IsVeryGoodDeal;
    } else {
        // An even swap lands here as well: at 0 percent it is okay without the group flag and bad
        // with it.
        deal = P < 10 && !hasGroupFlag ? Deal::IsOkayDeal : Deal::IsBadDeal;
    }
    return beConsiderate ? Considered(deal) : deal;
}

// The difference as a percentage of the mean, which is rounded down: 60 and 75 give a mean of 67
// and 15 * 100 / 67 = 22.4. The sign is lost, so GradeDeal has to compare the two sums itself.
float AI::DealPercent(int initiatorNetworth, int deciderNetworth) {
    const int G = initiatorNetworth;
    const int R = deciderNetworth;
    const int A = (G + R) / 2;
    // A of 0 only for an offer of nothing for nothing: no gain, no loss.
    return A > 0 ? static_cast<float>(R > G ? R - G : G - R) * 100.0f / static_cast<float>(A) : 0.0f;
}

// Moves one grade up and stops at the top. This needs Deal's values to be consecutive, from worst
// to best.
AI::Deal AI::Considered(Deal deal) {
    return deal == Deal::IsVeryGoodDeal ? deal : static_cast<Deal>(static_cast<int>(deal) + 1);
}

void AI::DecideDealMerit(int initiatorNetworth, int deciderNetworth, bool hasGroupFlag, bool beConsiderate, TradeAnswer answer) {
    mCtx.mDebugger.LogPlain("Percent: " + std::to_string(DealPercent(initiatorNetworth, deciderNetworth)));
    const Deal plain = GradeDeal(initiatorNetworth, deciderNetworth, hasGroupFlag, false);
    // Both grades are kept so that the log can tell when leniency changed the result; this must
    // match what GradeDeal does with beConsiderate.
    const Deal deal = beConsiderate ? Considered(plain) : plain;
    if (deal != plain) mCtx.mDebugger.LogPlain("AI wants to consider taking the deal.");
    if (IsDealFeasible(answer.mInitiator, answer.mDecider, deal)) {
        mCtx.mDebugger.LogPlain("AI Accepted Trade");
        Invoke("AcceptOffer", kStep, [this, answer = std::move(answer)] { AcceptOffer(answer); });
    } else {
        mCtx.mDebugger.LogPlain("AI Declined Trade");
        // The reason has to be set before the next line moves the answer into the delayed call.
        answer.mReason = DeclineReason(answer.mInitiator, answer.mDecider, initiatorNetworth, deciderNetworth, hasGroupFlag, beConsiderate);
        Invoke("DeclineOffer", kStep, [this, answer = std::move(answer)] { DeclineOffer(answer); });
    }
}

// What to say of a declined offer: the group it would break up when that alone turned it down, the
// initiator's want of cash when that did, or else that it was not worth it.
TradeDeclineReason AI::DeclineReason(int initiatorID, int deciderID, int initiatorNetworth, int deciderNetworth, bool hasGroupFlag,
                                     bool beConsiderate) {
    // Repeats the verdict of IsDealFeasible without its log lines. The two must change together,
    // or the reason given will not fit the decision.
    const auto feasible = [&](bool group) {
        const Deal deal = GradeDeal(initiatorNetworth, deciderNetworth, group, beConsiderate);
        if (deal == Deal::IsOkayDeal) return !mGame.GetPlayer(initiatorID).NeedsMoney() && mGame.GetPlayer(deciderID).mMoney < 100;
        return deal != Deal::IsBadDeal;
    };
    // Asks whether the same offer would pass with no set at stake. Getting 116 for 100 is a gain
    // of 14.8 percent: okay with the flag, good without. A decider holding 500 turns down the
    // first and would take the second, so the group is the reason.
    if (hasGroupFlag && feasible(false)) return TradeDeclineReason::KeepsGroup;
    if (GradeDeal(initiatorNetworth, deciderNetworth, hasGroupFlag, beConsiderate) == Deal::IsOkayDeal &&
        mGame.GetPlayer(initiatorID).NeedsMoney() && mGame.GetPlayer(deciderID).mMoney < 100) {
        return TradeDeclineReason::ShortOfCash;
    }
    return TradeDeclineReason::TooLittle;
}

bool AI::IsDealFeasible(int initiatorID, int deciderID, Deal currentDeal) {
    switch (currentDeal) {
    case Deal::IsBadDeal: mCtx.mDebugger.LogPlain("AI determined this is a bad deal"); return false;
    // An okay deal passes only if the initiator does not need money and the decider has less than
    // 100. In DecideOnTrade that same limit lifts the grade by one, so a poor decider may accept
    // what was graded bad.
    case Deal::IsOkayDeal:
        if (mGame.GetPlayer(initiatorID).NeedsMoney()) {
            mCtx.mDebugger.LogPlain("AI determined this is an okay deal. AI also recognizes initiator player needs money");
            return false;
        }
        if (mGame.GetPlayer(deciderID).mMoney < 100) {
            mCtx.mDebugger.LogPlain("AI determined this is an okay deal. AI recognizes it needs money for further rounds");
            return true;
        }
        mCtx.mDebugger.LogPlain("AI determined this is an okay deal");
        return false;
    case Deal::IsGoodDeal: mCtx.mDebugger.LogPlain("AI determined this is a good deal"); return true;
    case Deal::IsVeryGoodDeal: mCtx.mDebugger.LogPlain("AI determined this is a very good deal"); return true;
    }
    return false;
}

// The answer goes through the same operations as a person's accept and decline buttons.
void AI::AcceptOffer(const TradeAnswer& a) {
    // There is no StillMyTurn test here, since the answering seat is the decider and need not be
    // the active player.
    mCtx.mAudio.PlayButtonTap();
    mGame.AcceptTrade(a.mRequested, a.mSent, a.mInitiator, a.mOffered, a.mAsked, a.mDecider);
    // Comes last, so that the trade has been handed to the game before the job counts as done.
    if (a.mDone) a.mDone();
}

void AI::DeclineOffer(const TradeAnswer& a) {
    mCtx.mAudio.PlayButtonTap();
    mGame.DeclineTrade(a.mRequested, a.mOffered, a.mInitiator, a.mDecider, a.mReason);
    if (a.mDone) a.mDone();
}

void AI::OnPerformMove(Tile& tile) {
    // The delayed call reads this member and not the argument, so if another square is reported
    // during the wait, the later one is used.
    mCurrentTile = &tile;
    if (mAIPlayer && Level(mAIPlayer->mID) != ComputerLevel::Normal) {
        Invoke("PerformMove", kMoveDecision, [this] {
            if (mCurrentTile) LevelPerformMove(*mCurrentTile);
        });
        return;
    }
    Invoke("PerformMove", kMoveDecision, [this] { PerformMove(); });
}

void AI::PerformMove() {
    if (!StillMyTurn() || !mCurrentTile || !mCurrentTile->mCard) return;
    Tile& tile = *mCurrentTile;
    // The seat may have moved on, or the square found an owner, during the second's wait.
    if (tile.mTileOwner != Game::Owner::Banker || mAIPlayer->mPiece == nullptr || mAIPlayer->mPiece->GetTileID() != tile.GetID()) return;
    const int price = Value(tile.mCard, &Property::mBuyout);
    // The buying calls and AuctionSite take no square as an argument, so the current one must be
    // set before them.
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
        // Cash equal to the price is not enough: at a price of 200, a seat with 201 buys and one
        // with 200 sends the square to auction.
        mGame.AuctionSite();
    }
}

void AI::DecideOnPayOrDrawFortune() {
    // The seat that drew the card is the active one, whoever was served last.
    const Player& drawer = mGame.GetPlayer(mGame.GetActiveID());
    // Gives 0 to 9, so a seat with more than 10 in cash pays in 3 cases out of 10. The number is
    // drawn before the cash is looked at, which keeps the random sequence the same either way.
    const int d = r->Range(0, 10);
    if (drawer.mMoney > 10 && d < 3) {
        mGame.mCardManager->PayTreasuryFine();
    } else {
        mGame.mCardManager->DrawFortune();
    }
}

void AI::OnTurnComplete() {
    if (StillMyTurn() && mAIPlayer->mMoney < 0) {
        // In debt after the move: raise the money, then the turn completes as it would have.
        if (mAIPlayer->CanRepayDebt(-1)) {
            mRecoverTarget = std::abs(mAIPlayer->mMoney);
            Invoke("RecoverBeforeTurnEnds", kStep, [this] {
                // The callback completes the turn through the game; OnPreRollDecisionsComplete,
                // used for debt before the roll, would roll the dice again.
                if (StillMyTurn()) RecoverMoney([this] { mGame.OnTurnComplete(); });
            });
        } else {
            Invoke("DeclareBankruptcy", kStep, [this] { DeclareBankruptcy(); });
        }
        // Without this return EndTurn would be scheduled as well, and the turn could end while the
        // debt was still being cleared.
        return;
    }
    Invoke("EndTurn", kStep, [this] { EndTurn(); });
}

void AI::EndTurn() {
    // The turn may have passed on during the wait, and ending it then would cut short another
    // seat's turn.
    if (!StillMyTurn()) return;
    mGame.AIEndTurn(false);
}

} // namespace Quarn::Vexil::Tollaro
