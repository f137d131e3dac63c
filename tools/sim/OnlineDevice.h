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
};

// The person at the device presses what its own seat's windows offer; true when it pressed.
bool Autoplay(OnlineDevice& d);

// The matchmaking page's search timer: after this long without a started match a device asks
// for the fake-player fallback. The pages own that timer in the app; headless, MatchmakerTimer
// stands in for it (called every frame by whoever runs the devices).
inline constexpr double kFakePlayersThreshold = 20.0;
void MatchmakerTimer(OnlineDevice& d, double now);

} // namespace sim
