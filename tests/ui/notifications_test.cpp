// The board's notification queue: one at a time in the order raised, each panel for five frames
// and two seconds, clips for their own length; what each panel shows; the deck card panels.
#include "MatchFixture.h"

#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/TollaroConstants.h"
#include "ui/BoardNotifications.h"
#include "ui/UIManager.h"

using namespace Quarn::Vexil::Tollaro;
using N = Board::NotificationType;

namespace {

// The same step as the fixture's Tick and RunUntil, so tolerances below can be given in frames.
constexpr double kDt = 1.0 / 60.0;
// Five frames up, then two seconds on screen.
constexpr double kPanelSeconds = 5 * kDt + 2.0;

class Notifications : public MatchFixture {
protected:
    void SetUp() override {
        StartPassAndPlay(2);
        Tick(3); // the opening's own notices, if any, are over
    }
    bool Showing(const std::string& panel) { return mKit.IsActive(mKit.Find("BoardPage/Notifications/" + panel)); }
    std::string Text(const std::string& path) { return mKit.Text(mKit.Find("BoardPage/Notifications/" + path)); }
    // Ticks until the panel closes; the game time it was up.
    double TimeShown(const std::string& panel) {
        // Measured from this call, not from when the panel opened: a caller has to ask in the same
        // frame the panel appears to get its full time. Asked one second late, a panel of about
        // 2.08 s would report about 1.08.
        const double start = mLoop.Time();
        RunUntil([&] { return !Showing(panel); }, 10);
        return mLoop.Time() - start;
    }
};

TEST_F(Notifications, PanelsShowOneAtATimeInTheOrderRaised) {
    GetBoard().AddNotification(N::PaidTax, 0, -1, nullptr, 200);
    GetBoard().AddNotification(N::GoToJail, 1);
    GetBoard().AddNotification(N::JustVisiting, 0);
    EXPECT_TRUE(Showing("PaidTax")) << "the first shows at once";
    EXPECT_FALSE(Showing("GoToJail"));
    EXPECT_FALSE(Showing("JustVisiting"));
    EXPECT_EQ(GetBoard().NotificationQueue().size(), 3u) << "a record stays at the head while it shows";
    const char* order[] = {"PaidTax", "GoToJail", "JustVisiting"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(order[i]);
        ASSERT_TRUE(Showing(order[i]));
        // The nominal 2.083 s is 125 frames, and game time moves in whole frames, so the tolerance
        // accepts 124 to 126.
        EXPECT_NEAR(TimeShown(order[i]), kPanelSeconds, 1.5 * kDt);
        // No tick lies between the two panels: the next one has to open in the very tick that
        // closes this one, or its own measured time would be off.
        if (i < 2) {
            EXPECT_TRUE(Showing(order[i + 1])) << "the next starts when this one ends";
        }
    }
    EXPECT_TRUE(GetBoard().NotificationQueue().empty());
    EXPECT_FALSE(GetBoard().IsPlayingNotification());
}

// The scale runs from zero to an overshoot of about 1.2 after five frames and then back to 1. The
// first check comes before any tick, so the panel must already be shrunk when it is activated.
TEST_F(Notifications, APanelPopsUpAndSettles) {
    GetBoard().AddNotification(N::Overspeeding, 0);
    const auto panel = mKit.Find("BoardPage/Notifications/Overspeeding");
    EXPECT_EQ(mKit.LocalScale(panel), (platform::ui::Vec3{0, 0, 0}));
    Tick(5 * kDt);
    EXPECT_NEAR(mKit.LocalScale(panel).x, 1.2f, 0.05f);
    Tick(0.5);
    EXPECT_FLOAT_EQ(mKit.LocalScale(panel).x, 1.0f);
    EXPECT_EQ(mAudio.mPlayed.back(), "DialogBox");
}

TEST_F(Notifications, AfterALongIdleTheTipAndPanelsKeepTheirFramePace) {
    // The person thought for half a minute: the sleeping driver's first tick brings game time up
    // to now in one step, and what that tick starts still counts frames of 1/60 s.
    const auto panel = mKit.Find("BoardPage/Notifications/PaidTax");
    const std::string tip(Board::TipText(Board::Tips::TurnComplete));
    // Raised from inside the loop, so that both start within the single 30 s tick. Raised after
    // that tick, they would never meet the long step this test is about.
    mLoop.Invoke(this, "AfterThinking", 30, [&] {
        GetBoard().ShowTip(Board::Tips::TurnComplete);
        GetBoard().AddNotification(N::PaidTax, 0, -1, nullptr, 200);
    });
    mLoop.Tick(30);
    const double shownAt = mLoop.Time();
    ASSERT_TRUE(Showing("PaidTax"));
    auto frames = [&](std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) mLoop.Tick(kDt);
    };
    // Five frames show six letters because the first letter came with the long tick itself.
    frames(5);
    EXPECT_NEAR(mKit.LocalScale(panel).x, 1.2f, 0.05f) << "the pop takes its five frames";
    EXPECT_EQ(mKit.Text(mKit.Find("BoardPage/TipLabel")), tip.substr(0, 6)) << "a letter a frame";
    // The tip has to be at least six characters long, since the unsigned subtraction would
    // otherwise wrap to a huge frame count. It must also finish before the panel's 125 frames are
    // over, because these frames count towards the panel time measured below.
    frames(tip.size() - 6);
    EXPECT_EQ(mKit.Text(mKit.Find("BoardPage/TipLabel")), tip);
    RunUntil([&] { return !Showing("PaidTax"); }, 10);
    EXPECT_NEAR(mLoop.Time() - shownAt, kPanelSeconds, 3 * kDt) << "and closes in its nominal time";
}

TEST_F(Notifications, EachSalaryClipEndsItsOwnNotificationAndRentWaitsBehindIt) {
    const auto clip = mKit.Find("BoardPage/VFX/Salary");
    // Set before the salaries are raised, because the first clip starts as soon as it is queued.
    mKit.SetClipLength(clip, 1.0);
    Game().mUIManager->ShowSalaryVFX();
    Game().mUIManager->ShowSalaryVFX();
    GetBoard().AddNotification(N::PaidRent, 1, 0, nullptr, 50);
    EXPECT_TRUE(mKit.IsActive(clip));
    EXPECT_EQ(mKit.ClipPlays(clip), 1);
    EXPECT_EQ(mAudio.mPlayed.back(), "Success");
    // One frame beyond the clip's length, so that the loop has seen it stop and started the
    // second.
    Tick(1.0 + kDt);
    EXPECT_EQ(mKit.ClipPlays(clip), 2) << "the second salary plays once the first has stopped";
    EXPECT_FALSE(Showing("PaidRent"));
    // The second clip has about a second left, well within the limit of two. The rent panel must
    // open in the tick where the clip goes inactive, as TimeShown counts from there.
    RunUntil([&] { return !mKit.IsActive(clip); }, 2);
    ASSERT_TRUE(Showing("PaidRent"));
    EXPECT_NEAR(TimeShown("PaidRent"), kPanelSeconds, 1.5 * kDt) << "shown in full after the clip";
    EXPECT_EQ(mKit.ClipPlays(clip), 2);
    EXPECT_TRUE(GetBoard().NotificationQueue().empty());
}

TEST_F(Notifications, PanelsNameTheSeatsAndAmounts) {
    // The names change after the match has started, so the panels have to read them from the seats
    // when a notice shows.
    Seat(0).mName = "Ann";
    Seat(1).mName = "Bo";
    struct Case {
        N mType;
        int mSeat1, mSeat2, mCost;
        const char* mPanel;
        const char* mCostText; // nullptr: the panel's own text is left alone
    } cases[] = {
        {N::PaidRent, 1, 0, 50, "PaidRent", "$50"},
        {N::PaidTax, 0, -1, 200, "PaidTax", "paid $200 to the bank."},
        {N::Paid100Fine, 1, -1, 0, "Paid100Fine", "paid $100 to get out of jail."},
        {N::UseCard, 0, -1, 0, "UseCard", "used jail pass."},
        {N::PaidOffDebt, 0, -1, 0, "PaidOffDebt", nullptr},
        {N::DeclaredBankruptcy, 1, -1, 0, "Bankruptcy", nullptr},
        {N::KickedOut, 1, -1, 0, "KickedOut", nullptr},
        {N::TimedOut, 0, -1, 0, "TimedOut", nullptr},
        {N::Disconnected, 1, -1, 0, "Disconnected", nullptr},
    };
    // A second seat of -1 means the notice concerns one seat only. Paid100Fine is raised with a
    // cost of 0 and still reads $100, so its sum belongs to the panel and not to the record.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mPanel);
        GetBoard().AddNotification(c.mType, c.mSeat1, c.mSeat2, nullptr, c.mCost);
        ASSERT_TRUE(Showing(c.mPanel));
        const std::string p = std::string(c.mPanel) + "/";
        EXPECT_EQ(Text(p + "Player1/NameLabel"), Seat(c.mSeat1).mName);
        EXPECT_EQ(mKit.GetColor(mKit.Find("BoardPage/Notifications/" + p + "Player1/PiecePart1")), Seat(c.mSeat1).mColor);
        if (c.mSeat2 >= 0) {
            EXPECT_EQ(Text(p + "Player2/NameLabel"), Seat(c.mSeat2).mName);
        }
        if (c.mCostText) {
            EXPECT_EQ(Text(p + "CostLabel"), c.mCostText);
        }
        // Waits for the panel to close; otherwise the next case would only be queued and its
        // Showing check would fail.
        TimeShown(c.mPanel);
    }
}

TEST_F(Notifications, ABoughtSitePanelShowsTheDeed) {
    struct Case {
        TollaroConstants::Skins mSkin;
        const char* mSiteText;
        const char* mStationText;
        const char* mUtility;
        platform::ui::Vec3 mScale;
    } cases[] = {
        {TollaroConstants::Skins::Tollaro, "Ann bought\n COBALT RISE \nfor $390", "Ann bought\n ASHCOMBE STATION \nfor $180", "CLEARBROOK WATER", {1.8f, 1.8f, 1}},
        {TollaroConstants::Skins::Dravik, "<size=25>Ann</size> bought\n MUMBAI \nfor `390",
         "<size=25>Ann</size> bought\n KATPADI STATION \nfor `180", "JALDHARA WATER", {1.3f, 1.3f, 1.3f}},
    };
    for (const auto& c : cases) {
        // The skin is global state. Restoring it in a destructor covers the early return of a
        // failed ASSERT as well, so later tests still find the default skin.
        struct Skin {
            explicit Skin(TollaroConstants::Skins s) { TollaroConstants::UseSkin(s); }
            ~Skin() { TollaroConstants::UseSkin(TollaroConstants::Skins::Tollaro); }
        } skin(c.mSkin);
        // SetUp has already started a match, and StartMatch keeps an existing application.
        // Dropping it makes the next start build the board and deeds under the chosen skin.
        mApp.reset();
        StartPassAndPlay(2);
        Seat(0).mName = "Ann";
        GetBoard().AddNotification(N::BoughtSite, 0, -1, &Deed(39), 390, "LAND BOUGHT");
        ASSERT_TRUE(Showing("BoughtSite"));
        EXPECT_EQ(Text("BoughtSite/CostLabel"), c.mSiteText);
        EXPECT_EQ(Text("BoughtSite/TitleLabel"), "LAND BOUGHT");
        EXPECT_EQ(Deed(39).tileObject.Parent().Id(), mKit.Find("BoardPage/Notifications/BoughtSite/CardHolder"));
        EXPECT_EQ(mKit.LocalScale(Deed(39).tileObject.Id()), c.mScale);
        TimeShown("BoughtSite");
        // A station goes by its deed's full name, not the kind its square shows.
        GetBoard().AddNotification(N::BoughtSite, 0, -1, &Deed(5), 180, "STATION BOUGHT");
        EXPECT_EQ(Text("BoughtSite/CostLabel"), c.mStationText);
        // The holder still had square 39's deed from the panel before, so showing this one must
        // move that deed out.
        EXPECT_EQ(mKit.ChildCount(mKit.Find("BoardPage/Notifications/BoughtSite/CardHolder")), 1) << "one deed at a time";
        TimeShown("BoughtSite");
        GetBoard().AddNotification(N::BoughtSite, 0, -1, &Deed(28), 150, "UTILITY BOUGHT");
        // The spaces on both sides require the whole name to stand alone, while the price and
        // markup are left to the cases above.
        EXPECT_NE(Text("BoughtSite/CostLabel").find(std::string(" ") + c.mUtility + " "), std::string::npos) << Text("BoughtSite/CostLabel");
    }
}

// The four numbers of a trade are the initiator's deeds, the decider's deeds, the decider's money
// and the initiator's money, with the money in the opposite order to the deeds. So {0, 1, 0, 40}
// gives the decider one deed and the initiator $40.
TEST_F(Notifications, ATradePanelShowsOnlyTheSidesThatMoved) {
    // The initiator gets two deeds, the decider none and 150 in money.
    GetBoard().AddNotification(N::Traded, 0, 1, nullptr, 0, {}, {}, {2, 0, 150, 0});
    ASSERT_TRUE(Showing("Traded"));
    EXPECT_EQ(Text("Traded/InitiatorMoney"), "");
    EXPECT_EQ(Text("Traded/DeciderMoney"), "+ $150");
    EXPECT_EQ(Text("Traded/InitiatorCards/Row/Count"), "2");
    EXPECT_EQ(Text("Traded/InitiatorCards/Row/Suffix"), "CARDS");
    EXPECT_TRUE(mKit.IsActive(mKit.Find("BoardPage/Notifications/Traded/InitiatorCards")));
    EXPECT_FALSE(mKit.IsActive(mKit.Find("BoardPage/Notifications/Traded/DeciderCards")));
    // IsActive is asked of the count itself, so it must be switched off in its own right and not
    // merely hidden by its parent.
    EXPECT_FALSE(mKit.IsActive(mKit.Find("BoardPage/Notifications/Traded/DeciderCards/Row/Count")));
    TimeShown("Traded");
    // The same panel is used again with the sides swapped, so whatever the first trade switched on
    // or off has to be undone. One deed also takes the singular suffix.
    GetBoard().AddNotification(N::Traded, 0, 1, nullptr, 0, {}, {}, {0, 1, 0, 40});
    EXPECT_EQ(Text("Traded/InitiatorMoney"), "+ $40");
    EXPECT_EQ(Text("Traded/DeciderCards/Row/Suffix"), "CARD");
    EXPECT_TRUE(mKit.IsActive(mKit.Find("BoardPage/Notifications/Traded/DeciderCards")));
    EXPECT_FALSE(mKit.IsActive(mKit.Find("BoardPage/Notifications/Traded/InitiatorCards")));
}

TEST_F(Notifications, ArrowsPopInTurnOnRentAndTradePanels) {
    GetBoard().AddNotification(N::PaidRent, 1, 0, nullptr, 50);
    const auto arrow = [&](int i) { return mKit.Find("BoardPage/Notifications/PaidRent/Arrows/Arrow" + std::to_string(i)); };
    EXPECT_EQ(mKit.LocalScale(arrow(2)).x, 0.0f);
    // Long enough for the three arrows to settle, yet shorter than the panel's 2.083 s, so they
    // are measured while it is still up.
    Tick(1.5);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(mKit.LocalScale(arrow(i)).x, 1.0f) << i;
}

// ReachedJail has no panel to wait for, so it must leave the queue at once: GoToJail is expected
// without a single tick in between.
TEST_F(Notifications, UnshownKindsDoNotHoldTheQueue) {
    GetBoard().AddNotification(N::ReachedJail, 0);
    GetBoard().AddNotification(N::GoToJail, 0);
    EXPECT_TRUE(Showing("GoToJail"));
}

TEST_F(Notifications, DeckCardPanelsShowOutsideTheQueue) {
    GetBoard().AddNotification(N::PaidTax, 0, -1, nullptr, 100);
    GetBoard().AddNotification(N::JustVisiting, 0);
    // PaidTax is now about halfway through its time, so the card panel opens over a notice that is
    // still running.
    Tick(1);
    Card* first = Cards().mFortuneCards[0];
    Card* second = Cards().mFortuneCards[1];
    auto& panels = mApp->GetScene().Notifications();
    const auto fortune = mKit.Find("BoardPage/CardPanels/Fortune");
    const auto holder = mKit.Find("BoardPage/CardPanels/Fortune/CardHolder");
    panels.mFortune.ShowFortune(GetBoard(), *first, nullptr, {});
    EXPECT_TRUE(mKit.IsActive(fortune));
    EXPECT_TRUE(Showing("PaidTax")) << "the queued panel keeps showing";
    EXPECT_EQ(first->tileObject.Parent().Id(), holder);
    EXPECT_EQ(mKit.LocalScale(first->tileObject.Id()), (platform::ui::Vec3{2, 2, 2}));
    // Shown with no tick since the first card, so the replacement happens while the panel is open
    // and not through its closing.
    panels.mFortune.ShowFortune(GetBoard(), *second, nullptr, {});
    EXPECT_EQ(first->tileObject.Parent(), GetBoard().BankCardList()) << "the earlier card goes back to the bank's list";
    EXPECT_EQ(mKit.ChildCount(holder), 1);
    // The card panel closes while the second queued notice shows: what is queued next still waits.
    RunUntil([&] { return !mKit.IsActive(fortune); }, 5);
    ASSERT_TRUE(Showing("JustVisiting"));
    GetBoard().AddNotification(N::GoToJail, 0);
    // If the closing card panel had marked the queue as idle, this notice would have started at
    // once beside JustVisiting.
    EXPECT_FALSE(Showing("GoToJail"));
    RunUntil([&] { return !Showing("JustVisiting"); }, 5);
    EXPECT_TRUE(Showing("GoToJail"));
}

TEST_F(Notifications, EventsOfTheMatchRaiseTheirNotices) {
    // A purchase raises its panel with the deed; the preview is closed when it plays.
    ASSERT_TRUE(Roll(1, 2)); // to 3, a site
    SettleTurn();
    ASSERT_TRUE(mKit.Click("BoardPage/Windows/ForSale/BuySiteButton"));
    EXPECT_TRUE(Showing("BoughtSite"));
    EXPECT_EQ(Text("BoughtSite/TitleLabel"), "LAND BOUGHT");
    // The roll of 1 and 2 was no double, so done passes the turn to seat 1. The same roll then
    // takes that seat from the start to square 3, which seat 0 now owns.
    PressDone();
    // Landing on it pays rent.
    ASSERT_TRUE(Roll(1, 2));
    SettleTurn();
    // The purchase notice may still be ahead in the queue, so the rent panel is waited for and not
    // expected at once.
    RunUntil([&] { return Showing("PaidRent"); }, 5);
    EXPECT_EQ(Text("PaidRent/CostLabel"), "$4");
}

} // namespace
