/*
 * Shows the room code that was refused, worded to suit the skin in use.
 */
#include "online/InvalidRoomController.h"

#include "rules/TollaroConstants.h"

#include <string>

using Quarn::Vexil::Tollaro::TollaroConstants;

InvalidRoomController::InvalidRoomController(platform::ui::Toolkit& kit)
    : mRoomCodeLabel(platform::ui::Object::Find(kit, "InvalidRoomCode/RoomCodeLabel")) {}

void InvalidRoomController::SetRoomCode(int code) const {
    // The skins differ in letter case: 1234 reads "Room Code: 1234" in one and "ROOM CODE: 1234"
    // in the other.
    switch (TollaroConstants::Skin) {
    case TollaroConstants::Skins::Dravik: mRoomCodeLabel.SetText("Room Code: " + std::to_string(code)); break;
    case TollaroConstants::Skins::Tollaro: mRoomCodeLabel.SetText("ROOM CODE: " + std::to_string(code)); break;
    }
}
