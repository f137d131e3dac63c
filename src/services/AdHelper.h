#pragma once
// The mobile-ad network's banner, interstitials and rewarded videos, and the video network's
// placements, behind platform::Ads. The application holds the one helper of its run (runs side
// by side, as the simulator's, each hold their own); nothing ever waits for an advert.
#include "platform/Ads.h"
#include "platform/FrameLoop.h"
#include "services/ServiceSettings.h"

#include <functional>
#include <vector>

class Debugger;

class AdHelper : public platform::Behaviour {
public:
    AdHelper(platform::FrameLoop& loop, platform::Ads& ads, const Debugger& debugger, const ServiceSettings& settings);
    ~AdHelper() override;

    // The set-up hook: requests the banner (shown at once) and an interstitial and initialises
    // the video network, once; a second call logs and does nothing.
    void SetUp();
    // Set up: the banner and the interstitials are this helper's to show.
    bool IsSetUp() const { return mSetUp; }

    // Shows a loaded interstitial; every second call requests a fresh one.
    void ShowInterstitial();
    // The "video" placement when ready, else the interstitial.
    void ShowVideoAd();
    void ShowBanner();
    void HideBanner();
    void ShowRewardVideo();
    // The video network stands apart from the set-up: these two work before it too.
    // Initialisation (also run at every scene's start-up):
    void InitializeVideo();
    // The "video" placement when it is ready, else nothing; readiness and the outcome are only
    // logged.
    void ShowVideoPlacement();
    // The back key while a full-screen advert shows; true when the advert took it.
    bool OnBackKey() { return mAds.OnBackKey(); }

    // Reports of the rewarded video: whether one is loaded, and a reward's amount.
    std::vector<std::function<void(bool)>> mOnRewardedVideoLoaded;
    std::vector<std::function<void(int)>> mOnRewarded;

    int InterstitialCounter() const { return mInterstitialCounter; }
    bool mRewardedHandlersAttached = false;
    bool mRewardedVideoShown = false;
    bool mRewardedVideoFailed = false;

private:
    void RequestBanner();
    void RequestInterstitial();
    void RequestRewardBasedVideo();
    void ReportLoaded(bool loaded);
    void LogVideoResult(platform::Ads::ShowResult result) const;

    platform::Ads& mAds;
    const Debugger& mDebugger;
    const ServiceSettings& mSettings;
    int mInterstitialCounter = 0;
    bool mSetUp = false;
};
