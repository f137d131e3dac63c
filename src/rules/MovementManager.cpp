/*
 * Walks a piece from square to square in a coroutine, one wait per step. The piece is first lifted
 * to the board's piece layer; each step then records the new tile, starts a hop and waits out its
 * time. After the last step the piece is settled and the completion callback goes to the game.
 * Both directions share the moving flag and the list of hop tweens, so the code serves one moving
 * piece at a time, and that piece must outlive the routine, which holds it by reference.
 */
#include "rules/MovementManager.h"

#include "platform/ui/Tween.h"
#include "rules/Board.h"
#include "rules/GameManager.h"
#include "rules/Piece.h"
#include "rules/SeatTabs.h"
#include "services/AudioManager.h"

namespace Quarn::Vexil::Tollaro {

using platform::ui::Vec3;

MovementManager::MovementManager(SceneContext& ctx, GameManager& game) : Behaviour(ctx.mLoop), mCtx(ctx), mGame(game) {}

void MovementManager::Move(Piece& piece, int destinationID, bool isForward, JobQueueComplete OnJobComplete) {
    if (isForward) {
        MoveTo(piece, piece.GetTileID(), destinationID, std::move(OnJobComplete));
    } else {
        MoveBackTo(piece, piece.GetTileID(), destinationID, std::move(OnJobComplete));
    }
}

void MovementManager::Lift(Piece& piece) {
    if (mGame.IsLocalPlayerTurn()) mGame.mBoard->TogglePlayerOptionButtons(false);
    piece.pieceTrans.SetParent(mGame.mBoard->PieceLayer(), true);
}

void MovementManager::MoveTo(Piece& piece, int currentID, int destinationID, JobQueueComplete OnJobComplete) {
    Lift(piece);
    mMoving = true;
    StartRoutine("Move", Forward(piece, currentID, destinationID, std::move(OnJobComplete)));
}

void MovementManager::MoveBackTo(Piece& piece, int currentID, int destinationID, JobQueueComplete OnJobComplete) {
    Lift(piece);
    mMoving = true;
    StartRoutine("Move", Backward(piece, currentID, destinationID, std::move(OnJobComplete)));
}

platform::Routine MovementManager::Forward(Piece& piece, int currentID, int destinationID, JobQueueComplete done) {
    const int N = mGame.mBoard->NumberOfTiles();
    // With 40 tiles, a move from 38 to 42 gets destination 2 and steps on 39, 0, 1 and 2.
    if (destinationID >= N) destinationID -= N;
    int i = currentID + 1;
    while (true) {
        // Tested before the wrap: a move ending on tile N - 1 stops with i == N and earns no
        // salary. Equal start and destination end here at once, without a step.
        if (i == destinationID + 1) break;
        if (i == N) {
            i = 0;
            const int active = mGame.GetActiveID();
            if (mGame.mIsLocalPlayerMove && mGame.mUIManager) mGame.mUIManager->ShowSalaryVFX();
            mGame.CreditMoney(active, kSalary, {GameManager::MoneyReason::Salary});
            mGame.LogEvent(Game::LogType::Salary, active, "", kSalary);
        }
        // Read anew for each step, so a change of mFastForward during a move takes effect from the
        // next square.
        const double step = mGame.mFastForward ? mGoToJailTimer : mAnimationTimer;
        piece.SetTileID(i);
        Jump(piece, i, step);
        co_await platform::WaitSeconds{step};
        ++i;
    }
    Finish(piece, std::move(done));
}

platform::Routine MovementManager::Backward(Piece& piece, int currentID, int destinationID, JobQueueComplete done) {
    const int N = mGame.mBoard->NumberOfTiles();
    if (destinationID < 0) destinationID += N;
    int counter = currentID;
    while (counter != destinationID) {
        // Stepping back from 0 lands on N - 1 and, unlike the forward wrap, pays no salary.
        const int next = counter == 0 ? N - 1 : counter - 1;
        const double step = mGame.mFastForward ? mGoToJailTimer : mAnimationTimer;
        piece.SetTileID(next);
        Jump(piece, next, step);
        co_await platform::WaitSeconds{step};
        counter = next;
    }
    Finish(piece, std::move(done));
}

void MovementManager::Jump(Piece& piece, int tileID, double stepTime) {
    StopJump();
    const bool fast = mGame.mFastForward;
    const double half = stepTime / 2;
    const Vec3 target = mGame.mBoard->PieceArea(tileID, false).Position();
    if (!mAnimateHops) {
        piece.pieceTrans.SetPosition(target);
        return;
    }
    const Vec3 from = piece.pieceTrans.Position();
    const Vec3 lift = fast ? Vec3{0, 0, 0} : Vec3{0, 0.2f, 0};
    const Vec3 mid = (from + target) * 0.5f + lift;
    platform::ui::Transform t = piece.pieceTrans;
    if (!fast) mJumpTweens.push_back(platform::ui::TweenScale(Loop(), this, t, {1.5f, 1.5f, 1.5f}, half));
    // The second half starts when the first completes, and its tweens join mJumpTweens so StopJump
    // can cut them too. A normal step of 0.3 s spends 0.15 s rising and 0.15 s landing.
    mJumpTweens.push_back(platform::ui::TweenPosition(Loop(), this, t, mid, half, [this, t, target, half, fast] {
        if (!fast) {
            mCtx.mAudio.PlayPawnMovement();
            mJumpTweens.push_back(platform::ui::TweenScale(Loop(), this, t, {1, 1, 1}, half));
        }
        mJumpTweens.push_back(platform::ui::TweenPosition(Loop(), this, t, target, half));
    }));
}

void MovementManager::StopJump() {
    // A hop still in the air is cut short: the next hop, or the square, takes the piece from there.
    for (auto id : mJumpTweens) Loop().StopTween(id);
    mJumpTweens.clear();
}

void MovementManager::Finish(Piece& piece, JobQueueComplete done) {
    // Cleared before OnMovementComplete, so a further move begun from there is not marked as
    // finished afterwards.
    mMoving = false;
    StopJump();
    // A hop cut short can leave the piece enlarged, so its scale is put back directly.
    piece.pieceTrans.SetLocalScale({1, 1, 1});
    mGame.OnMovementComplete(piece, false, std::move(done));
}

} // namespace Quarn::Vexil::Tollaro
