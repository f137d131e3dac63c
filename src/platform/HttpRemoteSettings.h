#pragma once
// Remote settings read from a settings document over HTTP (tollaro-server's GET /v1/settings).
#include "platform/Http.h"
#include "platform/RemoteSettings.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {

class HttpRemoteSettings : public RemoteSettings {
public:
    HttpRemoteSettings(Http& http, std::string url, double timeoutSeconds = 10, std::size_t maxBytes = 64 * 1024);
    ~HttpRemoteSettings() override;
    HttpRemoteSettings(const HttpRemoteSettings&) = delete;
    HttpRemoteSettings& operator=(const HttpRemoteSettings&) = delete;

    // A fetch asked for while one runs waits for that one.
    void Fetch(std::function<void(bool ok, const std::string& error)> done) override;
    bool HasValues() const override { return mHasValues; }
    std::string GetString(const std::string& key, const std::string& fallback) const override;

private:
    void OnResponse(const HttpText& response);

    Http& mHttp;
    std::string mUrl;
    double mTimeoutSeconds;
    std::size_t mMaxBytes;
    HttpRequestId mRequest = 0;
    std::vector<std::function<void(bool, const std::string&)>> mWaiting;
    std::map<std::string, std::string> mValues;
    bool mHasValues = false;
};

} // namespace platform
