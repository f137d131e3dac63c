/*
 * Keeps the values of the last settings document that arrived and parsed, and answers lookups from
 * them. Fetch queues callers behind a single request. OnResponse replaces the values only when the
 * whole document is accepted, then gives the queued callers the same outcome.
 */
#include "platform/HttpRemoteSettings.h"

namespace platform {

HttpRemoteSettings::HttpRemoteSettings(Http& http, std::string url, double timeoutSeconds, std::size_t maxBytes)
    : mHttp(http), mUrl(std::move(url)), mTimeoutSeconds(timeoutSeconds), mMaxBytes(maxBytes) {}

HttpRemoteSettings::~HttpRemoteSettings() {
    // The request's callback holds this, so it must not run after destruction. Callers still
    // waiting are dropped without a call.
    if (mRequest) mHttp.Cancel(mRequest);
}

void HttpRemoteSettings::Fetch(std::function<void(bool ok, const std::string& error)> done) {
    if (done) mWaiting.push_back(std::move(done));
    if (mRequest) return;
    mRequest = mHttp.GetText({mUrl, mTimeoutSeconds, mMaxBytes}, [this](const HttpText& r) { OnResponse(r); });
}

void HttpRemoteSettings::OnResponse(const HttpText& response) {
    mRequest = 0;
    bool ok = response.mOk;
    std::string error = response.mError;
    if (ok) {
        SettingsDocument doc = ParseSettingsDocument(response.mText);
        ok = doc.mOk;
        if (ok) {
            mValues = std::move(doc.mValues);
            mHasValues = true;
        } else {
            error = "settings document refused: " + doc.mError;
        }
    }
    // A callback may ask again; it starts a fetch of its own.
    auto waiting = std::move(mWaiting);
    // A moved-from vector has no promised content, so it is emptied before a callback can add to
    // it.
    mWaiting.clear();
    for (auto& fn : waiting) fn(ok, error);
}

std::string HttpRemoteSettings::GetString(const std::string& key, const std::string& fallback) const {
    auto it = mValues.find(key);
    return it == mValues.end() ? fallback : it->second;
}

} // namespace platform
