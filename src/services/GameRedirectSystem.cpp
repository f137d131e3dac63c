/*
 * Carries a remote document from download to action: SetUp calls DownloadJSON, the answer or the
 * deadline ends in OnDownloaded, and ProcessJson checks the text and either starts another app or
 * shows the dialog. mRequest holds the running transfer, with 0 for none; it blocks a second fetch
 * and lets the deadline and the destructor cancel. The document's fields are stored only after the
 * checks pass, so a refused document leaves the earlier values alone.
 */
#include "services/GameRedirectSystem.h"

#include "platform/Json.h"
#include "platform/WebAddress.h"
#include "services/Debugger.h"

namespace {

const char* BoolText(bool b) { return b ? "True" : "False"; }

} // namespace

GameRedirectSystem::GameRedirectSystem(platform::FrameLoop& loop, platform::ui::Toolkit& kit, platform::Http& http,
                                       platform::OsBridge& os, const Debugger& debugger, const ServiceSettings& settings)
    : Behaviour(loop), mHttp(http), mOs(os), mDebugger(debugger), mSettings(settings) {
    using platform::ui::Object;
    mDialog = Object::Find(kit, "RedirectDialog");
    mLoading = Object::Find(kit, "RedirectLoading");
    mMessageLabel = Object::Find(kit, "RedirectDialog/MessageLabel");
    mDownloadButton = Object::Find(kit, "RedirectDialog/DownloadButton");
    mLaterButton = Object::Find(kit, "RedirectDialog/LaterButton");
    mDownloadButton.OnClick([this] { DownloadNow(); });
    mLaterButton.OnClick([this] { DownloadLater(); });
}

GameRedirectSystem::~GameRedirectSystem() {
    // The answer's callback captures this, so a transfer still running must not outlive the
    // object.
    if (mRequest) mHttp.Cancel(mRequest);
}

void GameRedirectSystem::SetUp() {
    if (mOnGameLaunched) return;
    // Set before the fetch, so SetUp does not try again even if the network was unreachable; a
    // direct call to DownloadJSON still can.
    mOnGameLaunched = true;
    mLoading.SetActive(false);
    mDialog.SetActive(false);
    DownloadJSON();
}

void GameRedirectSystem::DownloadJSON() {
    if (!mHttp.IsReachable() || mDownloadedConfig || mRequest) return;
    mLoading.SetActive(true);
    // With a timeout of 10 the deadline below is set at 12, which gives the transfer's own limit
    // room to report first.
    const double timeout = mSettings.mTimeoutSeconds;
    mRequest = mHttp.GetText({mSettings.RedirectUrl(), timeout, mSettings.mMaxDocumentBytes},
                             [this](const platform::HttpText& r) { OnDownloaded(r); });
    // Our own deadline too: a transfer that never ends must not leave the indicator up for good.
    Invoke("DownloadDeadline", timeout + 2, [this, timeout] {
        if (!mRequest) return;
        mHttp.Cancel(mRequest);
        platform::HttpText late;
        late.mError = "no answer within " + std::to_string(static_cast<int>(timeout)) + " s";
        OnDownloaded(late);
    });
}

void GameRedirectSystem::OnDownloaded(const platform::HttpText& response) {
    // Cleared before anything else, so neither the deadline nor the destructor cancels a finished
    // transfer.
    mRequest = 0;
    Loop().CancelInvoke(this, "DownloadDeadline");
    mLoading.SetActive(false);
    if (!response.mOk) {
        // Not retried in this run.
        mDebugger.LogPlain("www error " + response.mError);
        mDialog.SetActive(false);
        return;
    }
    // Set before the text is checked: a document that ProcessJson refuses still counts as fetched
    // and is not requested again.
    mDownloadedConfig = true;
    ProcessJson(response.mText);
}

void GameRedirectSystem::ProcessJson(const std::string& jsonText) {
    // Returns nothing, so "return refuse(...)" logs the reason and leaves in one statement.
    auto refuse = [this](const std::string& why) { mDebugger.LogPlain("redirect document refused: " + why); };
    mDebugger.LogPlain(jsonText);
    platform::json::ParseResult parsed = platform::json::Parse(jsonText);
    if (!parsed.Ok()) return refuse("not JSON: " + parsed.mError.mMessage);
    const platform::json::Value& doc = *parsed.mValue;
    if (!doc.IsObject()) return refuse("not a JSON object");
    // Absent keys read as empty and false; a key of the wrong type spoils the whole document.
    std::string wrongKey;
    auto text = [&](const char* key) {
        const platform::json::Value* v = doc.Find(key);
        // Only the first mismatch is kept; reading goes on, and wrongKey is tested once after all
        // four keys.
        if (v && !v->IsString() && wrongKey.empty()) wrongKey = std::string("\"") + key + "\" is not a string";
        return v ? v->AsString() : std::string();
    };
    auto flag = [&](const char* key) {
        const platform::json::Value* v = doc.Find(key);
        if (v && !v->IsBool() && wrongKey.empty()) wrongKey = std::string("\"") + key + "\" is not a boolean";
        return v && v->AsBool();
    };
    const std::string target = text("targetplaystoreid");
    const bool suspended = flag("suspended");
    const bool forceUpdate = flag("forceupdate");
    const std::string message = text("message");
    if (!wrongKey.empty()) return refuse(wrongKey);
    // The name is later launched or appended unchanged to a store link, so it must be well formed.
    // An empty one passes, and the last condition below then keeps it from redirecting.
    if (!target.empty() && !platform::IsPackageName(target)) return refuse("\"targetplaystoreid\" is not a package name");

    mTargetPlayStoreId = target;
    mSuspended = suspended;
    mForceUpdate = forceUpdate;
    mDialogMessage = message;
    mDebugger.LogPlain("androidBundleID " + mTargetPlayStoreId);
    mDebugger.LogPlain(std::string("suspended ") + BoolText(mSuspended));
    mDebugger.LogPlain(std::string("forceupdate ") + BoolText(mForceUpdate));
    mDebugger.LogPlain("dialogMessage " + mDialogMessage);
    // The order matters, since the launch is the last test. Suspended with a target but no forced
    // update: TryLaunchApplication returns false and the dialog offers both buttons. With a forced
    // update the dialog appears only if the launch fails, and without the later button.
    if (mSuspended && !mTargetPlayStoreId.empty() && !TryLaunchApplication(mTargetPlayStoreId)) ShowDialog();
}

void GameRedirectSystem::ShowDialog() {
    // This flag changes together with the dialog's visibility, here and in both button handlers.
    mShowingRedirectDilaog = true;
    mMessageLabel.SetText(mDialogMessage);
    mLaterButton.SetActive(!mForceUpdate);
    mDialog.SetActive(true);
}

bool GameRedirectSystem::TryLaunchApplication(const std::string& appBundleID) {
    // Launching is tried only under a forced update; otherwise the player gets the choice.
    if (!mForceUpdate) return false;
    return mOs.LaunchApp(appBundleID);
}

void GameRedirectSystem::DownloadNow() {
    mDialog.SetActive(false);
    mShowingRedirectDilaog = false;
    const std::string link = mSettings.StoreLink(mTargetPlayStoreId, false);
    if (!mOs.OpenUrl(link)) mDebugger.LogPlain("store page not opened: " + link);
}

void GameRedirectSystem::DownloadLater() {
    mShowingRedirectDilaog = false;
    mDialog.SetActive(false);
}

void GameRedirectSystem::HandleBack() {
    if (!mForceUpdate) DownloadLater();
}
