/*
 * Writes each advert call to a log and plays its outcome later, through the frame loop or a queue
 * emptied by Flush. Scripted results are read when the outcome is played, so a test can still
 * change them after the call. Loading sets a loaded flag and showing uses it up, so each show
 * needs a load of its own.
 */
#include "platform/sim/RecordingAds.h"

#include <algorithm>

namespace platform::sim {

RecordingAds::RecordingAds(FrameLoop* loop, double delaySeconds) : mLoop(loop), mDelay(delaySeconds) {}

RecordingAds::~RecordingAds() {
    // Waiting outcomes hold this object's pointer, so they are stopped before it goes.
    if (mLoop) mLoop->StopAll(this);
}

void RecordingAds::Later(std::function<void()> fn) {
    if (mLoop) {
        mLoop->Invoke(this, "AdEvent", mDelay, std::move(fn));
    } else {
        mQueued.push_back(std::move(fn));
    }
}

void RecordingAds::CancelReports() {
    mCalls.push_back("CancelReports");
    // This also drops loads under way: an interstitial whose load is cancelled here does not
    // become loaded. Flags already set and the counters stay.
    if (mLoop) mLoop->StopAll(this);
    mQueued.clear();
    mRewardedEvents = {};
}

void RecordingAds::Flush() {
    // Callbacks may ask for more adverts; those go into the emptied queue and wait for the next
    // Flush.
    auto queued = std::move(mQueued);
    mQueued.clear();
    for (auto& fn : queued) fn();
}

int RecordingAds::Count(const std::string& call) const {
    // Entries are compared whole, so "LoadBanner" does not count "LoadBanner unit".
    return static_cast<int>(std::count(mCalls.begin(), mCalls.end(), call));
}

void RecordingAds::LoadBanner(const std::string& unit, std::function<void()> loaded, std::function<void(const std::string&)> failed) {
    mCalls.push_back("LoadBanner " + unit);
    Later([this, loaded = std::move(loaded), failed = std::move(failed)] {
        if (mBannerError.empty()) {
            if (loaded) loaded();
        } else if (failed) {
            failed(mBannerError);
        }
    });
}

void RecordingAds::ShowBanner() {
    mCalls.push_back("ShowBanner");
    mBannerShown = true;
}

void RecordingAds::HideBanner() {
    mCalls.push_back("HideBanner");
    mBannerShown = false;
}

void RecordingAds::LoadInterstitial(const std::string& unit) {
    mCalls.push_back("LoadInterstitial " + unit);
    Later([this] {
        if (mInterstitialFills) mInterstitialLoaded = true;
    });
}

void RecordingAds::ShowInterstitial() {
    mCalls.push_back("ShowInterstitial");
    // The call is logged even with nothing loaded, but mInterstitialsShown grows only for a real
    // show.
    if (!mInterstitialLoaded) return;
    mInterstitialLoaded = false;
    ++mInterstitialsShown;
}

void RecordingAds::SetRewardedVideoEvents(RewardedEvents events) {
    mCalls.push_back("SetRewardedVideoEvents");
    ++mRewardedEventSets;
    mRewardedEvents = std::move(events);
}

void RecordingAds::LoadRewardedVideo(const std::string& unit) {
    mCalls.push_back("LoadRewardedVideo " + unit);
    // The handlers are looked up when the load finishes, so ones set after the request still hear
    // of it.
    Later([this] {
        if (mRewardedFills) {
            mRewardedLoaded = true;
            if (mRewardedEvents.mLoaded) mRewardedEvents.mLoaded();
        } else if (mRewardedEvents.mFailed) {
            mRewardedEvents.mFailed(mRewardedError);
        }
    });
}

void RecordingAds::ShowRewardedVideo() {
    mCalls.push_back("ShowRewardedVideo");
    if (!mRewardedLoaded) return;
    // The advert is spent at once, while the reward comes later through Later.
    mRewardedLoaded = false;
    Later([this] {
        if (mRewardedEvents.mRewarded) mRewardedEvents.mRewarded(mRewardAmount);
    });
}

void RecordingAds::InitializeVideo(const std::string& gameId, bool testMode) {
    mCalls.push_back("InitializeVideo " + gameId + (testMode ? " test" : ""));
}

bool RecordingAds::IsVideoReady(const std::string& placement) const {
    auto it = mVideoReady.find(placement);
    // A lookup with find keeps the query from adding the placement to the map.
    return it != mVideoReady.end() && it->second;
}

void RecordingAds::ShowVideo(const std::string& placement, std::function<void(ShowResult)> done) {
    mCalls.push_back("ShowVideo " + placement);
    // Readiness is not checked here: the video counts as shown and reports mVideoResult whatever
    // IsVideoReady says.
    ++mVideosShown;
    Later([this, done = std::move(done)] {
        if (done) done(mVideoResult);
    });
}

} // namespace platform::sim
