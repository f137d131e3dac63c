#pragma once
// One device of a headless online match: a whole match scene on its own in-memory platform,
// its room service, the pages written down, and the person at it (an autoplayer for its seat).
#include "sim/HeadlessPlatform.h"
#include "sim/OnlineRunner.h"

#include "match/MatchState.h"
#include "online/PhotonManager.h"
#include "platform/sim/FakeHttp.h"
#include "rules/GameManager.h"
#include "scene/Application.h"
#include "scene/Scene.h"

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
    std::unique_ptr<platform::Random> mCoin;
    double mSearchStarted = -1;
    bool mCalledFake = false;
    int mBuiltOnTurn = -1; // the turn whose building is over
    int mTradedOnTurn = -1; // the turn whose trade offer was tried
    int mWantedTile = -1;
    int mPartnerSteps = 0;
    bool mRaising = false;     // selling and mortgaging to repay a debt
    int mRedeemedOnTurn = -1;
    // The calls this device played and its state as each began.
    std::vector<std::string> mCalls;
    std::vector<Quarn::Vexil::Tollaro::MatchState> mStates;
    std::vector<Quarn::Vexil::Tollaro::CallSender> mSenders;
    // Lines of the debug channels.
    std::vector<std::string> mLog;

    Quarn::Vexil::Tollaro::GameManager& Game() { return mApp->GetScene().Game(); }
    PhotonManager& Photon() { return mApp->GetScene().Photon(); }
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
