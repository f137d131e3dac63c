#pragma once
// In-match chat: the chat window's send button, the bubbles of the messages that arrive (the
// sender's own included, mirrored; the others' tinted, with the seat's name under each), and the
// new-message marker on the chat button. Messages are shown the moment they arrive, never
// through the call queue, and always as plain text.
#include "platform/FrameLoop.h"
#include "platform/Routine.h"
#include "platform/ui/Elements.h"
#include "services/SceneContext.h"

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace Quarn::Vexil::Tollaro {

class GameManager;

class ChatHandler : public platform::Behaviour {
public:
    // Bounds of what one device sends: a message of at most kMaxChars characters, and at most
    // kRateCount messages in any kRateSeconds. What another device sends beyond them is not shown.
    static constexpr std::size_t kMaxChars = 200;
    static constexpr int kRateCount = 5;
    static constexpr double kRateSeconds = 10.0;
    static constexpr int kLineLength = 35;
    static constexpr const char* kBubbleTemplate = "ChatBubbleTemplate";

    ChatHandler(SceneContext& ctx, GameManager& game);

    // Word wrap: lines of at most maximumLineLength characters broken at white space, a longer
    // word whole on its own line; every line, the last too, ends with a newline.
    static std::string SplitToLines(std::string_view text, int maximumLineLength);
    // Characters (not bytes) of a UTF-8 text.
    static std::size_t CharCount(std::string_view text);

    // The send button: the typed text goes to the room, or the window says why it cannot.
    void OnSendChat();
    // Why a message from this device cannot go now (empty: it can).
    std::string RefusalOf(std::string_view text) const;
    // A message that arrived from seat ID (already checked to be the sender's seat).
    void OnSendChat(int ID, const std::string& chatText);

    int BubbleCount() const { return mBubbles; }
    // The chat window opened: the field is cleared and the view goes to the newest message.
    void OnWindowShown();
    void ScrollToNewest();

private:
    platform::Routine ScrollBottom();

    SceneContext& mCtx;
    GameManager& mGame;
    platform::ui::Transform mContent;
    platform::ui::InputField mInput;
    platform::ui::Label mNotice;
    platform::ui::Object mScroll;
    platform::ui::Color mRemotePlayerBubbleColor{0.93f, 0.95f, 1.0f, 1};
    platform::ui::Color mRemoteChatTextColor{0.10f, 0.16f, 0.30f, 1};
    std::deque<double> mSent; // when this device's recent messages went
    int mBubbles = 0;
};

} // namespace Quarn::Vexil::Tollaro
