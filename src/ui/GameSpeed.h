#pragma once
// How quickly computer seats play a single-player match: while one has its turn the game clock
// runs at the chosen speed, so every wait and animation of that turn is shorter, and at instant
// their pieces go straight from square to square. The steps themselves, their order and every
// draw stay as at normal speed. Online matches (and single-player ones presented as online)
// always run at normal speed.
#include "services/PlaySettings.h"
#include "services/SceneContext.h"

namespace Quarn::Vexil::Tollaro {

class GameManager;
class MovementManager;

class GameSpeed {
public:
    GameSpeed(SceneContext& ctx, GameManager& game, MovementManager& movement);
    // The clock goes back to normal speed with the scene.
    ~GameSpeed();
    GameSpeed(const GameSpeed&) = delete;
    GameSpeed& operator=(const GameSpeed&) = delete;

    // Sets the clock for the turn that runs now (at every turn start, at the end of the match,
    // and when the setting changes).
    void Apply();

private:
    SceneContext& mCtx;
    GameManager& mGame;
    MovementManager& mMovement;
    // The clock is only touched once a faster speed has been used, so normal play leaves it
    // exactly as it was.
    bool mScaled = false;
};

} // namespace Quarn::Vexil::Tollaro
