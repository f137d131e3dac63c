/*
 * Looks up the two labels of the waiting page once, at construction, and rewrites a label's whole
 * text on each call: 2 of 4 reads "Players joined: 2/4".
 */
#include "online/WaitingController.h"

#include <string>

WaitingController::WaitingController(platform::ui::Toolkit& kit)
    : mRoomCodeLabel(platform::ui::Object::Find(kit, "WaitingForOthers/RoomCodeLabel")),
      mPlayersJoinedLabel(platform::ui::Object::Find(kit, "WaitingForOthers/PlayersJoinedLabel")) {}

void WaitingController::SetRoomCode(int code) const { mRoomCodeLabel.SetText("Room Code: " + std::to_string(code)); }

void WaitingController::SetPlayerJoined(int count, int max) const {
    mPlayersJoinedLabel.SetText("Players joined: " + std::to_string(count) + "/" + std::to_string(max));
}
