#pragma once
// HTTP downloads by GET: a text or a picture, each with a time-out, a size cap and a readable
// error, and whether the network is reachable at all. Results reach the caller later, on the
// game's thread, never from inside the call that asked; every request delivers exactly once
// unless it was cancelled first.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

struct HttpRequest {
    std::string mUrl;              // http:// or https:// only; anything else fails at once
    double mTimeoutSeconds = 10;   // the whole transfer, from the request to the last byte
    std::size_t mMaxBytes = 64 * 1024; // a longer body fails ("larger than N bytes"), nothing of it is kept
};

struct HttpText {
    bool mOk = false;
    int mStatus = 0;     // the HTTP status; 0 when no answer came
    std::string mText;   // the body, when ok
    std::string mError;  // why not, when not ok: "timed out after 10 s", "HTTP 404", "larger than 65536 bytes", ...
};

struct HttpPicture {
    bool mOk = false;
    int mStatus = 0;
    std::string mPicture; // when ok: a picture name for ui::Image::SetPicture
    int mWidth = 0;
    int mHeight = 0;
    std::string mError;
};

using HttpRequestId = std::uint64_t;

class Http {
public:
    virtual ~Http() = default;
    // Whether the platform reports a network that can reach anything (not a promise that a
    // given server answers).
    virtual bool IsReachable() const = 0;
    virtual HttpRequestId GetText(const HttpRequest& request, std::function<void(const HttpText&)> done) = 0;
    // The body must be a picture the platform can decode (PNG or JPEG); it is kept under the
    // returned name for as long as the program runs.
    virtual HttpRequestId GetPicture(const HttpRequest& request, std::function<void(const HttpPicture&)> done) = 0;
    // The request's callback will not run; nothing happens for a request that has delivered.
    virtual void Cancel(HttpRequestId id) = 0;
};

} // namespace platform
