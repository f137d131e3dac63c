#pragma once
// Auctions of a square its lander declined: opening, bids, folds, the win and the closing purchase.
#include "rules/RuleArea.h"

namespace Quarn::Vexil::Tollaro {

class AuctionRules : public RuleArea {
public:
    using RuleArea::RuleArea;

    void AuctionSite();
    void Bid();
    void AIBid(int id, int money);
    void Fold();
    void AIFold(int id);
    void AuctionWon(int money, int ID);
    void OnAuctionClosed(JobQueueComplete OnJobComplete, int ID, int money);
    void AuctionCancelled();
    void ReflectAuctionTimeChanges(double currentTime, double fullTime);
    void HandleBidTimeOuts();
    int GetHighestMoney(int id) const;
    void HandleLocalPlayerInAuction();
private:
    // The executing operations of this area's calls: Dispatch plays them, after its checks;
    // RulesProbe reaches them for tests of one step on its own.
    friend class GameManager;
    friend class RulesProbe;
    friend class DebtRules;
    void OnAuctionSite(int tileID, int ID, JobQueueComplete OnJobComplete);
    void OnBid(int money, int ID, JobQueueComplete OnJobComplete);
    void OnFold(int ID, JobQueueComplete OnJobComplete);
    void OnAuctionWon(int money, int ID, JobQueueComplete OnJobComplete);
};

} // namespace Quarn::Vexil::Tollaro
