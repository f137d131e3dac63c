// The record of play: the match record's sums and its thinned money series, the summary page
// filled from it, and the lifetime statistics written at a match's end and read back.
#include "MatchFixture.h"

#include "ui/ScreenFlow.h"

#include "rules/DebtRules.h"
#include "rules/GameManager.h"
#include "rules/MatchRecord.h"
#include "rules/Player.h"
#include "ui/MatchSummaryController.h"

using namespace Quarn::Vexil::Tollaro;

namespace {

TEST(MatchRecordTest, SumsRentPurchasesAndTradesAndThinsALongSeries) {
    MatchRecord r;
    r.Reset({1000, 1000});
    r.OnBooking(0, -60, MatchRecord::Booked::Purchase);
    r.OnBooking(0, 60, MatchRecord::Booked::Purchase); // not a purchase of the seat's
    r.OnBooking(0, -25, MatchRecord::Booked::Rent);
    r.OnBooking(1, 25, MatchRecord::Booked::Rent);
    r.OnBooking(1, -200, MatchRecord::Booked::Other);
    r.OnBooking(7, -5, MatchRecord::Booked::Rent); // no such seat
    r.OnTrade(0, 1);
    EXPECT_EQ(r.Seats()[0].mDeedsBought, 1);
    EXPECT_EQ(r.Seats()[0].mRentPaid, 25);
    EXPECT_EQ(r.Seats()[1].mRentReceived, 25);
    EXPECT_EQ(r.Seats()[1].mTrades, 1);
    EXPECT_EQ(r.Line(0), "1 deed, rent paid $25, received $0, 1 trade");
    r.Sample({900, 1100});
    EXPECT_EQ(r.ChartText(), "1000,900;1000,1100");
    for (int t = 0; t < 1000; ++t) r.Sample({t, -t});
    EXPECT_LE(r.Seats()[0].mMoney.size(), MatchRecord::kMaxPoints);
    EXPECT_GE(r.Seats()[0].mMoney.size(), MatchRecord::kMaxPoints / 4);
    EXPECT_EQ(r.Seats()[0].mMoney.front(), 1000); // the start stays
}

TEST(LifetimeStatsText, ReadsBackWhatItWritesAndSkipsWhatIsDamaged) {
    LifetimeStats s;
    s.mMatches = 4;
    s.mSingle = 3;
    s.mSingleWins = 1;
    s.mOnline = 1;
    s.mBestPlace = 1;
    s.mBestWorth = 2400;
    EXPECT_EQ(LifetimeStats::Read(s.Text()), s);
    EXPECT_EQ(LifetimeStats::Read(""), LifetimeStats{});
    const LifetimeStats damaged = LifetimeStats::Read("matches=x,single=-2,bestWorth=300,nonsense,online=1");
    EXPECT_EQ(damaged.mMatches, 0);
    EXPECT_EQ(damaged.mSingle, 0);
    EXPECT_EQ(damaged.mBestWorth, 300);
    EXPECT_EQ(damaged.mOnline, 1);
    EXPECT_EQ(LifetimeStats{}.Shown(), "No matches played yet");
}

class MatchSummaryTest : public MatchFixture {};

// A won match against the computer: the summary page shows each seat's line and the chart's
// series; the statistics count it once, and the profile page shows them.
TEST_F(MatchSummaryTest, AWonMatchIsSummedUpAndCountedOnce) {
    StartSingleplayer(2);
    ASSERT_TRUE(Roll(1, 2)); // the first city
    SettleTurn();
    ASSERT_TRUE(mKit.Click("BoardPage/Windows/ForSale/BuySiteButton"));
    Tick(2);
    EXPECT_EQ(Game().mRecord.Seats()[0].mDeedsBought, 1);
    Game().Dispatch(Calls::OnDeclareBankruptcy{1, false}, {});
    ASSERT_TRUE(Game().IsPostGame());
    Tick(1);
    ASSERT_TRUE(mKit.Click("WonPage/SummaryButton"));
    EXPECT_TRUE(mKit.IsActive(mKit.Find("MatchSummary")));
    EXPECT_EQ(mKit.Text(mKit.Find("MatchSummary/Row0/LineLabel")).rfind("1 deed,", 0), 0u);
    EXPECT_FALSE(mKit.IsActive(mKit.Find("MatchSummary/Row2")));
    EXPECT_NE(mKit.Text(mKit.Find("MatchSummary/Chart")).find(';'), std::string::npos);
    EXPECT_EQ(mKit.Text(mKit.Find("MatchSummary/Chart/Colors")), "#e6383d,#3378eb");
    ASSERT_TRUE(mKit.Click("MatchSummary/CloseButton"));
    EXPECT_FALSE(mKit.IsActive(mKit.Find("MatchSummary")));
    // The back key closes the summary and stays on the end page; a second one leaves the match.
    ASSERT_TRUE(mKit.Click("WonPage/SummaryButton"));
    mApp->GetScene().Flow().BackButtonHandler();
    EXPECT_FALSE(mKit.IsActive(mKit.Find("MatchSummary")));
    EXPECT_EQ(mApp->GetScene().Flow().CurrentScreen(), UI::ScreenID::PostGame);
    const LifetimeStats s = mApp->GetScene().Summary().Stats();
    EXPECT_EQ(s.mMatches, 1);
    EXPECT_EQ(s.mSingle, 1);
    EXPECT_EQ(s.mSingleWins, 1);
    EXPECT_EQ(s.mBestPlace, 1);
    EXPECT_GT(s.mBestWorth, 0);
    mApp->GetScene().Summary().OnMatchEnded(); // told again: still one match
    EXPECT_EQ(mApp->GetScene().Summary().Stats().mMatches, 1);
    EXPECT_NE(mKit.Text(mKit.Find("Profile/StatsLabel")).find("1 match played"), std::string::npos);
}

} // namespace
