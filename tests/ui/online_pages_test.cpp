// The pages of online play: the mode starts, the private-room pages and their back keys, the
// matchmaking page with its timer and slots, the code entry, the invitation and the notices. The
// room side moves between pages through OnlinePages; these tests call it as the room side does.
#include "services/ServicesFixture.h"

#include "online/JoinRoomController.h"
#include "online/Matchmaker.h"
#include "rules/TollaroConstants.h"

#include <functional>

using namespace Quarn::Vexil::Tollaro;
using ScreenID = UI::ScreenID;

namespace {

// Drives the online pages from both sides: clicks, drags and the back key stand for the player,
// and direct calls on Flow() stand for the room side. Each test then reads back the current
// screen, the pages and labels on show, the search state or what was handed to the outside.
// Waiting is done with Tick, so timers, picture replies and the change to a fresh scene come about
// only where a test ticks. Settings such as reachability, endpoints and canned replies are made
// before the app starts when the start or a page needs them.
class OnlinePagesTest : public ServicesFixture {
protected:
    // Goes through mApp on each call, so it needs a started app and follows the scene when leaving
    // a match replaces it. Don't keep the returned reference across such a change.
    Matchmaker& MM() { return mApp->GetScene().Matchmaking(); }
    std::string Text(const std::string& path) { return mKit.Text(mKit.Find(path)); }
    std::string PictureOf(const std::string& path) { return mKit.Picture(mKit.Find(path)); }
    // Online from the title, the seat count chosen and Play pressed; the room side then opens
    // the matchmaking page.
    void StartMatchmaking(int seats) {
        // An app that already runs is kept. A test can thus enter matchmaking with whatever an
        // earlier match in the same app left behind.
        if (!mApp) StartApp();
        ASSERT_TRUE(mKit.Click("Title/OnlineButton"));
        mKit.Drag(mKit.Find("SelectPlayer/Slider"), static_cast<float>(seats));
        // The slider must be set before Play, because the count is checked on the room side right
        // after this click.
        ASSERT_TRUE(mKit.Click("SelectPlayer/PlayButton"));
        ASSERT_EQ(Game().mPlayerCount, seats) << "the seat count reached the room side";
        Flow().FindOnlineMatch();
        ASSERT_EQ(Flow().CurrentScreen(), ScreenID::MatchMaker);
    }
};

// One long walk in which each step starts on the page the step before it left, so steps can't be
// reordered or dropped singly. Back from a room page leads to the create-or-join page, not to the
// page shown before: from JoiningRoom it skips JoinPrivateRoom.
TEST_F(OnlinePagesTest, PrivateRoomPagesAndTheirBackKeys) {
    StartApp();
    struct Step {
        const char* mWhat;
        std::function<void()> mDo; // nullptr: the back key
        ScreenID mScreen;
        const char* mShown;
    } steps[] = {
        {"online", [this] { mKit.Click("Title/OnlineButton"); }, ScreenID::VersusPlayer, "SelectPlayer"},
        {"back", nullptr, ScreenID::Title, "Title"},
        {"friends", [this] { mKit.Click("Title/FriendsButton"); }, ScreenID::CreateOrJoinPrivateRoom, "CreateOrJoinPrivateRoom"},
        {"create", [this] { Flow().OnCreateRoom(); }, ScreenID::VersusPlayer, "SelectPlayer"},
        {"back", nullptr, ScreenID::CreateOrJoinPrivateRoom, "CreateOrJoinPrivateRoom"},
        {"creating", [this] { Flow().OnCreatingPrivateRoom(); }, ScreenID::CreatingRoom, "CreatingRoom"},
        {"back", nullptr, ScreenID::CreateOrJoinPrivateRoom, "CreateOrJoinPrivateRoom"},
        {"failed", [this] { Flow().OnPrivateRoomCreationFailed(); }, ScreenID::RoomCreationFailed, "RoomCreationFailed"},
        {"back", nullptr, ScreenID::CreateOrJoinPrivateRoom, "CreateOrJoinPrivateRoom"},
        {"created", [this] { Flow().OnPrivateRoomCreated(9173); }, ScreenID::PrivateRoomCreated, "PrivateRoomCreated"},
        {"back", nullptr, ScreenID::CreateOrJoinPrivateRoom, "CreateOrJoinPrivateRoom"},
        {"join", [this] { Flow().OnJoinPrivateRoom(); }, ScreenID::JoinPrivateRoom, "JoinPrivateRoom"},
        {"back", nullptr, ScreenID::CreateOrJoinPrivateRoom, "CreateOrJoinPrivateRoom"},
        {"join", [this] { Flow().OnJoinPrivateRoom(); }, ScreenID::JoinPrivateRoom, "JoinPrivateRoom"},
        {"joining", [this] { Flow().OnJoiningPrivateRoom(); }, ScreenID::JoiningRoom, "JoiningRoom"},
        {"back", nullptr, ScreenID::CreateOrJoinPrivateRoom, "CreateOrJoinPrivateRoom"},
        {"invalid", [this] { Flow().OnJoinRoomFailed(1234); }, ScreenID::InvalidRoomCode, "InvalidRoomCode"},
        {"ok", [this] { mKit.Click("InvalidRoomCode/OkButton"); }, ScreenID::CreateOrJoinPrivateRoom, "CreateOrJoinPrivateRoom"},
        {"back", nullptr, ScreenID::Title, "Title"},
    };
    // At each step exactly one of these is expected to be shown and the other nine hidden.
    // MatchMaker is never a step's page, so it has to stay hidden for the whole walk.
    const char* pages[] = {"Title", "SelectPlayer", "CreateOrJoinPrivateRoom", "CreatingRoom", "RoomCreationFailed",
                           "PrivateRoomCreated", "JoinPrivateRoom", "JoiningRoom", "InvalidRoomCode", "MatchMaker"};
    for (const Step& s : steps) {
        // An empty std::function tests as false, which is how a nullptr entry selects the back
        // key. The click results are not looked at here; a click that does nothing shows up as a
        // wrong screen below.
        if (s.mDo) {
            s.mDo();
        } else {
            Back();
        }
        EXPECT_EQ(Flow().CurrentScreen(), s.mScreen) << s.mWhat;
        // The std::string makes this a comparison of text rather than of two literal pointers,
        // which need not be equal for equal text.
        for (const char* page : pages) EXPECT_EQ(Shown(page), std::string(page) == s.mShown) << s.mWhat << ": " << page;
    }
    // The walk ends on the title, yet the mode chosen with the friends button is still set: going
    // back does not reset it.
    EXPECT_TRUE(Game().IsOnlineMultiplayer());
    EXPECT_TRUE(Game().mIsPrivateRoom);
}

// Both modes share the SelectPlayer page, so the label has to be written each time the page opens.
// The second half would find a stale "PLAY" if it were written only once.
TEST_F(OnlinePagesTest, TheSeatCountPageNamesItsButtonAfterTheMode) {
    StartApp();
    ASSERT_TRUE(mKit.Click("Title/OnlineButton"));
    EXPECT_FALSE(Game().mIsPrivateRoom);
    EXPECT_EQ(Text("SelectPlayer/PlayButton/Label"), "PLAY");
    Back();
    ASSERT_TRUE(mKit.Click("Title/FriendsButton"));
    Flow().OnCreateRoom();
    EXPECT_EQ(Text("SelectPlayer/PlayButton/Label"), "SET");
    mKit.Drag(mKit.Find("SelectPlayer/Slider"), 3);
    ASSERT_TRUE(mKit.Click("SelectPlayer/PlayButton"));
    EXPECT_EQ(Game().mPlayerCount, 3) << "the private room's size reached the room side";
    EXPECT_FALSE(Game().IsInGame()) << "no match starts before the room is full";
    // The room side takes over: this fixture has no room service, so it cannot connect.
    EXPECT_EQ(Flow().CurrentScreen(), ScreenID::LostConnection);
}

TEST_F(OnlinePagesTest, WithoutANetworkNeitherOnlineModeIsEntered) {
    mHttp.SetReachable(false);
    StartApp();
    // The second button is pressed in the same app, so it also shows that closing the notice
    // leaves a title page that still works. The click itself succeeds; it is the mode that is
    // refused.
    for (const char* button : {"Title/OnlineButton", "Title/FriendsButton"}) {
        ASSERT_TRUE(mKit.Click(button));
        EXPECT_EQ(Flow().CurrentScreen(), ScreenID::NoInternet) << button;
        EXPECT_TRUE(Shown("NoInternetNotice"));
        EXPECT_FALSE(Game().IsOnlineMultiplayer()) << button;
        Back();
        EXPECT_EQ(Flow().CurrentScreen(), ScreenID::Title);
        EXPECT_FALSE(Shown("NoInternetNotice"));
    }
}

// Calls the room side's entry points directly, without walking to the pages first, since only the
// label texts matter here.
TEST_F(OnlinePagesTest, RoomPageLabelsShowTheCodeAndTheCount) {
    StartApp();
    Flow().OnPrivateRoomCreated(9173);
    EXPECT_EQ(Text("PrivateRoomCreated/RoomCodeLabel"), "Room Code: 9173");
    Flow().OnJoinRoomFailed(4321);
    EXPECT_EQ(Text("InvalidRoomCode/RoomCodeLabel"), "ROOM CODE: 4321");
    // Joined players come first and the room's size second: 2 and 4 give "2/4".
    Flow().SetPlayersJoined(2, 4);
    EXPECT_EQ(Text("WaitingForOthers/PlayersJoinedLabel"), "Players joined: 2/4");
    // The skin decides the capitals of this label. The page is opened again after the switch so
    // that its text is written under the new skin.
    TollaroConstants::UseSkin(TollaroConstants::Skins::Dravik);
    Flow().OnJoinRoomFailed(4321);
    EXPECT_EQ(Text("InvalidRoomCode/RoomCodeLabel"), "Room Code: 4321");
    // The skin is set through the class and not through the app, so it outlives this test and has
    // to be put back for the tests that follow.
    TollaroConstants::UseSkin(TollaroConstants::Skins::Tollaro);
}

TEST_F(OnlinePagesTest, ACreatorWhoseRoomIsGoneSeesTheLostConnectionNoticeThenTheTitle) {
    StartApp();
    ASSERT_TRUE(mKit.Click("Title/FriendsButton"));
    Flow().OnPrivateRoomCreated(5555);
    // The precondition of the case: -1 stands for no room at all, as opposed to a room with nobody
    // in it. With it, the creator's arrival leads to the notice and not to the waiting page.
    ASSERT_EQ(Game().RoomMemberCount(), -1) << "this device is in no room";
    Flow().OnCreatorJoinedRoom(5555);
    EXPECT_EQ(Flow().CurrentScreen(), ScreenID::LostConnection);
    EXPECT_TRUE(Shown("LostConnectionNotice"));
    EXPECT_FALSE(Shown("WaitingForOthers"));
    ASSERT_TRUE(mKit.Click("LostConnectionNotice/OkButton"));
    // The title comes with a fresh scene, so a tick is given for the change before anything is
    // read.
    Tick(0.1);
    EXPECT_EQ(Flow().CurrentScreen(), ScreenID::Title);
    EXPECT_TRUE(Shown("Title"));
    EXPECT_FALSE(Shown("LostConnectionNotice")) << "the fresh scene starts without the notice";
    EXPECT_FALSE(Game().IsOnlineMultiplayer());
}

// The back key toggles the dialog and never leaves the page by itself. Only Yes ends the search,
// and it leads to the seat count rather than to the title; No and a second back press both keep
// searching.
TEST_F(OnlinePagesTest, BackOnMatchmakingShowsThenHidesTheLeaveDialogAndLeavingStopsTheSearch) {
    StartMatchmaking(4);
    EXPECT_TRUE(Shown("MatchMaker"));
    EXPECT_FALSE(Shown("SelectPlayer"));
    Back();
    EXPECT_EQ(Flow().CurrentScreen(), ScreenID::MatchMaker);
    EXPECT_TRUE(Shown("MatchMaker/LeaveDialog"));
    Back();
    EXPECT_EQ(Flow().CurrentScreen(), ScreenID::MatchMaker);
    EXPECT_FALSE(Shown("MatchMaker/LeaveDialog"));
    Back();
    ASSERT_TRUE(mKit.Click("MatchMaker/LeaveDialog/NoButton"));
    EXPECT_FALSE(Shown("MatchMaker/LeaveDialog"));
    EXPECT_TRUE(MM().IsFindingMatch());
    Back();
    ASSERT_TRUE(mKit.Click("MatchMaker/LeaveDialog/YesButton"));
    EXPECT_EQ(Flow().CurrentScreen(), ScreenID::VersusPlayer);
    EXPECT_TRUE(Shown("SelectPlayer"));
    EXPECT_FALSE(Shown("MatchMaker"));
    EXPECT_FALSE(MM().IsFindingMatch());
    // A slot still spinning would be moved by this half second, so the loop checks that leaving
    // stopped all the slots and not just the timer.
    Tick(0.5);
    for (int i = 0; i < Matchmaker::kRemoteSlots; ++i) EXPECT_FALSE(MM().RemoteSlot(i).IsAnimating()) << i;
}

TEST_F(OnlinePagesTest, TheSearchTimerCountsAndCallsForFakePlayersOncePerSearch) {
    StartMatchmaking(3);
    int calls = 0;
    // The callback stays on the matchmaker through the second search below, which runs in the same
    // scene, so calls adds up over both searches.
    MM().mOnExceededTime = [&calls] { ++calls; };
    EXPECT_EQ(Text("MatchMaker/TimerLabel"), "00:00");
    Tick(9.5);
    EXPECT_EQ(Text("MatchMaker/TimerLabel"), "00:09");
    // The ticks add up: 9.5 + 10.4 is 19.9 seconds, just short of the limit, and the next 0.2
    // makes 20.1. With the 55 after that the search stands at 75.1 seconds, shown as "01:15".
    Tick(10.4);
    EXPECT_EQ(calls, 0) << "not before 20 seconds";
    Tick(0.2);
    EXPECT_EQ(calls, 1);
    Tick(55);
    EXPECT_EQ(calls, 1) << "once per search; the timer goes on";
    EXPECT_EQ(Text("MatchMaker/TimerLabel"), "01:15");
    // A search begun again may call again.
    Back();
    // Yes leads back to the seat count, so Play can be pressed again without passing the title.
    ASSERT_TRUE(mKit.Click("MatchMaker/LeaveDialog/YesButton"));
    ASSERT_TRUE(mKit.Click("SelectPlayer/PlayButton"));
    Flow().FindOnlineMatch();
    EXPECT_EQ(Text("MatchMaker/TimerLabel"), "00:00");
    // A single long step over the limit still makes one call, bringing the total from 1 to 2.
    Tick(21);
    EXPECT_EQ(calls, 2);
    Flow().StopFindingMatch();
    Tick(30);
    EXPECT_EQ(Text("MatchMaker/TimerLabel"), "00:21") << "a stopped search no longer counts";
}

// Parts of a second are cut off, not rounded: 59.99 is still "00:59". Minutes are padded to two
// digits but don't roll over into hours, so 6000 seconds give "100:00", and a negative time reads
// as zero.
TEST(MatchmakerTimer, TextIsMinutesColonSeconds) {
    struct Case {
        double mSeconds;
        const char* mText;
    } cases[] = {{0, "00:00"}, {0.99, "00:00"}, {9.5, "00:09"}, {59.99, "00:59"}, {60, "01:00"},
                 {605, "10:05"}, {3599, "59:59"}, {6000, "100:00"}, {-1, "00:00"}};
    for (const Case& c : cases) EXPECT_EQ(Matchmaker::FormatTimer(c.mSeconds), c.mText) << c.mSeconds;
}

// Seats below the local one count downwards from it, so the slot is local - seat - 1: local 2,
// seat 0 gives 1. Seats above it follow on, with slot seat - 1: local 2, seat 3 gives 2. The local
// seat itself and seats outside 0 to 5 have no slot and give -1.
TEST(MatchmakerSlots, ARemoteSeatTakesTheSlotCountedAwayFromTheLocalSeat) {
    struct Case {
        int mLocalSeat, mSeat, mSlot;
    } cases[] = {{2, 1, 0}, {2, 0, 1}, {2, 3, 2}, {2, 5, 4}, {0, 1, 0}, {0, 5, 4}, {5, 4, 0}, {5, 0, 4}, {3, 3, -1}, {0, 0, -1}, {2, 6, -1}, {2, -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(ScreenFlow::SlotOfSeat(c.mSeat, c.mLocalSeat), c.mSlot) << "local " << c.mLocalSeat << ", seat " << c.mSeat;
    }
}

TEST_F(OnlinePagesTest, FoundPlayersFillTheirSlotsAndLeaveThemSpinningAgain) {
    // The endpoint and the picture reply are in place before StartMatchmaking starts the app. The
    // reply's address has to match the requested one exactly, size included.
    mServiceSettings.mSocialGraphEndpoint = "https://graph.example";
    mHttp.ReplyPicture("https://graph.example/42/picture?width=500&height=500", "net/face42", 500, 500);
    StartMatchmaking(5);
    // Slots are counted from the local seat, so it must be known before players are found. With
    // seat 2 local, seats 1, 0, 3 and 4 take slots 0, 1, 2 and 3.
    Game().SetPlayerID(2);
    const std::string slot = "MatchMaker/RemoteSlots/Slot";
    for (int i = 0; i < Matchmaker::kRemoteSlots; ++i) {
        EXPECT_EQ(Shown((slot + std::to_string(i)).c_str()), i < 4) << "four remote seats of five";
        EXPECT_EQ(Text(slot + std::to_string(i) + "/NameLabel"), i < 4 ? "?" : "");
    }
    Tick(0.1);
    EXPECT_TRUE(MM().RemoteSlot(0).IsAnimating());

    Flow().FoundPlayer("Ann", "Guest", "7", 1);
    // An empty name falls back to "Guest". In the next call an ID that is no number falls back to
    // the default avatar while the name is kept.
    Flow().FoundPlayer("", "Guest", "3", 0);
    Flow().FoundPlayer("Cy", "Guest", "not a number", 3);
    Flow().FoundPlayer("Kim", "Social", "42", 4);
    Flow().FoundPlayer("Me", "Guest", "1", 2); // the local seat has no remote slot
    struct Expect {
        int mSlot;
        const char* mName;
        const char* mPicture;
    } filled[] = {{0, "Ann", "guests/7"}, {1, "Guest", "guests/3"}, {2, "Cy", "guests/default"}};
    // In a filled slot the picture takes the place of the spinning part, so one is shown and the
    // other hidden.
    for (const Expect& e : filled) {
        const std::string s = slot + std::to_string(e.mSlot);
        EXPECT_EQ(Text(s + "/NameLabel"), e.mName);
        EXPECT_EQ(PictureOf(s + "/Picture"), e.mPicture);
        EXPECT_TRUE(Shown((s + "/Picture").c_str()));
        EXPECT_FALSE(Shown((s + "/Slot").c_str()));
    }
    // The name is written at once, but a social player counts as found only when the picture
    // request has ended. Hence the same slot is checked before and after the tick.
    EXPECT_EQ(Text(slot + "3/NameLabel"), "Kim");
    EXPECT_FALSE(MM().RemoteSlot(3).HasFoundPlayer()) << "the picture is still on its way";
    Tick(2);
    EXPECT_TRUE(MM().RemoteSlot(3).HasFoundPlayer());
    EXPECT_EQ(PictureOf(slot + "3/Picture"), "net/face42");
    EXPECT_FALSE(MM().RemoteSlot(0).IsAnimating()) << "a found slot stops spinning";
    EXPECT_EQ(MM().RemoteSlot(0).ScrollValue(), 0.0f);

    // The argument is a seat, not a slot: seat 1 empties slot 0, where Ann was.
    Flow().FindPlayerAgain(1);
    EXPECT_EQ(Text(slot + "0/NameLabel"), "?");
    EXPECT_FALSE(MM().RemoteSlot(0).HasFoundPlayer());
    EXPECT_TRUE(Shown((slot + "0/Slot").c_str()));
    EXPECT_FALSE(Shown((slot + "0/Picture").c_str()));
    Tick(0.1);
    EXPECT_TRUE(MM().RemoteSlot(0).IsAnimating()) << "an emptied slot spins again";
}

TEST_F(OnlinePagesTest, ASocialPictureThatFailsShowsTheDefaultAvatar) {
    mServiceSettings.mSocialGraphEndpoint = "https://graph.example";
    // The slash in the ID is sent as %2F, so the ID stays one segment of the path. The log line
    // checked below carries the ID as it was given.
    mHttp.ReplyError("https://graph.example/a%2Fb/picture?width=500&height=500", "HTTP 500", 500);
    StartMatchmaking(2);
    Flow().FoundPlayer("Kim", "Social", "a/b", 1);
    Tick(1);
    // A failed download counts as found too; otherwise the slot would go on spinning for a player
    // who is already there.
    EXPECT_TRUE(MM().RemoteSlot(0).HasFoundPlayer());
    EXPECT_EQ(PictureOf("MatchMaker/RemoteSlots/Slot0/Picture"), "guests/default");
    EXPECT_TRUE(Logged("Failed loading image: a/b"));
}

// A code is four digits with no leading zero; spaces around it are dropped, but one inside spoils
// it. "-123" has four characters and is still refused, because the sign is no digit. An empty
// field sends nothing and gives no message either.
TEST_F(OnlinePagesTest, TheJoinFieldSendsOnlyAWellFormedCode) {
    StartApp();
    ASSERT_TRUE(mKit.Click("Title/FriendsButton"));
    const auto field = mKit.Find("JoinPrivateRoom/CodeField");
    struct Case {
        const char* mTyped;
        int mSent; // 0: nothing sent
        bool mMessage;
    } cases[] = {
        {"", 0, false},      {"9173", 9173, false}, {" 1234 ", 1234, false}, {"0123", 0, true}, {"123", 0, true},
        {"12345", 0, true},  {"12a4", 0, true},     {"-123", 0, true},       {"1 23", 0, true},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that a refused code is not mistaken for the one sent by the
        // case before.
        Game().mRoomCode = 0;
        Flow().OnJoinPrivateRoom();
        EXPECT_EQ(mKit.Text(field), "") << "the page opens with an empty field";
        mKit.Type(field, c.mTyped);
        ASSERT_TRUE(mKit.Click("JoinPrivateRoom/JoinButton"));
        EXPECT_EQ(Game().mRoomCode, c.mSent) << "'" << c.mTyped << "'";
        EXPECT_EQ(Text("JoinPrivateRoom/MessageLabel"), c.mMessage ? JoinRoomController::kBadCodeMessage : "") << c.mTyped;
    }
    // The last case, "1 23", left the message on show, which is what this typing has to clear.
    mKit.Type(field, "12");
    EXPECT_EQ(Text("JoinPrivateRoom/MessageLabel"), "") << "typing again clears the message";

    // 5678 is well formed, so only the network can hold it back. mRoomCode is still 0 from the
    // last case above.
    mHttp.SetReachable(false);
    Flow().OnJoinPrivateRoom();
    mKit.Type(field, "5678");
    ASSERT_TRUE(mKit.Click("JoinPrivateRoom/JoinButton"));
    EXPECT_EQ(Game().mRoomCode, 0);
    EXPECT_EQ(Flow().CurrentScreen(), ScreenID::NoInternet);
    Back();
    EXPECT_EQ(Flow().CurrentScreen(), ScreenID::JoinPrivateRoom);
}

TEST_F(OnlinePagesTest, ShareCodeHandsTheInvitationToTheShareSheet) {
    struct Case {
        TollaroConstants::Skins mSkin;
        const char* mGame;
        const char* mPackage;
    } cases[] = {{TollaroConstants::Skins::Tollaro, "Dravik World", "dravik.tollaro.zodureze"},
                 {TollaroConstants::Skins::Dravik, "Dravik", "dravik.tollaro.city"}};
    for (const Case& c : cases) {
        TollaroConstants::UseSkin(c.mSkin);
        // The old app goes before the new one starts, so the pages are built under the skin just
        // chosen.
        mApp.reset();
        // mOs outlives the app, so the invitation of the first skin would otherwise be counted in
        // the second pass.
        mOs.mShared.clear();
        StartApp();
        // No room service fills in the code here, so it is set by hand, to the same number as the
        // page is given.
        Game().mRoomCode = 9173;
        Flow().OnPrivateRoomCreated(9173);
        ASSERT_TRUE(mKit.Click("PrivateRoomCreated/ShareButton"));
        ASSERT_EQ(mOs.mShared.size(), 1u);
        const std::string game = c.mGame;
        EXPECT_EQ(mOs.mShared[0].mText, "I want to play " + game +
                                            " with you!\n\nPlease install\n\nAndroid App: "
                                            "https://store.tollaro.example/store/apps/details?id=" +
                                            c.mPackage +
                                            "&hl=en \n\n After installing the game, tap on \"Play With Friends\" and select "
                                            "\"Join Room\" and enter this Room Code 9173.\n\n Thanks!");
        EXPECT_EQ(mOs.mShared[0].mSubject, "Invitation to play " + game);
        EXPECT_EQ(mOs.mShared[0].mChooserTitle, "Share Text");
    }
    TollaroConstants::UseSkin(TollaroConstants::Skins::Tollaro);
}

// The three notices end in different ways: the desync notice by time or its button, the
// reconnecting notice only when the room side says so, and the lost connection by leaving for the
// title.
TEST_F(OnlinePagesTest, NoticesOverTheRoomPages) {
    StartMatchmaking(2);
    Flow().ShowDesyncNotice();
    EXPECT_TRUE(Shown("DesyncNotice"));
    EXPECT_EQ(Flow().CurrentScreen(), ScreenID::MatchMaker) << "the short notice is no screen of its own";
    Tick(5.5);
    EXPECT_FALSE(Shown("DesyncNotice")) << "it goes by itself";
    Flow().ShowDesyncNotice();
    ASSERT_TRUE(mKit.Click("DesyncNotice/CloseButton"));
    EXPECT_FALSE(Shown("DesyncNotice"));

    // Over the board while the device goes back to its seat, until it is back (or gives up).
    Flow().ShowReconnecting(true);
    EXPECT_TRUE(Shown("ReconnectingNotice"));
    Tick(10);
    EXPECT_TRUE(Shown("ReconnectingNotice")) << "it stays while the device tries";
    Flow().ShowReconnecting(false);
    EXPECT_FALSE(Shown("ReconnectingNotice"));

    Flow().OnLostConnection();
    EXPECT_EQ(Flow().CurrentScreen(), ScreenID::LostConnection);
    EXPECT_TRUE(Shown("LostConnectionNotice"));
    EXPECT_TRUE(Shown("MatchMaker")) << "the notice opens over the page";
    EXPECT_FALSE(MM().IsFindingMatch()) << "the search is over";
    // The back key does the same here as the notice's OK button, and the title again needs a tick
    // to appear.
    Back();
    Tick(0.1);
    EXPECT_EQ(Flow().CurrentScreen(), ScreenID::Title);
    EXPECT_TRUE(Shown("Title"));
}

TEST_F(OnlinePagesTest, TheMatchStartingHidesTheRoomPagesAndShowsTheBoard) {
    // A local match first: it puts the chat away and centres the log button.
    mKit.SetLocalPosition(mKit.Find("BoardPage/Options/Chat"), {150, -850, 0});
    StartPassAndPlay(2);
    ASSERT_FALSE(Shown("BoardPage/Options/Chat"));
    ASSERT_TRUE(mKit.Click("BoardPage/Options/Menu"));
    ASSERT_TRUE(mKit.Click("Pause/LeaveButton"));
    ASSERT_TRUE(mKit.Click("LeaveConfirm/ConfirmButton"));
    // Lets the scene change before matchmaking is entered in the same app, so what the local match
    // did to the buttons has to be undone by the online one.
    Tick(0.2);
    StartMatchmaking(2);
    // The dialog is opened on purpose: a match can be found while the player is being asked about
    // leaving, and the dialog must not stay over the board.
    Back();
    ASSERT_TRUE(Shown("MatchMaker/LeaveDialog"));
    Flow().OnlineMatchFound();
    EXPECT_EQ(Flow().CurrentScreen(), ScreenID::Game);
    EXPECT_TRUE(Shown("BoardPage"));
    EXPECT_FALSE(Shown("MatchMaker"));
    EXPECT_FALSE(Shown("MatchMaker/LeaveDialog"));
    EXPECT_FALSE(MM().IsFindingMatch());
    EXPECT_TRUE(Shown("BoardPage/Options/Chat")) << "an online match has its chat";
    EXPECT_EQ(mKit.LocalPosition(mKit.Find("BoardPage/Options/Log")).x, -150);
}

} // namespace
