/*
 * Answers the game's social calls with help from one configured HTTP endpoint. Init and LogIn send
 * no request and post their answers through Invoke; Init's answer also decides whether GraphGet
 * goes to the network or only reports an error. At most one graph request is pending, and a newer
 * one cancels it.
 */
#include "platform/net/HttpSocialNetwork.h"

#include "platform/net/BackendHttp.h"

namespace platform::net {

HttpSocialNetwork::HttpSocialNetwork(FrameLoop& loop, Http& http, std::string graphEndpoint, std::string appId,
                                     double timeoutSeconds)
    : Behaviour(loop),
      mHttp(http),
      mGraphEndpoint(std::move(graphEndpoint)),
      mAppId(std::move(appId)),
      mTimeoutSeconds(timeoutSeconds) {
    while (!mGraphEndpoint.empty() && mGraphEndpoint.back() == '/') mGraphEndpoint.pop_back();
}

HttpSocialNetwork::~HttpSocialNetwork() {
    if (mPending) mHttp.Cancel(mPending);
}

void HttpSocialNetwork::Init(std::function<void(bool)> onInit, std::function<void(bool)>) {
    Invoke("Init", 0, [this, onInit = std::move(onInit)] {
        mInitialized = IsConfigured();
        if (onInit) onInit(mInitialized);
    });
}

void HttpSocialNetwork::LogIn(const std::vector<std::string>&, std::function<void(bool)> done) {
    Invoke("LogIn", 0, [done = std::move(done)] {
        if (done) done(false);
    });
}

void HttpSocialNetwork::GraphGet(const std::string& query, std::function<void(const GraphAnswer&)> done) {
    if (!mInitialized) {
        Invoke("GraphGet", 0, [done = std::move(done)] {
            GraphAnswer a;
            a.mError = "the social network is not initialised";
            done(a);
        });
        return;
    }
    platform::HttpRequest request;
    request.mUrl = mGraphEndpoint + query + (query.find('?') == std::string::npos ? "?" : "&") + "app_id=" + BackendHttp::Escape(mAppId);
    request.mTimeoutSeconds = mTimeoutSeconds;
    if (mPending) mHttp.Cancel(mPending);
    mPending = mHttp.GetText(request, [this, alive = std::weak_ptr<int>(mAlive), done = std::move(done)](const HttpText& text) {
        if (alive.expired()) return;
        // Cleared before done runs, so that a query started from inside done does not cancel a
        // finished request.
        mPending = 0;
        GraphAnswer a;
        a.mOk = text.mOk;
        a.mRaw = text.mText;
        a.mError = text.mError;
        done(a);
    });
}

} // namespace platform::net
