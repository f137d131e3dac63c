#pragma once
// The version label of the settings page.
#include "platform/ui/Elements.h"

#include <string>

class VersionHandler {
public:
    explicit VersionHandler(platform::ui::Toolkit& kit);
    // Writes the label; run when the scene is built, so it reads right whenever it shows.
    void OnShown() const;

    std::string mAndroidVersion = "1.0";
    std::string mIOSVersion = "1.0"; // kept for the other store's build; never shown here

private:
    platform::ui::Label mVersionLabel;
};
