// The deeds window a seat tab opens: the seat's deeds and jail cards, its house and hotel counts.
#include "MatchFixture.h"

#include "rules/Card.h"
#include "rules/CardManager.h"

using namespace Quarn::Vexil::Tollaro;

namespace {

// Ends in a slash so that child names can be appended; checks on the window itself spell out its
// path without it.
const std::string kWindow = "BoardPage/Windows/Deeds/";

class DeedsWindow : public MatchFixture {
protected:
    void SetUp() override { StartPassAndPlay(3); }
    // Looks at the parents too, so a row inside a closed window does not count as shown.
    bool Shown(const std::string& path) { return mKit.IsActiveInHierarchy(mKit.Find(path)); }
    std::string Text(const std::string& path) { return mKit.Text(mKit.Find(path)); }
    bool Tab(int seat) { return mKit.Click("BoardPage/SeatTabs/Seat" + std::to_string(seat) + "/Button"); }
};

TEST_F(DeedsWindow, ShowsTheSeatsDeedsJailCardAndBuildingCounts) {
    Own(1, 1);
    Own(1, 3);
    Build(1, 4, true);
    Build(3, 2);
    Seat(1).mHasGetOutOfJailFortuneCard = true;
    Seat(1).mMoney = -40;
    // Enters a mode first, so that finding None after the tab is pressed proves the window reset
    // it.
    ASSERT_TRUE(mKit.Click("BoardPage/Options/Build"));
    ASSERT_TRUE(Tab(1));
    EXPECT_TRUE(Shown("BoardPage/Windows/Deeds"));
    EXPECT_EQ(Game().GetIngameMode(), Game::IngameMode::None) << "opening the deeds leaves the mode";
    EXPECT_EQ(GetBoard().OpenWindows().back().Id(), mKit.Find("BoardPage/Windows/Deeds"));
    EXPECT_EQ(Text(kWindow + "NameTab/NameLabel"), "Player2");
    EXPECT_EQ(Text(kWindow + "MoneyLabel"), "$-40");
    // Only the two houses on square 3 count. Square 1 also holds mHouses of 4, but those lie under
    // its hotel, which is counted as the one hotel.
    EXPECT_EQ(Text(kWindow + "HouseCountLabel"), "2");
    EXPECT_EQ(Text(kWindow + "HotelCountLabel"), "1");
    const auto holder = mKit.Find(kWindow + "Row1/Scroll/Content");
    // Two deeds and the jail card share the row.
    EXPECT_EQ(mKit.ChildCount(holder), 3);
    EXPECT_EQ(Deed(3).tileObject.Parent().Id(), holder);
    EXPECT_EQ(mKit.LocalScale(Deed(3).tileObject.Id()), (platform::ui::Vec3{2.3f, 2.3f, 1}));
    EXPECT_EQ(Cards().mGetOutOfJailFortuneCard->tileObject.Parent().Id(), holder);
    EXPECT_TRUE(Shown(kWindow + "Row1"));
    EXPECT_FALSE(Shown(kWindow + "Row0"));
    EXPECT_FALSE(Shown(kWindow + "NoDeedsNotice"));
    // The click's result is left unchecked; what matters is that the window keeps showing seat 1.
    Tab(2);
    EXPECT_EQ(Text(kWindow + "NameTab/NameLabel"), "Player2") << "another tab does nothing while the window shows";
    ASSERT_TRUE(mKit.Click(kWindow + "CloseButton"));
    EXPECT_FALSE(Shown("BoardPage/Windows/Deeds"));
    EXPECT_TRUE(GetBoard().OpenWindows().empty());
}

TEST_F(DeedsWindow, ASeatWithoutDeedsShowsTheNoticeAndABankruptSeatNothing) {
    ASSERT_TRUE(Tab(2));
    EXPECT_TRUE(Shown(kWindow + "NoDeedsNotice"));
    for (int row = 0; row < 6; ++row) EXPECT_FALSE(Shown(kWindow + "Row" + std::to_string(row))) << row;
    // A tab does nothing while the window shows, so it has to be closed before the bankrupt seat's
    // tab is tried, or the last check would see the notice-bearing window of seat 2.
    GetBoard().ClosePlayerCardBoard();
    Game().Dispatch(Calls::OnDeclareBankruptcy{1, false}, {});
    Tab(1);
    EXPECT_FALSE(Shown("BoardPage/Windows/Deeds"));
}

} // namespace
