/*
 * Plays the part of an advert network with the game's own adverts, drawn on a banner item and a
 * full-screen page. It starts with a built-in list, and the first load or initialise call asks
 * once for a list from the network, whose adverts are merged in when it arrives. Loading sets
 * flags that the matching show call uses up; timers rotate the banner and drive the page's
 * countdown. Results go back to the caller later through the event loop, and cancelling drops
 * those still waiting.
 */
#include "HouseAds.h"

#include "platform/Json.h"
#include "platform/WebAddress.h"

#include <QColor>
#include <QQuickItem>

#include <algorithm>
#include <cmath>

namespace platform::qt {

namespace {

const char* const kTints[] = {"#2e86ab", "#3a9d5d", "#f28c28", "#d1495b", "#1d3b57"};

// An empty name passes, which makes "art" optional; PictureOf then supplies a fallback.
bool IsArtName(const std::string& s) {
    if (s.size() > 64 || s.find("..") != std::string::npos) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '/' || c == '-';
    });
}

} // namespace

// All or nothing: the first bad advert empties the list and leaves only the error, so a caller can
// test mError alone. Error texts count adverts from 0.
HouseAds::List HouseAds::ParseList(const std::string& text) {
    List list;
    auto fail = [&list](std::string why) {
        list.mAdverts.clear();
        list.mError = std::move(why);
        return list;
    };
    json::ParseResult parsed = json::Parse(text);
    if (!parsed.Ok()) return fail("not JSON: " + parsed.mError.mMessage);
    const json::Value* ads = parsed.mValue->Find("ads");
    if (!parsed.mValue->IsObject() || !ads || !ads->IsArray()) return fail("\"ads\" is not a list");
    if (ads->Items().size() > 64) return fail("more than 64 adverts");
    int index = 0;
    for (const json::Value& item : ads->Items()) {
        const std::string where = "advert " + std::to_string(index++) + ": ";
        if (!item.IsObject()) return fail(where + "not an object");
        Advert a;
        for (auto [key, out] : {std::pair{"kind", &a.mKind}, {"title", &a.mTitle}, {"text", &a.mText}, {"art", &a.mArt},
                                {"picture", &a.mPictureUrl}, {"link", &a.mLink}}) {
            const json::Value* v = item.Find(key);
            // An absent key leaves its field empty. The checks below then decide whether that is
            // acceptable: kind and title are required, the rest may be empty.
            if (!v) continue;
            if (!v->IsString()) return fail(where + "\"" + key + "\" is not a string");
            *out = v->AsString();
        }
        if (a.mKind != "banner" && a.mKind != "interstitial" && a.mKind != "video") return fail(where + "no known \"kind\"");
        // Limits count bytes of the std::string, so accented letters in UTF-8 use up more than one
        // each.
        if (a.mTitle.empty() || a.mTitle.size() > 80) return fail(where + "\"title\" is missing or longer than 80 bytes");
        if (a.mText.size() > 300) return fail(where + "\"text\" is longer than 300 bytes");
        if (!IsArtName(a.mArt)) return fail(where + "\"art\" is not a picture name");
        if (!a.mPictureUrl.empty() && !IsWebUrl(a.mPictureUrl)) return fail(where + "\"picture\" is not an http(s) address");
        if (!a.mLink.empty() && !IsWebUrl(a.mLink)) return fail(where + "\"link\" is not an http(s) address");
        list.mAdverts.push_back(std::move(a));
    }
    return list;
}

// Covers all three kinds, so there is something to show before the list arrives, or without a
// network.
std::vector<HouseAds::Advert> HouseAds::BuiltIn() {
    return {
        {"banner", "Tip: build evenly", "Houses go up one at a time across a whole colour group.", "ads/tips", "", "", ""},
        {"banner", "Pass and play", "One phone, up to six players round the table.", "ads/passplay", "", "", ""},
        {"banner", "Tip: mortgage, don't sell", "A mortgaged deed is still yours: redeem it when money comes back.", "ads/tips", "", "", ""},
        {"banner", "Play online", "Meet friends with a four-digit room code.", "ads/online", "", "", ""},
        {"interstitial", "Pass and play", "No network needed: hand the phone round and play with two to six.", "ads/passplay", "", "", ""},
        {"interstitial", "Play online", "Invite friends with a room code, or meet new rivals.", "ads/online", "", "", ""},
        {"video", "Tip: stations pay", "Every station you own raises the rent of the others.", "ads/tips", "", "", ""},
        {"video", "Tip: auctions", "A square nobody buys goes to auction: bargains wait there.", "ads/tips", "", "", ""},
    };
}

HouseAds::HouseAds(QQuickItem* banner, QQuickItem* page, platform::Http& http, platform::OsBridge& os, std::string listUrl,
                   Deliver deliver, Timing timing)
    : mBanner(banner), mPage(page), mHttp(http), mOs(os), mListUrl(std::move(listUrl)), mDeliver(std::move(deliver)),
      mTiming(timing), mAdverts(BuiltIn()) {
    mPageTimer.setInterval(100);
    connect(&mPageTimer, &QTimer::timeout, this, [this] { OnPageTick(); });
    // At least one second, so that a tiny or negative setting cannot make the banner flicker
    // through its adverts.
    mBannerTimer.setInterval(static_cast<int>(std::max(1.0, mTiming.mBannerSeconds) * 1000));
    connect(&mBannerTimer, &QTimer::timeout, this, [this] { NextBanner(); });
    // Connected by signal name because the signals belong to the item's own type, which plain
    // QQuickItem does not declare. Either item may be null.
    if (mBanner) connect(mBanner, SIGNAL(tapped()), this, SLOT(OnBannerTapped()));
    if (mPage) {
        connect(mPage, SIGNAL(closeClicked()), this, SLOT(OnCloseClicked()));
        connect(mPage, SIGNAL(linkClicked()), this, SLOT(OnLinkClicked()));
    }
}

HouseAds::~HouseAds() {
    // The response callbacks capture this object, so requests must not outlive it.
    for (platform::HttpRequestId id : mRequests) mHttp.Cancel(id);
}

void HouseAds::Report(std::function<void()> fn) {
    // Never from inside the call that asked, as the networks do it.
    QTimer::singleShot(0, this, [this, generation = mGeneration, fn = std::move(fn)] {
        if (generation != mGeneration || !fn) return;
        if (mDeliver) {
            mDeliver(fn);
        } else {
            fn();
        }
    });
}

// Clearing the handlers as well as the queue means that a video page still open will close without
// reporting anything.
void HouseAds::CancelReports() {
    ++mGeneration;
    mVideoDone = nullptr;
    mRewardedEvents = {};
}

bool HouseAds::HasKind(const std::string& kind) const {
    return std::any_of(mAdverts.begin(), mAdverts.end(), [&](const Advert& a) { return a.mKind == kind; });
}

// Round robin: the search starts just after the cursor and wraps. With the eight built-in adverts,
// "video" gives 6, then 7, then (7 + 7) % 8 = 6 again. Going up to n steps lets a lone advert
// follow itself. When nothing matches, the cursor stays put and the result is -1.
int HouseAds::Pick(const std::string& kind, int& cursor) const {
    const int n = static_cast<int>(mAdverts.size());
    for (int step = 1; step <= n; ++step) {
        const int i = ((cursor < 0 ? -1 : cursor) + step) % n;
        if (mAdverts[static_cast<std::size_t>(i)].mKind == kind) return cursor = i;
    }
    return -1;
}

// A downloaded picture wins over the named art, so an advert shows its art until the download
// completes.
std::string HouseAds::PictureOf(const Advert& a) const {
    if (!a.mPicture.empty()) return a.mPicture;
    return a.mArt.empty() ? std::string("ui/logo") : a.mArt;
}

void HouseAds::FetchList() {
    if (mListAsked) return;
    // Set before the network check, so the list is asked for at most once per object; if the
    // network is unreachable at that moment, the built-in adverts remain.
    mListAsked = true;
    if (!mHttp.IsReachable()) return;
    mRequests.push_back(mHttp.GetText({mListUrl, 10, 64 * 1024}, [this](const platform::HttpText& r) { OnList(r); }));
}

void HouseAds::OnList(const platform::HttpText& response) {
    if (!response.mOk) {
        mListError = response.mError;
    } else {
        List list = ParseList(response.mText);
        mListError = list.mError;
        if (list.mError.empty()) {
            // Kinds the list has replace the built-in ones; the others stay.
            std::vector<Advert> merged = std::move(list.mAdverts);
            for (const Advert& a : mAdverts) {
                const bool listed = std::any_of(merged.begin(), merged.end(), [&](const Advert& m) { return m.mKind == a.mKind; });
                if (!listed) merged.push_back(a);
            }
            mAdverts = std::move(merged);
            mListLoaded = true;
            // The old positions refer to the replaced list, so they must be reset before anything
            // picks again. A visible banner is refilled at once; a hidden one is filled by the
            // next ShowBanner.
            mBannerIndex = -1;
            mBannerCursor = mInterstitialCursor = mVideoCursor = -1;
            if (mBannerVisible) NextBanner();
            FetchPictures();
        }
    }
    if (!mListError.empty() && mLog) mLog("house adverts: the list did not load (" + mListError + "); built-in adverts instead");
}

void HouseAds::FetchPictures() {
    for (std::size_t i = 0; i < mAdverts.size(); ++i) {
        if (mAdverts[i].mPictureUrl.empty()) continue;
        const std::string url = mAdverts[i].mPictureUrl;
        // The index and address are captured by value and compared again on arrival, so a picture
        // is stored only with the advert that asked for it. If that advert is on screen at the
        // time, its item is updated directly.
        mRequests.push_back(mHttp.GetPicture({url, 10, 512 * 1024}, [this, i, url](const platform::HttpPicture& p) {
            if (!p.mOk) {
                if (mLog) mLog("house adverts: picture " + url + " did not load (" + p.mError + ")");
                return;
            }
            if (i >= mAdverts.size() || mAdverts[i].mPictureUrl != url) return;
            mAdverts[i].mPicture = p.mPicture;
            const QString picture = QString::fromStdString(p.mPicture);
            if (mBanner && static_cast<int>(i) == mBannerIndex) mBanner->setProperty("picture", picture);
            if (mPage && static_cast<int>(i) == mPageIndex) mPage->setProperty("picture", picture);
        }));
    }
}

void HouseAds::LoadBanner(const std::string&, std::function<void()> loaded, std::function<void(const std::string&)> failed) {
    // The answer below does not wait for the download: it depends on the adverts held at this
    // moment.
    FetchList();
    if (HasKind("banner")) {
        Report(std::move(loaded));
    } else {
        Report([failed = std::move(failed)] {
            if (failed) failed("no banner advert");
        });
    }
}

void HouseAds::ShowBanner() {
    mBannerVisible = true;
    if (mBanner) mBanner->setVisible(true);
    // A banner that was hidden comes back with the same advert, and starting the timer gives it a
    // full interval.
    if (mBannerIndex < 0) NextBanner();
    mBannerTimer.start();
}

void HouseAds::HideBanner() {
    mBannerVisible = false;
    if (mBanner) mBanner->setVisible(false);
    mBannerTimer.stop();
}

void HouseAds::NextBanner() {
    const int i = Pick("banner", mBannerCursor);
    mBannerIndex = i;
    if (!mBanner || i < 0) return;
    const Advert& a = mAdverts[static_cast<std::size_t>(i)];
    mBanner->setProperty("title", QString::fromStdString(a.mTitle));
    mBanner->setProperty("text", QString::fromStdString(a.mText));
    mBanner->setProperty("picture", QString::fromStdString(PictureOf(a)));
    // The colour follows the advert's position, so an advert keeps its colour each time it
    // returns: position 6 takes 6 % 5 = 1, the second tint.
    mBanner->setProperty("tint", QColor(kTints[static_cast<std::size_t>(i) % std::size(kTints)]));
}

void HouseAds::OnBannerTapped() {
    if (mBannerIndex < 0) return;
    const std::string& link = mAdverts[static_cast<std::size_t>(mBannerIndex)].mLink;
    if (!link.empty()) mOs.OpenUrl(link);
}

void HouseAds::LoadInterstitial(const std::string&) {
    FetchList();
    mInterstitialLoaded = HasKind("interstitial");
}

void HouseAds::ShowInterstitial() {
    // If another page is open the load is not used up, so a later call can still show the advert.
    // Otherwise one load allows one showing.
    if (!mInterstitialLoaded || PageShowing()) return;
    const int i = Pick("interstitial", mInterstitialCursor);
    if (i < 0) return;
    mInterstitialLoaded = false;
    OpenPage(PageKind::Interstitial, i);
}

void HouseAds::LoadRewardedVideo(const std::string&) {
    FetchList();
    mRewardedLoaded = HasKind("video");
    if (mRewardedLoaded) {
        // The handlers are read when the report runs, not when it is queued.
        Report([this] {
            if (mRewardedEvents.mLoaded) mRewardedEvents.mLoaded();
        });
    } else {
        Report([this] {
            if (mRewardedEvents.mFailed) mRewardedEvents.mFailed("no advert to show");
        });
    }
}

void HouseAds::ShowRewardedVideo() {
    if (!mRewardedLoaded || PageShowing()) return;
    const int i = Pick("video", mVideoCursor);
    if (i < 0) return;
    mRewardedLoaded = false;
    // These must be set before OpenPage, which runs a first tick that already reads mSkippable.
    // With no completion callback, only the reward is reported on closing.
    mSkippable = false;
    mRewardOnEnd = true;
    mVideoDone = nullptr;
    OpenPage(PageKind::Video, i);
}

void HouseAds::InitializeVideo(const std::string&, bool) {
    FetchList();
    mVideoInitialized = true;
}

bool HouseAds::IsVideoReady(const std::string& placement) const {
    return mVideoInitialized && !PageShowing() && (placement == "video" || placement == "rewardedVideo") && HasKind("video");
}

void HouseAds::ShowVideo(const std::string& placement, std::function<void(ShowResult)> done) {
    // An unknown placement, an open page or a missing initialisation ends in a Failed report, so
    // the caller still gets an answer.
    const int i = IsVideoReady(placement) ? Pick("video", mVideoCursor) : -1;
    if (i < 0) {
        Report([done = std::move(done)] {
            if (done) done(ShowResult::Failed);
        });
        return;
    }
    // Only the "video" placement may be closed early; "rewardedVideo" offers the close button once
    // the full length has passed.
    mSkippable = placement == "video";
    mRewardOnEnd = false;
    mVideoDone = std::move(done);
    OpenPage(PageKind::Video, i);
}

void HouseAds::OpenPage(PageKind kind, int index) {
    mPageKind = kind;
    mPageIndex = index;
    if (!mPage) return;
    const Advert& a = mAdverts[static_cast<std::size_t>(index)];
    mPage->setProperty("title", QString::fromStdString(a.mTitle));
    mPage->setProperty("text", QString::fromStdString(a.mText));
    mPage->setProperty("picture", QString::fromStdString(PictureOf(a)));
    mPage->setProperty("tint", QColor(kTints[static_cast<std::size_t>(index) % std::size(kTints)]));
    mPage->setProperty("linkVisible", !a.mLink.empty() && IsWebUrl(a.mLink));
    mPage->setProperty("showProgress", kind == PageKind::Video);
    mPage->setProperty("progress", 0.0);
    mPage->setProperty("closeVisible", false);
    mPage->setVisible(true);
    mPageClock.start();
    mPageTimer.start();
    // An immediate tick fills in the countdown, which would otherwise show the previous page's
    // value until the timer first fires.
    OnPageTick();
}

void HouseAds::OnPageTick() {
    if (!PageShowing() || !mPage) {
        mPageTimer.stop();
        return;
    }
    const double t = static_cast<double>(mPageClock.elapsed()) / 1000.0;
    const bool video = mPageKind == PageKind::Video;
    // Interstitials, skippable videos and full-length videos each have their own waiting time
    // before the close button appears.
    const double closeAt = !video ? mTiming.mInterstitialCloseSeconds : mSkippable ? mTiming.mVideoSkipSeconds : mTiming.mVideoSeconds;
    if (video) mPage->setProperty("progress", std::min(1.0, t / std::max(0.001, mTiming.mVideoSeconds)));
    const bool closable = t >= closeAt;
    // Rounded up, so with a five-second wait the text reads "5" at 0.1 s and "1" at 4.2 s, then
    // turns empty when the button appears.
    mPage->setProperty("countdown", closable ? QString() : QString::number(static_cast<int>(std::ceil(closeAt - t))));
    mPage->setProperty("closeVisible", closable);
    // Nothing changes on the page any more: no more ticks.
    if (closable && (!video || t >= mTiming.mVideoSeconds)) mPageTimer.stop();
}

bool HouseAds::PageShowing() const { return mPageKind != PageKind::None; }

// Reads the button's state from the page itself, so a click and the back key obey the same waiting
// time.
bool HouseAds::CloseShown() const { return PageShowing() && mPage && mPage->property("closeVisible").toBool(); }

void HouseAds::Close() {
    if (!CloseShown()) return;
    // Taken before the page state is reset. For a 15-second video that can be skipped after 5,
    // closing at 8 s reports Skipped and at 16 s Finished.
    const bool ended = static_cast<double>(mPageClock.elapsed()) / 1000.0 >= mTiming.mVideoSeconds;
    const bool video = mPageKind == PageKind::Video;
    mPageKind = PageKind::None;
    mPageIndex = -1;
    mPageTimer.stop();
    mPage->setVisible(false);
    if (!video) return;
    if (auto done = std::move(mVideoDone)) {
        // A moved-from std::function has an unspecified state, so it is emptied explicitly.
        mVideoDone = nullptr;
        Report([done, ended] { done(ended ? ShowResult::Finished : ShowResult::Skipped); });
    }
    if (mRewardOnEnd && ended) {
        Report([this] {
            if (mRewardedEvents.mRewarded) mRewardedEvents.mRewarded(1);
        });
    }
}

void HouseAds::OnCloseClicked() { Close(); }

void HouseAds::OnLinkClicked() {
    if (mPageIndex < 0) return;
    const std::string& link = mAdverts[static_cast<std::size_t>(mPageIndex)].mLink;
    if (!link.empty()) mOs.OpenUrl(link);
}

bool HouseAds::OnBackKey() {
    if (!PageShowing()) return false;
    Close();
    // The key counts as handled even while the page refuses to close, so the caller does not also
    // act on it behind the advert.
    return true;
}

} // namespace platform::qt
