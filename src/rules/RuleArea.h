#pragma once
// One area of the rules over the match store. The match controller owns one of each and hands
// it the calls of its kind; an area reaches the rest of the match through it.
#include "rules/GameManager.h"

namespace Quarn::Vexil::Tollaro {

class RuleArea {
public:
    explicit RuleArea(GameManager& game) : mGame(game), mMatch(game.mMatch), mCtx(game.Context()) {}
    RuleArea(const RuleArea&) = delete;
    RuleArea& operator=(const RuleArea&) = delete;

protected:
    using Booking = GameManager::Booking;
    using MoneyReason = GameManager::MoneyReason;
    using TradeOffer = GameManager::TradeOffer;

    GameManager& mGame;
    MatchState& mMatch;
    SceneContext& mCtx;
};

} // namespace Quarn::Vexil::Tollaro
