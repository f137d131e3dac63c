/*
 * Checks that the automatic player looks at the controls again only when something may have
 * changed, and that it can set up a match by itself. The toolkit's change count must move for what
 * affects pressing and stay put for mere looks. CountingHands then counts the looks made during
 * Step, so a Step with nothing new must cost none. The last test starts at the title page in both
 * modes and reads the outcome from the rules' own state.
 */
#include "MatchFixture.h"

#include "autoplay/Autoplayer.h"
#include "autoplay/SimHands.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::ui::ElementId;

// Hands on the in-memory scene that count every look at a control.
class CountingHands : public SimHands {
public:
    using SimHands::SimHands;
    // Counted whatever the answer, so a look that finds the control unusable counts too. The tests
    // only ask whether the count is zero, so a look counted twice would do no harm.
    bool CanPress(ElementId e) override {
        ++mLooks;
        return SimHands::CanPress(e);
    }
    bool Press(ElementId e) override {
        ++mLooks;
        return SimHands::Press(e);
    }
    int mLooks = 0;
};

TEST(SimToolkitChanges, MoveOnlyWithWhatAPersonCanSee) {
    struct Case {
        const char* what;
        std::function<void(platform::sim::SimToolkit&, ElementId, ElementId)> change;
        bool moves;
    };
    // The rows marked false either set a state the control already has or touch only its text,
    // colour, place or transparency.
    const std::vector<Case> cases = {
        {"hidden", [](auto& k, ElementId e, ElementId) { k.SetActive(e, false); }, true},
        {"shown while shown", [](auto& k, ElementId e, ElementId) { k.SetActive(e, true); }, false},
        {"made unusable", [](auto& k, ElementId e, ElementId) { k.SetInteractable(e, false); }, true},
        {"usable while usable", [](auto& k, ElementId e, ElementId) { k.SetInteractable(e, true); }, false},
        {"given a handler", [](auto& k, ElementId e, ElementId) { k.SetOnClick(e, [] {}); }, true},
        {"moved to another parent", [](auto& k, ElementId e, ElementId other) { k.SetParent(e, other, false); }, true},
        {"destroyed", [](auto& k, ElementId e, ElementId) { k.Destroy(e); }, true},
        {"a template made below it", [](auto& k, ElementId e, ElementId) { k.Instantiate("Deed", e, "Deed"); }, true},
        {"relabelled", [](auto& k, ElementId e, ElementId) { k.SetText(e, "ROLL"); }, false},
        {"recoloured", [](auto& k, ElementId e, ElementId) { k.SetColor(e, {1, 0, 0, 1}); }, false},
        {"moved", [](auto& k, ElementId e, ElementId) { k.SetLocalPosition(e, {5, 5, 0}); }, false},
        {"faded", [](auto& k, ElementId e, ElementId) { k.SetAlpha(e, 0.5f); }, false},
    };
    for (const Case& c : cases) {
        platform::sim::SimToolkit kit;
        const ElementId button = kit.Find("Page/Button");
        const ElementId other = kit.Find("Other");
        // Read after both Find calls, so that anything they do to the count is not taken for the
        // change under test.
        const auto before = kit.ControlChanges();
        c.change(kit, button, other);
        EXPECT_EQ(kit.ControlChanges() != before, c.moves) << c.what;
    }
}

class AutoplayerTest : public MatchFixture {};

TEST_F(AutoplayerTest, HavingFoundNothingToPressItLooksAgainOnlyOnceSomethingChanged) {
    StartPassAndPlay(2);
    CountingHands hands(mKit);
    Autoplayer person(mApp->GetScene(), hands, AutoplayerSettings{});
    ASSERT_TRUE(person.SetUp()) << "a match under way is the person's at once";
    // Both dice values are queued before Step, because the press made by that Step is what rolls.
    mDice->Push(1);
    mDice->Push(2);
    ASSERT_TRUE(person.Step()) << "the roll button is usable";
    EXPECT_EQ(person.Tally().mRolls, 1);
    // The piece is on its way: nothing to press.
    ASSERT_FALSE(person.Step());
    // The Step just above found nothing and so has already taken in the state after the roll; the
    // next one must rely on that.
    hands.mLooks = 0;
    EXPECT_FALSE(person.Step());
    EXPECT_EQ(hands.mLooks, 0) << "nothing changed, so nothing was looked at";

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // The money is changed directly in the rules and Notice touches no control here, so watching
    // the toolkit's count alone would not pass these rows.
    const std::vector<Change> changes = {
        {"a window shown", [&] { mKit.SetActive(mKit.Find("BoardPage/Windows/Log"), !mKit.IsActive(mKit.Find("BoardPage/Windows/Log"))); }},
        {"the seat's money", [&] { Seat(Game().GetActiveID()).mMoney += 1; }},
        {"a change it was told of", [&] { person.Notice(); }},
    };
    // No game time runs in this loop, so the piece stays on its way and Step stays false. Only the
    // number of looks tells a noticed change from none.
    for (const Change& c : changes) {
        c.make();
        hands.mLooks = 0;
        EXPECT_FALSE(person.Step()) << c.what;
        EXPECT_GT(hands.mLooks, 0) << c.what;
        hands.mLooks = 0;
        person.Step();
        EXPECT_EQ(hands.mLooks, 0) << c.what << ", then nothing";
    }

    // Once the move is over, the done button is what changed.
    ASSERT_TRUE(RunUntil([&] { return person.Step(); }));
}

TEST_F(AutoplayerTest, SetsAMatchUpFromTheTitlePageInEitherMode) {
    for (const bool single : {false, true}) {
        // The previous pass's player, which was built on the old scene, is out of scope by now, so
        // the old app can go before a new one starts.
        mApp.reset();
        StartApp();
        SimHands hands(mKit);
        AutoplayerSettings settings;
        settings.mSingle = single;
        settings.mSeats = 3;
        Autoplayer person(mApp->GetScene(), hands, settings);
        EXPECT_FALSE(person.InMatch());
        ASSERT_TRUE(person.SetUp());
        EXPECT_TRUE(person.InMatch());
        ASSERT_TRUE(Game().SetUpError().empty()) << Game().SetUpError();
        EXPECT_EQ(Game().mPlayerCount, 3);
        // The second seat is a computer in single-player mode and a person in pass-and-play.
        EXPECT_EQ(Seat(1).IsAI(), single);
    }
}

} // namespace
