/*
 * Raises a cover over the board that names the next seat, and takes it down on a tap. OnHandOver
 * fills and shows it; the button leads to Dismiss, which hides it and reports through
 * mOnDismissed, while Hide alone reports nothing.
 */
#include "ui/PassScreen.h"

#include "rules/GameManager.h"
#include "rules/Player.h"
#include "services/AudioManager.h"
#include "services/PlaySettings.h"

namespace Quarn::Vexil::Tollaro {

using platform::ui::Object;

PassScreen::PassScreen(SceneContext& ctx, GameManager& game) : mCtx(ctx), mGame(game) {
    mScreen = Object::Find(ctx.mKit, "BoardPage/PassScreen");
    mNameLabel = Object::Find(ctx.mKit, "BoardPage/PassScreen/NameLabel");
    mChip = Object::Find(ctx.mKit, "BoardPage/PassScreen/Chip");
    mContinueButton = Object::Find(ctx.mKit, "BoardPage/PassScreen/ContinueButton");
    mContinueButton.OnClick([this] {
        // A click that comes when the button is already out of sight is dropped, so one hand-over
        // is not reported twice.
        if (mContinueButton.IsActiveInHierarchy()) Dismiss();
    });
    mScreen.SetActive(false);
}

void PassScreen::OnHandOver(int seat) {
    // Nothing is shown or reported when the setting is off or the seat is out of range, so
    // mOnDismissed must not be waited for then.
    if (!PlaySettings(mCtx.mPrefs).IsPassScreenOn() || seat < 0 || seat >= mGame.mPlayerCount) return;
    const Player& p = mGame.GetPlayer(seat);
    mNameLabel.SetPlainText("Pass to " + (p.mName.empty() ? std::string("Guest") : p.mName));
    mChip.SetColor(p.mColor);
    mScreen.SetActive(true);
}

void PassScreen::Dismiss() {
    mCtx.mAudio.PlayButtonTap();
    // Hidden before the report, so the callback may raise the screen again for another seat.
    Hide();
    if (mOnDismissed) mOnDismissed();
}

void PassScreen::Hide() { mScreen.SetActive(false); }

} // namespace Quarn::Vexil::Tollaro
