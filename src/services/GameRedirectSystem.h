#pragma once
// The remote redirect: a small document fetched once per run can mark this game as suspended and
// send players to another app (started when it is installed, else its store page), with or
// without letting them dismiss the message. Lives for the whole run, so its flags survive the
// scene rebuild after a match.
#include "platform/FrameLoop.h"
#include "platform/Http.h"
#include "platform/OsBridge.h"
#include "platform/ui/Elements.h"
#include "services/ServiceSettings.h"

#include <string>

class Debugger;

class GameRedirectSystem : public platform::Behaviour {
public:
    GameRedirectSystem(platform::FrameLoop& loop, platform::ui::Toolkit& kit, platform::Http& http, platform::OsBridge& os,
                       const Debugger& debugger, const ServiceSettings& settings);
    ~GameRedirectSystem() override;

    // The set-up hook, run with every scene build; the check itself runs once per run.
    void SetUp();
    // Fetches the document when the network is reachable and it has not been fetched yet.
    void DownloadJSON();
    void ProcessJson(const std::string& jsonText);
    bool TryLaunchApplication(const std::string& appBundleID);
    // The dialog's buttons.
    void DownloadNow();
    void DownloadLater();
    // The back key while the dialog shows: closes a dismissable dialog, swallows the key otherwise.
    void HandleBack();

    // From the document.
    std::string mTargetPlayStoreId;
    bool mForceUpdate = false;
    bool mSuspended = false;
    std::string mDialogMessage;

    // For the run.
    bool mShowingRedirectDilaog = false;
    bool mDownloadedConfig = false;
    bool mOnGameLaunched = false;

private:
    void OnDownloaded(const platform::HttpText& response);
    void ShowDialog();

    platform::Http& mHttp;
    platform::OsBridge& mOs;
    const Debugger& mDebugger;
    const ServiceSettings& mSettings;
    platform::HttpRequestId mRequest = 0;
    platform::ui::Object mDialog, mLoading;
    platform::ui::Label mMessageLabel;
    platform::ui::Button mDownloadButton, mLaterButton;
};
