#pragma once
// A match scene on the in-memory platform whose network, operating system, remote settings and
// adverts are the recording fakes, with every log line kept.
#include "MatchFixture.h"

#include "platform/sim/FakeHttp.h"
#include "platform/sim/MemoryRemoteSettings.h"
#include "platform/sim/RecordingAds.h"
#include "platform/sim/RecordingOsBridge.h"
#include "services/GameRedirectSystem.h"
#include "services/ServiceSettings.h"
#include "ui/ScreenFlow.h"

#include <algorithm>
#include <string>
#include <vector>

class ServicesFixture : public MatchFixture {
protected:
    ServicesFixture() : mHttp(&mLoop), mRemote(&mLoop), mAds(&mLoop) {
        mConfigure = [this](PlatformServices& s) {
            s.mHttp = &mHttp;
            s.mOsBridge = &mOs;
            s.mRemoteSettings = &mRemote;
            s.mAds = &mAds;
            s.mServiceSettings = mServiceSettings;
            s.mLogSink = [this](std::string_view line) { mLog.emplace_back(line); };
        };
    }
    // The application goes before the fakes it uses.
    ~ServicesFixture() override { mApp.reset(); }

    ScreenFlow& Flow() { return mApp->GetScene().Flow(); }
    GameRedirectSystem& RedirectSystem() { return mApp->GetRedirect(); }
    void Back() { Flow().BackButtonHandler(); }
    bool Shown(const char* path) { return mKit.IsActiveInHierarchy(mKit.Find(path)); }
    bool Logged(const std::string& part) const {
        return std::any_of(mLog.begin(), mLog.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    int CountLogged(const std::string& line) const { return static_cast<int>(std::count(mLog.begin(), mLog.end(), line)); }
    // From the title: a pass-and-play match, then leave it through the pause page.
    void PlayAndLeave() {
        StartPassAndPlay(2);
        ASSERT_TRUE(mKit.Click("BoardPage/Options/Menu"));
        ASSERT_TRUE(mKit.Click("Pause/LeaveButton"));
        ASSERT_TRUE(mKit.Click("LeaveConfirm/ConfirmButton"));
        Tick(0.2);
        ASSERT_TRUE(Shown("Title"));
    }

    ServiceSettings mServiceSettings;
    platform::sim::FakeHttp mHttp;
    platform::sim::RecordingOsBridge mOs;
    platform::sim::MemoryRemoteSettings mRemote;
    platform::sim::RecordingAds mAds;
    std::vector<std::string> mLog;
};
