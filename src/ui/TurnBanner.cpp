/*
 * Puts up a short notice for the active seat and takes it down again by itself. Show() writes the
 * text and colour and starts Animate(); a covered Show() only sets mWaiting, and OnUncovered()
 * then runs the postponed Show(). Each Show() goes through Stop() first, so two animations do not
 * fight over the banner's scale.
 */
#include "ui/TurnBanner.h"

#include "platform/ui/Tween.h"
#include "rules/GameManager.h"
#include "rules/Player.h"

namespace Quarn::Vexil::Tollaro {

using platform::ui::Object;

TurnBanner::TurnBanner(SceneContext& ctx, GameManager& game) : Behaviour(ctx.mLoop), mGame(game) {
    mBanner = Object::Find(ctx.mKit, "BoardPage/TurnBanner");
    mLabel = Object::Find(ctx.mKit, "BoardPage/TurnBanner/Label");
    mChip = Object::Find(ctx.mKit, "BoardPage/TurnBanner/Chip");
    mBanner.SetActive(false);
}

std::string TurnBanner::Text(const GameManager& game) {
    if (!game.IsLocalMultiplayer() && game.IsLocalPlayerTurn()) return "Your turn";
    const std::string& name = game.GetPlayer(game.GetActiveID()).mName;
    return (name.empty() ? std::string("Guest") : name) + "'s turn";
}

void TurnBanner::Show(bool covered) {
    Stop();
    mWaiting = covered;
    if (covered) {
        mBanner.SetActive(false);
        return;
    }
    mLabel.SetPlainText(Text(mGame));
    mChip.SetColor(mGame.GetPlayer(mGame.GetActiveID()).mColor);
    mBanner.SetActive(true);
    StartRoutine("AnimateBanner", Animate());
}

void TurnBanner::OnUncovered() {
    // Show() reads the active seat again, so the banner names whoever is active now, not when it
    // was covered.
    if (mWaiting) Show();
}

void TurnBanner::Hide() {
    mWaiting = false;
    Stop();
    mBanner.SetActive(false);
}

void TurnBanner::Stop() {
    StopRoutine("AnimateBanner");
    // The tween has its own handle on the loop; stopping the routine alone would leave it scaling
    // the banner.
    if (mTween) Loop().StopTween(mTween);
    mTween = 0;
}

platform::Routine TurnBanner::Animate() {
    platform::ui::Transform banner = mBanner;
    banner.SetLocalScale({0.6f, 0.6f, 1});
    mTween = platform::ui::TweenScale(Loop(), this, banner, {1, 1, 1}, kPopSeconds);
    // Counted from the start of the pop: 0.15 + 1.4 = 1.55 seconds, then 0.15 to fold, 1.7 in all.
    co_await platform::WaitSeconds{kPopSeconds + kShownSeconds};
    mTween = platform::ui::TweenScale(Loop(), this, banner, {0.6f, 0, 1}, kPopSeconds);
    co_await platform::WaitSeconds{kPopSeconds};
    mBanner.SetActive(false);
}

} // namespace Quarn::Vexil::Tollaro
