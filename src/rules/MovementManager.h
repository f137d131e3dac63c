#pragma once
// Moves a piece square by square, paying the salary when a forward move steps onto Go.
#include "platform/FrameLoop.h"
#include "rules/Delegates.h"
#include "services/SceneContext.h"

#include <cstdint>
#include <vector>

namespace Quarn::Vexil::Tollaro {

class GameManager;
class Piece;

class MovementManager : public platform::Behaviour {
public:
    MovementManager(SceneContext& ctx, GameManager& game);

    static constexpr double mAnimationTimer = 0.3; // one step of a normal move
    static constexpr double mGoToJailTimer = 0.1;  // one step of a jump ordered by jail or a card
    static constexpr int kSalary = 200;

    void Move(Piece& piece, int destinationID, bool isForward, JobQueueComplete OnJobComplete);
    void MoveTo(Piece& piece, int currentID, int destinationID, JobQueueComplete OnJobComplete);
    void MoveBackTo(Piece& piece, int currentID, int destinationID, JobQueueComplete OnJobComplete);

    bool IsMoving() const { return mMoving; }
    // Off, each step puts the piece straight onto its square: no lift, no growth, no sound. The
    // steps, their waits and the salary stay as they are.
    bool mAnimateHops = true;

private:
    platform::Routine Forward(Piece& piece, int currentID, int destinationID, JobQueueComplete done);
    platform::Routine Backward(Piece& piece, int currentID, int destinationID, JobQueueComplete done);
    void Jump(Piece& piece, int tileID, double stepTime);
    void Lift(Piece& piece);
    void Finish(Piece& piece, JobQueueComplete done);
    void StopJump();

    SceneContext& mCtx;
    GameManager& mGame;
    bool mMoving = false;
    std::vector<std::uint64_t> mJumpTweens;
};

} // namespace Quarn::Vexil::Tollaro
