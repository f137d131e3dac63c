// What helps people follow the turns and decide safely: the turn banner, the computer mark on a
// seat's tab, the drawer on a card panel, pass-and-play's hand-over screen, the game speed of
// computer turns, the confirmations and the amounts on the mortgage and redeem badges.
#include "MatchFixture.h"

#include "rules/MovementManager.h"
#include "rules/Player.h"
#include "rules/Property.h"
#include "services/PlaySettings.h"
#include "ui/ScreenFlow.h"
#include "ui/TurnBanner.h"
#include "RulesProbe.h"

#include <string>

using namespace Quarn::Vexil::Tollaro;

namespace {

// Tests read the cues by node path, as a person would see them, not from the match state. Seats
// count from 0 while the default names count from 1, so "Player2" is seat 1 throughout.
class TurnCues : public MatchFixture {
protected:
    bool Shown(const std::string& path) { return mKit.IsActiveInHierarchy(mKit.Find(path)); }
    std::string Text(const std::string& path) { return mKit.Text(mKit.Find(path)); }
    // A hidden banner gives "(none)" without its label being read, so text left over from an
    // earlier turn cannot pass for a shown one. One comparison thus checks both visibility and
    // wording; PassScreen works the same way.
    std::string Banner() { return Shown("BoardPage/TurnBanner") ? Text("BoardPage/TurnBanner/Label") : "(none)"; }
    std::string PassScreen() { return Shown("BoardPage/PassScreen") ? Text("BoardPage/PassScreen/NameLabel") : "(none)"; }
    bool ComputerMark(int seat) { return Shown("BoardPage/SeatTabs/Seat" + std::to_string(seat) + "/ComputerMark"); }
    // A failed click is recorded here but does not stop the calling test, since EXPECT_TRUE lets
    // it run on.
    void TapPassScreen() { EXPECT_TRUE(mKit.Click("BoardPage/PassScreen/ContinueButton")); }
    void Start(bool single, int seats) {
        if (single) {
            StartSingleplayer(seats);
        } else {
            StartPassAndPlay(seats);
        }
    }
};

TEST_F(TurnCues, TheBannerSaysWhoseTurnItIsAndComputerSeatsAreMarked) {
    struct Case {
        const char* mName;
        bool mSingle;
        bool mFakeOnline;
        const char* mFirst;  // seat 0's turn
        const char* mSecond; // seat 1's turn
        bool mMarked;        // seat 1's tab says it is the computer's
    } cases[] = {
        {"single player", true, false, "Your turn", "Player2's turn", true},
        {"single player shown as online", true, true, "Your turn", "Player2's turn", false},
        {"pass and play", false, false, "Player1's turn", "Player2's turn", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        mApp.reset();
        Start(c.mSingle, 2);
        if (c.mFakeOnline) {
            // The flag is set after the first turn has already drawn its cues. Two turn ends go
            // from seat 0 to seat 1 and back, so that banner and mark are worked out again with
            // the flag on and seat 0 is active for the checks below.
            Game().IsFakeMultiplayer = true;
            RulesProbe(Game()).OnEndTurn(false, false, {});
            RulesProbe(Game()).OnEndTurn(false, false, {});
        }
        EXPECT_EQ(Banner(), c.mFirst);
        EXPECT_FALSE(ComputerMark(0)) << "the person's own tab";
        EXPECT_EQ(ComputerMark(1), c.mMarked);
        RulesProbe(Game()).OnEndTurn(false, false, {});
        if (!c.mSingle) TapPassScreen();
        EXPECT_EQ(Banner(), c.mSecond);
        // The banner's whole life is the pop time counted twice plus the shown time; the extra 0.1
        // puts the check after its end.
        Tick(TurnBanner::kPopSeconds * 2 + TurnBanner::kShownSeconds + 0.1);
        EXPECT_EQ(Banner(), "(none)") << "the banner goes by itself";
    }
    // Online, this device plays one seat: its own turn is "Your turn", the others' are named.
    Game().SetGameMode(Game::GameMode::OnlineMultiplayer);
    // The local seat stays 1 for both checks and only the active seat changes. The text is asked
    // for directly because setting these ids by hand starts no turn that would put the banner up.
    Game().SetPlayerID(1);
    Game().SetActiveID(1);
    EXPECT_EQ(TurnBanner::Text(Game()), "Your turn");
    Game().SetActiveID(0);
    EXPECT_EQ(TurnBanner::Text(Game()), "Player1's turn");
}

// The rows depend on their order: the first is played in seat 0's turn, the second in seat 1's,
// after PressDone has ended the turn before. From the start square, 2 and 6 lead to square 8, and
// 1 and 1 to square 2.
TEST_F(TurnCues, CardPanelsNameTheSeatThatDrew) {
    StartPassAndPlay(2);
    using T = Game::TileTypes;
    struct Draw {
        T mDeck;
        int mCard; // one that moves no piece
        int mD1, mD2;
        const char* mPanel;
        const char* mDrawer;
    } draws[] = {{T::Fortune, 2, 2, 6, "BoardPage/CardPanels/Fortune", "Player1"},
                 {T::Treasury, 0, 1, 1, "BoardPage/CardPanels/Treasury", "Player2"}};
    for (const Draw& d : draws) {
        SCOPED_TRACE(d.mPanel);
        if (Shown("BoardPage/PassScreen")) TapPassScreen();
        // The card must be on top before the roll, because landing on the square draws it.
        PutOnTop(d.mDeck, d.mCard);
        ASSERT_TRUE(Roll(d.mD1, d.mD2));
        ASSERT_TRUE(RunUntil([&] { return Shown(d.mPanel); }, 10));
        // "Player1" in this path is a fixed node name inside the panel, not the drawer: the second
        // row finds "Player2" under the same node.
        EXPECT_EQ(Text(std::string(d.mPanel) + "/Player1/NameLabel"), d.mDrawer);
        SettleTurn();
        // The second row rolls a double, after which the same seat may have another roll instead
        // of a Done button.
        if (DoneShown()) PressDone();
    }
}

// One match of three seats runs through the whole test, so each part starts from the seat and
// squares the part before left behind. Each hand-over must be tapped away before the next click on
// the board.
TEST_F(TurnCues, PassAndPlayHandsTheDeviceOnAtEveryHandOver) {
    StartPassAndPlay(3);
    EXPECT_EQ(PassScreen(), "(none)") << "the first person starts without a hand-over";
    // A turn of another person.
    RulesProbe(Game()).OnEndTurn(false, false, {});
    EXPECT_EQ(PassScreen(), "Pass to Player2");
    // The local seat has already changed while the hand-over screen is still up; the tap only
    // uncovers the board.
    EXPECT_EQ(Game().GetLocalID(), 1);
    TapPassScreen();
    EXPECT_EQ(PassScreen(), "(none)");
    // A trade offer to answer, and back to the seat that made it.
    Own(2, 1);
    // The offer comes in as a relayed message instead of through the trade window. Seat 1 is on
    // turn and seat 2 must answer, so the device goes to seat 2 and, after the refusal, back to
    // seat 1.
    ASSERT_TRUE(Relay("OnLoadTrade,1,1,10,2,,0"));
    EXPECT_EQ(PassScreen(), "Pass to Player3");
    TapPassScreen();
    ASSERT_TRUE(mKit.Click("BoardPage/Windows/TradeDecision/DeclineButton"));
    EXPECT_EQ(PassScreen(), "Pass to Player2");
    TapPassScreen();
    // An auction: each bid goes to the next bidder, and the device comes back at its end.
    ASSERT_TRUE(Roll(1, 2));
    ASSERT_TRUE(RunUntil([this] { return OfferShown(); }, 10));
    ASSERT_TRUE(mKit.Click("BoardPage/Windows/ForSale/AuctionButton"));
    EXPECT_EQ(PassScreen(), "(none)") << "the lander bids first, still holding the device";
    // Everyone folds, so the device visits each bidder once: seat 1 as the lander, then seat 2,
    // then round to seat 0. The auction's end has to bring it back to seat 1, not leave it with
    // the last bidder.
    ASSERT_TRUE(mKit.Click("BoardPage/Windows/Auction/FoldButton"));
    EXPECT_EQ(PassScreen(), "Pass to Player3");
    TapPassScreen();
    ASSERT_TRUE(mKit.Click("BoardPage/Windows/Auction/FoldButton"));
    EXPECT_EQ(PassScreen(), "Pass to Player1");
    TapPassScreen();
    ASSERT_TRUE(mKit.Click("BoardPage/Windows/Auction/FoldButton"));
    RunUntil([this] { return !Shown("BoardPage/Windows/Auction"); }, 5);
    EXPECT_EQ(PassScreen(), "Pass to Player2") << "back to the seat whose turn it is";
    TapPassScreen();
    // A double keeps the device with the same person.
    RunUntil([this] { return DoneShown(); }, 10);
    // Seat 1 rolled 1 and 2, which is no double, so Done ends its turn and seat 2 is next.
    PressDone();
    EXPECT_EQ(PassScreen(), "Pass to Player3");
    TapPassScreen();
    ASSERT_TRUE(Roll(3, 3));
    SettleTurn();
    // An offer is bought, not auctioned, because an auction would itself hand the device round and
    // spoil the check for a double. The site button is tried only if the click on the station
    // button fails.
    if (OfferShown()) {
        ASSERT_TRUE(mKit.Click("BoardPage/Windows/ForSale/BuyStationButton") ||
                    mKit.Click("BoardPage/Windows/ForSale/BuySiteButton"));
    }
    // A usable roll button means the second roll of the double is due, still for seat 2 and
    // without a hand-over.
    RunUntil([this] { return RollUsable(); }, 10);
    EXPECT_EQ(Game().GetActiveID(), 2);
    EXPECT_EQ(PassScreen(), "(none)");
}

TEST_F(TurnCues, ThePassScreenCanBeSwitchedOff) {
    StartApp();
    ASSERT_TRUE(mKit.Click("Title/SettingsButton"));
    EXPECT_TRUE(mKit.IsOn(mKit.Find("Settings/PassScreenToggle"))) << "on by default";
    ASSERT_TRUE(mKit.Click("Settings/PassScreenToggle"));
    EXPECT_FALSE(mKit.IsOn(mKit.Find("Settings/PassScreenToggle")));
    // The choice is stored as text, and it is made before the match starts, so the match has to
    // pick it up from the preferences.
    EXPECT_EQ(mPrefs.GetString(PlaySettings::kPassScreenKey), "False");
    mApp->GetScene().Flow().BackButtonHandler();
    StartPassAndPlay(2);
    RulesProbe(Game()).OnEndTurn(false, false, {});
    // The device still changes to seat 1; only the screen announcing it is left out.
    EXPECT_EQ(Game().GetLocalID(), 1);
    EXPECT_EQ(PassScreen(), "(none)");
}

// The expected values describe seat 1's turn; in every row seat 0's turn must run at scale 1. The
// last field is read only in the single-player rows for fast and instant, as the other rows are
// not measured against normal speed.
struct SpeedCase {
    const char* mName;
    bool mSingle;
    bool mFakeOnline;
    PlaySettings::Speed mSpeed;
    double mScale;     // the clock in seat 1's turn
    bool mHopsAnimate; // seat 1's piece hops
    // For fast, a scale of 3 would ideally need about 0.33 of the frames, and 0.4 leaves some
    // room: 600 frames at normal speed allow at most 240.
    double mShorter;   // the computer's turn takes at most this part of its frames at normal speed
};

TEST_F(TurnCues, GameSpeedShortensComputerTurnsOnly) {
    using Speed = PlaySettings::Speed;
    // The normal row must stay first, because it sets the frames, money and square that the fast
    // and instant rows are held against.
    const SpeedCase cases[] = {
        {"normal", true, false, Speed::Normal, 1, true, 1},
        {"fast", true, false, Speed::Fast, 3, true, 0.4},
        {"instant", true, false, Speed::Instant, 120, false, 0.05},
        {"instant, single player shown as online", true, true, Speed::Instant, 1, true, 1},
        {"instant, pass and play", false, false, Speed::Instant, 1, true, 1},
    };
    std::uint64_t normalFrames = 0;
    int normalMoney = 0, normalTile = -1;
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.mName);
        mApp.reset();
        // Every case draws the same numbers: the computer decides alike at every speed.
        mDice = std::make_shared<platform::ScriptedRandom>(std::vector<int>{}, 5u);
        mPrefs.DeleteKey("GameSaved"); // no continue page before the next match
        StartApp();
        // The speed is written through a separate PlaySettings on the same preferences, before the
        // match begins, so the running game must read it from there.
        PlaySettings(mPrefs).SetSpeed(c.mSpeed);
        Start(c.mSingle, 2);
        Game().IsFakeMultiplayer = c.mFakeOnline;
        EXPECT_EQ(mLoop.TimeScale(), 1) << "the person's own turn";
        // Seat 1 lands on a square it may buy, with the same dice at every speed.
        mDice->Push(1);
        // The dice 1 and 2 lead to square 3. They are queued before the turn ends, because a
        // computer seat rolls by itself once its turn has begun.
        mDice->Push(2);
        RulesProbe(Game()).OnEndTurn(false, false, {});
        // No time passes between the turn end and these checks: clock and hops must be set as the
        // turn starts, not some frames later.
        EXPECT_EQ(mLoop.TimeScale(), c.mScale);
        EXPECT_EQ(Game().mMovement->mAnimateHops, c.mHopsAnimate);
        if (!c.mSingle) {
            // A person plays seat 1 here: roll and end the turn as the computer would.
            TapPassScreen();
            ASSERT_TRUE(mKit.Click("BoardPage/RollGroup/RollButton"));
            SettleTurn();
            if (OfferShown()) {
                ASSERT_TRUE(mKit.Click("BoardPage/Windows/ForSale/BuySiteButton"));
            }
            RunUntil([this] { return DoneShown(); }, 10);
            PressDone();
            // A person's turn has no frames worth comparing; this row only shows that the speed
            // setting leaves it alone.
            continue;
        }
        const std::uint64_t start = mLoop.FrameCount();
        ASSERT_TRUE(RunUntil([this] { return Game().GetActiveID() == 0; }, 120));
        // Frames are counted rather than clock time, because the scale changes how far the clock
        // moves in a frame.
        const std::uint64_t frames = mLoop.FrameCount() - start;
        EXPECT_EQ(mLoop.TimeScale(), 1) << "back at normal speed for the person";
        EXPECT_TRUE(Game().mMovement->mAnimateHops);
        if (c.mFakeOnline) continue; // its own turn timer: no measure of the others
        if (c.mSpeed == Speed::Normal) {
            normalFrames = frames;
            normalMoney = Seat(1).mMoney;
            normalTile = PieceOf(1).GetTileID();
        } else {
            EXPECT_LE(static_cast<double>(frames), static_cast<double>(normalFrames) * c.mShorter);
        }
        // The same turn, only quicker.
        EXPECT_EQ(Seat(1).mMoney, normalMoney);
        // Money and square must match the normal row, which proves that speeding up changed
        // neither the purchase nor the move. The normal row itself is compared with its own
        // values.
        EXPECT_EQ(PieceOf(1).GetTileID(), normalTile);
    }
    // That is 180 frames, or three seconds at 60 a second. It guards the baseline, since a
    // fraction of a turn that took hardly any frames would prove little.
    EXPECT_GT(normalFrames, 60u * 3) << "a computer turn at normal speed takes seconds";
}

TEST_F(TurnCues, ThePausePageChangesTheSpeedOfTheRunningComputerTurn) {
    StartSingleplayer(2);
    RulesProbe(Game()).OnEndTurn(false, false, {});
    EXPECT_EQ(mLoop.TimeScale(), 1);
    ASSERT_TRUE(mKit.Click("BoardPage/Options/Menu"));
    EXPECT_TRUE(Shown("Pause/Speed"));
    EXPECT_TRUE(mKit.IsOn(mKit.Find("Pause/Speed/Normal")));
    ASSERT_TRUE(mKit.Click("Pause/Speed/Fast"));
    // No tick comes between the click and this check, so the new speed has to reach the turn
    // already under way, not just the next one.
    EXPECT_EQ(mLoop.TimeScale(), PlaySettings::TimeScale(PlaySettings::Speed::Fast)) << "at once, in this computer turn";
    EXPECT_TRUE(mKit.IsOn(mKit.Find("Pause/Speed/Fast")));
    EXPECT_TRUE(mKit.IsOn(mKit.Find("Settings/Speed/Fast"))) << "the settings page shows the same choice";
    EXPECT_FALSE(mKit.IsOn(mKit.Find("Pause/Speed/Normal")));
    // The pause page is left before the turn runs on, and the clock must then return to 1 when
    // seat 0 is active, although Fast stays chosen.
    mApp->GetScene().Flow().OnResume();
    ASSERT_TRUE(RunUntil([this] { return Game().GetActiveID() == 0; }, 60));
    EXPECT_EQ(mLoop.TimeScale(), 1);
    mApp.reset();
    StartPassAndPlay(2);
    RulesProbe(Game()).OnEndTurn(false, false, {});
    // The node's own state is asked for, not whether it can be seen: the pause page is closed
    // here, so Shown would be false in any case.
    EXPECT_FALSE(mKit.IsActive(mKit.Find("Pause/Speed"))) << "pass and play has no computer turns";
}

TEST_F(TurnCues, DeclaringBankruptcyIsConfirmed) {
    StartPassAndPlay(3);
    Seat(0).mMoney = -50;
    // Three turn ends pass through seats 1 and 2 and back to seat 0, whose turn then starts with
    // the debt of 50 and opens the window.
    for (int i = 0; i < 3; ++i) {
        RulesProbe(Game()).OnEndTurn(false, false, {});
        if (Shown("BoardPage/PassScreen")) TapPassScreen();
    }
    ASSERT_TRUE(Shown("BoardPage/Windows/BankruptcyOrRepay"));
    const char* confirm = "BoardPage/BankruptcyConfirm";
    // Cancel, or the back key, keeps the match as it was; only the confirm button acts.
    for (bool byBackKey : {false, true}) {
        ASSERT_TRUE(mKit.Click(Game().mOptions.mDeclareBankruptcy.Id()));
        EXPECT_TRUE(Shown(confirm));
        EXPECT_FALSE(Seat(0).mIsBankrupt);
        if (byBackKey) {
            mApp->GetScene().Flow().BackButtonHandler();
        } else {
            ASSERT_TRUE(mKit.Click(std::string(confirm) + "/CancelButton"));
        }
        EXPECT_FALSE(Shown(confirm));
        EXPECT_FALSE(Seat(0).mIsBankrupt);
        EXPECT_TRUE(Shown("BoardPage/Windows/BankruptcyOrRepay")) << "the choice is still open";
        EXPECT_EQ(Game().GetActiveID(), 0);
    }
    // After two cancelled attempts the button must still open the question again, and confirming
    // it makes seat 0 bankrupt and moves the turn to seat 1.
    ASSERT_TRUE(mKit.Click(Game().mOptions.mDeclareBankruptcy.Id()));
    ASSERT_TRUE(mKit.Click(std::string(confirm) + "/ConfirmButton"));
    EXPECT_TRUE(Seat(0).mIsBankrupt);
    EXPECT_FALSE(Shown(confirm));
    EXPECT_EQ(Game().GetActiveID(), 1);
}

TEST_F(TurnCues, LeavingAMatchIsConfirmed) {
    StartPassAndPlay(2);
    // The reference is held only while the scene lives: cancelling keeps the scene, and nothing
    // uses flow after the confirm button discards it.
    ScreenFlow& flow = mApp->GetScene().Flow();
    for (bool byBackKey : {false, true}) {
        ASSERT_TRUE(mKit.Click("BoardPage/Options/Menu"));
        ASSERT_TRUE(mKit.Click("Pause/LeaveButton"));
        EXPECT_TRUE(Shown("LeaveConfirm"));
        if (byBackKey) {
            flow.BackButtonHandler();
        } else {
            ASSERT_TRUE(mKit.Click("LeaveConfirm/CancelButton"));
        }
        // The wait gives a delayed discard time to happen, so that the zero below means something;
        // the confirmed case waits just as long.
        Tick(0.2);
        EXPECT_FALSE(Shown("LeaveConfirm"));
        EXPECT_EQ(mScenesDiscarded, 0) << "the match goes on";
        EXPECT_TRUE(Game().IsInGame());
        EXPECT_TRUE(Shown("Pause")) << "back on the pause page";
        // Resuming returns to the board, where the next round needs the menu button.
        flow.OnResume();
    }
    ASSERT_TRUE(mKit.Click("BoardPage/Options/Menu"));
    ASSERT_TRUE(mKit.Click("Pause/LeaveButton"));
    ASSERT_TRUE(mKit.Click("LeaveConfirm/ConfirmButton"));
    Tick(0.2);
    EXPECT_EQ(mScenesDiscarded, 1);
    EXPECT_TRUE(Shown("Title"));
}

TEST_F(TurnCues, MortgageAndRedeemBadgesShowWhatTheTapBooks) {
    StartPassAndPlay(2);
    const int squares[] = {1, 3, 5, 6};
    for (int t : squares) Own(0, t);
    // Mortgage has to run first, since it leaves the four squares mortgaged for the redeem round.
    // The sign turns either change of money into a positive amount: going from 1500 to 1530 books
    // +30, and from 1530 to 1497 books -1 times -33, so 33.
    struct Mode {
        const char* mButton;
        const char* mBadge;
        int mSign;
    } modes[] = {{"BoardPage/Options/Mortgage", "MortgageBadge", +1}, {"BoardPage/Options/Redeem", "RedeemBadge", -1}};
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.mBadge);
        ASSERT_TRUE(mKit.Click(m.mButton));
        for (int t : squares) {
            Tile& tile = TileAt(t);
            const platform::ui::Label label = m.mSign > 0 ? tile.mMortgageBadgeLabel : tile.mRedeemBadgeLabel;
            const platform::ui::Object other = m.mSign > 0 ? platform::ui::Object(tile.mRedeemBadge) : platform::ui::Object(tile.mMortgageBadge);
            EXPECT_TRUE((m.mSign > 0 ? tile.mMortgageBadge : tile.mRedeemBadge).IsActive()) << t;
            EXPECT_FALSE(other.IsActive()) << t;
            // The text is copied before the tap, because the tap changes the square's state and
            // may change its badges with it. The amount promised is then compared with the money
            // actually moved.
            const std::string shown = label.Text();
            const int before = Seat(0).mMoney;
            ASSERT_TRUE(mKit.Click(tile.mButton.Id())) << t;
            const int booked = m.mSign * (Seat(0).mMoney - before);
            EXPECT_EQ(shown, "$" + std::to_string(booked)) << "square " << t;
            EXPECT_GT(booked, 0);
        }
        ASSERT_TRUE(mKit.Click(std::string("BoardPage/Windows/") + (m.mSign > 0 ? "Mortgage" : "Redeem") + "/CloseButton"));
        // Closing the window must clear this mode's badges from all four squares before the other
        // mode opens.
        for (int t : squares) EXPECT_FALSE((m.mSign > 0 ? TileAt(t).mMortgageBadge : TileAt(t).mRedeemBadge).IsActive()) << t;
    }
}

} // namespace
