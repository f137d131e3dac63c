// The strip of a build, sell, mortgage or redeem mode: how to use it while squares are marked,
// and why none is when nothing qualifies.
#include "MatchFixture.h"

#include "rules/Card.h"

#include <utility>
#include <vector>

using namespace Quarn::Vexil::Tollaro;

namespace {

// Checks the hint on the strip that a mode's option button opens, first for a table of starting
// positions and then across an action that changes the position. The fixture has no SetUp, so the
// tests start their own matches. Ownership, mortgages and buildings are put in place before the
// option is clicked, because the hint is read straight after the click.
class ModeHints : public MatchFixture {};

// The first two squares form a complete colour group; the station can be mortgaged by itself.
constexpr int kBramble = 1, kTanners = 3, kStation = 5;

TEST_F(ModeHints, TheStripSaysWhyNoSquareIsMarked) {
    using M = Game::IngameMode;
    // One more than the four houses a street can hold, which lets the loop derive the hotel flag
    // from the same number.
    constexpr int kHotel = 5;
    // The squares in mMortgaged and mBuilt also appear in mOwned, since the hints concern what
    // seat 0 owns.
    struct Case {
        const char* mWhat;
        M mMode;
        std::vector<int> mOwned, mMortgaged;
        std::vector<std::pair<int, int>> mBuilt; // square, houses (5: a hotel)
        const char* mHint;
    } cases[] = {
        {"build with no group", M::Build, {kBramble}, {}, {}, "Own every street of a colour group to build on it."},
        {"build on a group with a mortgage", M::Build, {kBramble, kTanners}, {kTanners}, {},
         "Redeem your colour group's mortgaged streets to build on it."},
        {"build on hotels", M::Build, {kBramble, kTanners}, {}, {{kBramble, kHotel}, {kTanners, kHotel}},
         "Every street of your colour groups has a hotel."},
        {"build on a bare group", M::Build, {kBramble, kTanners}, {}, {}, "Tap a marked square to build there."},
        {"sell with nothing built", M::Sell, {kBramble}, {}, {}, "You have no houses or hotels to sell."},
        {"sell a house", M::Sell, {kBramble, kTanners}, {}, {{kBramble, 1}}, "Tap a marked square to sell a building."},
        {"mortgage with no squares", M::Mortgage, {}, {}, {}, "You own no squares to mortgage."},
        {"mortgage when all are", M::Mortgage, {kStation}, {kStation}, {}, "Every square you own is mortgaged already."},
        {"mortgage a built group", M::Mortgage, {kBramble, kTanners}, {}, {{kBramble, 1}},
         "Sell the buildings of a colour group before mortgaging its streets."},
        {"redeem with nothing mortgaged", M::Redeem, {kStation}, {}, {}, "None of your squares is mortgaged."},
        {"redeem a mortgage", M::Redeem, {kStation}, {kStation}, {}, "Tap a mortgaged square to pay it off."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Drops the previous row's match so that its owners, mortgages and buildings do not reach
        // the next row. On the first row the pointer is empty and the reset does nothing.
        mApp.reset();
        StartPassAndPlay(2);
        for (int tile : c.mOwned) Own(0, tile);
        for (int tile : c.mMortgaged) Deed(tile).SetCardState(Game::CardState::InMortgage);
        for (const auto& [tile, houses] : c.mBuilt) Build(tile, houses, houses == kHotel);
        // One name serves both the option button and the window path, so a mode's button and strip
        // must keep the same name.
        const std::string strip = c.mMode == M::Build ? "Build" : c.mMode == M::Sell ? "Sell" : c.mMode == M::Mortgage ? "Mortgage" : "Redeem";
        ASSERT_TRUE(mKit.Click("BoardPage/Options/" + strip));
        EXPECT_EQ(mKit.Text(mKit.Find("BoardPage/Windows/" + strip + "/HintLabel")), c.mHint);
    }
}

TEST_F(ModeHints, TheHintFollowsTheMarksAfterEachAction) {
    StartPassAndPlay(2);
    Own(0, kStation);
    ASSERT_TRUE(mKit.Click("BoardPage/Options/Mortgage"));
    // Looked up once and read twice: the strip stays open, and its label has to change in place
    // after the mortgage.
    const auto hint = mKit.Find("BoardPage/Windows/Mortgage/HintLabel");
    EXPECT_EQ(mKit.Text(hint), "Tap one of your squares to mortgage it.");
    ASSERT_TRUE(mKit.Click("BoardPage/Board/Side0/5/Button"));
    // Gives the mortgage time to go through. The station was the seat's only square, so no square
    // is left to mark and the hint turns from an instruction to a reason.
    Tick(0.5);
    EXPECT_TRUE(Deed(kStation).IsCardInMortgage());
    EXPECT_EQ(mKit.Text(hint), "Every square you own is mortgaged already.") << "the last one went";
}

} // namespace
