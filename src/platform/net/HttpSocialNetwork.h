#pragma once
// A social network reached over plain HTTP: the graph endpoint and our application id there are
// settings. Initialised when both are set. The graph query is a GET on the endpoint naming our
// application. There is no sign-in dialog in this client, so a login reports failure and the
// graph then answers only what it serves without one.
#include "platform/FrameLoop.h"
#include "platform/Http.h"
#include "platform/SocialNetwork.h"

#include <memory>
#include <string>

namespace platform::net {

class HttpSocialNetwork : public SocialNetwork, private Behaviour {
public:
    HttpSocialNetwork(FrameLoop& loop, Http& http, std::string graphEndpoint, std::string appId, double timeoutSeconds = 10);
    ~HttpSocialNetwork() override;

    bool IsInitialized() const override { return mInitialized; }
    void Init(std::function<void(bool initialised)> onInit, std::function<void(bool isGameShown)> onHide) override;
    void ActivateApp() override {}
    void LogIn(const std::vector<std::string>& permissions, std::function<void(bool ok)> done) override;
    void GraphGet(const std::string& query, std::function<void(const GraphAnswer&)> done) override;
    void LogOut() override {}

    bool IsConfigured() const { return !mGraphEndpoint.empty() && !mAppId.empty(); }

private:
    Http& mHttp;
    std::string mGraphEndpoint;
    std::string mAppId;
    double mTimeoutSeconds;
    bool mInitialized = false;
    HttpRequestId mPending = 0;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

} // namespace platform::net
