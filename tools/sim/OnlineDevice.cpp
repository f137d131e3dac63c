#include "sim/OnlineDevice.h"

#include "rules/GuestPictures.h"

#include <algorithm>

namespace sim {

using namespace Quarn::Vexil::Tollaro;

OnlineDevice::OnlineDevice(platform::RoomService& rooms, int index, std::uint32_t seed, const std::string& resourceDir,
                           const std::function<void(PlatformServices&)>& configure)
    : mIndex(index), mPlatform(resourceDir), mHttp(&mPlatform.mLoop, 0.1), mHands(mPlatform.mKit), mSeed(seed),
      mResourceDir(resourceDir), mConfigure(configure) {
    mPlatform.mKit.SetRecordsPaths(false);
    mPlatform.mPrefs.SetKeepsMatchSaves(false);
    Build(rooms);
}

void OnlineDevice::Build(platform::RoomService& rooms) {
    const int index = mIndex;
    // Each device its own streams: its dice and its person's choices are its own.
    PlatformServices services = mPlatform.Services(platform::StreamSeed(mSeed, 100 + static_cast<std::uint32_t>(index)));
    services.mHttp = &mHttp;
    services.mRooms = &rooms;
    services.mLogSink = [this](std::string_view line) { mLog.emplace_back(line); };
    if (mClock) services.mWallClock = mClock;
    if (mConfigure) mConfigure(services);
    mApp = std::make_unique<Application>(services);
    mApp->Start();
    AutoplayerSettings person;
    person.mOnline = true;
    person.mSeed = platform::StreamSeed(mSeed, 200 + static_cast<std::uint32_t>(index) + 1000 * static_cast<std::uint32_t>(mRestarts));
    mPerson = std::make_unique<Autoplayer>(mApp->GetScene(), mHands, person);
    GameManager& game = Game();
    game.mOnlinePages = &mPages;
    game.mPlayerProfile = {"Device" + std::to_string(index + 1), "Guest", std::to_string(index), GuestPictures::Picture(index)};
    if (mClock) {
        Room().mPauseClock = mClock;
        Room().mWallClock = mClock;
    }
    mReplayAt = mCalls.size();
    Room().mOnPlay = [this](const std::string& call, const CallSender& sender) {
        if (mReplayAt < mCalls.size()) {
            // Rebuilding: the same calls as before, each from the same state.
            const std::size_t k = mReplayAt++;
            if (mRebuildMismatch.empty() && (mCalls[k] != call || mStates[k] != Game().CaptureState())) {
                mRebuildMismatch = "call " + std::to_string(k) + ": played " + mCalls[k] + " before the restart, " + call +
                                   " rebuilding" + (mCalls[k] == call ? ": " + FirstDifference(mStates[k], Game().CaptureState()) : "");
            }
            return;
        }
        mCalls.push_back(call);
        mSenders.push_back(sender);
        mStates.push_back(Game().CaptureState());
        mReplayAt = mCalls.size();
    };
    // A device that loses the room during its match puts its own seat out first: from that call on
    // its states are not the room's, and it is not compared.
    mPages.mOnLostConnection = [this] {
        // (A rebuild refused its seat is out as well: the room went, or gave the seat up.)
        if (!Gone() && (!Game().IsPreGame() || Rebuilding())) mGoneAt = mCalls.size();
    };
    Room().mOnRefused = [this](const std::string& call, const std::string& why) { mRefused.push_back(call + ": " + why); };
}

void OnlineDevice::SetClock(std::function<double()> clock) {
    mClock = std::move(clock);
    Room().mPauseClock = mClock;
    Room().mWallClock = mClock;
}

void OnlineDevice::Restart(platform::RoomService& rooms) {
    mRejoinsBefore += Room().Rejoins();
    ++mRestarts;
    mPerson.reset();
    Room().mOnPlay = nullptr;
    Room().mOnRefused = nullptr;
    Game().mOnlinePages = nullptr;
    mApp.reset();
    mSearchStarted = -1;
    mCalledFake = true;
    Build(rooms);
    mReplayAt = 0;
}

bool OnlineDevice::PressReturn() { return mPlatform.mKit.Click("Title/ReturnButton"); }

OnlineDevice::~OnlineDevice() {
    Room().mOnPlay = nullptr;
    Room().mOnRefused = nullptr;
    Game().mOnlinePages = nullptr;
}

bool OnlineDevice::Logged(const std::string& part) const {
    return std::any_of(mLog.begin(), mLog.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Fires at most once per device. A negative start means no search has begun, and at exactly 20
// seconds it still waits.
void MatchmakerTimer(OnlineDevice& d, double now) {
    if (d.mSearchStarted < 0 || d.mCalledFake || !d.Game().IsPreGame() || now - d.mSearchStarted <= kFakePlayersThreshold) return;
    d.mCalledFake = true;
    d.Game().OnExceededTimeToFindPlayers();
}

bool Autoplay(OnlineDevice& d) {
    // Catching up the person sees the past go by, and presses nothing.
    if (d.Room().IsCatchingUp()) return false;
    return d.mPerson->Step();
}

} // namespace sim
