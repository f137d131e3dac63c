/*
 * Requests adverts, shows whichever are ready and passes reports of rewarded videos to
 * subscribers. SetUp starts the banner, the interstitial and the video network; the show methods
 * then test readiness at the moment of the call and never wait. A rewarded video is first
 * requested when ShowRewardVideo finds none loaded, and each reward then requests the next one.
 */
#include "services/AdHelper.h"

#include "services/Debugger.h"

namespace {
const char* BoolText(bool b) { return b ? "True" : "False"; }
} // namespace

AdHelper::AdHelper(platform::FrameLoop& loop, platform::Ads& ads, const Debugger& debugger, const ServiceSettings& settings)
    : Behaviour(loop), mAds(ads), mDebugger(debugger), mSettings(settings) {}

AdHelper::~AdHelper() {
    // Never set up, it asked the networks for nothing to report.
    if (mSetUp) mAds.CancelReports();
}

void AdHelper::SetUp() {
    if (mSetUp) {
        mDebugger.LogPlain("The adverts are set up already");
        return;
    }
    // Set before the requests, so a nested call to SetUp would already take the early return.
    mSetUp = true;
    RequestBanner();
    RequestInterstitial();
    InitializeVideo();
}

void AdHelper::RequestBanner() {
    mAds.LoadBanner(
        mSettings.mBannerUnit, [this] { mDebugger.LogPlain("On Banner successfully loaded"); },
        [this](const std::string& message) { mDebugger.LogPlain("On Banner Failed To Load: " + message); });
    // Shown without waiting for the load callback, which only logs.
    mAds.ShowBanner();
}

void AdHelper::RequestInterstitial() { mAds.LoadInterstitial(mSettings.mInterstitialUnit); }

void AdHelper::InitializeVideo() {
    mAds.InitializeVideo(mSettings.mVideoGameId, mSettings.mAdsTestMode);
}

// The counter moves whether or not an advert was shown. Starting from 0, the first call sets it to
// 1 and requests nothing; the second sets it back to 0 and requests a fresh one.
void AdHelper::ShowInterstitial() {
    const bool loaded = mAds.IsInterstitialLoaded();
    mDebugger.LogPlain(std::string("Show Interstitial ") + BoolText(loaded));
    if (loaded) mAds.ShowInterstitial();
    // An interstitial shows once; a fresh one is asked for on every second call only.
    if (mInterstitialCounter == 0) {
        mInterstitialCounter = 1;
    } else {
        mInterstitialCounter = 0;
        RequestInterstitial();
    }
}

void AdHelper::LogVideoResult(platform::Ads::ShowResult result) const {
    switch (result) {
    case platform::Ads::ShowResult::Failed: mDebugger.LogPlain("The ad failed to be shown."); break;
    case platform::Ads::ShowResult::Skipped: mDebugger.LogPlain("The ad was skipped before reaching the end."); break;
    case platform::Ads::ShowResult::Finished: mDebugger.LogPlain("The ad was successfully shown."); break;
    }
}

void AdHelper::ShowVideoPlacement() {
    // Readiness of this placement is only logged; the "video" placement alone decides what
    // happens.
    const bool rewarded = mAds.IsVideoReady("rewardedVideo");
    const bool video = mAds.IsVideoReady("video");
    mDebugger.LogPlain(std::string("rewardedVideo ready: ") + BoolText(rewarded));
    mDebugger.LogPlain(std::string("video ready: ") + BoolText(video));
    if (!video) return;
    mAds.ShowVideo("video", [this](platform::Ads::ShowResult result) { LogVideoResult(result); });
}

void AdHelper::ShowVideoAd() {
    if (!mAds.IsVideoReady("video")) {
        // The fallback counts as an interstitial call, so it also advances the request counter.
        ShowInterstitial();
        return;
    }
    mAds.ShowVideo("video", [this](platform::Ads::ShowResult result) { LogVideoResult(result); });
}

void AdHelper::ShowBanner() {
    mAds.ShowBanner();
}

void AdHelper::HideBanner() {
    mAds.HideBanner();
}

void AdHelper::ShowRewardVideo() {
    if (mAds.IsRewardedVideoLoaded()) {
        mAds.ShowRewardedVideo();
        return;
    }
    // Subscribers hear that nothing is loaded before the request goes out, and hear again when the
    // load succeeds or fails.
    ReportLoaded(false);
    RequestRewardBasedVideo();
}

void AdHelper::ReportLoaded(bool loaded) {
    // Iterating a copy keeps the loop valid if the vector grows; a subscriber added meanwhile
    // hears the next report.
    auto subscribers = mOnRewardedVideoLoaded; // a subscriber may subscribe another
    for (auto& fn : subscribers) fn(loaded);
}

void AdHelper::RequestRewardBasedVideo() {
    // The handlers are attached once and serve later loads too.
    if (!mRewardedHandlersAttached) {
        mRewardedHandlersAttached = true;
        platform::Ads::RewardedEvents events;
        events.mLoaded = [this] { ReportLoaded(true); };
        events.mFailed = [this](const std::string& message) {
            mRewardedVideoFailed = true;
            mDebugger.LogPlain("Rewarded video failed to load: " + message);
            ReportLoaded(false);
        };
        // The number passed by the event is ignored; subscribers are given 1000.
        events.mRewarded = [this](int) {
            mRewardedVideoShown = true;
            mRewardedVideoFailed = false;
            // After the short delay the next video is requested first, then subscribers are told.
            Invoke("NextRewardedVideo", 0.2, [this] {
                RequestRewardBasedVideo();
                auto subscribers = mOnRewarded;
                for (auto& fn : subscribers) fn(1000);
            });
        };
        mAds.SetRewardedVideoEvents(std::move(events));
    }
    mAds.LoadRewardedVideo(mSettings.mRewardedVideoUnit);
}
