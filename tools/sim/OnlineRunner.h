#pragma once
// Online matches headless: every device a whole match scene with its own autoplayer for its own
// seat, meeting in a room of the in-process hub (virtual time, seeded per-message delays) or of
// a real tollaro-server. After every played call every device's state digest must agree.
#include "rules/OnlinePages.h"

#include "rules/HouseRules.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class RoomService;
}

namespace sim {

// The pages as the room side moves between them, written down instead of shown.
class RecordingPages : public Quarn::Vexil::Tollaro::OnlinePages {
public:
    void FindOnlineMatch() override { Add("FindOnlineMatch"); }
    void FoundPlayer(const std::string& name, const std::string& loginMode, const std::string& id, int localID) override {
        Add("FoundPlayer:" + name + ":" + loginMode + ":" + id + ":" + std::to_string(localID));
    }
    void FindPlayerAgain(int localID) override { Add("FindPlayerAgain:" + std::to_string(localID)); }
    void StopFindingMatch() override { Add("StopFindingMatch"); }
    void HideLeaveDialog() override { Add("HideLeaveDialog"); }
    void OnlineMatchFound() override { Add("OnlineMatchFound"); }
    void OnCreateRoom() override { Add("OnCreateRoom"); }
    void OnCreatingPrivateRoom() override { Add("OnCreatingPrivateRoom"); }
    void OnPrivateRoomCreated(int roomCode) override { Add("OnPrivateRoomCreated:" + std::to_string(roomCode)); }
    void OnPrivateRoomCreationFailed() override { Add("OnPrivateRoomCreationFailed"); }
    void OnCreatorJoinedRoom(int roomCode) override { Add("OnCreatorJoinedRoom:" + std::to_string(roomCode)); }
    void OnJoinPrivateRoom() override { Add("OnJoinPrivateRoom"); }
    void OnJoiningPrivateRoom() override { Add("OnJoiningPrivateRoom"); }
    void OnJoinRoomFailed(int roomCode) override { Add("OnJoinRoomFailed:" + std::to_string(roomCode)); }
    void SetPlayersJoined(int count, int max) override { Add("SetPlayersJoined:" + std::to_string(count) + "/" + std::to_string(max)); }
    void OnNoInternet() override { Add("OnNoInternet"); }
    void OnLostConnection() override {
        Add("OnLostConnection");
        if (mOnLostConnection) mOnLostConnection();
    }
    void ShowDesyncNotice() override { Add("ShowDesyncNotice"); }
    void ShowReconnecting(bool shown) override { Add(shown ? "ShowReconnecting" : "HideReconnecting"); }
    void ShowSeatReconnecting(int seat, bool away) override { Add((away ? "SeatAway:" : "SeatBack:") + std::to_string(seat)); }

    bool Has(const std::string& event) const;
    std::vector<std::string> mEvents;
    std::function<void()> mOnLostConnection;

private:
    void Add(std::string e) { mEvents.push_back(std::move(e)); }
};

struct OnlineOptions {
    int mMatch = 0;
    int mDevices = 4;  // seats of the match
    int mComputer = 0; // the last this many seats are computer seats the master plays
    std::uint32_t mSeed = 1;
    int mMaxTurns = 200;
    double mDt = 1.0 / 60.0;
    std::string mNet = "sim"; // or ws://HOST:PORT, or several of them separated by commas (the devices take them in turn)
    double mDelayMin = 0;     // seconds, each message's delay drawn in [min, max] (sim hub)
    double mDelayMax = 0;
    std::string mResourceDir;
    // The house rules every device chooses before it looks for the match.
    Quarn::Vexil::Tollaro::HouseRules mRules;
    // Where the first device's played calls go as trace records (null: none); --replay plays the
    // match again from its Begin record and checks every call and digest.
    std::ostream* mTrace = nullptr;
    bool mTraceFull = false;
    // Faults at moments drawn from the seed: members leaving (the master among them), the app in
    // the background for 1..90 s, bursts of message delay (the hub); and on the hub, every 20..60 s
    // of match time a device whose connection breaks and goes back to its seat (the relay's grace),
    // connections that go for longer than the grace, and apps killed and started again 2..30 s
    // later, which rebuild the match from the room's whole log.
    bool mFaults = false;
    // Each device in a match chats at random at this rate (messages per second of match time).
    double mChatRate = 0;
    // Over a real server: a match with no call played for this long in wall-clock time stops.
    double mWallQuietSeconds = 30.0;
    // Told of every call once every device still in the match has played it, with whether its
    // sender was the master then.
    std::function<void(const std::string& call, bool fromMaster)> mOnCall;
};

struct OnlineResult {
    std::string mEnded; // "won", "turn-limit", or "desync"/"stalled"/"split"/"error"
    int mTurns = 0;
    int mWinner = -1;
    int mCalls = 0;          // calls played (on the master)
    int mDigestsChecked = 0; // digests compared between devices
    int mDrops = 0;          // connections lost (--faults)
    int mRejoins = 0;        // devices back at their seats
    int mLongLosses = 0;     // connections lost for longer than the relay's grace
    int mRestarts = 0;       // apps killed and started again
    int mReturns = 0;        // ... that took the title's way back into the match
    int mReturnsRefused = 0; // ... whose title offered none (the seat was given up meanwhile)
    int mRefused = 0;        // calls refused, summed over the devices of the match's room
    // Devices whose search ended in another room than the match's (compared with nobody), and
    // which they are.
    std::vector<int> mSplitDevices;
    // Faults injected, and the master switches the devices saw.
    int mDepartures = 0;
    int mMasterSwitches = 0;
    int mPauses = 0;
    int mDelayBursts = 0;
    int mLostConnections = 0; // devices that lost the room on their own (a keep-alive that expired)
    int mChats = 0;
    double mGameSeconds = 0;
    std::string mError;
    // Press to last device playing it, in wall-clock seconds (real server only).
    std::vector<double> mLatencies;
    // Press to the last device having it in its queue (the network's part alone).
    std::vector<double> mToLastReceiver;
};

OnlineResult RunOnlineMatch(const OnlineOptions& options);
std::string OnlineResultLine(const OnlineOptions& options, const OnlineResult& result);

} // namespace sim
