/*
 * Counts down the turn, or the current auction bid in its place, and reports the remaining time to
 * the GameManager on every frame while started.
 */
#include "rules/TimeController.h"

#include "rules/GameManager.h"

namespace Quarn::Vexil::Tollaro {

TimeController::TimeController(SceneContext& ctx, GameManager& game) : Behaviour(ctx.mLoop), mGame(game) {}

TimeController::~TimeController() = default;

void TimeController::StartRound() {
    mTimeCurrentRound = mTimeEachRound;
    mIsAuctionMode = false;
    mStartTime = true;
    // Only a running countdown asks for frames, so an idle screen costs nothing.
    if (!mUpdate) mUpdate = Loop().AddUpdate(this, [this](double dt) { Update(dt); });
}

void TimeController::StopTimer() {
    mStartTime = false;
    if (mUpdate) {
        Loop().RemoveUpdate(mUpdate);
        mUpdate = 0;
    }
}

void TimeController::StartAuctionRound() {
    mTimeCurrentBidSession = mTimeEachBidSession;
    mIsAuctionMode = true;
}

void TimeController::OnAuctionComplete() { mIsAuctionMode = false; }

void TimeController::Update(double dt) {
    if (!mStartTime) return;
    if (mIsAuctionMode) {
        // The turn's time stands still during an auction: with 12 seconds left at its start, 12
        // are left after OnAuctionComplete.
        mTimeCurrentBidSession -= dt;
        mGame.ReflectAuctionTimeChanges(mTimeCurrentBidSession, mTimeEachBidSession);
        return;
    }
    mTimeCurrentRound -= dt;
    mGame.ReflectRoundTimeChanges(mTimeCurrentRound, mTimeEachRound);
    // This repeats each frame below zero until StartRound or StopTimer is called.
    if (mTimeCurrentRound < 0) mGame.OnRoundTimeExpired();
}

} // namespace Quarn::Vexil::Tollaro
