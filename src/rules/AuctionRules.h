#pragma once
// Auctions of a square its lander declined: opening, bids, folds, the win and the closing purchase.
#include "rules/RuleArea.h"

namespace Quarn::Vexil::Tollaro {

class AuctionRules : public RuleArea {
public:
    using RuleArea::RuleArea;

    void AuctionSite();
    void OnAuctionSite(int tileID, int ID, JobQueueComplete OnJobComplete);
    void Bid();
    void AIBid(int id, int money);
    void OnBid(int money, int ID, JobQueueComplete OnJobComplete);
    void Fold();
    void AIFold(int id);
    void OnFold(int ID, JobQueueComplete OnJobComplete);
    void AuctionWon(int money, int ID);
    void OnAuctionWon(int money, int ID, JobQueueComplete OnJobComplete);
    void OnAuctionClosed(JobQueueComplete OnJobComplete, int ID, int money);
    void AuctionCancelled();
    void ReflectAuctionTimeChanges(double currentTime, double fullTime);
    void HandleBidTimeOuts();
    int GetHighestMoney(int id) const;
    void HandleLocalPlayerInAuction();
};

} // namespace Quarn::Vexil::Tollaro
