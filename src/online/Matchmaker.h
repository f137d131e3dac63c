#pragma once
// The matchmaking page: the search timer ("mm:ss"), the local player's slot and five remote
// slots that spin until a player is found for them. Past the fake-player threshold it asks the
// match controller, once per search, to fill the room with computer seats.
#include "online/ProfileController.h"
#include "platform/Http.h"
#include "platform/ui/Elements.h"
#include "services/SceneContext.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace Quarn::Vexil::Tollaro {
class GameManager;
}

class Matchmaker {
public:
    static constexpr int kRemoteSlots = 5;

    Matchmaker(SceneContext& ctx, Quarn::Vexil::Tollaro::GameManager& game);
    ~Matchmaker();
    Matchmaker(const Matchmaker&) = delete;
    Matchmaker& operator=(const Matchmaker&) = delete;

    void StartFindingMatch();
    void StopFindingMatch();
    // count = seats - 1: the local slot gets name and picture, the first count remote slots show
    // "?" and spin, the rest are hidden.
    void LoadFindingMatchProfiles(int count, const std::string& name, const std::string& picture);
    // A remote slot (0..4) filled with a member's profile, or emptied again when it left.
    void FoundPlayer(int slot, const std::string& name, const std::string& loginMode, const std::string& id);
    void FindPlayerAgain(int slot);

    // minutes ("00" when none, two digits below 10) ':' seconds (two digits).
    static std::string FormatTimer(double seconds);

    bool IsFindingMatch() const { return mIsFindingMatch; }
    double Timer() const { return mTimer; }
    const std::string& TimerString() const { return mTimerString; }
    ProfileController& RemoteSlot(int i) { return *mRemoteProfileControllers[static_cast<std::size_t>(i)]; }

    float mFakePlayersThreshold = 20.0f;
    // What runs when the search passed the threshold; the match controller's fake-player
    // fallback unless a test listens instead.
    std::function<void()> mOnExceededTime;

private:
    void Update(double dt);
    platform::Routine ShowRemoteSlots(int count);
    void FetchPlayerPhoto(int slot, const std::string& loginMode, const std::string& id);

    SceneContext& mCtx;
    Quarn::Vexil::Tollaro::GameManager& mGame;
    bool mIsFindingMatch = false;
    double mTimer = 0;
    std::string mTimerString;
    bool mCalledFake = false;
    std::uint64_t mUpdate = 0;
    platform::ui::Object mPage;
    platform::ui::Label mTimerLabel;
    platform::ui::Image mLocalPicture;
    platform::ui::Label mLocalProfileName;
    platform::ui::Object mRemoteObjectHolder;
    std::array<std::unique_ptr<ProfileController>, kRemoteSlots> mRemoteProfileControllers;
    std::array<platform::ui::Label, kRemoteSlots> mRemoteProfileNames;
    std::array<platform::HttpRequestId, kRemoteSlots> mPictureRequests{};
};
