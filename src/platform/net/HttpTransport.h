#pragma once
// One HTTP exchange as BackendHttp needs it. The program that links the client supplies it
// (QtNetwork in the app, Asio in tests and tools). The answer comes through `done` exactly once,
// on the frame loop's thread and never from inside Send(); a transport that got no answer in
// mTimeoutSeconds gives up and says so.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform::net {

struct HttpRequest {
    std::string mMethod = "GET";
    std::string mUrl; // "http://host:port/v1/login"
    std::vector<std::pair<std::string, std::string>> mHeaders;
    std::string mBody;
    double mTimeoutSeconds = 10;
};

struct HttpResponse {
    int mStatus = 0;       // 0: no answer (see mError)
    std::string mBody;
    std::string mError;    // why there was no answer
    bool mTimedOut = false;
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual void Send(HttpRequest request, std::function<void(HttpResponse)> done) = 0;
};

} // namespace platform::net
