/*
 * Drives one picture slot in either of two roles, chosen by the constructor: a tappable picker
 * entry, which has no loop, or a matchmaking slot, whose strip is animated by a routine on the
 * frame loop. The routine and the state methods meet in mFoundPlayer, which decides whether
 * another round begins.
 */
#include "online/ProfileController.h"

#include <algorithm>

ProfileController::ProfileController(platform::ui::Object entry, int id, std::function<void(int)> onClick)
    : mEntry(entry),
      mProfilePicture(entry.FindChild("Picture")),
      mProfileBorder(entry.FindChild("Border")),
      mID(id),
      mOnClick(std::move(onClick)) {
    // By value: the controller itself may move.
    platform::ui::Button(entry).OnClick([id, fn = mOnClick] {
        if (fn) fn(id);
    });
}

ProfileController::ProfileController(platform::ui::Object slot, platform::FrameLoop& loop)
    : mEntry(slot),
      mProfilePicture(slot.FindChild("Picture")),
      mProfileBorder(slot.FindChild("Border")),
      mLoop(&loop),
      mFindingMatchScrollBar(slot.FindChild("ScrollBar")),
      mSlotObject(slot.FindChild("Slot")) {
    mFindingMatchScrollBar.SetRange(0, 1);
}

ProfileController::~ProfileController() {
    // The routine works on this object's members, so it must not outlive it.
    if (mLoop) mLoop->StopAll(this);
}

void ProfileController::OnPPClick() const {
    if (mOnClick) mOnClick(mID);
}

// Only sets the visuals; the strip doesn't turn until StartSlotAnimation is called.
void ProfileController::StartFindingPlayer() {
    mFoundPlayer = false;
    mProfilePicture.SetActive(false);
    mSlotObject.SetActive(true);
}

void ProfileController::FoundPlayer() {
    mFoundPlayer = true;
    mProfilePicture.SetActive(true);
    mProfileBorder.SetActive(true);
    mSlotObject.SetActive(false);
}

void ProfileController::PlayerLeft() {
    // Cleared before the animation starts. If the last round is still running, StartSlotAnimation
    // does nothing and that routine simply carries on.
    mFoundPlayer = false;
    mProfileBorder.SetActive(false);
    mProfilePicture.SetActive(false);
    mSlotObject.SetActive(true);
    StartSlotAnimation();
}

void ProfileController::StartSlotAnimation() {
    if (!mLoop || IsAnimating()) return;
    mLoop->StartRoutine(this, "AnimateProfileScrollBar", AnimateProfileScrollBar());
}

void ProfileController::StopSlotAnimation() {
    if (mLoop) mLoop->StopRoutine(this, "AnimateProfileScrollBar");
}

bool ProfileController::IsAnimating() const { return mLoop && mLoop->IsRunning(this, "AnimateProfileScrollBar"); }

platform::Routine ProfileController::AnimateProfileScrollBar() {
    co_await platform::WaitEndOfFrame{};
    // Round after round until somebody is found; each round climbs to 1 and starts again at 0.
    for (;;) {
        while (ScrollValue() < 1.0f) {
            // The cap makes the last step land on exactly 1 despite float rounding; a full round
            // takes about 100 frames.
            SetScrollValue(std::min(1.0f, ScrollValue() + 0.01f));
            co_await platform::WaitFrame{};
        }
        SetScrollValue(0);
        // Tested only between rounds, so a player found at 0.4 still lets the strip run to 1
        // before it stops at 0.
        if (mFoundPlayer) co_return;
        co_await platform::WaitFrame{};
    }
}
