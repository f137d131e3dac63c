#include "sim/OnlineDevice.h"

#include "rules/GuestPictures.h"

#include <algorithm>

namespace sim {

using namespace Quarn::Vexil::Tollaro;

OnlineDevice::OnlineDevice(platform::RoomService& rooms, int index, std::uint32_t seed, const std::string& resourceDir,
                           const std::function<void(PlatformServices&)>& configure)
    : mIndex(index), mPlatform(resourceDir), mHttp(&mPlatform.mLoop, 0.1), mHands(mPlatform.mKit) {
    mPlatform.mKit.SetRecordsPaths(false);
    mPlatform.mPrefs.SetKeepsMatchSaves(false);
    // Each device its own streams: its dice and its person's choices are its own.
    PlatformServices services = mPlatform.Services(platform::StreamSeed(seed, 100 + static_cast<std::uint32_t>(index)));
    services.mHttp = &mHttp;
    services.mRooms = &rooms;
    services.mLogSink = [this](std::string_view line) { mLog.emplace_back(line); };
    if (configure) configure(services);
    mApp = std::make_unique<Application>(services);
    mApp->Start();
    AutoplayerSettings person;
    person.mOnline = true;
    person.mSeed = platform::StreamSeed(seed, 200 + static_cast<std::uint32_t>(index));
    mPerson = std::make_unique<Autoplayer>(mApp->GetScene(), mHands, person);
    GameManager& game = Game();
    game.mOnlinePages = &mPages;
    game.mPlayerProfile = {"Device" + std::to_string(index + 1), "Guest", std::to_string(index), GuestPictures::Picture(index)};
    Room().mOnPlay = [this](const std::string& call, const CallSender& sender) {
        mCalls.push_back(call);
        mSenders.push_back(sender);
        mStates.push_back(Game().CaptureState());
    };
    // A device that loses the room during its match puts its own seat out first: from that call on
    // its states are not the room's, and it is not compared.
    mPages.mOnLostConnection = [this] {
        if (!Gone() && !Game().IsPreGame()) mGoneAt = mCalls.size();
    };
    Room().mOnRefused = [this](const std::string& call, const std::string& why) { mRefused.push_back(call + ": " + why); };
}

OnlineDevice::~OnlineDevice() {
    Room().mOnPlay = nullptr;
    Room().mOnRefused = nullptr;
    Game().mOnlinePages = nullptr;
}

bool OnlineDevice::Logged(const std::string& part) const {
    return std::any_of(mLog.begin(), mLog.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

void MatchmakerTimer(OnlineDevice& d, double now) {
    if (d.mSearchStarted < 0 || d.mCalledFake || !d.Game().IsPreGame() || now - d.mSearchStarted <= kFakePlayersThreshold) return;
    d.mCalledFake = true;
    d.Game().OnExceededTimeToFindPlayers();
}

bool Autoplay(OnlineDevice& d) { return d.mPerson->Step(); }

} // namespace sim
