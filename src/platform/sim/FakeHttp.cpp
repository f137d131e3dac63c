/*
 * Answers HTTP requests from scripts stored per URL, without a network. A request is recorded, its
 * result is worked out at once from the script and the reachable flag, and Schedule delivers it
 * later: through the frame loop after the delay, or, without a loop, at the next Flush. Pending
 * ids tie this together, since a reply is delivered only while its id is still in the set.
 * Changing a script therefore affects later requests, not those already waiting.
 */
#include "platform/sim/FakeHttp.h"

#include "platform/WebAddress.h"

#include <algorithm>

namespace platform::sim {

FakeHttp::FakeHttp(FrameLoop* loop, double delaySeconds) : mLoop(loop), mDelay(delaySeconds) {}

// Replies given to the loop capture this object and are registered under it, so they are stopped
// before it goes. The loop must still exist here.
FakeHttp::~FakeHttp() {
    if (mLoop) mLoop->StopAll(this);
}

// A status outside 200 to 299 stores an error such as "HTTP 404", which makes both getters fail
// for this URL.
void FakeHttp::ReplyText(const std::string& url, std::string body, int status) {
    Script s;
    s.mKind = Kind::Text;
    s.mStatus = status;
    // Must be read before the body is moved away on the next line.
    s.mBytes = body.size();
    s.mBody = std::move(body);
    s.mError = status >= 200 && status < 300 ? "" : "HTTP " + std::to_string(status);
    mScripts[url] = std::move(s);
}

// The size is given separately from the picture string, and it is this number that GetPicture
// compares with the request's limit.
void FakeHttp::ReplyPicture(const std::string& url, std::string picture, int width, int height, std::size_t bytes) {
    Script s;
    s.mKind = Kind::Picture;
    s.mStatus = 200;
    s.mBody = std::move(picture);
    s.mWidth = width;
    s.mHeight = height;
    s.mBytes = bytes;
    s.mError.clear();
    mScripts[url] = std::move(s);
}

void FakeHttp::ReplyError(const std::string& url, std::string error, int status) {
    Script s;
    s.mKind = Kind::Error;
    s.mStatus = status;
    s.mError = std::move(error);
    mScripts[url] = std::move(s);
}

void FakeHttp::ReplyNever(const std::string& url) {
    Script s;
    s.mKind = Kind::Never;
    mScripts[url] = std::move(s);
}

// The reference points into the script table or to the shared fallback, so it is for immediate
// use.
const FakeHttp::Script& FakeHttp::ScriptFor(const std::string& url) const {
    auto it = mScripts.find(url);
    return it == mScripts.end() ? mUnscripted : it->second;
}

// Counts refused, cancelled and unanswered requests too, as both getters record before checking
// anything.
int FakeHttp::RequestsFor(const std::string& url) const {
    return static_cast<int>(std::count_if(mRequests.begin(), mRequests.end(), [&](const HttpRequest& r) { return r.mUrl == url; }));
}

// A never-answered request still gets an id, which stays pending until cancelled.
HttpRequestId FakeHttp::Schedule(std::function<void()> deliver, bool never) {
    HttpRequestId id = mNextId++;
    mPending.insert(id);
    if (never) return id;
    auto once = [this, id, deliver = std::move(deliver)] {
        // Erasing before delivery means the callback runs at most once and already finds its own
        // id gone.
        if (mPending.erase(id) == 0) return; // cancelled
        deliver();
    };
    if (mLoop) {
        mLoop->Invoke(this, "HttpReply", mDelay, std::move(once));
    } else {
        mQueued.emplace_back(id, std::move(once));
    }
    return id;
}

HttpRequestId FakeHttp::GetText(const HttpRequest& request, std::function<void(const HttpText&)> done) {
    mRequests.push_back(request);
    HttpText r;
    const Script& s = ScriptFor(request.mUrl);
    if (!IsWebUrl(request.mUrl)) {
        r.mError = "not an http(s) address: " + request.mUrl;
    } else if (!mReachable) {
        r.mError = "the network is not reachable";
    } else if (s.mKind == Kind::Text && s.mError.empty()) {
        r.mStatus = s.mStatus;
        // A body of exactly mMaxBytes is accepted; one byte more fails, with the scripted status
        // kept.
        if (s.mBody.size() > request.mMaxBytes) {
            r.mError = "larger than " + std::to_string(request.mMaxBytes) + " bytes";
        } else {
            r.mOk = true;
            r.mText = s.mBody;
        }
    } else {
        r.mStatus = s.mStatus;
        r.mError = s.mKind == Kind::Picture ? "not a text" : s.mError;
    }
    // A bad address or unreachable network is still reported for a URL scripted to stay silent.
    const bool never = mReachable && IsWebUrl(request.mUrl) && s.mKind == Kind::Never;
    return Schedule([done = std::move(done), r] { done(r); }, never);
}

HttpRequestId FakeHttp::GetPicture(const HttpRequest& request, std::function<void(const HttpPicture&)> done) {
    mRequests.push_back(request);
    HttpPicture r;
    const Script& s = ScriptFor(request.mUrl);
    if (!IsWebUrl(request.mUrl)) {
        r.mError = "not an http(s) address: " + request.mUrl;
    } else if (!mReachable) {
        r.mError = "the network is not reachable";
    } else if (s.mKind == Kind::Picture) {
        r.mStatus = s.mStatus;
        if (s.mBytes > request.mMaxBytes) {
            r.mError = "larger than " + std::to_string(request.mMaxBytes) + " bytes";
        } else {
            r.mOk = true;
            r.mPicture = s.mBody;
            r.mWidth = s.mWidth;
            r.mHeight = s.mHeight;
        }
    } else {
        r.mStatus = s.mStatus;
        // A successful text becomes "not a picture"; a failed one keeps its own error, such as
        // "HTTP 404".
        r.mError = s.mKind == Kind::Text && s.mError.empty() ? "not a picture" : s.mError;
    }
    const bool never = mReachable && IsWebUrl(request.mUrl) && s.mKind == Kind::Never;
    return Schedule([done = std::move(done), r] { done(r); }, never);
}

// Only the id goes; the stored reply stays where it is and does nothing when run.
void FakeHttp::Cancel(HttpRequestId id) { mPending.erase(id); }

void FakeHttp::Flush() {
    // Answers may ask again; those wait for the next Flush.
    auto queued = std::move(mQueued);
    // A moved-from container has no guaranteed content, so it is emptied before callbacks add to
    // it.
    mQueued.clear();
    for (auto& [id, fn] : queued) fn();
}

} // namespace platform::sim
