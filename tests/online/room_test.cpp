// Meeting in rooms: random matchmaking, private rooms by code, the fake-player fallback, and a
// lost connection before the start.
#include "RoomFixture.h"

#include "online/RoomClient.h"
#include "platform/Random.h"
#include "platform/net/BackendHttp.h"
#include "rules/GuestPictures.h"
#include "rules/GameManager.h"

#include <algorithm>
#include <optional>
#include <string>

using namespace Quarn::Vexil::Tollaro;

namespace {

std::optional<int> SeatOf(const platform::RoomMember& m) {
    const auto it = m.mProps.find("PlayerID");
    if (it == m.mProps.end()) return std::nullopt;
    if (const int* seat = std::get_if<int>(&it->second)) return *seat;
    return std::nullopt;
}

} // namespace

TEST_F(RoomFixture, MatchmakingHandsOutSeatsInJoiningOrderAndStartsOnce) {
    for (int i = 0; i < 3; ++i) AddDevice();
    Meet(3);
    // A searcher for another seat count meets none of them.
    sim::OnlineDevice& other = AddDevice();
    Search(other, 2);
    ASSERT_TRUE(RunUntil([&] {
        return Dev(0).Game().TurnsStarted() > 0 && Dev(1).Game().TurnsStarted() > 0 && Dev(2).Game().TurnsStarted() > 0;
    }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Dev(i).Game().GetLocalID(), i);
        EXPECT_EQ(Rooms(i).Nickname(), "Player" + std::to_string(i + 1));
        EXPECT_EQ(Dev(i).Kit().Text(Dev(i).Kit().Find("MatchMaker/ConnectionLabel")), "In a room, waiting for players");
        EXPECT_EQ(Dev(i).Game().IsMasterClient(), i == 0);
        EXPECT_EQ(std::count(Dev(i).mPages.mEvents.begin(), Dev(i).mPages.mEvents.end(), "OnlineMatchFound"), 1);
        for (const auto& m : Rooms(i).GetMembers()) EXPECT_EQ(SeatOf(m), m.mNickname.back() - '1') << m.mNickname;
    }
    // Each device's slots were filled with the others' profiles.
    EXPECT_TRUE(Dev(2).mPages.Has("FoundPlayer:Device1:Guest:0:0"));
    EXPECT_TRUE(Dev(0).mPages.Has("FoundPlayer:Device3:Guest:2:2"));
    EXPECT_EQ(Dev(1).Game().GetPlayer(0).mName, "Device1");
    ASSERT_TRUE(Rooms(3).IsInRoom());
    EXPECT_EQ(Rooms(3).GetMembers().size(), 1u);
    EXPECT_TRUE(Dev(3).Game().IsPreGame());
    // A search timer that still fires after the start loads nobody and starts nothing again.
    const MatchState before = Dev(1).Game().CaptureState();
    Dev(0).Game().OnExceededTimeToFindPlayers();
    Run(6);
    EXPECT_TRUE(Dev(0).Logged("Count Of Fake Players: 0"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::count(Dev(i).mPages.mEvents.begin(), Dev(i).mPages.mEvents.end(), "OnlineMatchFound"), 1);
        EXPECT_TRUE(Dev(i).Room().mFakePlayerIDs.empty());
        EXPECT_EQ(Dev(i).Game().CaptureState(), before);
    }
}

// People who press Play in the same moment, before any room of their kind exists, meet in one
// room and play one match, rather than each alone in a room of their own.
TEST_F(RoomFixture, SearchersWhoPressAtOnceMeetInOneRoom) {
    for (int seats : {2, 4}) {
        mDevices.clear();
        for (int i = 0; i < seats; ++i) AddDevice(static_cast<std::uint32_t>(seats));
        for (auto& d : mDevices) Search(*d, seats);
        ASSERT_TRUE(RunUntil([&] { return AllStarted(); }, 15)) << seats << " seats: the match never started on every device";
        for (int i = 0; i < seats; ++i) {
            EXPECT_EQ(Rooms(i).GetMembers().size(), static_cast<std::size_t>(seats)) << seats << " seats, device " << i;
            EXPECT_TRUE(Dev(i).Room().mFakePlayerIDs.empty()) << seats << " seats, device " << i;
        }
        std::vector<int> localSeats;
        for (auto& d : mDevices) localSeats.push_back(d->Game().GetLocalID());
        std::sort(localSeats.begin(), localSeats.end());
        for (int i = 0; i < seats; ++i) EXPECT_EQ(localSeats[static_cast<std::size_t>(i)], i) << "one seat each";
        mAutoplay = true;
        Run(20);
        mAutoplay = false;
        EXPECT_GT(Dev(0).mCalls.size(), 4u);
        ExpectInStep();
    }
}

TEST(RoomCode, FourDrawsOneToNineMakeTheCode) {
    platform::ScriptedRandom draws({3, 7, 1, 9});
    EXPECT_EQ(RoomClient::MakeRoomCode(draws), 9173);
    platform::MtRandom any(5);
    for (int i = 0; i < 200; ++i) {
        const std::string code = std::to_string(RoomClient::MakeRoomCode(any));
        EXPECT_EQ(code.size(), 4u);
        EXPECT_EQ(code.find('0'), std::string::npos) << code;
    }
}

TEST_F(RoomFixture, PrivateRoomByCodeUnknownAndFull) {
    sim::OnlineDevice& creator = AddDevice();
    sim::OnlineDevice& joiner = AddDevice();
    sim::OnlineDevice& late = AddDevice();
    sim::OnlineDevice& searcher = AddDevice();
    creator.Game().OnCreateRoom();
    const int code = creator.Game().mRoomCode;
    ASSERT_TRUE(creator.mPages.Has("OnCreateRoom"));
    creator.Game().OnCreatPrivateRoom(2);
    ASSERT_TRUE(RunUntil([&] { return creator.mPages.Has("OnPrivateRoomCreated:" + std::to_string(code)); }, 5));
    // A random search for two seats never lands in the private room.
    Search(searcher, 2);
    ASSERT_TRUE(RunUntil([&] { return searcher.Room().IsInRoom(); }, 5));
    EXPECT_EQ(Rooms(3).GetMembers().size(), 1u);
    const int unknown = code == 1111 ? 2222 : 1111;
    joiner.Game().OnJoinPrivateRoom(unknown);
    ASSERT_TRUE(RunUntil([&] { return joiner.mPages.Has("OnJoinRoomFailed:" + std::to_string(unknown)); }, 5));
    joiner.Game().OnJoinPrivateRoom(code);
    ASSERT_TRUE(RunUntil([&] { return creator.Game().TurnsStarted() > 0 && joiner.Game().TurnsStarted() > 0; }, 30));
    EXPECT_EQ(joiner.Game().GetLocalID(), 1);
    EXPECT_TRUE(joiner.mPages.Has("SetPlayersJoined:2/2"));
    late.Game().OnJoinPrivateRoom(code);
    ASSERT_TRUE(RunUntil([&] { return late.mPages.Has("OnJoinRoomFailed:" + std::to_string(code)); }, 5));
    EXPECT_TRUE(late.Game().IsPreGame());
    // Private rooms have no fake players.
    EXPECT_TRUE(creator.Room().mFakePlayerIDs.empty());
}

// The search timer runs out with one, two or three people in a room of four.
TEST_F(RoomFixture, FakePlayersFillTheSeatsNobodyTook) {
    for (int people : {1, 2, 3}) {
        SCOPED_TRACE("people " + std::to_string(people));
        mDevices.clear();
        for (int i = 0; i < people; ++i) AddDevice(static_cast<std::uint32_t>(people));
        Meet(4);
        ASSERT_TRUE(RunUntil([&] { return AllStarted(); }, 40));
        std::vector<int> fakes;
        for (int seat = people; seat < 4; ++seat) fakes.push_back(seat);
        for (int i = 0; i < people; ++i) {
            GameManager& game = Dev(i).Game();
            EXPECT_EQ(Dev(i).Room().mFakePlayerIDs, fakes);
            for (int seat = people; seat < 4; ++seat) {
                // Computer seats on the master; seats played from elsewhere on the others.
                EXPECT_EQ(game.GetPlayer(seat).IsAI(), i == 0) << "seat " << seat << " on device " << i;
                EXPECT_FALSE(game.GetPlayer(seat).mName.empty());
            }
        }
        EXPECT_EQ(Rooms(0).IsOfflineMode(), people == 1);
        // And the match plays on, every device in step.
        mAutoplay = true;
        Run(120);
        mAutoplay = false;
        EXPECT_GT(Dev(0).mCalls.size(), 20u);
        ExpectInStep();
    }
}

TEST_F(RoomFixture, ALostConnectionBeforeTheStartGoesBackWithANotice) {
    sim::OnlineDevice& d = AddDevice();
    Search(d, 3);
    ASSERT_TRUE(RunUntil([&] { return d.Room().IsInRoom(); }, 5));
    mHub.Drop(Rooms(0));
    Run(1);
    EXPECT_TRUE(d.mPages.Has("OnLostConnection"));
    EXPECT_TRUE(d.Game().IsPreGame());
}

// The other seats' pictures: a guest's by its number (the default avatar for a number that is no
// guest picture), a social one downloaded from the graph endpoint, its id one escaped segment.
TEST_F(RoomFixture, OtherSeatsShowTheirPublishedPictures) {
    const auto graph = [](PlatformServices& s) { s.mServiceSettings.mSocialGraphEndpoint = "http://graph.test"; };
    sim::OnlineDevice& host = AddDevice(1, graph);
    sim::OnlineDevice& social = AddDevice(1, graph);
    sim::OnlineDevice& guest = AddDevice(1, graph);
    social.Game().mPlayerProfile = {"Sam", "Social", "u 1/x", ""};
    guest.Game().mPlayerProfile = {"   ", "Guest", "99", ""};
    host.mHttp.ReplyPicture("http://graph.test/" + platform::net::BackendHttp::Escape("u 1/x") + "/picture?width=300&height=300",
                            "downloaded:sam", 300, 300);
    Meet(3);
    ASSERT_TRUE(RunUntil([&] { return AllStarted(); }, 30));
    Run(1);
    EXPECT_EQ(host.Game().GetPlayer(1).mPicture, "downloaded:sam");
    EXPECT_TRUE(host.Logged("Fetched social profile"));
    EXPECT_EQ(host.Game().GetPlayer(2).mPicture, GuestPictures::DefaultAvatar());
    // A name of spaces only shows "Guest".
    EXPECT_EQ(host.Game().GetPlayer(2).mName, "Guest");
    EXPECT_EQ(social.Game().GetPlayer(0).mPicture, GuestPictures::Picture(0));
    // Without the picture the device falls back to the default avatar.
    EXPECT_TRUE(guest.Logged("Failed loading image"));
    EXPECT_EQ(guest.Game().GetPlayer(1).mPicture, GuestPictures::DefaultAvatar());
}
