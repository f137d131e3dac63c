#pragma once
// The join-room page: the code field and its join button. A code is four digits, each 1 to 9;
// anything else typed there is answered on the page and nothing is sent.
#include "platform/ui/Elements.h"
#include "services/SceneContext.h"

#include <optional>
#include <string>
#include <string_view>

namespace Quarn::Vexil::Tollaro {
class GameManager;
}

class JoinRoomController {
public:
    JoinRoomController(SceneContext& ctx, Quarn::Vexil::Tollaro::GameManager& game);

    // The page became visible: an empty field and no message.
    void OnShown();
    // The join button.
    void OnJoin();

    // The room code a typed text names (spaces around it allowed), or nothing.
    static std::optional<int> ParseRoomCode(std::string_view text);
    static constexpr const char* kBadCodeMessage = "A room code is four digits, each from 1 to 9.";

private:
    SceneContext& mCtx;
    Quarn::Vexil::Tollaro::GameManager& mGame;
    platform::ui::InputField mInputField;
    platform::ui::Label mMessageLabel;
};
