#pragma once
// Our own adverts behind platform::Ads: the banner band at the bottom of the window rotates the
// game's tips and reminders of pass-and-play and online play; interstitials and videos are
// full-window pages of our own with a close button after a few seconds. The list comes from the
// makers' server (GET /v1/ads) when it answers, and from built-in adverts otherwise. Times are
// real time: adverts keep their pace whatever game time does.
#include "platform/Ads.h"
#include "platform/Http.h"
#include "platform/OsBridge.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

class QQuickItem;

namespace platform::qt {

struct HouseAdsTiming {
    double mBannerSeconds = 20;       // each banner's turn
    double mInterstitialCloseSeconds = 3;
    double mVideoSkipSeconds = 5;     // "video" may be closed from here on ...
    double mVideoSeconds = 12;        // ... and has played to its end here
};

class HouseAds : public QObject, public platform::Ads {
    Q_OBJECT
public:
    using Deliver = std::function<void(const std::function<void()>&)>;
    using Timing = HouseAdsTiming;
    struct Advert {
        std::string mKind; // "banner", "interstitial", "video"
        std::string mTitle, mText, mArt, mPictureUrl, mLink;
        std::string mPicture; // the downloaded picture, once there
    };
    // A list of adverts read from its JSON text; an error (and no adverts) when anything in it is
    // malformed.
    struct List {
        std::vector<Advert> mAdverts;
        std::string mError;
    };
    static List ParseList(const std::string& text);
    static std::vector<Advert> BuiltIn();

    // banner and page are the scene's AdBanner and AdPage items; deliver hands reports to the game.
    HouseAds(QQuickItem* banner, QQuickItem* page, platform::Http& http, platform::OsBridge& os, std::string listUrl,
             Deliver deliver, Timing timing = {});
    ~HouseAds() override;

    void LoadBanner(const std::string& unit, std::function<void()> loaded, std::function<void(const std::string&)> failed) override;
    void ShowBanner() override;
    void HideBanner() override;
    void LoadInterstitial(const std::string& unit) override;
    bool IsInterstitialLoaded() const override { return mInterstitialLoaded; }
    void ShowInterstitial() override;
    void SetRewardedVideoEvents(RewardedEvents events) override { mRewardedEvents = std::move(events); }
    void LoadRewardedVideo(const std::string& unit) override;
    bool IsRewardedVideoLoaded() const override { return mRewardedLoaded; }
    void ShowRewardedVideo() override;
    void InitializeVideo(const std::string& gameId, bool testMode) override;
    bool IsVideoReady(const std::string& placement) const override;
    void ShowVideo(const std::string& placement, std::function<void(ShowResult)> done) override;
    bool OnBackKey() override;
    void CancelReports() override;

    // For the app's checks and tests.
    bool PageShowing() const;
    bool CloseShown() const;
    void Close();
    const std::vector<Advert>& Adverts() const { return mAdverts; }
    const std::string& ListError() const { return mListError; }
    bool ListLoaded() const { return mListLoaded; }
    void NextBanner();
    // Where the adverts' own lines go (a list that did not load, a picture that did not come).
    void SetLog(std::function<void(const std::string&)> log) { mLog = std::move(log); }

private Q_SLOTS:
    void OnBannerTapped();
    void OnCloseClicked();
    void OnLinkClicked();

private:
    enum class PageKind { None, Interstitial, Video };
    void FetchList();
    void OnList(const platform::HttpText& response);
    void FetchPictures();
    // The next advert of a kind after the cursor (which moves to it); -1 when there is none.
    int Pick(const std::string& kind, int& cursor) const;
    void ShowBannerAdvert();
    void OpenPage(PageKind kind, int index);
    void OnPageTick();
    std::string PictureOf(const Advert& advert) const;
    void Report(std::function<void()> fn);
    bool HasKind(const std::string& kind) const;

    QPointer<QQuickItem> mBanner, mPage;
    platform::Http& mHttp;
    platform::OsBridge& mOs;
    std::string mListUrl;
    Deliver mDeliver;
    Timing mTiming;
    std::vector<Advert> mAdverts;
    std::string mListError;
    bool mListAsked = false;
    bool mListLoaded = false;
    std::vector<platform::HttpRequestId> mRequests;
    int mBannerCursor = -1, mInterstitialCursor = -1, mVideoCursor = -1;
    int mBannerIndex = -1;
    bool mBannerVisible = false;
    bool mInterstitialLoaded = false;
    bool mRewardedLoaded = false;
    bool mVideoInitialized = false;
    RewardedEvents mRewardedEvents;
    // The open page.
    PageKind mPageKind = PageKind::None;
    int mPageIndex = -1;
    bool mSkippable = false;
    bool mRewardOnEnd = false; // the mobile network's rewarded video
    std::function<void(ShowResult)> mVideoDone;
    QElapsedTimer mPageClock;
    QTimer mPageTimer, mBannerTimer;
    unsigned mGeneration = 0; // reports queued before CancelReports are dropped
    std::function<void(const std::string&)> mLog;
};

} // namespace platform::qt
