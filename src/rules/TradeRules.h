#pragma once
// Trading: composing, offering, answering and settling received mortgaged deeds. A match has at most one offer waiting for its answer.
#include "rules/RuleArea.h"

namespace Quarn::Vexil::Tollaro {

class TradeRules : public RuleArea {
public:
    using RuleArea::RuleArea;

    void OnCancelTrade();
    std::string TradeWaitReason() const;
    void RefreshTradeButton();
    void OnOfferTrade();
    void InvalidTrade();
    void OfferTrade(int initiatorID, const std::vector<Card*>& deciderCards, int initiatorMoney, int deciderID, const std::vector<Card*>& initiatorCards, int deciderMoney);
    std::string OfferFault(int initiatorID, const std::vector<Card*>& incoming, int initiatorMoney, int deciderID, const std::vector<Card*>& outgoing, int deciderMoney) const;
    // Opens an offer after checking it against the match (seats, amounts, whose deeds, and no
    // other trade open); false, with a log line, when it cannot be made.
    bool OpenTradeOffer(int initiatorID, const std::vector<Card*>& incoming, int initiatorMoney, int deciderID, const std::vector<Card*>& outgoing, int deciderMoney);
    std::optional<GameManager::TradeOffer> OpenOffer() const;
    bool AnswersOpenOffer(const std::vector<Card*>& incoming, int initiatorID, const std::vector<Card*>& outgoing, int deciderID) const;
    // The open offer ends: its marks cleared, both trade windows closed.
    void CloseTradeOffer();
    void OnPutCardsInTrade(const std::vector<Card*>& incomingCardList, const std::vector<Card*>& outgoingCardList, JobQueueComplete OnJobComplete);
    void AcceptTrade(const std::vector<Card*>& incoming, int initiatorTransferAmount, int initiatorID, const std::vector<Card*>& outgoing, int deciderTransferAmount, int deciderID);
    // A trade that ends without changing hands: its deeds playable again, its seats out of it.
    void ReleaseTrade(const std::vector<Card*>& incoming, const std::vector<Card*>& outgoing, int initiatorID, int deciderID);
    // The seat's own offer is over: a computer initiator goes on with its turn.
    void OnComputerTradeOver(int initiatorID);
    // Why a decline was made, in words for the log and the banner; empty when none was given.
    static std::string DeclineReasonText(TradeDeclineReason reason, const std::string& initiator);
    void DeclineTrade(const std::vector<Card*>& incoming, const std::vector<Card*>& outgoing, int initiatorID, int deciderID, TradeDeclineReason reason);
    static int GetRedeemValue(const std::vector<Card*>& cards);
    static int GetMortgagedValue(const std::vector<Card*>& cards);
    // A seat's received mortgaged deeds wait for it to settle them; and the settlement is over.
    void BeginSettlement(int seat, const std::vector<Card*>& cards);
    void EndSettlement();
    void SettlementPaid(int ID, JobQueueComplete OnJobComplete);
    bool SettlesPending(int ID, const std::vector<Card*>& cards) const;
    // A seat leaves the match: the offer it is part of ends and its settlements lapse.
    void DropTradesOf(int ID);
    void OnTradedMortgagedTiles(const std::vector<Card*>& cards);
    void OnTradedMortgagedInLocalMultiplayer();
    void RedeemAllMortgagedSites();
    void KeepSitesMortgaged();
    void AIKeepSitesMortgaged(int id);
    void OnAIKeepSitesMortgaged(int id);
private:
    // The executing operations of this area's calls: Dispatch plays them, after its checks;
    // RulesProbe reaches them for tests of one step on its own.
    friend class GameManager;
    friend class RulesProbe;
    void OnLoadTrade(int initiatorID, const CardList& deciderCards, int initiatorMoney, int deciderID, const CardList& initiatorCards, int deciderMoney, JobQueueComplete OnJobComplete);
    void OnAcceptTrade(const std::vector<Card*>& incoming, int initiatorTransferAmount, int initiatorID, const std::vector<Card*>& outgoing, int deciderTransferAmount, int deciderID, JobQueueComplete OnJobComplete);
    void OnDeclineTrade(const std::vector<Card*>& incoming, const std::vector<Card*>& outgoing, int initiatorID, int deciderID, JobQueueComplete OnJobComplete, TradeDeclineReason reason);
    void OnRedeemAllMortgagedSites(int ID, int cost, const std::vector<Card*>& cards, JobQueueComplete OnJobComplete);
    void OnKeepSitesMortgaged(int ID, int cost, const std::vector<Card*>& cards, JobQueueComplete OnJobComplete);
};

} // namespace Quarn::Vexil::Tollaro
