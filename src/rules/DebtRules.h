#pragma once
// Debt and bankruptcy: a seat below zero repays or gives up, a seat leaves the match, and the match ends.
#include "rules/RuleArea.h"

namespace Quarn::Vexil::Tollaro {

class DebtRules : public RuleArea {
public:
    using RuleArea::RuleArea;

    void CloseOtherWindows();
    void OweBankActivity();
    // Money below zero holds the active person's turn where it stands (no roll, no Done) until
    // the money is raised or the seat gives up. True when it holds.
    bool DebtHoldsTurn();
    // After seat `ID` settled received mortgaged deeds.
    void SettlementDebtCheck(int ID);
    void RepayDebt();
    void DeclareBankruptcy();
    void AIDeclareBankruptcy();
    bool IsOnlyPlayerIngame() const;
    int GetOnlyPlayerIngame() const;
    void OnEndGame(bool causeOfDC);
    void OnWonGame();
    void CallEndScreen();
    void DisconnectFromGame();
    void PaidOffDebts(int ID);
private:
    // The executing operations of this area's calls: Dispatch plays them, after its checks;
    // RulesProbe reaches them for tests of one step on its own.
    friend class GameManager;
    friend class RulesProbe;
    void OnRepayDebt(int ID, JobQueueComplete OnJobComplete);
    // causeOfDC: the seat was kicked for idling or its device left.
    void OnDeclareBankruptcy(int ID, bool causeOfDC, JobQueueComplete OnJobComplete);
};

} // namespace Quarn::Vexil::Tollaro
