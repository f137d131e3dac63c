#include "rules/ChatHandler.h"

#include "rules/Board.h"
#include "rules/GameManager.h"
#include "services/AudioManager.h"
#include "services/Debugger.h"

namespace Quarn::Vexil::Tollaro {

using platform::ui::Object;

ChatHandler::ChatHandler(SceneContext& ctx, GameManager& game) : Behaviour(ctx.mLoop), mCtx(ctx), mGame(game) {
    platform::ui::Toolkit& kit = ctx.mKit;
    mContent = Object::Find(kit, "BoardPage/Windows/Chat/Scroll/Content");
    mScroll = Object::Find(kit, "BoardPage/Windows/Chat/Scroll");
    mInput = Object::Find(kit, "BoardPage/Windows/Chat/Input");
    mNotice = Object::Find(kit, "BoardPage/Windows/Chat/Notice");
    platform::ui::Button send = Object::Find(kit, "BoardPage/Windows/Chat/SendButton");
    send.OnClick([this, send] {
        if (send.IsActiveInHierarchy() && send.IsInteractable()) OnSendChat();
    });
}

std::size_t ChatHandler::CharCount(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

std::string ChatHandler::SplitToLines(std::string_view text, int maximumLineLength) {
    // Each line takes the longest run of 1..max characters followed by white space or the end;
    // that white space goes. A word longer than a line stays whole.
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    const std::size_t max = static_cast<std::size_t>(std::max(1, maximumLineLength));
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // Character boundaries of the next max characters (UTF-8), then the last break in them.
        std::size_t end = i, chars = 0, lastBreak = std::string_view::npos;
        while (end < text.size() && chars < max) {
            std::size_t next = end + 1;
            while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
            end = next;
            ++chars;
            if (end == text.size() || space(text[end])) lastBreak = end;
        }
        if (lastBreak == std::string_view::npos) {
            // No break within a line: the word runs on to the next white space.
            lastBreak = end;
            while (lastBreak < text.size() && !space(text[lastBreak])) ++lastBreak;
        }
        out.append(text.substr(i, lastBreak - i));
        out += '\n';
        i = lastBreak < text.size() ? lastBreak + 1 : lastBreak;
    }
    return out;
}

std::string ChatHandler::RefusalOf(std::string_view text) const {
    if (CharCount(text) > kMaxChars) return "Too long: at most " + std::to_string(kMaxChars) + " characters.";
    const double now = Loop().Time();
    int recent = 0;
    for (double t : mSent) recent += now - t < kRateSeconds ? 1 : 0;
    if (recent >= kRateCount) return "Too many messages: wait a moment.";
    return {};
}

void ChatHandler::OnSendChat() {
    mCtx.mAudio.PlayButtonTap();
    const std::string text = mInput.Text();
    if (text.empty()) return;
    // A message over the bounds stays in the field with the reason, and nothing is sent.
    if (const std::string why = RefusalOf(text); !why.empty()) {
        mNotice.SetPlainText(why);
        mNotice.SetActive(true);
        return;
    }
    mNotice.SetActive(false);
    mSent.push_back(Loop().Time());
    while (mSent.size() > static_cast<std::size_t>(kRateCount)) mSent.pop_front();
    mGame.SendChat(text);
    mInput.SetText("");
}

void ChatHandler::OnSendChat(int ID, const std::string& chatText) {
    if (ID < 0 || ID >= mGame.mPlayerCount) return;
    if (CharCount(chatText) > kMaxChars) {
        mCtx.mDebugger.Log("Chat from seat " + std::to_string(ID) + " not shown: over " + std::to_string(kMaxChars) + " characters", Debugger::UI);
        return;
    }
    Object bubble = mContent.Instantiate(kBubbleTemplate, "Bubble");
    platform::ui::Transform(bubble).SetLocalPosition({0, 0, 0});
    platform::ui::Label text = bubble.FindChild("Text");
    platform::ui::Label name = bubble.FindChild("Name");
    platform::ui::Image background = bubble.FindChild("Background");
    // What another person typed is shown as it is: no markup of theirs is read.
    text.SetPlainText(SplitToLines(chatText, kLineLength));
    name.SetPlainText(mGame.GetPlayer(ID).mName);
    const bool mine = ID == mGame.GetLocalID();
    if (!mine) mCtx.mAudio.PlayChatRecieved();
    if (mGame.mBoard) mGame.mBoard->mChatNewMessage.SetActive(true);
    if (mine) {
        // The bubble mirrored, its labels mirrored back: the own messages sit on the other side.
        platform::ui::Transform(bubble).SetLocalScale({-1, 1, 1});
        text.SetLocalScale({-1, 1, 1});
        name.SetLocalScale({-1, 1, 1});
    } else {
        background.SetColor(mRemotePlayerBubbleColor);
        text.SetColor(mRemoteChatTextColor);
        name.SetColor(mRemoteChatTextColor);
    }
    ++mBubbles;
    if (mScroll.IsActiveInHierarchy()) ScrollToNewest();
}

void ChatHandler::OnWindowShown() {
    mInput.SetText("");
    mNotice.SetActive(false);
    ScrollToNewest();
}

void ChatHandler::ScrollToNewest() {
    StartRoutine("ScrollBottom", ScrollBottom());
}

platform::Routine ChatHandler::ScrollBottom() {
    // Once the frame has laid the new bubble out, the view shows the newest line.
    co_await platform::WaitEndOfFrame{};
    platform::ui::ScrollView(mScroll).SetVerticalPosition(0);
}

} // namespace Quarn::Vexil::Tollaro
