#pragma once
// The local person's profile for the whole run of the program: the match scene is rebuilt when a
// match is left, and the title page takes the profile back from here rather than from the disk.
#include <string>

class Debugger;

class LocalPlayerProfile {
public:
    explicit LocalPlayerProfile(const Debugger& debugger) : mDebugger(debugger) {}

    void SetLocalPlayerProfile(const std::string& name, const std::string& loginMode, const std::string& profileId,
                               const std::string& photo);

    bool IsProfileLoaded() const { return mIsProfileLoaded; }
    const std::string& Name() const { return mName; }
    const std::string& LoginMode() const { return mLoginMode; }
    const std::string& ProfileID() const { return mProfileID; }
    const std::string& Photo() const { return mPhoto; } // a picture name; empty when none came

private:
    const Debugger& mDebugger;
    bool mIsProfileLoaded = false;
    std::string mName, mLoginMode, mProfileID, mPhoto;
};
