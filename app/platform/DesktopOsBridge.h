#pragma once
// The operating system on a desktop: web pages open in the desktop's browser; there are no apps
// by package name (launching one reports it is not installed); a shared text goes to the
// clipboard, ready to paste.
#include "platform/OsBridge.h"

namespace platform::qt {

class DesktopOsBridge : public platform::OsBridge {
public:
    void Share(const std::string& text, const std::string& subject, const std::string& chooserTitle) override;
    bool LaunchApp(const std::string& packageId) override;
    bool OpenUrl(const std::string& url) override;
};

} // namespace platform::qt
