/*
 * Works out the clock scale and the hop animation afresh on each Apply, from whose turn it is and
 * the stored speed; the destructor puts both back, so the movement manager must outlive this
 * object.
 */
#include "ui/GameSpeed.h"

#include "rules/GameManager.h"
#include "rules/MovementManager.h"
#include "rules/Player.h"

namespace Quarn::Vexil::Tollaro {

GameSpeed::GameSpeed(SceneContext& ctx, GameManager& game, MovementManager& movement)
    : mCtx(ctx), mGame(game), mMovement(movement) {}

GameSpeed::~GameSpeed() {
    if (mScaled) mCtx.mLoop.SetTimeScale(1);
    mMovement.mAnimateHops = true;
}

void GameSpeed::Apply() {
    const bool computerTurn =
        mGame.IsInGame() && mGame.IsSingleplayer() && !mGame.IsFakeMultiplayer && mGame.GetActivePlayer().IsAI();
    const PlaySettings::Speed speed = computerTurn ? PlaySettings(mCtx.mPrefs).GetSpeed() : PlaySettings::Speed::Normal;
    mMovement.mAnimateHops = speed != PlaySettings::Speed::Instant;
    const double scale = PlaySettings::TimeScale(speed);
    // After a fast turn mScaled is true, so a scale of 1 still gets past this line and resets the
    // clock.
    if (scale == 1 && !mScaled) return;
    mCtx.mLoop.SetTimeScale(scale);
    mScaled = scale != 1;
}

} // namespace Quarn::Vexil::Tollaro
