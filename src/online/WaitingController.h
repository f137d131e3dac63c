#pragma once
// The waiting-for-others page of a private room's creator: the code and how many have joined.
#include "platform/ui/Elements.h"

class WaitingController {
public:
    explicit WaitingController(platform::ui::Toolkit& kit);
    void SetRoomCode(int code) const;
    void SetPlayerJoined(int count, int max) const;

private:
    platform::ui::Label mRoomCodeLabel;
    platform::ui::Label mPlayersJoinedLabel;
};
