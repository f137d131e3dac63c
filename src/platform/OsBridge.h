#pragma once
// What the game asks of the operating system beyond its own window: the share sheet, starting
// another installed app, and opening a web page in the system browser.
#include <string>

namespace platform {

class OsBridge {
public:
    virtual ~OsBridge() = default;
    // Hands a text to the system's share sheet (the subject for mail-like targets, the title of
    // the chooser).
    virtual void Share(const std::string& text, const std::string& subject, const std::string& chooserTitle) = 0;
    // Starts the installed app of that package name; false when it is not installed or the id is
    // no package name (platform::IsPackageName).
    virtual bool LaunchApp(const std::string& packageId) = 0;
    // Opens a page in the system browser; false when the address is not http(s)
    // (platform::IsWebUrl) or nothing took it.
    virtual bool OpenUrl(const std::string& url) = 0;
};

} // namespace platform
