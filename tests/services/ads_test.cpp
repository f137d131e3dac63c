// Adverts: what the helper asks of the networks at start-up, the moments they show (leaving a
// match, the title's back key), the interstitial's counter, and the rewarded video's handlers.
#include "ServicesFixture.h"

#include "services/AdHelper.h"

using ScreenID = Quarn::Vexil::Tollaro::UI::ScreenID;

namespace {

// Each test sets the recording network's answers, runs the whole application and then reads back
// two records: the calls the network received and the lines the application logged.
class Ads : public ServicesFixture {
protected:
    AdHelper& Helper() { return mApp->GetAdHelper(); }
    // The helper's ShowInterstitial calls (the network's show runs only for a loaded one).
    int InterstitialCalls() const {
        // Searching backwards from position 0 can match only at the start of a line, so this
        // counts both the "True" and the "False" outcome of a call and no line that merely
        // mentions the words.
        return static_cast<int>(std::count_if(mLog.begin(), mLog.end(), [](const std::string& l) { return l.rfind("Show Interstitial ", 0) == 0; }));
    }
};

TEST_F(Ads, StartUpRequestsTheBannerAndAnInterstitialAndStartsTheVideoNetwork) {
    StartApp();
    // Guards the range below, which would run past the end of a shorter list.
    ASSERT_GE(mAds.mCalls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(mAds.mCalls.begin(), mAds.mCalls.begin() + 4),
              (std::vector<std::string>{"LoadBanner house-banner", "ShowBanner", "LoadInterstitial house-interstitial",
                                        "InitializeVideo 1000001"}));
    Tick(0.5);
    EXPECT_TRUE(Logged("On Banner successfully loaded"));
    EXPECT_TRUE(mAds.mBannerShown);
    EXPECT_TRUE(mAds.IsInterstitialLoaded());

    PlayAndLeave();
    EXPECT_EQ(mAds.Count("LoadBanner house-banner"), 1) << "the helper lives for the run";
    // One call from the helper, one from the scene at start-up and one from the scene that follows
    // the leave make three.
    EXPECT_EQ(mAds.Count("InitializeVideo 1000001"), 3) << "by the helper, and again with each scene";
    EXPECT_EQ(mAds.Count("HideBanner"), 0) << "nothing hides the banner";

    // The banner is requested at start-up only, so a failed load needs a new run. The log is not
    // cleared, but the error text was set after the first run ended and can come only from the
    // second.
    mApp.reset();
    mAds.mBannerError = "No fill";
    StartApp();
    Tick(0.5);
    EXPECT_TRUE(Logged("On Banner Failed To Load: No fill"));
}

TEST_F(Ads, LeavesAlternateFromTheInterstitialOnAFreshInstall) {
    mAds.mVideoReady["video"] = true;
    StartApp();
    Tick(0.5);
    // No stored flag means the first leave takes the interstitial's turn. The flag then reads 1
    // after an interstitial's turn and 0 after a video's.
    ASSERT_FALSE(mPrefs.HasKey("AdFlag"));
    // Leave k shows: interstitial call 1 (loaded at start-up), video, interstitial call 2 (the
    // first was used up: nothing shows, a fresh one is asked for), video, interstitial call 3, ...
    struct Leave {
        // All but the flag are running totals since start-up. At leave 3 the second call finds
        // nothing loaded, so the shown count stays at 1 while the loads rise to 2. At leave 5 the
        // third call shows that second one, so shown becomes 2 and the loads stay at 2.
        int mInterstitialCalls, mInterstitialsShown, mVideos, mInterstitialLoads, mAdFlag;
    } leaves[] = {{1, 1, 0, 1, 1}, {1, 1, 1, 1, 0}, {2, 1, 1, 2, 1}, {2, 1, 2, 2, 0}, {3, 2, 2, 2, 1}, {3, 2, 3, 2, 0}, {4, 2, 3, 3, 1}};
    int k = 0;
    for (const Leave& l : leaves) {
        SCOPED_TRACE("leave " + std::to_string(++k));
        PlayAndLeave();
        EXPECT_EQ(InterstitialCalls(), l.mInterstitialCalls);
        EXPECT_EQ(mAds.Count("ShowInterstitial"), l.mInterstitialsShown);
        EXPECT_EQ(mAds.Count("ShowVideo video"), l.mVideos);
        EXPECT_EQ(mAds.Count("LoadInterstitial house-interstitial"), l.mInterstitialLoads);
        // The fallback of -1 keeps a missing key from passing as a stored 0.
        EXPECT_EQ(mPrefs.GetInt("AdFlag", -1), l.mAdFlag);
        EXPECT_EQ(Flow().CurrentScreen(), ScreenID::Title) << "nothing waits for the advert";
    }
    // Seven leaves make four interstitial calls, of which the first and third show and the second
    // and fourth do not. The other three leaves show videos.
    EXPECT_EQ(CountLogged("Show Interstitial True"), 2);
    EXPECT_EQ(CountLogged("Show Interstitial False"), 2);
    EXPECT_EQ(CountLogged("The ad was successfully shown."), 3);
}

TEST_F(Ads, WithNothingLoadedALeaveShowsNothingAndGoesOnAtOnce) {
    // Set before the start because start-up already asks for an interstitial.
    mAds.mInterstitialFills = false;
    StartApp();
    Tick(0.5);
    PlayAndLeave();
    // The helper's call is still made and logged; only the network's show is left out.
    EXPECT_EQ(InterstitialCalls(), 1);
    EXPECT_EQ(mAds.Count("ShowInterstitial"), 0);
    EXPECT_TRUE(Logged("Show Interstitial False"));
    // The second leave is the video's turn, and no video was made ready.
    PlayAndLeave();
    EXPECT_EQ(mAds.Count("ShowVideo video"), 0) << "a video that is not ready is not shown";
    EXPECT_TRUE(Logged("video ready: False"));
    EXPECT_TRUE(mKit.CanClick(mKit.Find("Title/PassAndPlayButton")));
}

TEST_F(Ads, TheTitleBackKeyShowsAVideoThenTheQuitDialog) {
    // The result matters only where a video is ready. In the last row none plays, so its Finished
    // is never reported.
    struct Case {
        bool mReady;
        platform::Ads::ShowResult mResult;
        const char* mLogged;
    } cases[] = {
        {true, platform::Ads::ShowResult::Finished, "The ad was successfully shown."},
        {true, platform::Ads::ShowResult::Skipped, "The ad was skipped before reaching the end."},
        {true, platform::Ads::ShowResult::Failed, "The ad failed to be shown."},
        {false, platform::Ads::ShowResult::Finished, "video ready: False"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mLogged);
        // The application goes first because destroying its helper records a CancelReports call,
        // which must not land in the freshly cleared list.
        mApp.reset();
        mAds.mCalls.clear();
        mLog.clear();
        mAds.mVideoReady["video"] = c.mReady;
        mAds.mVideoResult = c.mResult;
        StartApp();
        Back();
        // The dialog is checked before the loop runs again, so it opens without waiting for the
        // video's result. The result's log line is looked for only after the tick.
        EXPECT_EQ(Flow().CurrentScreen(), ScreenID::Exit);
        EXPECT_TRUE(Shown("QuitDialog"));
        EXPECT_EQ(mAds.Count("ShowVideo video"), c.mReady ? 1 : 0);
        EXPECT_EQ(InterstitialCalls(), 0) << "no interstitial in place of the video";
        Tick(0.5);
        EXPECT_TRUE(Logged(c.mLogged));
        EXPECT_TRUE(Logged("rewardedVideo ready: False"));
    }
}

TEST_F(Ads, TheHelperAloneFallsBackToTheInterstitial) {
    StartApp();
    Tick(0.5);
    // Called directly, the helper replaces a missing video with an interstitial, which the title's
    // back key does not do.
    Helper().ShowVideoAd();
    EXPECT_EQ(mAds.Count("ShowVideo video"), 0);
    EXPECT_EQ(InterstitialCalls(), 1);
    EXPECT_EQ(mAds.Count("ShowInterstitial"), 1) << "the one loaded at start-up";
    mAds.mVideoReady["video"] = true;
    Helper().ShowVideoAd();
    EXPECT_EQ(mAds.Count("ShowVideo video"), 1);
}

// The run's helper is set up once; runs side by side (the simulator's) each hold their own, so no
// helper stands aside for another.
TEST_F(Ads, TheSetUpRunsOnceAndTheRunsHelperCancelsItsReportsAtTheEnd) {
    StartApp();
    ASSERT_TRUE(Helper().IsSetUp());
    // Counted after start-up, so any call made by the second SetUp would show as a difference.
    const std::size_t calls = mAds.mCalls.size();
    Helper().SetUp();
    EXPECT_TRUE(Logged("The adverts are set up already"));
    EXPECT_EQ(mAds.mCalls.size(), calls) << "no second banner or interstitial";
    {
        // The inner scope destroys this helper before the count below, which therefore covers its
        // destructor too.
        AdHelper idle(mLoop, mAds, mApp->GetDebugger(), mServiceSettings);
        EXPECT_FALSE(idle.IsSetUp());
    }
    EXPECT_EQ(mAds.Count("CancelReports"), 0) << "a helper never set up asked for no reports";
    mApp.reset();
    EXPECT_EQ(mAds.Count("CancelReports"), 1);
}

TEST_F(Ads, RewardedVideoHandlersAttachOnceAndARewardComesOnce) {
    StartApp();
    std::vector<bool> loaded;
    std::vector<int> rewards;
    Helper().mOnRewardedVideoLoaded.push_back([&](bool b) { loaded.push_back(b); });
    Helper().mOnRewarded.push_back([&](int amount) { rewards.push_back(amount); });

    Helper().ShowRewardVideo(); // none loaded: reports so and asks for one
    // The false arrives within the call itself, before any tick; the true follows once the
    // requested video has loaded.
    EXPECT_EQ(loaded, std::vector<bool>{false});
    EXPECT_EQ(mAds.Count("LoadRewardedVideo house-rewarded"), 1);
    Tick(0.2);
    EXPECT_EQ(loaded, (std::vector<bool>{false, true}));
    Helper().ShowRewardVideo();
    EXPECT_EQ(mAds.Count("ShowRewardedVideo"), 1);
    // After 0.15 s the video counts as shown but the reward is still pending. The next tick brings
    // the total to 0.35 s, past the reward's delay.
    Tick(0.15);
    EXPECT_TRUE(Helper().mRewardedVideoShown);
    EXPECT_TRUE(rewards.empty()) << "the reward is reported 0.2 s later";
    Tick(0.2);
    EXPECT_EQ(rewards, std::vector<int>{1000});
    EXPECT_EQ(mAds.Count("LoadRewardedVideo house-rewarded"), 2) << "the next video is asked for";
    // Another second gives a repeated reward time to appear.
    Tick(1);
    EXPECT_EQ(rewards, std::vector<int>{1000});
    EXPECT_EQ(mAds.mRewardedEventSets, 1) << "handlers are attached with the first request only";

    mAds.mRewardedFills = false;
    Helper().ShowRewardVideo();
    Helper().ShowRewardVideo();
    Tick(0.5);
    EXPECT_TRUE(Helper().mRewardedVideoFailed);
    EXPECT_TRUE(Logged("Rewarded video failed to load: No fill"));
    EXPECT_EQ(mAds.mRewardedEventSets, 1);
}

TEST_F(Ads, AFullScreenAdvertTakesTheBackKeyFirst) {
    struct BackTaker : platform::sim::RecordingAds {
        using RecordingAds::RecordingAds;
        // The comma operator counts the key first and then returns mShowing, so a key the advert
        // does not take is counted too.
        bool OnBackKey() override { return ++mKeys, mShowing; }
        bool mShowing = true;
        int mKeys = 0;
    };
    BackTaker ads(&mLoop);
    // The capture copies the fixture's own configuration before the assignment replaces it. It
    // must run first, since it also sets mAds, which the next line overrides.
    mConfigure = [this, &ads, base = mConfigure](PlatformServices& s) {
        base(s);
        s.mAds = &ads;
    };
    StartApp();
    Back();
    EXPECT_EQ(ads.mKeys, 1);
    EXPECT_EQ(Flow().CurrentScreen(), ScreenID::Title);
    EXPECT_FALSE(Shown("QuitDialog"));
    // With no advert showing, the same key now reaches the title.
    ads.mShowing = false;
    Back();
    EXPECT_TRUE(Shown("QuitDialog"));
    // The application uses the local ads object, which is destroyed when this body ends, before
    // the fixture's destructor would reset the application.
    mApp.reset();
}

} // namespace
