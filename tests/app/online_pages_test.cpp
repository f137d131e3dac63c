// The online pages in the real scene (screenshots of each in the test's artifacts), the room
// socket over QtWebSockets against a real tollaro-server, the server address setting, and two
// windows meeting in a room, on one server and on two nodes of a cluster.
#include "QtHands.h"
#include "autoplay/Autoplayer.h"
#include "LocalServer.h"
#include "MatchFixture.h"
#include "OnlineWindow.h"
#include "TempRedis.h"

#include "platform/QtWebSocketTransport.h"
#include "platform/net/NetRoomService.h"
#include "match/MatchState.h"
#include "online/RoomClient.h"
#include "rules/ChatHandler.h"
#include "rules/GameManager.h"
#include "scene/Scene.h"
#include "ui/ScreenFlow.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

namespace {

// Checks online play at three depths. The first test opens the online pages through direct calls
// on the screen flow, with nobody on the other side. The socket tests use the shell's own parts:
// one runs the room client against a local server and pumps it by hand, the other builds shells to
// see which server address they take. The last test ticks two whole games in turn while they meet
// through one server, and compares the calls both played, with the state before each, to show they
// ran a single match.
class OnlinePagesApp : public MatchFixture {
protected:
    ScreenFlow& Flow() { return game->GetScene().Flow(); }
    Quarn::Vexil::Tollaro::GameManager& Game() { return game->GetScene().Game(); }
};

TEST_F(OnlinePagesApp, EveryOnlinePageLooksFinished) {
    StartApp({1, 2});
    Snapshot("online_title");
    ASSERT_TRUE(kit().Click("Title/OnlineButton"));
    Run(0.2);
    ASSERT_TRUE(Shown("SelectPlayer"));
    kit().SetValue(kit().Find("SelectPlayer/Slider"), 4);
    ASSERT_TRUE(kit().Click("SelectPlayer/PlayButton"));
    // What the room side does next: the matchmaking page, and the seats as members arrive.
    Flow().FindOnlineMatch();
    Flow().FoundPlayer("Robin", "Guest", "7", 1);
    Run(1.2);
    ASSERT_TRUE(Shown("MatchMaker/RemoteSlots/Slot2"));
    EXPECT_FALSE(Shown("MatchMaker/RemoteSlots/Slot3"));
    EXPECT_EQ(TextOf("MatchMaker/RemoteSlots/Slot0/NameLabel"), "Robin");
    EXPECT_EQ(TextOf("MatchMaker/TimerLabel"), "00:01");
    Snapshot("online_matchmaking");
    shell->View().resize(540, 1200);
    Run(0.2);
    Snapshot("online_matchmaking_tall");
    shell->View().resize(540, 960);
    kit().RunAsInput([this] { Flow().OnBack(); });
    Run(0.2);
    ASSERT_TRUE(Shown("MatchMaker/LeaveDialog"));
    Snapshot("online_leave_dialog");
    ASSERT_TRUE(kit().Click("MatchMaker/LeaveDialog/YesButton"));
    Run(0.2);
    ASSERT_TRUE(Shown("SelectPlayer"));
    kit().RunAsInput([this] { Flow().OnBack(); });

    ASSERT_TRUE(kit().Click("Title/FriendsButton"));
    Run(0.2);
    ASSERT_TRUE(Shown("CreateOrJoinPrivateRoom"));
    Snapshot("online_create_or_join");
    struct Page {
        const char* mName;
        std::function<void()> mOpen;
        const char* mShown;
    } pages[] = {
        {"online_seat_count_set", [this] { Flow().OnCreateRoom(); }, "SelectPlayer"},
        {"online_creating_room", [this] { Flow().OnCreatingPrivateRoom(); }, "CreatingRoom"},
        {"online_room_creation_failed", [this] { Flow().OnPrivateRoomCreationFailed(); }, "RoomCreationFailed"},
        {"online_room_created", [this] { Flow().OnPrivateRoomCreated(9173); }, "PrivateRoomCreated"},
        {"online_join_room",
         [this] {
             Flow().OnJoinPrivateRoom();
             kit().SetText(kit().Find("JoinPrivateRoom/CodeField"), "12a4");
             kit().Click("JoinPrivateRoom/JoinButton");
         },
         "JoinPrivateRoom"},
        {"online_joining_room", [this] { Flow().OnJoiningPrivateRoom(); }, "JoiningRoom"},
        {"online_invalid_room", [this] { Flow().OnJoinRoomFailed(4567); }, "InvalidRoomCode"},
        {"online_lost_connection", [this] { Flow().OnLostConnection(); }, "LostConnectionNotice"},
    };
    for (const Page& p : pages) {
        kit().RunAsInput(p.mOpen);
        Run(0.5);
        EXPECT_TRUE(Shown(p.mShown)) << p.mName;
        Snapshot(p.mName);
    }
    EXPECT_EQ(TextOf("SelectPlayer/PlayButton/Label"), "SET");
    EXPECT_EQ(TextOf("PrivateRoomCreated/RoomCodeLabel"), "Room Code: 9173");
    EXPECT_EQ(TextOf("InvalidRoomCode/RoomCodeLabel"), "ROOM CODE: 4567");
    EXPECT_FALSE(TextOf("JoinPrivateRoom/MessageLabel").empty()) << "a code with a letter is answered on the page";

    // The waiting page as the room side fills it (this build's placeholder room has no members,
    // so the page is put on screen here).
    kit().RunAsInput([this] {
        Flow().OnPrivateRoomCreated(9173);
        Flow().mOnlineScreens->ShowWaitingCode(9173);
        Flow().SetPlayersJoined(2, 4);
    });
    kit().SetActive(kit().Find("LostConnectionNotice"), false);
    kit().SetActive(kit().Find("PrivateRoomCreated"), false);
    kit().SetActive(kit().Find("WaitingForOthers"), true);
    Run(0.5);
    EXPECT_EQ(TextOf("WaitingForOthers/RoomCodeLabel"), "Room Code: 9173");
    EXPECT_EQ(TextOf("WaitingForOthers/PlayersJoinedLabel"), "Players joined: 2/4");
    Snapshot("online_waiting");
    kit().RunAsInput([this] { Flow().ShowDesyncNotice(); });
    Run(0.3);
    Snapshot("online_desync_notice");
    ExpectSceneComplete();
}

// Records what the room service reports.
struct Heard : platform::RoomListener {
    // Each flag is set by its callback and not cleared again, so a wait that polls it cannot miss
    // a short-lived event.
    bool mConnected = false, mInLobby = false, mInRoom = false;
    void OnConnected() override { mConnected = true; }
    void OnJoinedLobby() override { mInLobby = true; }
    void OnJoinedRoom() override { mInRoom = true; }
};

TEST(OnlineSocket, TheRoomClientReachesARealServerOverQtWebSockets) {
    LocalServer server;
    ASSERT_TRUE(server.Start({})) << server.Error();
    // Declared ahead of the service, so the counter outlives the callback that holds a reference
    // to it.
    int wakes = 0;
    platform::net::Endpoint where;
    where.mPort = server.Port();
    platform::net::NetRoomService rooms(std::make_unique<platform::qt::QtWebSocketTransport>([&wakes] { ++wakes; }), where);
    Heard heard;
    rooms.SetListener(&heard);
    // Waits up to ten seconds for a condition. The short wait runs Qt's event loop so the socket
    // can receive, and Service then lets the client act on what came in. The condition is tested
    // once more at the end, so success right at the deadline still counts.
    auto until = [&](const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 10000) {
            QTest::qWait(10);
            rooms.Service();
        }
        return done();
    };
    rooms.SetNickname("Player1");
    // Connecting, entering the lobby and creating the room go strictly in this order, and each
    // step waits for the callback of the one before.
    rooms.Connect("TollaroSkin_v1.0_RC");
    ASSERT_TRUE(until([&] { return heard.mConnected; }));
    rooms.JoinLobby();
    ASSERT_TRUE(until([&] { return heard.mInLobby; }));
    platform::RoomOptions options;
    options.mMaxPlayers = 2;
    rooms.CreateRoom("9173", options);
    ASSERT_TRUE(until([&] { return heard.mInRoom; }));
    EXPECT_EQ(rooms.CurrentRoom()->mName, "9173");
    // Only a lower bound is checked, because the number of wakes depends on how the traffic
    // arrives.
    EXPECT_GT(wakes, 0) << "arrivals wake the frame driver";
    rooms.Disconnect();
}

TEST(OnlineSocket, TheServerAddressComesFromThePreferenceUnlessGiven) {
    QTemporaryDir dir;
    const QString prefs = dir.filePath("prefs.ini");
    {
        // The inner scope destroys this preferences object before a shell opens the same file.
        platform::qt::QtPrefs stored(prefs);
        stored.SetString("ServerAddress", "http://127.0.0.1:9");
        stored.Save();
    }
    // With mFromPrefs set, the stored address on port 9 wins over the given 8765. Without it, the
    // given 8000 is used although the file still holds the other one.
    struct Case {
        bool mFromPrefs;
        const char* mGiven;
        const char* mUsed;
    } cases[] = {{true, "http://127.0.0.1:8765", "http://127.0.0.1:9"}, {false, "http://127.0.0.1:8000", "http://127.0.0.1:8000"}};
    for (const Case& c : cases) {
        AppShell::Options options;
        options.silent = true;
        options.adsEnabled = false;
        options.prefsPath = prefs;
        options.serverAddress = QString::fromLatin1(c.mGiven);
        options.serverFromPrefs = c.mFromPrefs;
        AppShell shell(options);
        ASSERT_TRUE(shell.Load()) << shell.Error().toStdString();
        EXPECT_EQ(shell.ServerAddress().toStdString(), c.mUsed);
        // No server is started in this test, so the shell must choose the address and create its
        // room service without a connection.
        EXPECT_NE(shell.Rooms(), nullptr) << "online play goes to that server's rooms";
        EXPECT_EQ(shell.Services().mRooms, shell.Rooms());
    }
    AppShell::Options none;
    none.silent = true;
    none.adsEnabled = false;
    // A preferences file that nothing here has written to, so the stored address from the cases
    // above cannot reach this shell. With an empty address there is no room service at all.
    none.prefsPath = dir.filePath("other.ini");
    none.serverAddress.clear();
    AppShell offline(none);
    ASSERT_TRUE(offline.Load());
    EXPECT_EQ(offline.Rooms(), nullptr);
}

// One window of the game against the test's server.
struct Window : OnlineWindow {
    // The match has started on this window: from now on its person plays its own seat.
    void JoinMatch(int seats = 2) { StartPerson(seats); }
    int TurnsEnded() const { return person ? person->Tally().mTurnsEnded : 0; }
    bool MatchOver() { return game && Game().IsPostGame(); }
    void Stop() {
        person.reset();
        hands.reset();
        game.reset();
        shell.reset();
    }
    void Tick() {
        Kit().EnterCore();
        shell->Loop().Tick(1.0 / 60);
        Kit().LeaveCore();
    }
};

class TwoWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mServer.Start({})) << mServer.Error();
        mA.Start(mServer.Address(), 11);
        mB.Start(mServer.Address(), 12);
    }
    // Both windows' frames in real time (the server answers in it), until done or the limit.
    bool RunBoth(const std::function<bool()>& done, double seconds) {
        QElapsedTimer t;
        t.start();
        for (int frame = 0; !done(); ++frame) {
            if (t.elapsed() > seconds * 1000) return false;
            mA.Tick();
            mB.Tick();
            if (frame % 3 == 0) AppShell::ProcessEvents();
            QTest::qWait(1);
        }
        return true;
    }
    // Both press Play for a random match of two seats and wait for a partner.
    void PressPlayForTwo() {
        for (Window* w : {&mA, &mB}) {
            ASSERT_TRUE(w->Kit().Click("Title/OnlineButton"));
            w->Kit().SetValue(w->Kit().Find("SelectPlayer/Slider"), 2);
            ASSERT_TRUE(w->Kit().Click("SelectPlayer/PlayButton"));
        }
        ASSERT_TRUE(RunBoth([this] { return mA.Shown("MatchMaker") && mB.Shown("MatchMaker"); }, 10));
    }
    // Both on the board, then each window's person plays its own seat for a while.
    void PlayTheMatch(const char* shotPrefix) {
        ASSERT_TRUE(RunBoth([this] { return mA.Shown("BoardPage") && mB.Shown("BoardPage"); }, 60)) << "the match never started";
        mA.JoinMatch();
        mB.JoinMatch();
        RunBoth(
            [this] {
                mA.person->Step();
                mB.person->Step();
                return mA.MatchOver() || mB.MatchOver() || mA.TurnsEnded() + mB.TurnsEnded() >= 12;
            },
            180);
        EXPECT_GE(mA.TurnsEnded() + mB.TurnsEnded(), 2) << "both played turns";
        for (Window* w : {&mA, &mB}) {
            EXPECT_EQ(w->Room().MemberCount(), 2) << "the two met each other";
            EXPECT_TRUE(w->Room().mFakePlayerIDs.empty()) << "no stand-in took a seat";
        }
        // Nobody presses anything now: the calls on their way are played on both.
        const auto settled = [this] {
            return mA.calls.size() == mB.calls.size() && mA.Room().mCallQueue.empty() && mB.Room().mCallQueue.empty();
        };
        RunBoth([&] { return settled(); }, 10);
        RunBoth([] { return false; }, 0.5);
        RunBoth([&] { return settled(); }, 10);
        ASSERT_TRUE(settled()) << mA.calls.size() << " calls played on one, " << mB.calls.size() << " on the other";
        ASSERT_FALSE(mA.calls.empty());
        for (std::size_t k = 0; k < mA.calls.size(); ++k) {
            ASSERT_EQ(mA.calls[k], mB.calls[k]) << "call " << k;
            ASSERT_EQ(mA.states[k], mB.states[k]) << "before call " << k << " (" << mA.calls[k]
                                                  << "): " << Quarn::Vexil::Tollaro::FirstDifference(mA.states[k], mB.states[k]);
        }
        EXPECT_EQ(mA.Game().CaptureState().Digest(), mB.Game().CaptureState().Digest())
            << "one match on both: " << Quarn::Vexil::Tollaro::FirstDifference(mA.Game().CaptureState(), mB.Game().CaptureState());
        mA.Shot((std::string(shotPrefix) + "_a").c_str());
        mB.Shot((std::string(shotPrefix) + "_b").c_str());
    }

    // Declared before the windows, so it is destroyed after them.
    LocalServer mServer;
    Window mA, mB;
};

// Two windows of the game on one desktop play each other through the server.
TEST_F(TwoWindows, MeetInARandomRoomOfTwoAndInAPrivateRoomByItsCode) {
    PressPlayForTwo();
    PlayTheMatch("two_windows_random");

    // A fresh pair of windows for the private room.
    mA.Stop();
    mB.Stop();
    mA.Start(mServer.Address(), 21);
    mB.Start(mServer.Address(), 22);
    ASSERT_TRUE(mA.Kit().Click("Title/FriendsButton"));
    ASSERT_TRUE(mA.Kit().Click("CreateOrJoinPrivateRoom/CreateButton"));
    ASSERT_TRUE(mA.Shown("SelectPlayer"));
    mA.Kit().SetValue(mA.Kit().Find("SelectPlayer/Slider"), 2);
    ASSERT_TRUE(mA.Kit().Click("SelectPlayer/PlayButton"));
    ASSERT_TRUE(RunBoth([this] { return mA.Shown("PrivateRoomCreated"); }, 10));
    const int code = mA.Game().mRoomCode;
    EXPECT_EQ(mA.Kit().Text(mA.Kit().Find("PrivateRoomCreated/RoomCodeLabel")), "Room Code: " + std::to_string(code));
    ASSERT_TRUE(mA.Kit().Click("PrivateRoomCreated/ContinueButton"));
    ASSERT_TRUE(RunBoth([this] { return mA.Shown("WaitingForOthers"); }, 10));
    mA.Shot("two_windows_private_waiting");
    ASSERT_TRUE(mB.Kit().Click("Title/FriendsButton"));
    ASSERT_TRUE(mB.Kit().Click("CreateOrJoinPrivateRoom/JoinButton"));
    ASSERT_TRUE(mB.Shown("JoinPrivateRoom"));
    mB.Kit().SetText(mB.Kit().Find("JoinPrivateRoom/CodeField"), std::to_string(code));
    ASSERT_TRUE(mB.Kit().Click("JoinPrivateRoom/JoinButton"));
    PlayTheMatch("two_windows_private");
}

// The same two windows, each on its own node of a cluster sharing a room directory in Redis:
// whichever node holds the room, the other window is redirected there and the two play.
class TwoWindowsOnTwoNodes : public TwoWindows {
protected:
    void SetUp() override {
        mRedis = std::make_unique<tempredis::TempRedis>();
        if (!mRedis->Ok()) {
            if (tempredis::RedisServerBinary().empty()) GTEST_SKIP() << "no redis-server to share a directory in: " << mRedis->Error();
            FAIL() << mRedis->Error();
        }
        for (LocalServer* node : {&mNode1, &mNode2}) {
            const QString port = QString::number(tempredis::FreePort());
            const QString id = node == &mNode1 ? QStringLiteral("one") : QStringLiteral("two");
            ASSERT_TRUE(node->Start({"--port", port, "--directory", QString::fromStdString(mRedis->Address()), "--node-id", id,
                                     "--advertise", "ws://127.0.0.1:" + port}))
                << "node " << id.toStdString() << ": " << node->Error();
        }
        ASSERT_NE(mNode1.Port(), mNode2.Port());
        mA.Start(mNode1.Address(), 31);
        mB.Start(mNode2.Address(), 32);
    }
    void TearDown() override {
        mA.Stop();
        mB.Stop();
        mNode1.Stop();
        mNode2.Stop();
    }

    std::unique_ptr<tempredis::TempRedis> mRedis;
    LocalServer mNode1, mNode2;
};

TEST_F(TwoWindowsOnTwoNodes, MeetInARandomRoomOfTwoAndPlay) {
    EXPECT_EQ(mA.shell->ServerAddress().toStdString(), mNode1.Address().toStdString());
    EXPECT_EQ(mB.shell->ServerAddress().toStdString(), mNode2.Address().toStdString());
    PressPlayForTwo();
    PlayTheMatch("two_windows_cluster");
}

// Three windows meet in a random room of three; two chat (the marker shows on the others, the
// bubble in the window); one window is closed mid-match: its seat goes out as "Disconnected" on
// the other two, which play on in step; then the master's window is closed: the role moves to the
// last window, which puts that seat out too and wins. Screenshots of each step in the artifacts.
class ThreeWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mServer.Start({})) << mServer.Error();
        // Names as people type them: the one with a tag in it shows as typed.
        const char* names[] = {"Ann", "Bo", "<i>Cy</i>"};
        for (std::size_t i = 0; i < mW.size(); ++i) {
            mW[i].Start(mServer.Address(), 41 + static_cast<std::uint32_t>(i));
            mW[i].Game().mPlayerProfile.mName = names[i];
        }
    }
    void TearDown() override {
        for (Window& w : mW) w.Stop();
        mServer.Stop();
    }
    // Every open window's frames in real time, until done or the limit; the people at them press
    // what they are offered while `play` holds.
    bool RunAll(const std::function<bool()>& done, double seconds, bool play = false) {
        QElapsedTimer t;
        t.start();
        for (int frame = 0; !done(); ++frame) {
            if (t.elapsed() > seconds * 1000) return false;
            for (Window& w : mW) {
                if (!w.game) continue;
                w.Tick();
                if (play && w.person && !w.MatchOver()) w.person->Step();
            }
            if (frame % 3 == 0) AppShell::ProcessEvents();
            QTest::qWait(1);
        }
        return true;
    }
    int TurnsEnded() {
        int n = 0;
        for (Window& w : mW) n += w.TurnsEnded();
        return n;
    }
    // The calls two windows played agree, each begun from the same state.
    void ExpectInStep(Window& a, Window& b) {
        const std::size_t n = std::min(a.calls.size(), b.calls.size());
        ASSERT_GT(n, 0u);
        for (std::size_t k = 0; k < n; ++k) {
            ASSERT_EQ(a.calls[k], b.calls[k]) << "call " << k;
            ASSERT_EQ(a.states[k], b.states[k]) << "before call " << k << " (" << a.calls[k]
                                                << "): " << Quarn::Vexil::Tollaro::FirstDifference(a.states[k], b.states[k]);
        }
    }
    void Chat(Window& w, const std::string& text) {
        ASSERT_TRUE(w.Kit().Click("BoardPage/Options/Chat"));
        w.Kit().SetText(w.Kit().Find("BoardPage/Windows/Chat/Input"), text);
        ASSERT_TRUE(w.Kit().Click("BoardPage/Windows/Chat/SendButton"));
    }
    int Bubbles(Window& w) { return w.game->GetScene().Chat().BubbleCount(); }
    // The seat went out as disconnected on this window: its tab says so.
    bool ShownOut(Window& w, int seat) {
        const std::string tab = "BoardPage/SeatTabs/Seat" + std::to_string(seat) + "/GameOver";
        return w.Game().GetPlayer(seat).mIsBankrupt && w.Shown(tab.c_str()) &&
               w.Kit().Text(w.Kit().Find(tab + "/ReasonLabel")) == "Disconnected";
    }
    static int Count(const std::vector<std::string>& calls, const std::string& call) {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    LocalServer mServer;
    std::array<Window, 3> mW;
};

TEST_F(ThreeWindows, MeetChatAndPlayOnAsOneWindowAndThenTheMastersAreClosed) {
    for (Window& w : mW) {
        ASSERT_TRUE(w.Kit().Click("Title/OnlineButton"));
        w.Kit().SetValue(w.Kit().Find("SelectPlayer/Slider"), 3);
        ASSERT_TRUE(w.Kit().Click("SelectPlayer/PlayButton"));
        // One after the other, so that they join in this order.
        ASSERT_TRUE(RunAll([&] { return w.Shown("MatchMaker") && w.Room().IsInRoom(); }, 10));
    }
    ASSERT_TRUE(RunAll([this] { return mW[0].Shown("BoardPage") && mW[1].Shown("BoardPage") && mW[2].Shown("BoardPage"); }, 60))
        << "the match never started";
    for (Window& w : mW) {
        w.JoinMatch(3);
        EXPECT_EQ(w.Room().MemberCount(), 3) << "the three met";
        EXPECT_TRUE(w.Room().mFakePlayerIDs.empty()) << "no stand-in took a seat";
    }
    ASSERT_TRUE(mW[0].Room().IsMasterClient());
    RunAll([] { return false; }, 1);
    mW[0].Shot("three_windows_meet_a");

    // Two chat: the others get the marker at once; the window shows the bubbles, the text as typed.
    Chat(mW[0], "good luck <b>all</b>");
    ASSERT_TRUE(RunAll([this] { return Bubbles(mW[1]) == 1 && Bubbles(mW[2]) == 1; }, 10));
    EXPECT_TRUE(mW[2].Shown("BoardPage/Options/Chat/NewMessage"));
    mW[2].Shot("three_windows_chat_marker_c");
    Chat(mW[1], "and to you");
    ASSERT_TRUE(RunAll([this] { return Bubbles(mW[0]) == 2 && Bubbles(mW[2]) == 2; }, 10));
    ASSERT_TRUE(mW[2].Kit().Click("BoardPage/Options/Chat"));
    RunAll([] { return false; }, 0.5);
    mW[2].Shot("three_windows_chat_c");
    ASSERT_TRUE(mW[2].Kit().Click("BoardPage/Windows/Chat/CloseButton"));
    EXPECT_FALSE(mW[2].Shown("BoardPage/Options/Chat/NewMessage")) << "seen: the marker goes with the window";
    for (Window& w : mW) {
        if (w.Shown("BoardPage/Windows/Chat")) {
            ASSERT_TRUE(w.Kit().Click("BoardPage/Windows/Chat/CloseButton"));
        }
    }

    // They play a while.
    RunAll([this] { return TurnsEnded() >= 6; }, 120, true);
    EXPECT_GE(TurnsEnded(), 3) << "they played turns";

    // The third window is closed mid-match: its seat goes out on the two others.
    const int third = mW[2].Game().GetLocalID();
    const std::string thirdOut = "OnDeclareBankruptcy," + std::to_string(third) + ",True";
    mW[2].Stop();
    ASSERT_TRUE(RunAll([&] { return ShownOut(mW[0], third) && ShownOut(mW[1], third); }, 20, true))
        << "the closed window's seat did not go out as disconnected";
    mW[0].Shot("three_windows_one_closed_a");
    const std::size_t afterLeave = mW[1].calls.size();
    const int turns = TurnsEnded();
    RunAll([&] { return TurnsEnded() >= turns + 4 || mW[0].MatchOver() || mW[1].MatchOver(); }, 120, true);
    EXPECT_GT(mW[1].calls.size(), afterLeave + 4) << "the two play on";
    for (Window* w : {&mW[0], &mW[1]}) EXPECT_EQ(Count(w->calls, thirdOut), 1) << "the seat goes out once";
    ExpectInStep(mW[0], mW[1]);
    mW[1].Shot("three_windows_play_on_b");

    // The master's window is closed: the role moves to the last window, which puts the seat out.
    if (!mW[0].MatchOver() && !mW[1].MatchOver()) {
        const int first = mW[0].Game().GetLocalID();
        const std::string firstOut = "OnDeclareBankruptcy," + std::to_string(first) + ",True";
        mW[0].Stop();
        ASSERT_TRUE(RunAll([&] { return mW[1].Room().IsMasterClient() && ShownOut(mW[1], first); }, 20, true))
            << "the role did not move, or the master's seat did not go out";
        EXPECT_EQ(Count(mW[1].calls, firstOut), 1);
        ASSERT_TRUE(RunAll([&] { return mW[1].MatchOver(); }, 20, true)) << "the last seat in the match wins";
        RunAll([] { return false; }, 1);
        mW[1].Shot("three_windows_master_closed_b");
    }
}

} // namespace
