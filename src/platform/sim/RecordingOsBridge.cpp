/*
 * Sorts each request to the operating system into a list by its outcome, so that a test can read
 * what was shared, launched, opened or refused.
 */
#include "platform/sim/RecordingOsBridge.h"

#include "platform/WebAddress.h"

namespace platform::sim {

void RecordingOsBridge::Share(const std::string& text, const std::string& subject, const std::string& chooserTitle) {
    mShared.push_back({text, subject, chooserTitle});
}

bool RecordingOsBridge::LaunchApp(const std::string& packageId) {
    if (!IsPackageName(packageId)) {
        mRefused.push_back(packageId);
        return false;
    }
    // A valid id that is not installed fails without being listed as refused.
    if (!mInstalled.count(packageId)) return false;
    mLaunched.push_back(packageId);
    return true;
}

bool RecordingOsBridge::OpenUrl(const std::string& url) {
    if (!IsWebUrl(url)) {
        mRefused.push_back(url);
        return false;
    }
    mOpened.push_back(url);
    return true;
}

} // namespace platform::sim
