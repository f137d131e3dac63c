#pragma once
// Adverts for tests and the simulator: records every call in order ("LoadBanner unit",
// "ShowInterstitial", "ShowVideo video", ...; queries are not recorded) and answers as scripted.
// Loads complete after a delay of virtual time when a frame loop is given, otherwise at Flush().
#include "platform/Ads.h"
#include "platform/FrameLoop.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform::sim {

class RecordingAds : public Ads {
public:
    explicit RecordingAds(FrameLoop* loop = nullptr, double delaySeconds = 0.1);
    ~RecordingAds() override;
    RecordingAds(const RecordingAds&) = delete;
    RecordingAds& operator=(const RecordingAds&) = delete;

    // Scripts.
    std::string mBannerError;          // empty: the banner loads
    bool mInterstitialFills = true;    // a load gives a loaded interstitial
    bool mRewardedFills = true;
    std::string mRewardedError = "No fill";
    int mRewardAmount = 1;             // what the network reports when a rewarded video finishes
    std::map<std::string, bool> mVideoReady; // by placement; absent: not ready
    ShowResult mVideoResult = ShowResult::Finished;

    void LoadBanner(const std::string& unit, std::function<void()> loaded, std::function<void(const std::string&)> failed) override;
    void ShowBanner() override;
    void HideBanner() override;
    void LoadInterstitial(const std::string& unit) override;
    bool IsInterstitialLoaded() const override { return mInterstitialLoaded; }
    void ShowInterstitial() override;
    void SetRewardedVideoEvents(RewardedEvents events) override;
    void LoadRewardedVideo(const std::string& unit) override;
    bool IsRewardedVideoLoaded() const override { return mRewardedLoaded; }
    void ShowRewardedVideo() override;
    void InitializeVideo(const std::string& gameId, bool testMode) override;
    bool IsVideoReady(const std::string& placement) const override;
    void ShowVideo(const std::string& placement, std::function<void(ShowResult)> done) override;

    void CancelReports() override;
    void Flush();
    int Count(const std::string& call) const;

    std::vector<std::string> mCalls;
    bool mBannerShown = false;
    bool mInterstitialLoaded = false;
    bool mRewardedLoaded = false;
    int mInterstitialsShown = 0;
    int mVideosShown = 0;
    int mRewardedEventSets = 0;

private:
    void Later(std::function<void()> fn);

    FrameLoop* mLoop;
    double mDelay;
    RewardedEvents mRewardedEvents;
    std::vector<std::function<void()>> mQueued;
};

} // namespace platform::sim
