#pragma once
// Jail: going there, and leaving by the fine, a pass card or a double.
#include "rules/RuleArea.h"

namespace Quarn::Vexil::Tollaro {

class JailRules : public RuleArea {
public:
    using RuleArea::RuleArea;

    void GoToJail(Game::LogType log, JobQueueComplete OnJobComplete);
    void InJailActivity();
    void PayJail100Fine();
    void UseJailFreeCard();
    // The in-jail window's roll button: the window closes and the dice roll.
    void RollForDouble();
    void LeaveJail(int ID, Board::NotificationType notification);
private:
    // The executing operations of this area's calls: Dispatch plays them, after its checks;
    // RulesProbe reaches them for tests of one step on its own.
    friend class GameManager;
    friend class RulesProbe;
    void OnPayJail100Fine(int ID, JobQueueComplete OnJobComplete);
    void OnUseJailFreeCard(int ID, JobQueueComplete OnJobComplete);
};

} // namespace Quarn::Vexil::Tollaro
