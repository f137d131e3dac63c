#pragma once
// The computer opponent's turn policy: what a computer seat does at the start of its turn, after
// its move, on the pay-or-draw-a-fortune card and at the end of its turn. It acts through the same
// operations a person's buttons use, spaced out by delays so people can follow it.
#include "match/GameAction.h"
#include "platform/FrameLoop.h"
#include "platform/Random.h"
#include "rules/ComputerPolicy.h"
#include "rules/Delegates.h"
#include "services/SceneContext.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

    // Levels, per seat: every seat Normal until set-up says otherwise.
    void SetLevel(int seat, ComputerLevel level);
    ComputerLevel Level(int seat) const;
    std::optional<int> LevelBid(int seat, int ask, int highest) override;
    // Wall-clock milliseconds of each look-ahead decision a Hard seat made.
    const std::vector<double>& ThinkTimes() const { return mThinkMs; }

    // The Hard seat's choices, each by the look-ahead from the match as it stands (public for
    // tests, which set a position and ask). -1 / false where there is nothing to choose.
    bool HardBuys(int seat, int square);
    int HardBuildSquare(int seat);          // the square to build on next, or -1 for none
    bool HardAccepts(int initiatorID, const std::vector<Card*>& deciderCards, int initiatorMoney, int deciderID,
                     const std::vector<Card*>& initiatorCards, int deciderMoney);
    int HardBidCeiling(int seat, int square, int ask); // the most worth paying, 0: nothing
    // An Easy seat's choices: plainly short of Normal's.
    bool EasyBuys(int seat, int square) const;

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
        TradeDeclineReason mReason = TradeDeclineReason::TooLittle; // said when it declines
    };
    TradeDeclineReason DeclineReason(int initiatorID, int deciderID, int initiatorNetworth, int deciderNetworth, bool hasGroupFlag,
                                     bool beConsiderate);
    void DecideDealMerit(int initiatorNetworth, int deciderNetworth, bool hasGroupFlag, bool beConsiderate, TradeAnswer answer);
    void AcceptOffer(const TradeAnswer& answer);
    void DeclineOffer(const TradeAnswer& answer);
    // The gap between the two sides in percent of their mean; 0 when both are worth nothing.
    static float DealPercent(int initiatorNetworth, int deciderNetworth);
    // A considerate seat rates an offer one grade better, up to the best grade.
    static Deal Considered(Deal deal);

    // The level-dependent steps (Levels.cpp); Normal seats never reach them.
    void LevelPerformMove(Tile& tile);
    void LevelBuild();
    void HardOfferTrade();
    bool LevelDecideOnTrade(int initiatorID, const std::vector<Card*>& deciderCards, int initiatorMoney, int deciderID,
                            const std::vector<Card*>& initiatorCards, int deciderMoney, JobQueueComplete& OnJobComplete);
    // Whether the decider at its level takes the offer (Normal's grading for Normal seats).
    bool PredictAccept(int initiatorID, const std::vector<Card*>& deciderCards, int initiatorMoney, int deciderID,
                       const std::vector<Card*>& initiatorCards, int deciderMoney, bool nested);
    bool HardAcceptsUntimed(int initiatorID, const std::vector<Card*>& deciderCards, int initiatorMoney, int deciderID,
                            const std::vector<Card*>& initiatorCards, int deciderMoney);
    std::uint64_t LookSeed() const;

    std::vector<double> mThinkMs;
    int mBuildsThisTurn = 0;
    // The ceiling of the Hard seat in the auction under way: (square, seat) it was worked out for.
    int mCeilingSquare = -1, mCeilingSeat = -1, mCeiling = 0, mCeilingTurn = -1;

    SceneContext& mCtx;
    Player* mAIPlayer = nullptr;
    Tile* mCurrentTile = nullptr;
    std::unique_ptr<platform::Random> r;
    int mRecoverTarget = 0;
};

} // namespace Quarn::Vexil::Tollaro
