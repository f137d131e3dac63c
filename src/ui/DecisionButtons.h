#pragma once
// The taps on the decision buttons of the windows over the board (and the done button): each
// acts only while a person can use it, and asks the rules for the decision it stands for.
namespace Quarn::Vexil::Tollaro {

class GameManager;

class DecisionButtons {
public:
    explicit DecisionButtons(GameManager& game);
};

} // namespace Quarn::Vexil::Tollaro
