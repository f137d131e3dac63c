#pragma once
// The room-created page: the code the creator hands to friends.
#include "platform/ui/Elements.h"

class PrivateRoomCreatedController {
public:
    explicit PrivateRoomCreatedController(platform::ui::Toolkit& kit);
    void SetRoomCode(int code) const;

private:
    platform::ui::Label mRoomCodeLabel;
};
