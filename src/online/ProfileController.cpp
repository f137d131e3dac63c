#include "online/ProfileController.h"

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

void ProfileController::OnPPClick() const {
    if (mOnClick) mOnClick(mID);
}
