#pragma once
// What the rules show on the seat tabs and the dice panel: names, money, the turn, the match's
// end. The board page implements it; the rules never see its elements.
#include <string>

namespace Quarn::Vexil::Tollaro {

class SeatTabs {
public:
    virtual ~SeatTabs() = default;

    virtual void StartGame() = 0;
    virtual void ToggleDice(bool flag) = 0;
    virtual bool IsRollUsable() const = 0;
    virtual void ShowSalaryVFX() = 0;
    virtual void ShowTradeAcceptedVFX() = 0;
    virtual void ShowTradeDeclinedVFX() = 0;
    virtual void SetPlayerName(int id, const std::string& name, const std::string& picture) = 0;
    virtual void SetMoneyStats(int id, int oldmoney, int newmoney, bool overrideFlag, bool overrideAnimateFlag) = 0;
    virtual void ReflectTurnIndicatorChanges(int index, int count) = 0;
    virtual void SetTurnFill(int id, float fill) = 0;
    virtual void OnEarningMoney(int id) = 0;
    virtual void OnSpendingMoney(int id) = 0;
    virtual void OnBankrupt(int id, const std::string& cause) = 0;
    virtual void SetTradeButtonUsable(bool usable) = 0;
    virtual void OnGameEnded(bool isAWin, bool causeOfDC) = 0;
    virtual void ShowSavedBadge() = 0;
};

} // namespace Quarn::Vexil::Tollaro
