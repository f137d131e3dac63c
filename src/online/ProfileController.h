#pragma once
// One picture slot: an entry of the guest picture picker, with its picture, a border that shows
// the choice, and its index in the guest picture set; or a slot of the matchmaking page, where a
// spinning strip of pictures turns until a player is found for it.
#include "platform/FrameLoop.h"
#include "platform/ui/Elements.h"

#include <functional>
#include <string>

class ProfileController {
public:
    ProfileController() = default;
    // entry: an instance of the picker entry template ("Picture", "Border" children).
    ProfileController(platform::ui::Object entry, int id, std::function<void(int)> onClick);
    // A matchmaking slot ("Picture", "Border", "ScrollBar", "Slot" children). Its animation runs
    // on the loop with this controller as owner, so such a controller stays where it was made.
    ProfileController(platform::ui::Object slot, platform::FrameLoop& loop);
    ~ProfileController();
    ProfileController(ProfileController&&) = default;
    ProfileController& operator=(ProfileController&&) = default;

    void SetPicture(const std::string& picture) const { mProfilePicture.SetPicture(picture); }
    void SetSelected(bool selected) const { mProfileBorder.SetColor(selected ? mSelectedColor : mUnSelectedColor); }
    void SetShown(bool shown) const { mEntry.SetActive(shown); }
    bool IsShown() const { return mEntry.IsActive(); }
    int ID() const { return mID; }
    // The entry's tap.
    void OnPPClick() const;

    // Matchmaking: searching (picture hidden, spinning slot shown), found, and left again.
    void StartFindingPlayer();
    void FoundPlayer();
    void PlayerLeft();
    bool HasFoundPlayer() const { return mFoundPlayer; }
    float ScrollValue() const { return mFindingMatchScrollBar.Value(); }
    void SetScrollValue(float value) const { mFindingMatchScrollBar.SetValue(value); }
    // The spinning slot: the scroll value runs up to 1 a hundredth a frame, then starts over from
    // 0 for as long as nobody has been found for the slot.
    void StartSlotAnimation();
    void StopSlotAnimation();
    bool IsAnimating() const;

    platform::ui::Color mSelectedColor{1.0f, 0.76f, 0.16f, 1.0f};
    platform::ui::Color mUnSelectedColor{1.0f, 1.0f, 1.0f, 0.0f};

private:
    platform::Routine AnimateProfileScrollBar();

    platform::ui::Object mEntry;
    platform::ui::Image mProfilePicture;
    platform::ui::Image mProfileBorder;
    int mID = 0;
    std::function<void(int)> mOnClick;
    platform::FrameLoop* mLoop = nullptr;
    platform::ui::Slider mFindingMatchScrollBar;
    platform::ui::Object mSlotObject;
    bool mFoundPlayer = false;
};
