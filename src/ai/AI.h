#pragma once
// The computer opponent's turn policy: what a computer seat does at the start of its turn, after
// its move, on the pay-or-draw-a-fortune card and at the end of its turn. It acts through the same
// operations a person's buttons use, spaced out by delays so people can follow it.
#include "platform/FrameLoop.h"
#include "platform/Random.h"
#include "rules/ComputerPolicy.h"
#include "rules/Delegates.h"
#include "services/SceneContext.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Quarn::Vexil::Tollaro {

class Card;
class GameManager;
class Player;
struct Property;
class Tile;

class AI : public platform::Behaviour, public ComputerPolicy {
public:
    AI(SceneContext& ctx, GameManager& game);

    GameManager& mGame;

    void OnCurrentTurn(Player& player) override;
    void OnPerformMove(Tile& tile) override;
    void DecideOnPayOrDrawFortune() override;
    void OnTurnComplete() override;
    void OnTradeStatusComplete() override;
    void OnTradedMortgagedProperty(int id) override;

    enum class Deal : std::int32_t { IsBadDeal = 0, IsOkayDeal = 1, IsGoodDeal = 2, IsVeryGoodDeal = 3 };

    // An offer addressed to a computer seat: valued at once, answered two seconds later.
    void DecideOnTrade(int initiatorID, const std::vector<Card*>& deciderCards, int initiatorMoney, int deciderID,
                       const std::vector<Card*>& initiatorCards, int deciderMoney, JobQueueComplete OnJobComplete);
    void DecideOnTrade(int initiatorID, const std::vector<Card*>& incoming, int initiatorMoney, int deciderID,
                       const std::vector<Card*>& outgoing, int deciderMoney) override {
        DecideOnTrade(initiatorID, incoming, initiatorMoney, deciderID, outgoing, deciderMoney, {});
    }
    // The grade of an offer: what the computer gives against what it gets.
    static Deal GradeDeal(int initiatorNetworth, int deciderNetworth, bool hasGroupFlag, bool beConsiderate);
    bool IsDealFeasible(int initiatorID, int deciderID, Deal currentDeal);

    // The seat's own trade offer; it goes on to the roll when done. Defaults to OfferTrade.
    std::function<void()> mOfferTrade;

private:
    void AIDecisionMaking();
    void HandleInDebt();
    void HandleInJail(DecisionComplete OnDecisionComplete);
    void HandleExcessFunds();
    void AIRedeemProperty();
    void AIBuildHouse();
    void OnPreRollDecisionsComplete();
    void OnRollDice();
    void PerformMove();
    void EndTurn();
    void DeclareBankruptcy();
    void RecoverTotalMoney();
    void RecoverMoney(DecisionComplete OnDecisionComplete);
    bool RecoverMoneyBySellingHotels();
    bool RecoverMoneyBySellingHouses();
    // Sells on the fullest square, and of those the one whose building is worth most by the given
    // price, among the squares with a hotel or, without hotels, those with houses, that the rules
    // let it sell from. False when nothing was sold.
    bool RecoverMoneyBySellingBuildings(bool hotels, int Property::*price);
    bool RecoverMoneyByMortgage();
    void RecoveredAmount(DecisionComplete OnDecisionComplete);
    platform::Routine RecoverMoneyRoutine(DecisionComplete OnDecisionComplete);
    // Delayed steps act only while it is still this computer seat's turn of a running match.
    bool StillMyTurn() const;
    std::vector<Card*> CompleteGroupBuildCandidates() const;
    void AIOfferTrade();
    void OfferTrade(DecisionComplete OnDecisionComplete);
    void HasFundsForTrade(Card& card);
    // An offer as it was put to the computer, with the completion of its decision: each scheduled
    // answer carries its own, so no later offer can change what is answered.
    struct TradeAnswer {
        int mInitiator = -1;
        int mDecider = -1;
        std::vector<Card*> mRequested;
        std::vector<Card*> mOffered;
        int mSent = 0;
        int mAsked = 0;
        JobQueueComplete mDone;
    };
    void DecideDealMerit(int initiatorNetworth, int deciderNetworth, bool hasGroupFlag, bool beConsiderate, TradeAnswer answer);
    void AcceptOffer(const TradeAnswer& answer);
    void DeclineOffer(const TradeAnswer& answer);
    // The gap between the two sides in percent of their mean; 0 when both are worth nothing.
    static float DealPercent(int initiatorNetworth, int deciderNetworth);
    // A considerate seat rates an offer one grade better, up to the best grade.
    static Deal Considered(Deal deal);

    SceneContext& mCtx;
    Player* mAIPlayer = nullptr;
    Tile* mCurrentTile = nullptr;
    std::unique_ptr<platform::Random> r;
    int mRecoverTarget = 0;
};

} // namespace Quarn::Vexil::Tollaro
