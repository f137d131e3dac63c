#include "ui/SelectPlayerController.h"

#include "rules/GameManager.h"
#include "services/AudioManager.h"

#include <string>

using Quarn::Vexil::Tollaro::Game;

SelectPlayerController::SelectPlayerController(SceneContext& ctx, Quarn::Vexil::Tollaro::GameManager& game)
    : mCtx(ctx),
      mGame(game),
      mSlider(platform::ui::Object::Find(ctx.mKit, "SelectPlayer/Slider")),
      mCountLabel(platform::ui::Object::Find(ctx.mKit, "SelectPlayer/CountLabel")) {
    // Bound before the value is set: the slider outlives the scene and still holds the handler
    // of the scene before this one.
    mSlider.OnValueChanged([this](float) { UpdateSlider(); });
    mSlider.SetRange(2, Game::kSeats);
    mSlider.SetValue(2);
    UpdateSlider();
}

void SelectPlayerController::UpdateSlider() {
    mCount = static_cast<int>(mSlider.Value());
    if (mCount < 2) mCount = 2;
    if (mCount > Game::kSeats) mCount = Game::kSeats;
    mCountLabel.SetText(std::to_string(mCount));
}

void SelectPlayerController::OnPlay() {
    mCtx.mAudio.PlayButtonTap();
    bool started = false;
    if (mGame.IsLocalMultiplayer()) {
        started = mGame.LaunchLocalMultiplayerGame(mCount);
    } else if (mGame.IsSingleplayer()) {
        started = mGame.LaunchSingleplayerGame(mCount);
    }
    if (!started && mOnStartFailed) mOnStartFailed(mGame.SetUpError());
}
