#pragma once
// One picture slot: an entry of the guest picture picker, with its picture, a border that shows
// the choice, and its index in the guest picture set.
#include "platform/ui/Elements.h"

#include <functional>

class ProfileController {
public:
    ProfileController() = default;
    // entry: an instance of the picker entry template ("Picture", "Border" children).
    ProfileController(platform::ui::Object entry, int id, std::function<void(int)> onClick);

    void SetPicture(const std::string& picture) const { mProfilePicture.SetPicture(picture); }
    void SetSelected(bool selected) const { mProfileBorder.SetColor(selected ? mSelectedColor : mUnSelectedColor); }
    void SetShown(bool shown) const { mEntry.SetActive(shown); }
    bool IsShown() const { return mEntry.IsActive(); }
    int ID() const { return mID; }
    // The entry's tap.
    void OnPPClick() const;

    platform::ui::Color mSelectedColor{1.0f, 0.76f, 0.16f, 1.0f};
    platform::ui::Color mUnSelectedColor{1.0f, 1.0f, 1.0f, 0.0f};

private:
    platform::ui::Object mEntry;
    platform::ui::Image mProfilePicture;
    platform::ui::Image mProfileBorder;
    int mID = 0;
    std::function<void(int)> mOnClick;
};
