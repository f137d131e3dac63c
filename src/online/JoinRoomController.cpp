/*
 * Takes a typed private-room code from the input field to the game. OnJoin checks the code's form
 * first and the network second, so a mistyped code gets its message even when offline. Only a code
 * that passes both is handed to the game.
 */
#include "online/JoinRoomController.h"

#include "platform/Http.h"
#include "rules/GameManager.h"
#include "rules/OnlinePages.h"
#include "services/AudioManager.h"

using platform::ui::Object;

JoinRoomController::JoinRoomController(SceneContext& ctx, Quarn::Vexil::Tollaro::GameManager& game)
    : mCtx(ctx),
      mGame(game),
      mInputField(Object::Find(ctx.mKit, "JoinPrivateRoom/CodeField")),
      mMessageLabel(Object::Find(ctx.mKit, "JoinPrivateRoom/MessageLabel")) {
    platform::ui::Button(Object::Find(ctx.mKit, "JoinPrivateRoom/JoinButton")).OnClick([this] { OnJoin(); });
    // A new message only once the person types again.
    mInputField.OnTextChanged([this](const std::string&) { mMessageLabel.SetText(""); });
}

void JoinRoomController::OnShown() {
    mInputField.SetText("");
    mMessageLabel.SetText("");
}

std::optional<int> JoinRoomController::ParseRoomCode(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // Outer spaces are already gone, so " 4271 " passes while "42 71" has five characters and
    // fails.
    if (text.size() != 4) return std::nullopt;
    int code = 0;
    for (char c : text) {
        // Zero is refused as well, so "4071" is no code and results run from 1111 to 9999.
        if (c < '1' || c > '9') return std::nullopt;
        code = code * 10 + (c - '0');
    }
    return code;
}

void JoinRoomController::OnJoin() {
    const std::string text = mInputField.Text();
    // An empty field is ignored before the tap sound plays.
    if (text.empty()) return;
    mCtx.mAudio.PlayButtonTap();
    const std::optional<int> code = ParseRoomCode(text);
    if (!code) {
        mMessageLabel.SetText(kBadCodeMessage);
        return;
    }
    if (!mCtx.mHttp.IsReachable()) {
        if (mGame.mOnlinePages) mGame.mOnlinePages->OnNoInternet();
        return;
    }
    mGame.OnJoinPrivateRoom(*code);
}
