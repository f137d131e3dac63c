/*
 * Writes the room code into its label, found once at construction; both listed skins share the
 * text, so code 4821 reads "Room Code: 4821".
 */
#include "online/PrivateRoomCreatedController.h"

#include "rules/TollaroConstants.h"

#include <string>

using Quarn::Vexil::Tollaro::TollaroConstants;

PrivateRoomCreatedController::PrivateRoomCreatedController(platform::ui::Toolkit& kit)
    : mRoomCodeLabel(platform::ui::Object::Find(kit, "PrivateRoomCreated/RoomCodeLabel")) {}

void PrivateRoomCreatedController::SetRoomCode(int code) const {
    switch (TollaroConstants::Skin) {
    case TollaroConstants::Skins::Dravik:
    case TollaroConstants::Skins::Tollaro: mRoomCodeLabel.SetText("Room Code: " + std::to_string(code)); break;
    }
}
