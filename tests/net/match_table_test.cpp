// A started match through NetRoomService, the same steps over the sim hub and over a real
// tollaro-server: values the relay draws, seats fixed at the start, a modified client's forged
// requests refused, a member lost and back with the calls it missed, a master voted out.
#include "AsioFrameTransport.h"
#include "Recorder.h"
#include "Server.h"

#include "platform/Random.h"
#include "platform/net/NetRoomService.h"
#include "platform/sim/SimRoomHub.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>

using namespace platform;
using nettest::Recorder;

namespace {

// Each test drives several devices through a Relay, which hides whether they meet in a simulated
// hub or over sockets. The fixture seats them in a room and starts the match, and from then on a
// test sends requests, pumps the relay until a condition holds, and reads the recorders. Nothing
// arrives between pumps, so a check on a recorder has to follow a Pump that waited for it. The
// relay owns the services, and a device here merely points to one.
struct Dev {
    net::NetRoomService* mService = nullptr;
    Recorder mRecorder;
};

// What a test needs from either kind of relay. Add returns a service the relay keeps, and Pump
// moves the relay on until done holds, giving false when its time runs out.
class Relay {
public:
    virtual ~Relay() = default;
    virtual net::NetRoomService& Add() = 0;
    virtual bool Pump(const std::function<bool()>& done) = 0;
    // A request as a modified client would write it.
    virtual void Raw(net::NetRoomService& device, const std::string& text) = 0;
    // The device's connection goes without a word to the room.
    virtual void Drop(net::NetRoomService& device) = 0;
    // The ticket names the member and the last call it received, so that a device can come back; a
    // relay whose Drop resets the service overrides this.
    virtual std::optional<RejoinTicket> TicketOf(net::NetRoomService& device) { return device.Ticket(); }
};

class HubRelay : public Relay {
public:
    HubRelay() { mHub.SetSeed(7); }
    net::NetRoomService& Add() override { return mHub.AddDevice(); }
    bool Pump(const std::function<bool()>& done) override {
        // At most 7200 ticks of 1/60 s, which is 120 simulated seconds and does not depend on the
        // speed of the machine. The condition is tested before each tick and once more after the
        // last.
        for (int i = 0; i < 60 * 120; ++i) {
            if (done()) return true;
            mHub.Tick(1.0 / 60);
        }
        return done();
    }
    void Raw(net::NetRoomService& device, const std::string& text) override { mHub.SendRaw(device, text); }
    void Drop(net::NetRoomService& device) override { mHub.Drop(device); }

private:
    sim::SimRoomHub mHub{0.03};
};

class ServerRelay : public Relay {
public:
    ServerRelay() {
        server::Config c;
        // Port 0 lets the system choose a free port, so parallel runs do not collide; Add asks the
        // server for the real one.
        c.mPort = 0;
        c.mThreads = 2;
        c.mQuiet = true;
        mServer = std::make_unique<server::Server>(c);
        std::string error;
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // start is recorded and construction goes on.
        if (!mServer->Start(error)) ADD_FAILURE() << error;
    }
    ~ServerRelay() override {
        // The services and the transports they own go first, while the server is still running;
        // the raw pointers in mTransports dangle from here on and must not be used.
        mServices.clear();
        mServer->Stop();
    }
    net::NetRoomService& Add() override {
        auto transport = std::make_unique<netclient::AsioFrameTransport>();
        // The raw pointer has to be taken before the move below empties transport. Both vectors
        // grow together, so index i means the same device in each, which Raw and Drop rely on.
        mTransports.push_back(transport.get());
        mServices.push_back(std::make_unique<net::NetRoomService>(std::move(transport), net::Endpoint{"127.0.0.1", mServer->Port(), "/ws"}));
        return *mServices.back();
    }
    bool Pump(const std::function<bool()>& done) override {
        // Real time here, 15 seconds at most, because the server works on threads of its own.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        for (;;) {
            // Every device is serviced on each round, not just the one waited for, since a
            // condition may depend on what another device receives.
            for (auto& s : mServices) s->Service();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Writes straight to the device's transport, past its service, so none of the client's own
    // checks or encoding touch the text.
    void Raw(net::NetRoomService& device, const std::string& text) override {
        for (std::size_t i = 0; i < mServices.size(); ++i)
            if (mServices[i].get() == &device) mTransports[i]->Send(text);
    }
    // The socket closes under the device (no word to the room); the device starts again.
    void Drop(net::NetRoomService& device) override {
        for (std::size_t i = 0; i < mServices.size(); ++i)
            if (mServices[i].get() == &device) mTransports[i]->Close();
        // Read before Disconnect and stored, so TicketOf can still answer with it whatever the
        // service keeps afterwards.
        const auto ticket = device.Ticket();
        device.Disconnect();
        mTickets[&device] = ticket;
    }
    std::optional<RejoinTicket> TicketOf(net::NetRoomService& device) override {
        auto it = mTickets.find(&device);
        return it != mTickets.end() ? it->second : device.Ticket();
    }

private:
    std::unique_ptr<server::Server> mServer;
    std::vector<std::unique_ptr<net::NetRoomService>> mServices;
    std::vector<netclient::AsioFrameTransport*> mTransports;
    std::map<net::NetRoomService*, std::optional<RejoinTicket>> mTickets;
};

// Runs each test once per relay, and holds the devices and the steps the tests share. Started is
// the usual entry; it builds on Add and Connect.
class MatchTable : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // The parameter is a C string, so it is wrapped to compare its text and not its address.
        if (std::string(GetParam()) == "hub") mRelay = std::make_unique<HubRelay>();
        else mRelay = std::make_unique<ServerRelay>();
    }
    Dev& Add() {
        // Held by pointer so that the references and Dev pointers handed out stay valid when the
        // vector grows.
        mDevs.push_back(std::make_unique<Dev>());
        Dev& d = *mDevs.back();
        d.mService = &mRelay->Add();
        // Set before Connect, so the recorder has the device's history from its first event.
        d.mService->SetListener(&d.mRecorder);
        return d;
    }
    void Connect(Dev& d) {
        d.mService->Connect("TollaroSkin_v1.1_RC");
        // A failed ASSERT leaves this function alone; the calling test carries on.
        ASSERT_TRUE(mRelay->Pump([&] { return d.mService->State() == ConnectionState::Connected; }));
    }
    // `n` devices in one room, the first its master, and the master's start call played by all.
    std::vector<Dev*> Started(int n) {
        std::vector<Dev*> devs;
        for (int i = 0; i < n; ++i) {
            Dev& d = Add();
            Connect(d);
            if (i == 0) {
                RoomOptions o;
                o.mMaxPlayers = n;
                d.mService->CreateRoom("table", o);
            } else {
                d.mService->JoinRoom("table");
            }
            // Waiting for each device before adding the next fixes the numbering the tests count
            // on: devs[i] is actor i + 1 and holds PlayerID i, so devs[1] is actor 2 in seat 1.
            EXPECT_TRUE(mRelay->Pump([&] { return d.mService->IsInRoom(); }));
            d.mService->SetLocalPlayerProperty("PlayerID", i);
            devs.push_back(&d);
        }
        // Every device must see all n members with their seats before the start, because a seat
        // can no longer be changed after it.
        EXPECT_TRUE(mRelay->Pump([&] {
            for (Dev* d : devs) {
                auto members = d->mService->GetMembers();
                if (members.size() != static_cast<std::size_t>(n)) return false;
                for (const auto& m : members)
                    if (!m.mProps.count("PlayerID")) return false;
            }
            return true;
        }));
        // In these options the first flag asks the relay to draw a value and the second marks the
        // call that starts the match.
        devs[0]->mService->SendCallWith("StartMatch", {}, CallTarget::All(), CallOptions{false, true});
        EXPECT_TRUE(AllGot(devs, 1));
        for (Dev* d : devs) EXPECT_TRUE(d->mRecorder.mRelayed.at(0).mStart);
        return devs;
    }
    // Waits for at least this many relayed calls on each device, counting the start call. A test
    // that wants an exact number has to compare the size itself.
    bool AllGot(const std::vector<Dev*>& devs, std::size_t calls) {
        return mRelay->Pump([&] {
            for (Dev* d : devs)
                if (d->mRecorder.mRelayed.size() < calls) return false;
            return true;
        });
    }
    std::unique_ptr<Relay> mRelay;
    std::vector<std::unique_ptr<Dev>> mDevs;
};

TEST_P(MatchTable, RollsFollowTheRelayedValueAndForgedRequestsAreRefused) {
    auto devs = Started(3);
    Dev& roller = *devs[1];
    for (int k = 0; k < 5; ++k) roller.mService->SendCallWith("OnRollDice", {}, CallTarget::All(), CallOptions{true, false});
    // Six is the start call at index 0 plus the five rolls, which is why the loop begins at 1.
    ASSERT_TRUE(AllGot(devs, 6));
    for (std::size_t i = 1; i < 6; ++i) {
        const RelayedCall& mine = devs[0]->mRecorder.mRelayed[i];
        ASSERT_TRUE(mine.mRand.has_value());
        // Both dice come from one relayed value, taken in a fixed order. Each device repeats the
        // same two Range calls on its own copy and must reach the same pair.
        RelayedRandom dice(*mine.mRand);
        const int first = dice.Range(1, 7), second = dice.Range(1, 7);
        ASSERT_TRUE(mine.mTime.has_value()) << "a started match's calls carry its clock";
        for (Dev* d : devs) {
            const RelayedCall& c = d->mRecorder.mRelayed[i];
            EXPECT_EQ(c.mRand, mine.mRand);
            EXPECT_EQ(c.mTime, mine.mTime);
            EXPECT_EQ(d->mRecorder.mRelayed[0].mTime, std::optional<std::int64_t>(0)) << "the start call is the clock's zero";
            RelayedRandom theirs(*c.mRand);
            EXPECT_EQ(theirs.Range(1, 7), first);
            EXPECT_EQ(theirs.Range(1, 7), second);
        }
    }
    // Two rolls in a row must differ, so the value is drawn per call and not once per match.
    EXPECT_NE(devs[0]->mRecorder.mRelayed[1].mRand, devs[0]->mRecorder.mRelayed[2].mRand);

    // The modified client's requests: its own value, a drawn call to part of the room, a second
    // start, a move to another seat. None reaches anybody; the match goes on.
    Dev& hostile = *devs[2];
    mRelay->Raw(*hostile.mService, R"({"op":"call","name":"OnRollDice","params":[6,6],"rand":"0000000000000000"})");
    mRelay->Raw(*hostile.mService, R"({"op":"call","name":"OnRollDice","params":[],"draw":true,"target":"others"})");
    mRelay->Raw(*hostile.mService, R"({"op":"call","name":"StartMatch","params":[],"start":true})");
    // This one goes through the ordinary client, so the refusal has to come back from the relay.
    hostile.mService->SetLocalPlayerProperty("PlayerID", 0);
    ASSERT_TRUE(mRelay->Pump([&] {
        int errors = 0;
        for (const auto& line : hostile.mRecorder.mLog) errors += line.rfind("error:", 0) == 0;
        // One error for each of the four requests. Had one been accepted, the count would stay at
        // three and the Pump would run out of time.
        return errors == 4;
    }));
    EXPECT_TRUE(hostile.mRecorder.Has("error:InvalidArgument"));
    EXPECT_TRUE(hostile.mRecorder.Has("error:NotMaster"));
    EXPECT_TRUE(hostile.mRecorder.Has("error:Forbidden"));
    // An honest call sent after the refusals closes the list: anything let through earlier would
    // stand before it, and the exact size of 7, the start, five rolls and this call, would be
    // exceeded.
    devs[1]->mService->SendCall("OnEndTurn", {false, false}, CallTarget::All());
    ASSERT_TRUE(AllGot(devs, 7));
    for (Dev* d : devs) {
        EXPECT_EQ(d->mRecorder.mRelayed.size(), 7u);
        EXPECT_EQ(d->mRecorder.mRelayed.back().mName, "OnEndTurn");
        EXPECT_FALSE(d->mRecorder.Has("prop:3:PlayerID=0"));
    }
}

TEST_P(MatchTable, ALostDeviceComesBackToTheCallsItMissed) {
    auto devs = Started(3);
    Dev& away = *devs[1];
    devs[0]->mService->SendCall("OnBid", {1}, CallTarget::All());
    ASSERT_TRUE(AllGot(devs, 2));
    // Taken while the device is still in the room, after the first bid, so its last sequence
    // number is that bid's.
    const auto ticket = mRelay->TicketOf(*away.mService);
    ASSERT_TRUE(ticket.has_value());
    EXPECT_EQ(ticket->mActor, 2);
    EXPECT_EQ(ticket->mToken.size(), 32u);
    EXPECT_EQ(ticket->mLastSeq, away.mRecorder.mRelayed.back().mSeq);

    mRelay->Drop(*away.mService);
    ASSERT_TRUE(mRelay->Pump([&] { return devs[0]->mRecorder.Has("suspended:2") && devs[2]->mRecorder.Has("suspended:2"); }));
    EXPECT_TRUE(devs[0]->mService->GetMembers()[1].mSuspended);
    // Three calls while actor 2 is away, each reaching it differently: to everyone, to it alone,
    // and with a drawn value.
    devs[0]->mService->SendCall("OnBid", {2}, CallTarget::All());
    devs[2]->mService->SendCall("OnBid", {3}, CallTarget::Member(2));
    devs[2]->mService->SendCallWith("OnRollDice", {}, CallTarget::All(), CallOptions{true, false});
    // Four and not five, since the bid sent to actor 2 alone does not come here: the start, two
    // bids and the roll.
    ASSERT_TRUE(mRelay->Pump([&] { return devs[0]->mRecorder.mRelayed.size() == 4; }));

    Connect(away);
    RejoinTicket wrong = *ticket;
    // The right length with the wrong content, so the refusal rests on the token's value. The
    // failed try must not spoil the good ticket used next.
    wrong.mToken = std::string(32, 'f');
    away.mService->Rejoin(wrong);
    ASSERT_TRUE(mRelay->Pump([&] { return away.mRecorder.Has("rejoinFailed:RejoinRefused"); }));
    EXPECT_FALSE(away.mService->IsInRoom());
    // The recorder outlives the lost connection, so this is 2, the start and the first bid, and
    // the return must bring it to 5.
    const std::size_t before = away.mRecorder.mRelayed.size();
    away.mService->Rejoin(*ticket);
    ASSERT_TRUE(mRelay->Pump([&] { return away.mRecorder.Has("rejoined") && away.mRecorder.mRelayed.size() == before + 3; }));
    std::vector<std::string> missed;
    for (std::size_t i = before; i < away.mRecorder.mRelayed.size(); ++i) {
        const RelayedCall& c = away.mRecorder.mRelayed[i];
        EXPECT_TRUE(c.mReplayed);
        missed.push_back(c.mName);
    }
    EXPECT_EQ(missed, (std::vector<std::string>{"OnBid", "OnBid", "OnRollDice"}));
    // The roll is the last call on both devices at this point, so the two back() entries are the
    // same call, one replayed and one received live.
    EXPECT_EQ(away.mRecorder.mRelayed.back().mRand, devs[0]->mRecorder.mRelayed.back().mRand) << "the same value as it was relayed";
    EXPECT_EQ(away.mService->LocalActorNumber(), 2);
    EXPECT_EQ(std::get<int>(away.mService->GetMembers()[1].mProps.at("PlayerID")), 1) << "its seat came back with it";
    ASSERT_TRUE(mRelay->Pump([&] { return devs[0]->mRecorder.Has("resumed:2") && devs[2]->mRecorder.Has("resumed:2"); }));
    devs[2]->mService->SendCall("OnEndTurn", {false, false}, CallTarget::All());
    ASSERT_TRUE(mRelay->Pump([&] { return away.mRecorder.mRelayed.back().mName == "OnEndTurn"; }));
    // A call sent after the return is live again, which shows that the replay mark ends with the
    // missed calls.
    EXPECT_FALSE(away.mRecorder.mRelayed.back().mReplayed);
}

TEST_P(MatchTable, MostOfTheOthersMoveTheMasterRoleOn) {
    auto devs = Started(3);
    EXPECT_FALSE(devs[0]->mService->VoteMaster()); // not against itself
    ASSERT_TRUE(devs[1]->mService->VoteMaster());
    // Actor 2 has voted, one vote of the two needed. With three members there are two others, and
    // more than half of two is both, so the role stays put until devs[2] votes as well.
    ASSERT_TRUE(mRelay->Pump([&] { return devs[0]->mRecorder.Has("vote:2:1/2"); }));
    EXPECT_TRUE(devs[0]->mService->IsMasterClient());
    ASSERT_TRUE(devs[2]->mService->VoteMaster());
    // The new master is checked on every device, the one voted out included, because each must
    // agree on who holds the role.
    ASSERT_TRUE(mRelay->Pump([&] {
        for (Dev* d : devs)
            if (!d->mRecorder.Has("master:2")) return false;
        return true;
    }));
    EXPECT_TRUE(devs[1]->mService->IsMasterClient());
}

// The two names are the strings SetUp compares; any text but "hub" would select the real server.
INSTANTIATE_TEST_SUITE_P(Relays, MatchTable, ::testing::Values("hub", "server"));

} // namespace
