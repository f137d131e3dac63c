// In-match chat: messages go to every device at once (not through the call queue), wrapped at 35
// characters; the own bubble mirrored and silent, the others' tinted with a sound and the
// new-message marker; the seat must be the sender's; length and rate are bounded with a notice in
// the window, and nothing of the text is read as markup.
#include "RoomFixture.h"

#include "autoplay/Autoplayer.h"

#include "rules/Board.h"
#include "rules/ChatHandler.h"
#include "rules/GameManager.h"
#include "scene/Scene.h"

#include <string>

using namespace Quarn::Vexil::Tollaro;

namespace {

std::string Accents(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\xC3\xA9";
    return s;
}

} // namespace

TEST(ChatWrap, LinesBreakAtSpacesAndHoldAtMost35Characters) {
    struct Case {
        std::string text;
        std::string wrapped;
    };
    const std::string word40(40, 'w');
    const std::string seventy = "aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeeeeeee fffffffff ggggggggg h"; // 71
    const Case cases[] = {
        {"hi", "hi\n"},
        {seventy, "aaaaaaaaa bbbbbbbbb ccccccccc\nddddddddd eeeeeeeee fffffffff\nggggggggg h\n"},
        {word40, word40 + "\n"},
        {"short " + word40 + " end", "short\n" + word40 + "\nend\n"},
        {std::string(35, 'x'), std::string(35, 'x') + "\n"},
        // Characters, not bytes: 35 two-byte letters fill one line.
        {Accents(35) + " z", Accents(35) + "\nz\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(ChatHandler::SplitToLines(c.text, 35), c.wrapped) << c.text;
    for (const Case& c : cases) {
        std::size_t start = 0;
        const std::string w = ChatHandler::SplitToLines(c.text, 35);
        while (start < w.size()) {
            const std::size_t end = w.find('\n', start);
            const std::string line = w.substr(start, end - start);
            if (line.find(' ') != std::string::npos) {
                EXPECT_LE(ChatHandler::CharCount(line), 35u) << line;
            }
            start = end + 1;
        }
    }
}

namespace {

class ChatTest : public RoomFixture {
protected:
    void StartTwo() {
        AddDevice();
        AddDevice();
        Meet(2);
        ASSERT_TRUE(RunUntil([&] { return AllStarted(); }, 30));
        Run(0.5);
    }
    ChatHandler& Chat(int d) { return Dev(d).mApp->GetScene().Chat(); }
    // The person at device d opens the chat window, types and presses send.
    void Type(int d, const std::string& text) {
        auto& kit = Dev(d).Kit();
        if (!kit.IsActiveInHierarchy(kit.Find("BoardPage/Windows/Chat"))) {
            ASSERT_TRUE(kit.Click("BoardPage/Options/Chat"));
        }
        platform::ui::InputField(platform::ui::Object::Find(kit, "BoardPage/Windows/Chat/Input")).SetText(text);
        ASSERT_TRUE(kit.Click("BoardPage/Windows/Chat/SendButton"));
    }
    std::string Notice(int d) {
        auto& kit = Dev(d).Kit();
        const auto e = kit.Find("BoardPage/Windows/Chat/Notice");
        return kit.IsActive(e) ? kit.Text(e) : std::string();
    }
};

} // namespace

TEST_F(ChatTest, AMessageShowsAtOnceOnEveryDeviceMirroredForItsSender) {
    StartTwo();
    const std::size_t calls = Dev(0).mCalls.size();
    Type(0, "Nice <b>move</b>, really");
    Run(0.5);
    for (int d = 0; d < 2; ++d) {
        ASSERT_EQ(Chat(d).BubbleCount(), 1) << d;
        auto& kit = Dev(d).Kit();
        const auto bubble = kit.Find("BoardPage/Windows/Chat/Scroll/Content/Bubble");
        // As typed (the comma travels as its look-alike), and no markup read.
        EXPECT_EQ(kit.Text(kit.FindChild(bubble, "Text")), "Nice <b>move</b>\xE2\x80\x9A really\n") << d;
        EXPECT_EQ(kit.Text(kit.FindChild(bubble, "Name")), Dev(d).Game().GetPlayer(0).mName) << d;
        EXPECT_EQ(kit.LocalScale(bubble).x, d == 0 ? -1.0f : 1.0f) << d;
        EXPECT_EQ(kit.LocalScale(kit.FindChild(bubble, "Text")).x, d == 0 ? -1.0f : 1.0f) << d;
    }
    // The marker on the device that did not have the window open; closing the window hides it.
    auto& other = Dev(1).Kit();
    EXPECT_TRUE(other.IsActive(other.Find("BoardPage/Options/Chat/NewMessage")));
    ASSERT_TRUE(other.Click("BoardPage/Options/Chat"));
    ASSERT_TRUE(other.Click("BoardPage/Windows/Chat/CloseButton"));
    EXPECT_FALSE(other.IsActive(other.Find("BoardPage/Options/Chat/NewMessage")));
    EXPECT_EQ(Dev(0).mCalls.size(), calls) << "chat plays nothing through the queue";
}

TEST_F(ChatTest, TooLongTooFastAndForgedMessagesAreNotShown) {
    StartTwo();
    // Too long: the window says so and nothing goes; the text stays to be shortened.
    Type(0, std::string(ChatHandler::kMaxChars + 1, 'a'));
    Run(0.5);
    EXPECT_EQ(Notice(0), "Too long: at most 200 characters.");
    EXPECT_EQ(Chat(1).BubbleCount(), 0);
    // Five in a row go; a sixth within the ten seconds waits.
    for (int i = 0; i < ChatHandler::kRateCount; ++i) Type(0, "m" + std::to_string(i));
    Type(0, "one more");
    Run(0.5);
    EXPECT_EQ(Notice(0), "Too many messages: wait a moment.");
    EXPECT_EQ(Chat(1).BubbleCount(), ChatHandler::kRateCount);
    Run(10);
    Type(0, "one more");
    Run(0.5);
    EXPECT_EQ(Notice(0), "");
    EXPECT_EQ(Chat(1).BubbleCount(), ChatHandler::kRateCount + 1);
    // A message naming another seat than its sender's is refused; one over the length from a
    // device that skipped the bound is not shown either.
    Rooms(1).SendCall("OnSendChat", {0, std::string("I am seat 0")}, platform::CallTarget::All());
    Rooms(1).SendCall("OnSendChat", {1, std::string(ChatHandler::kMaxChars + 1, 'z')}, platform::CallTarget::All());
    Run(0.5);
    EXPECT_EQ(Chat(0).BubbleCount(), ChatHandler::kRateCount + 1);
    EXPECT_TRUE(Dev(0).Logged("Refused OnSendChat,0,I am seat 0"));
}

// Chat with nobody else in the match: a lone searcher whose match filled up with computer seats
// (its room is its own, offline), and single play dressed as online. The message shows once, as
// the sender's own; plain single play has no chat at all.
TEST_F(ChatTest, WithNobodyElseTheMessageShowsOnceAsTheSendersOwn) {
    enum class Match { LoneSearcher, SingleDressedAsOnline, Single };
    for (Match match : {Match::LoneSearcher, Match::SingleDressedAsOnline, Match::Single}) {
        SCOPED_TRACE("case " + std::to_string(static_cast<int>(match)));
        mDevices.clear();
        sim::OnlineDevice& d = AddDevice();
        if (match == Match::LoneSearcher) {
            Search(d, 3);
            ASSERT_TRUE(RunUntil([&] { return AllStarted(); }, 40));
            ASSERT_TRUE(Rooms(0).IsOfflineMode());
        } else {
            d.Game().IsFakeMultiplayer = match == Match::SingleDressedAsOnline;
            AutoplayerSettings single;
            single.mSingle = true;
            single.mSeats = 3;
            Autoplayer person(d.mApp->GetScene(), d.mHands, single);
            ASSERT_TRUE(person.SetUp());
            ASSERT_TRUE(RunUntil([&] { return AllStarted(); }, 10));
        }
        Run(0.5);
        auto& kit = d.Kit();
        const bool chat = match != Match::Single;
        EXPECT_EQ(kit.IsActiveInHierarchy(kit.Find("BoardPage/Options/Chat")), chat);
        const std::size_t calls = d.mCalls.size();
        if (chat) {
            Type(0, "anyone <b>there</b>?");
        } else {
            d.Game().SendChat("anyone there?");
        }
        Run(0.5);
        EXPECT_EQ(Chat(0).BubbleCount(), chat ? 1 : 0);
        EXPECT_EQ(d.mCalls.size(), calls) << "chat plays nothing through the queue";
        if (!chat) continue;
        const auto bubble = kit.Find("BoardPage/Windows/Chat/Scroll/Content/Bubble");
        EXPECT_EQ(kit.Text(kit.FindChild(bubble, "Text")), "anyone <b>there</b>?\n");
        EXPECT_EQ(kit.Text(kit.FindChild(bubble, "Name")), d.Game().GetLocalPlayer()->mName);
        EXPECT_EQ(kit.LocalScale(bubble).x, -1.0f) << "mirrored: the sender's own";
    }
}
