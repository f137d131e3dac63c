#pragma once
// Scripted HTTP for tests and the simulator: each URL answers as told (a text, a picture, an
// error, or never), after a delay of virtual time when a frame loop is given, otherwise at
// Flush(). Unscripted URLs fail with "HTTP 404". Every request is recorded. Like the real
// thing it refuses addresses that are not http(s) and bodies larger than the request allows.
#include "platform/FrameLoop.h"
#include "platform/Http.h"

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace platform::sim {

class FakeHttp : public Http {
public:
    explicit FakeHttp(FrameLoop* loop = nullptr, double delaySeconds = 0.1);
    ~FakeHttp() override;
    FakeHttp(const FakeHttp&) = delete;
    FakeHttp& operator=(const FakeHttp&) = delete;

    // Scripts (the last one for a URL wins).
    void ReplyText(const std::string& url, std::string body, int status = 200);
    void ReplyPicture(const std::string& url, std::string picture, int width, int height, std::size_t bytes = 1000);
    void ReplyError(const std::string& url, std::string error, int status = 0);
    void ReplyNever(const std::string& url);
    void SetReachable(bool reachable) { mReachable = reachable; }
    void SetDelay(double seconds) { mDelay = seconds; }

    bool IsReachable() const override { return mReachable; }
    HttpRequestId GetText(const HttpRequest& request, std::function<void(const HttpText&)> done) override;
    HttpRequestId GetPicture(const HttpRequest& request, std::function<void(const HttpPicture&)> done) override;
    void Cancel(HttpRequestId id) override;

    // Without a frame loop: delivers every answer asked for so far.
    void Flush();
    // Requests asked for and not yet answered or cancelled (those that never answer included).
    std::size_t Pending() const { return mPending.size(); }
    const std::vector<HttpRequest>& Requests() const { return mRequests; }
    int RequestsFor(const std::string& url) const;

private:
    enum class Kind { Text, Picture, Error, Never };
    struct Script {
        Kind mKind = Kind::Error;
        int mStatus = 404;
        std::string mBody; // text, or the picture name
        std::string mError = "HTTP 404";
        int mWidth = 0, mHeight = 0;
        std::size_t mBytes = 0;
    };
    const Script& ScriptFor(const std::string& url) const;
    HttpRequestId Schedule(std::function<void()> deliver, bool never);

    FrameLoop* mLoop;
    double mDelay;
    bool mReachable = true;
    std::map<std::string, Script> mScripts;
    Script mUnscripted;
    std::vector<HttpRequest> mRequests;
    HttpRequestId mNextId = 1;
    std::set<HttpRequestId> mPending;
    std::vector<std::pair<HttpRequestId, std::function<void()>>> mQueued; // without a loop
};

} // namespace platform::sim
