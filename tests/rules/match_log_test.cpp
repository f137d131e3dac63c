// The match log's lines and their order in the log window.
#include "MatchFixture.h"

#include "rules/TollaroConstants.h"

using namespace Quarn::Vexil::Tollaro;
using L = Game::LogType;

namespace {

// Checks the text that GameManager::LogLine builds from a type, a name, a text and a cost, and
// then how the log window stacks the lines that LogEvent adds. The first two tests need no match:
// their result depends on the arguments and on the skin picked through TollaroConstants::UseSkin,
// which stays in force until it is set again. The window tests start a pass-and-play match, log
// events by seat number and read the labels under the Content node, where child 0 is the newest
// entry.
TEST(MatchLog, LinesByType) {
    TollaroConstants::UseSkin(TollaroConstants::Skins::Tollaro);
    struct Case {
        L mType;
        // What the text stands for depends on the type: a deed's name for a purchase, the payee
        // for rent, the card's pile in brackets for JailCardUse, and for SoldHouse the whole
        // middle of the sentence with its leading space.
        const char* mText;
        // Reaches the line only where the type prints an amount that varies. JailFine100 is given
        // 0 here and still reads $100, because that sum is part of its wording.
        int mCost;
        // Empty for SoldUtility, which yields no text even though the row passes a text and a
        // cost.
        const char* mLine;
    } cases[] = {
        {L::Roll, "", 7, "Ann rolled a 7."},
        {L::RolledDouble, "", 8, "Ann rolled a 8 (DOUBLE)."},
        {L::BoughtCity, "PEONY MEWS", 140, "Ann bought PEONY MEWS for $140."},
        {L::BuiltHotel, "COBALT RISE", 0, "Ann has built a hotel on COBALT RISE."},
        {L::SoldHouse, " sold a House at COBALT RISE", 100, "Ann sold a House at COBALT RISE for $100."},
        {L::SoldUtility, "X", 5, ""},
        {L::Salary, "", 200, "Ann was paid SALARY of $200."},
        {L::PayRent, "Bob", 26, "Ann paid Bob $26 in rent."},
        {L::WageLevy, "", 200, "Ann paid $200 in WAGE LEVY."},
        {L::WealthLevy, "", 100, "Ann paid $100 in WEALTH LEVY."},
        {L::Overspeeding, "", 0, "Ann got sent to JAIL for OVERSPEEDING."},
        {L::GoToJail, "", 0, "Ann got sent to the JAIL."},
        {L::Restroom, "", 0, "Ann checked into a rest room."},
        {Game::FortuneLog(0), "", 0, "<b>Ann rode a tailwind to GO."},
        {Game::FortuneLog(1), "", 0, "<b>Ann took the train to MILLBROOK STATION."},
        {Game::FortuneLog(6), "", 100, "<b>Ann won the calendar photo contest, \nwith a prize of $100."},
        {Game::FortuneLog(12), "", 0, "<b>Ann walked over to COBALT RISE."},
        {Game::TreasuryLog(4), "", 0, "<b>Ann hurried on to GO."},
        {Game::TreasuryLog(14), "", 0, "<b>Ann went back to BRAMBLE ROAD for their keys."},
        {Game::TreasuryLog(2), "", 10, "<b>Ann must pay a $10 FINE or draw a FORTUNE card."},
        {L::Pay10, "", 0, "Ann chose to pay the $10 FINE."},
        {L::JailCardUse, "(TREASURY)", 0, "Ann used a JAIL PASS (TREASURY)."},
        {L::KeepMortgaged, "", 33, "Ann decided to keep the Sites mortgaged and paid $33 to the Bank."},
        {L::Mortgage, "PEONY MEWS", -5, "Ann mortgaged PEONY MEWS for $-5."},
        {L::BoughtStation, "NORTH LINE", 200, "Ann bought NORTH LINE for $200."},
        {L::BoughtUtility, "WATER", 150, "Ann bought WATER for $150."},
        {L::BuiltHouse, "COBALT RISE", 0, "Ann has built a house on COBALT RISE."},
        {L::SoldHotel, "COBALT RISE", 100, "Ann sold a Hotel at COBALT RISE for $100."},
        {L::Fortune, "", 0, "Ann drew a FORTUNE card."},
        {L::Treasury, "", 0, "Ann drew a TREASURY card."},
        {L::Jail, "", 0, "Ann got put into jail."},
        {L::Redeem, "PEONY MEWS", 77, "Ann redeemed PEONY MEWS for $77."},
        {L::DrewFortune, "", 0, "Ann drew a FORTUNE card instead."},
        {L::AuctionWon, "PEONY MEWS", 90, "Ann won the auction on PEONY MEWS for $90."},
        {L::JailFine100, "", 0, "Ann paid a fine of $100 to get out of JAIL."},
        {L::JailFine50, "", 0, "Ann had to pay $50 for leaving JAIL."},
        {L::RedeemAll, "", 120, "Ann redeemed all Sites they received from the previous trade for $120."},
        {L::TradedCard, "PEONY MEWS", 0, "Ann is the new owner of PEONY MEWS."},
    };
    for (const auto& c : cases) {
        // A failed row does not stop the loop, so the type's number is printed to tell which row
        // it was.
        EXPECT_EQ(GameManager::LogLine(c.mType, "Ann", c.mText, c.mCost), c.mLine) << static_cast<int>(c.mType);
    }
}

// The same card numbers and types go through LogLine under another skin: square names come from
// that skin, and the currency sign before 200 becomes a backtick.
TEST(MatchLog, DravikNamesItsOwnSquaresAndCurrency) {
    TollaroConstants::UseSkin(TollaroConstants::Skins::Dravik);
    EXPECT_EQ(GameManager::LogLine(Game::FortuneLog(5), "Ann", "", 0), "<b>Ann visited a friend in JAIPUR.");
    EXPECT_EQ(GameManager::LogLine(Game::FortuneLog(15), "Ann", "", 0), "<b>Ann went to market in LUDHIANA.");
    EXPECT_EQ(GameManager::LogLine(L::Salary, "Ann", "", 200), "Ann was paid SALARY of `200.");
    // Puts the first skin back for the tests that follow in this process. The checks above are
    // EXPECTs, which do not leave the function when they fail, so this line is still reached.
    TollaroConstants::UseSkin(TollaroConstants::Skins::Tollaro);
}

class LogWindow : public MatchFixture {};

TEST_F(LogWindow, NewestEntryIsFirstAndEmptyLinesStillAddAnEntry) {
    StartPassAndPlay(2);
    Game().LogEvent(L::Roll, 0, "", 5);
    // This type's line is empty, yet it must take a row of its own, so three events give three
    // children with the blank one in the middle.
    Game().LogEvent(L::SoldUtility, 1, "", 0);
    Game().LogEvent(L::Salary, 1, "", 200);
    auto content = mKit.Find("BoardPage/Windows/Log/Scroll/Content");
    // An ASSERT, because the lookups below need all three rows to exist.
    ASSERT_EQ(mKit.ChildCount(content), 3);
    EXPECT_EQ(mKit.Text(mKit.FindChild(mKit.Child(content, 0), "Label")), "Player2 was paid SALARY of $200.");
    EXPECT_EQ(mKit.Text(mKit.FindChild(mKit.Child(content, 1), "Label")), "");
    EXPECT_EQ(mKit.Text(mKit.FindChild(mKit.Child(content, 2), "Label")), "Player1 rolled a 5.");
}

TEST_F(LogWindow, TheWindowKeepsTheNewestHundredLines) {
    StartPassAndPlay(2);
    for (int i = 1; i <= 150; ++i) Game().LogEvent(L::Roll, 0, "", i);
    auto content = mKit.Find("BoardPage/Windows/Log/Scroll/Content");
    ASSERT_EQ(mKit.ChildCount(content), 100);
    EXPECT_EQ(mKit.Text(mKit.FindChild(mKit.Child(content, 0), "Label")), "Player1 rolled a 150.");
    // With 150 lines logged and 100 kept, the oldest one left is 150 - 100 + 1 = 51, at the last
    // index, 99.
    EXPECT_EQ(mKit.Text(mKit.FindChild(mKit.Child(content, 99), "Label")), "Player1 rolled a 51.");
    // mLogLines runs the other way round from the window: its newest line is at the back.
    EXPECT_EQ(mLogLines.back(), "Player1 rolled a 150.") << "every line is still told";
}

} // namespace
