#pragma once
// Advertisements, as the two ad networks' client libraries offer them: a mobile-ad network with a
// banner at the bottom of the screen, interstitials and rewarded videos, and a video-ad network
// with full-screen placements. Nothing here ever blocks: loads report later (on the game's
// thread), a show of something that is not loaded does nothing.
#include <functional>
#include <string>

namespace platform {

class Ads {
public:
    enum class ShowResult { Failed, Skipped, Finished };

    virtual ~Ads() = default;

    // Banner: created at the bottom of the screen in the standard size and loaded; one of the two
    // reports follows.
    virtual void LoadBanner(const std::string& unit, std::function<void()> loaded,
                            std::function<void(const std::string& message)> failed) = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;

    // Interstitial: one load gives one show; after it has shown it is no longer loaded.
    virtual void LoadInterstitial(const std::string& unit) = 0;
    virtual bool IsInterstitialLoaded() const = 0;
    virtual void ShowInterstitial() = 0;

    // Rewarded video of the mobile-ad network.
    struct RewardedEvents {
        std::function<void()> mLoaded;
        std::function<void(const std::string& message)> mFailed;
        std::function<void(int amount)> mRewarded;
    };
    virtual void SetRewardedVideoEvents(RewardedEvents events) = 0;
    virtual void LoadRewardedVideo(const std::string& unit) = 0;
    virtual bool IsRewardedVideoLoaded() const = 0;
    virtual void ShowRewardedVideo() = 0;

    // Video network: initialised with the game identifier (again is harmless); placements
    // ("video", "rewardedVideo") are ready or not; a show reports how it ended.
    virtual void InitializeVideo(const std::string& gameId, bool testMode) = 0;
    virtual bool IsVideoReady(const std::string& placement) const = 0;
    virtual void ShowVideo(const std::string& placement, std::function<void(ShowResult)> done) = 0;

    // The device's back key while a full-screen advert shows; true when the advert took it (it
    // closes once its close button is there, and swallows the key before).
    virtual bool OnBackKey() { return false; }
    // The one who asked is going away: nothing asked for so far reports any more.
    virtual void CancelReports() {}
};

// Adverts off: nothing loads, nothing is ever ready, nothing reports.
class NoAds : public Ads {
public:
    void LoadBanner(const std::string&, std::function<void()>, std::function<void(const std::string&)>) override {}
    void ShowBanner() override {}
    void HideBanner() override {}
    void LoadInterstitial(const std::string&) override {}
    bool IsInterstitialLoaded() const override { return false; }
    void ShowInterstitial() override {}
    void SetRewardedVideoEvents(RewardedEvents) override {}
    void LoadRewardedVideo(const std::string&) override {}
    bool IsRewardedVideoLoaded() const override { return false; }
    void ShowRewardedVideo() override {}
    void InitializeVideo(const std::string&, bool) override {}
    bool IsVideoReady(const std::string&) const override { return false; }
    void ShowVideo(const std::string&, std::function<void(ShowResult)>) override {}
};

} // namespace platform
