/*
 * Keeps the latest profile in memory and marks it loaded; a new call replaces all four texts, and
 * empty ones are accepted as they are.
 */
#include "services/LocalPlayerProfile.h"

#include "services/Debugger.h"

void LocalPlayerProfile::SetLocalPlayerProfile(const std::string& name, const std::string& loginMode,
                                               const std::string& profileId, const std::string& photo) {
    mDebugger.LogPlain("SetLocalPlayerProfile: Name - " + name + "; LoginMode - " + loginMode);
    mIsProfileLoaded = true;
    mName = name;
    mLoginMode = loginMode;
    mProfileID = profileId;
    mPhoto = photo;
}
