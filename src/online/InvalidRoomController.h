#pragma once
// The invalid-room-code page: the code that found no room to join.
#include "platform/ui/Elements.h"

class InvalidRoomController {
public:
    explicit InvalidRoomController(platform::ui::Toolkit& kit);
    void SetRoomCode(int code) const;

private:
    platform::ui::Label mRoomCodeLabel;
};
