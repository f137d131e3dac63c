// Names and chat lines are what people typed: wherever the game shows them (seat tabs, the turn
// banner, the matchmaking slots, notifications, the match log, the auction and trade windows,
// chat bubbles) no markup of theirs is read.
#include "RoomFixture.h"

#include "platform/ui/Markup.h"
#include "rules/GameManager.h"

#include <map>
#include <string>
#include <vector>

using namespace Quarn::Vexil::Tollaro;

TEST(LiteralInMarkup, EveryLessThanSignIsWrittenSoNoTagCanOpen) {
    EXPECT_EQ(platform::ui::LiteralInMarkup("<b>Eve</b>"), "<lt>b>Eve<lt>/b>");
    EXPECT_EQ(platform::ui::LiteralInMarkup("Ann"), "Ann");
    EXPECT_EQ(platform::ui::LiteralInMarkup("a<<b"), "a<lt><lt>b");
}

// Three devices whose players chose names holding markup play a while with their people
// pressing what they are offered, chatting now and then. Every text set that holds a name's own
// tags must be shown as it is, never read as markup.
TEST_F(RoomFixture, PlayersNamesAndChatAreNeverReadAsMarkup) {
    const std::vector<std::string> names = {"<u>Ann</u>", "<size=90>Bo", "<color=red>Cy"};
    // What would be read as a tag, in each name (the game's own markup never uses these).
    const std::vector<std::string> tags = {"<u>", "<size=90>", "<color=red>"};
    struct Seen {
        int mMarkup = 0; // read as markup
        int mPlain = 0;
        std::vector<std::string> mWhere;
    };
    std::map<std::string, Seen> seen;
    std::vector<int> escaped(names.size(), 0);
    for (int i = 0; i < 3; ++i) {
        sim::OnlineDevice& d = AddDevice(11);
        d.Game().mPlayerProfile.mName = names[static_cast<std::size_t>(i)];
        d.Kit().SetOnTextSet([&seen, &tags, &names, &escaped, &d](platform::ui::ElementId e, const std::string& text, bool markup) {
            for (std::size_t k = 0; k < names.size(); ++k) {
                if (markup && text.find(platform::ui::LiteralInMarkup(names[k])) != std::string::npos) ++escaped[k];
            }
            for (const std::string& tag : tags) {
                if (text.find(tag) == std::string::npos) continue;
                Seen& s = seen[tag];
                (markup ? s.mMarkup : s.mPlain) += 1;
                if (markup) s.mWhere.push_back(d.Kit().PathOf(e) + ": " + text);
            }
        });
    }
    Meet(3);
    ASSERT_TRUE(RunUntil([&] { return AllStarted(); }, 30));
    mAutoplay = true;
    for (int round = 0; round < 6; ++round) {
        Run(20);
        Dev(round % 3).Game().SendChat("look: " + tags[static_cast<std::size_t>(round % 3)] + "big");
    }
    Run(5);
    for (const std::string& tag : tags) {
        const Seen& s = seen[tag];
        EXPECT_EQ(s.mMarkup, 0) << tag << " read as markup at " << (s.mWhere.empty() ? std::string() : s.mWhere.front());
        EXPECT_GT(s.mPlain, 10) << tag << ": the names and chat lines were shown";
    }
    // Labels that read the game's own markup (the match log, the auction's bidder) still name the
    // seats, written so that they show as typed.
    for (std::size_t k = 0; k < names.size(); ++k) EXPECT_GT(escaped[k], 0) << names[k];
    ExpectInStep();
}
