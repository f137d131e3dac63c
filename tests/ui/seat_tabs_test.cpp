// Seat tabs: names, the money count, the turn indicator.
#include "MatchFixture.h"

#include "ui/UIManager.h"

using namespace Quarn::Vexil::Tollaro;

namespace {

class SeatTabs : public MatchFixture {};

TEST_F(SeatTabs, MoneyCountsThroughZeroIntoDebtInHalfASecond) {
    StartPassAndPlay(2);
    auto label = mKit.Find("BoardPage/SeatTabs/Seat1/MoneyLabel");
    auto& ui = mApp->GetScene().UI();
    // The arguments begin with seat, old amount and new amount; the last one skips the count.
    // After 0.25 seconds the label must be at neither end, and after 0.55, past the half second,
    // at the new amount.
    ui.SetMoneyStats(1, 50, -30, false, false);
    Tick(0.25);
    const std::string mid = mKit.Text(label);
    EXPECT_NE(mid, "$50");
    EXPECT_NE(mid, "-$30");
    Tick(0.3);
    EXPECT_EQ(mKit.Text(label), "-$30");
    ui.SetMoneyStats(1, -30, 1234, false, true);
    EXPECT_EQ(mKit.Text(label), "$1234") << "written at once without the count";
}

TEST_F(SeatTabs, NamesAreShortenedAndOnlyTakingPartSeatsShow) {
    // The limit counts the kept characters, with the two dots added after them; a name of just
    // that length stays whole. "Zoë " is four characters but five bytes in UTF-8, so cutting by
    // bytes would lose the blank.
    EXPECT_EQ(GameManager::NormalizeLength("Alexandra", 7), "Alexand..");
    EXPECT_EQ(GameManager::NormalizeLength("Sevenly", 7), "Sevenly");
    EXPECT_EQ(GameManager::NormalizeLength("Zoë Müller", 4), "Zoë ..") << "counted in characters";
    StartPassAndPlay(3);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(mKit.IsActive(mKit.Find("BoardPage/SeatTabs/Seat" + std::to_string(i))), i < 3) << i;
    }
    EXPECT_EQ(mKit.Text(mKit.Find("BoardPage/SeatTabs/Seat2/NameLabel")), "Player3");
}

TEST_F(SeatTabs, TurnIndicatorFollowsTheActiveSeat) {
    StartPassAndPlay(3);
    auto indicator = [&](int i) { return mKit.IsActive(mKit.Find("BoardPage/SeatTabs/Seat" + std::to_string(i) + "/TurnIndicator")); };
    EXPECT_TRUE(indicator(0));
    EXPECT_FALSE(indicator(1));
    // Not a double, so the turn passes to the next seat when it is finished.
    ASSERT_TRUE(Roll(1, 2));
    SettleTurn();
    FinishTurn();
    EXPECT_FALSE(indicator(0));
    EXPECT_TRUE(indicator(1));
}

} // namespace
