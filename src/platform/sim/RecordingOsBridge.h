#pragma once
// Records what the game asked of the operating system; "installed" apps are a set the test fills.
// It refuses what the real bridges refuse (addresses that are not http(s), ids that are no
// package names), so a test sees what would have reached the system.
#include "platform/OsBridge.h"

#include <set>
#include <string>
#include <vector>

namespace platform::sim {

class RecordingOsBridge : public OsBridge {
public:
    struct Shared {
        std::string mText, mSubject, mChooserTitle;
    };

    void Share(const std::string& text, const std::string& subject, const std::string& chooserTitle) override;
    bool LaunchApp(const std::string& packageId) override;
    bool OpenUrl(const std::string& url) override;

    std::set<std::string> mInstalled;
    std::vector<std::string> mLaunched;  // apps started
    std::vector<std::string> mOpened;    // pages opened
    std::vector<std::string> mRefused;   // addresses and ids that never reached the system
    std::vector<Shared> mShared;
};

} // namespace platform::sim
