#pragma once
// Social login: initialise the client when needed, log in, read the person's name and picture
// address from the graph, and hand back the first word of the name.
#include "platform/SocialNetwork.h"

#include <functional>
#include <memory>
#include <string>

class Debugger;

class SocialLogin {
public:
    using OnSocialLogin = std::function<void(bool isSuccess, const std::string& socialId, const std::string& name,
                                               const std::string& photoURL)>;

    // network null: this build offers no social login. setTimeScale: 0 while the client covers
    // the game, 1 when it is back.
    SocialLogin(platform::SocialNetwork* network, const Debugger& debugger, std::function<void(float)> setTimeScale);

    bool IsAvailable() const { return mNetwork != nullptr; }
    void InitSocialLogin(OnSocialLogin onLogin);
    void OnLogout();

    const std::string& ID() const { return mID; }
    const std::string& Name() const { return mName; }
    const std::string& PhotoURL() const { return mPhotoURL; }

private:
    void Login();
    void GetProfileInfo(const platform::GraphAnswer& answer);

    platform::SocialNetwork* mNetwork;
    const Debugger& mDebugger;
    std::function<void(float)> mSetTimeScale;
    std::string mID, mName, mPhotoURL;
    OnSocialLogin onSocialLoginEvent;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};
