#pragma once
// What the strip of a build, sell, mortgage or redeem mode tells the person: how to use the mode
// while some square is marked, and why none is when nothing qualifies.
#include "rules/Game.h"

#include <string>

namespace Quarn::Vexil::Tollaro {

class Board;
class Player;

class ModeHint {
public:
    static std::string Text(Game::IngameMode mode, bool anyMarked, const Player& seat, const Board& board);

private:
    static std::string WhyNothingToBuild(const Player& seat, const Board& board);
    static std::string WhyNothingToMortgage(const Player& seat);
};

} // namespace Quarn::Vexil::Tollaro
