#pragma once
// One device of a headless online match: a whole match scene on its own in-memory platform,
// its room service, the pages written down, and the person at it (the autoplayer, online, for
// its own seat).
#include "sim/HeadlessPlatform.h"
#include "sim/OnlineRunner.h"

#include "autoplay/Autoplayer.h"
#include "autoplay/SimHands.h"

#include "match/MatchState.h"
#include "online/RoomClient.h"
#include "platform/sim/FakeHttp.h"
#include "rules/GameManager.h"
#include "scene/Application.h"
#include "scene/Scene.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sim {

struct OnlineDevice {
    // A device on `rooms`, its streams from `seed`, playing as profile `index`.
    // configure, when given, changes the platform before the game starts (tests script it).
    OnlineDevice(platform::RoomService& rooms, int index, std::uint32_t seed, const std::string& resourceDir = {},
                 const std::function<void(PlatformServices&)>& configure = {});
    ~OnlineDevice();

    // The app is killed and started again on a new connection (`rooms`): everything but what it
    // kept on the device (preferences, secrets) and the network's state goes. It shows the title;
    // PressReturn() is the person choosing to go back into the match. The calls it plays again
    // while rebuilding are checked against the ones it played before, not recorded twice.
    void Restart(platform::RoomService& rooms);
    bool PressReturn();
    // The clock tests and the runner play the match on (null: the devices' own).
    void SetClock(std::function<double()> clock);
    bool Rebuilding() const { return mReplayAt < mCalls.size(); }
    // The first call a rebuild played otherwise than the device had, or empty.
    std::string mRebuildMismatch;
    int mRestarts = 0;
    int mRejoinsBefore = 0; // rejoins of the runs before the last restart
    double mRestartAt = -1; // down until this moment of match time, after a restart

    int mIndex = 0;
    HeadlessPlatform mPlatform;
    platform::sim::FakeHttp mHttp;
    std::unique_ptr<Application> mApp;
    RecordingPages mPages;
    // The person at the device, playing its own seat.
    SimHands mHands;
    std::unique_ptr<Autoplayer> mPerson;
    double mSearchStarted = -1;
    bool mCalledFake = false;
    // The calls this device played and its state as each began.
    std::vector<std::string> mCalls;
    std::vector<Quarn::Vexil::Tollaro::MatchState> mStates;
    std::vector<Quarn::Vexil::Tollaro::CallSender> mSenders;
    // Calls this device refused, with why.
    std::vector<std::string> mRefused;
    // The room this device began its match in ("offline: ..." for a lone device's own), and
    // whether the runner compares it with the others (it is in the match's room).
    std::string mRoomName;
    bool mCompared = true;
    // Faults: the device left the match (its calls from this index on are not compared: its own
    // seat went out on it first), or it is in the background until a moment of match time.
    std::size_t mGoneAt = SIZE_MAX;
    double mPausedUntil = -1;
    double mResumedAt = -1;
    std::chrono::steady_clock::time_point mPausedUntilWall;
    bool mDropped = false; // gone by an injected fault (else by losing the room on its own)
    bool Gone() const { return mGoneAt != SIZE_MAX; }
    bool Paused() const { return mPausedUntil >= 0; }
    // Lines of the debug channels.
    std::vector<std::string> mLog;

    Quarn::Vexil::Tollaro::GameManager& Game() { return mApp->GetScene().Game(); }
    RoomClient& Room() { return mApp->GetScene().Room(); }
    platform::sim::SimToolkit& Kit() { return mPlatform.mKit; }
    bool Logged(const std::string& part) const;

private:
    void Build(platform::RoomService& rooms);
    std::uint32_t mSeed = 0;
    std::string mResourceDir;
    std::function<void(PlatformServices&)> mConfigure;
    std::function<double()> mClock;
    std::size_t mReplayAt = 0; // the next call of mCalls a rebuild must play again
};

// The person at the device presses what its own seat's windows offer; true when it pressed.
bool Autoplay(OnlineDevice& d);

// The matchmaking page's search timer: after this long without a started match a device asks
// for the fake-player fallback. The pages own that timer in the app; headless, MatchmakerTimer
// stands in for it (called every frame by whoever runs the devices).
inline constexpr double kFakePlayersThreshold = 20.0;
void MatchmakerTimer(OnlineDevice& d, double now);

} // namespace sim
