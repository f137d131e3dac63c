// Our house adverts on the real scene's banner band and advert page: the list from the server
// and its fallback, the delayed close, the back key, and what each show reports.
#include "MatchFixture.h"

#include "platform/HouseAds.h"
#include "platform/sim/FakeHttp.h"
#include "platform/sim/RecordingOsBridge.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QTest>

namespace {

using platform::qt::HouseAds;

// Doubles as the key under which the fake HTTP stores its reply and counts requests.
const std::string kList = "http://ads.test/v1/ads";

class HouseAdsTest : public MatchFixture {
protected:
    void SetUp() override { StartApp({1, 2}); }
    // Every call hooks a new HouseAds onto the same two scene items and the same fake network, so
    // request counts add up across the objects one test makes.
    std::unique_ptr<HouseAds> Make(HouseAds::Timing timing = Quick()) {
        QQuickItem* stage = shell->View().rootObject();
        mBanner = stage->findChild<QQuickItem*>(QStringLiteral("AdBanner"));
        mPage = stage->findChild<QQuickItem*>(QStringLiteral("AdPage"));
        auto ads = std::make_unique<HouseAds>(mBanner, mPage, mHttp, mOs, kList, nullptr, timing);
        ads->SetLog([this](const std::string& line) { mLog.push_back(line); });
        return ads;
    }
    // Short delays keep the tests quick, but the gap between skipping at 0.1 s and the end at 1.5
    // s matters: the rewarded video is checked in between.
    static HouseAds::Timing Quick() {
        HouseAds::Timing t;
        t.mInterstitialCloseSeconds = 0.1;
        t.mVideoSkipSeconds = 0.1;
        t.mVideoSeconds = 1.5;
        return t;
    }
    static void Wait(int ms) { QTest::qWait(ms); }
    // Real time passes here; polled, so a slow machine only waits longer.
    static bool WaitUntil(const std::function<bool()>& pred, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        // The condition is tried before the clock, so one that already holds returns at once even
        // with no time left.
        while (!pred()) {
            if (t.elapsed() > ms) return false;
            QTest::qWait(10);
        }
        return true;
    }
    QString Prop(QQuickItem* item, const char* name) { return item->property(name).toString(); }

    // These outlive the HouseAds objects, which are locals of the tests and were handed the
    // network, the bridge and a log callback into this fixture.
    platform::sim::FakeHttp mHttp;
    platform::sim::RecordingOsBridge mOs;
    QQuickItem* mBanner = nullptr;
    QQuickItem* mPage = nullptr;
    std::vector<std::string> mLog;
};

TEST_F(HouseAdsTest, ListsAreCheckedWhole) {
    // Each row pairs a list with a piece of the error it should give. The first row has a comma
    // after its last advert and still counts as valid.
    struct Case {
        std::string mText;
        const char* mError; // empty: valid
    } cases[] = {
        {R"({"ads": [{"kind": "banner", "title": "T", "art": "ads/tips", "link": "https://x.example/"},]})", ""},
        {R"({"ads": []})", ""},
        {R"([])", "\"ads\" is not a list"},
        {R"({"ads": [{"kind": "banner"}]})", "\"title\" is missing"},
        {R"({"ads": [{"kind": "popup", "title": "T"}]})", "no known \"kind\""},
        {R"({"ads": [{"kind": "video", "title": "T", "link": "intent://x"}]})", "\"link\" is not an http(s) address"},
        {R"({"ads": [{"kind": "video", "title": "T", "picture": 3}]})", "\"picture\" is not a string"},
        {R"({"ads": [{"kind": "video", "title": "T", "art": "../secret"}]})", "\"art\" is not a picture name"},
        {"{\"ads\": [", "not JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mText);
        HouseAds::List list = HouseAds::ParseList(c.mText);
        // An empty expected text is found in any string, so for valid rows this line proves
        // nothing; the next one checks that the error really is empty.
        EXPECT_NE(list.mError.find(c.mError), std::string::npos) << list.mError;
        EXPECT_EQ(list.mError.empty(), *c.mError == '\0');
        // One bad advert rejects the list as a whole: an error never comes with adverts.
        EXPECT_TRUE(list.mError.empty() || list.mAdverts.empty());
    }
}

TEST_F(HouseAdsTest, TheServersListReplacesItsKindsAndItsPicturesAreFetched) {
    // Replies are held until Flush. The first Flush delivers the list, which makes the banner ask
    // for its picture; the second delivers that picture.
    mHttp.ReplyText(kList, R"({"ads": [{"kind": "banner", "title": "From the server", "text": "Hello",
        "picture": "https://cdn.example/b.png", "link": "https://tollaro.example/news"}]})");
    mHttp.ReplyPicture("https://cdn.example/b.png", "remote/7", 320, 50);
    auto ads = Make();
    bool loaded = false;
    ads->LoadBanner("unit", [&] { loaded = true; }, [](const std::string&) {});
    ads->ShowBanner();
    EXPECT_TRUE(mBanner->isVisible());
    EXPECT_EQ(Prop(mBanner, "title"), "Tip: build evenly") << "built-in until the list is there";
    mHttp.Flush();
    EXPECT_TRUE(ads->ListLoaded());
    EXPECT_EQ(Prop(mBanner, "title"), "From the server");
    mHttp.Flush();
    EXPECT_EQ(Prop(mBanner, "picture"), "remote/7");
    // Lets the event loop turn, so that a report posted to it can arrive before loaded is read.
    Wait(10);
    EXPECT_TRUE(loaded);
    QMetaObject::invokeMethod(mBanner, "tapped");
    EXPECT_EQ(mOs.mOpened, std::vector<std::string>{"https://tollaro.example/news"});
    // The server's list held only a banner, so this advert has to come from the built-in ones.
    ads->LoadInterstitial("unit");
    EXPECT_TRUE(ads->IsInterstitialLoaded()) << "kinds the list lacks stay built in";
    EXPECT_EQ(mHttp.RequestsFor(kList), 1) << "the list is fetched once";
}

TEST_F(HouseAdsTest, ABadOrMissingListLeavesTheBuiltInAdverts) {
    // One body is JSON with the wrong type for the list, the other is not JSON at all; both must
    // end in the same fallback.
    for (const char* body : {"{\"ads\": 3}", "<html>"}) {
        SCOPED_TRACE(body);
        mHttp.ReplyText(kList, body);
        // Cleared each round, so the size of 1 below means exactly one line for this bad list.
        mLog.clear();
        auto ads = Make();
        ads->LoadBanner("unit", {}, {});
        mHttp.Flush();
        EXPECT_FALSE(ads->ListLoaded());
        EXPECT_EQ(ads->Adverts().size(), HouseAds::BuiltIn().size());
        ASSERT_EQ(mLog.size(), 1u);
        EXPECT_NE(mLog[0].find("built-in adverts instead"), std::string::npos);
    }
    mHttp.SetReachable(false);
    auto offline = Make();
    offline->LoadBanner("unit", {}, {});
    EXPECT_EQ(mHttp.Pending(), 0u);
    // The two requests are those of the loop above, one per body; the offline object added none.
    EXPECT_EQ(mHttp.RequestsFor(kList), 2) << "no request without a network";
}

TEST_F(HouseAdsTest, AnInterstitialShowsOnceAndClosesAfterItsDelay) {
    mHttp.SetReachable(false);
    auto ads = Make();
    EXPECT_FALSE(ads->IsInterstitialLoaded());
    ads->ShowInterstitial();
    EXPECT_FALSE(mPage->isVisible()) << "nothing loaded, nothing shown";
    ads->LoadInterstitial("unit");
    ASSERT_TRUE(ads->IsInterstitialLoaded());
    ads->ShowInterstitial();
    EXPECT_TRUE(mPage->isVisible());
    EXPECT_FALSE(ads->IsInterstitialLoaded()) << "one load, one show";
    EXPECT_FALSE(ads->CloseShown());
    // True means the key was used up, not that the page closed: the advert stays until its close
    // button is due.
    EXPECT_TRUE(ads->OnBackKey()) << "the back key is swallowed before the close button";
    EXPECT_TRUE(mPage->isVisible());
    EXPECT_TRUE(WaitUntil([&] { return ads->CloseShown(); }));
    Snapshot("house_interstitial");
    EXPECT_TRUE(ads->OnBackKey());
    EXPECT_FALSE(mPage->isVisible());
    EXPECT_FALSE(ads->OnBackKey()) << "no advert: the key is the game's";
}

TEST_F(HouseAdsTest, VideosReportSkippedOrFinished) {
    mHttp.SetReachable(false);
    auto ads = Make();
    // Collects the reports in order; each later check relies on how many have come so far.
    std::vector<platform::Ads::ShowResult> results;
    auto record = [&](platform::Ads::ShowResult r) { results.push_back(r); };
    EXPECT_FALSE(ads->IsVideoReady("video")) << "not before the video network starts";
    // A video that can't be shown still reports, as Failed, once the event loop has turned.
    ads->ShowVideo("video", record);
    Wait(20);
    EXPECT_EQ(results, std::vector<platform::Ads::ShowResult>{platform::Ads::ShowResult::Failed});
    ads->InitializeVideo("1000001", false);
    EXPECT_TRUE(ads->IsVideoReady("video"));
    EXPECT_FALSE(ads->IsVideoReady("banner"));

    ads->ShowVideo("video", record);
    EXPECT_FALSE(ads->IsVideoReady("video")) << "one at a time";
    ASSERT_TRUE(WaitUntil([&] { return ads->CloseShown(); })) << "a video may be skipped after its delay";
    // Closing by the page's own signal before the 1.5 s are over counts as skipped.
    QMetaObject::invokeMethod(mPage, "closeClicked");
    EXPECT_FALSE(mPage->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results.back(), platform::Ads::ShowResult::Skipped);

    ads->ShowVideo("rewardedVideo", record);
    // 250 ms is past the 0.1 s skip delay but well short of the 1.5 s length, so a close button
    // here would mean the skip rule was applied to a rewarded video.
    Wait(250);
    Snapshot("house_video");
    EXPECT_FALSE(ads->CloseShown()) << "a rewarded video plays to its end";
    ASSERT_TRUE(WaitUntil([&] { return ads->CloseShown(); }));
    ads->Close();
    ASSERT_TRUE(WaitUntil([&] { return results.size() == 3; }));
    EXPECT_EQ(results.back(), platform::Ads::ShowResult::Finished);

    // Reports to someone who has gone are dropped.
    ads->ShowVideo("video", record);
    ASSERT_TRUE(WaitUntil([&] { return ads->CloseShown(); }));
    ads->Close();
    // The order matters: Close leaves a report pending and the cancel comes before the event loop
    // turns, so the count stays at 3.
    ads->CancelReports();
    Wait(20);
    EXPECT_EQ(results.size(), 3u);
}

TEST_F(HouseAdsTest, TheRewardedVideoRewardsOnlyWhenWatchedToTheEnd) {
    mHttp.SetReachable(false);
    auto ads = Make();
    int loads = 0;
    std::vector<int> rewards;
    // The three callbacks are, in order, loaded, failed and rewarded with an amount.
    ads->SetRewardedVideoEvents({[&] { ++loads; }, [](const std::string&) {}, [&](int amount) { rewards.push_back(amount); }});
    ads->LoadRewardedVideo("unit");
    Wait(20);
    EXPECT_EQ(loads, 1);
    ads->ShowRewardedVideo();
    EXPECT_FALSE(ads->IsRewardedVideoLoaded());
    // For a rewarded video the close button comes only at the end, so waiting for it means the
    // video was watched through.
    ASSERT_TRUE(WaitUntil([&] { return ads->CloseShown(); }));
    ads->Close();
    EXPECT_TRUE(WaitUntil([&] { return !rewards.empty(); }));
    // Compares the whole list: one reward, of amount 1, and no second one.
    EXPECT_EQ(rewards, std::vector<int>{1});
}

} // namespace
