/*
 * Holds back a step until the player agrees: Ask stores it and shows the window, both buttons
 * close the window, and only Confirm runs the step.
 */
#include "rules/ConfirmDialog.h"

#include "services/AudioManager.h"

namespace Quarn::Vexil::Tollaro {

using platform::ui::Object;

ConfirmDialog::ConfirmDialog(SceneContext& ctx, const std::string& path) : mCtx(ctx) {
    mDialog = Object::Find(ctx.mKit, path);
    mConfirmButton = Object::Find(ctx.mKit, path + "/ConfirmButton");
    mCancelButton = Object::Find(ctx.mKit, path + "/CancelButton");
    mConfirmButton.OnClick([this] {
        if (IsShowing()) Confirm();
    });
    mCancelButton.OnClick([this] {
        if (IsShowing()) Cancel();
    });
    mDialog.SetActive(false);
}

void ConfirmDialog::Ask(std::function<void()> onConfirm) {
    // Asking again before an answer replaces the earlier step, which then never runs.
    mOnConfirm = std::move(onConfirm);
    mDialog.SetActive(true);
}

void ConfirmDialog::Confirm() {
    // Closed first: what the step does may open or close windows of its own.
    std::function<void()> step = std::move(mOnConfirm);
    Close();
    if (step) step();
}

void ConfirmDialog::Cancel() {
    mCtx.mAudio.PlayButtonTap();
    Close();
}

void ConfirmDialog::Close() {
    // Cancel drops the step here; after Confirm's move this also guarantees emptiness, since a
    // moved-from std::function has an unspecified value.
    mOnConfirm = nullptr;
    mDialog.SetActive(false);
}

} // namespace Quarn::Vexil::Tollaro
