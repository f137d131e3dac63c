/*
 * Passes the core's HTTP requests to a QtHttpRunner and turns each outcome into the response that
 * `done` gets. Send returns at once; `done` is called later, when the runner hands the outcome
 * over.
 */
#include "QtHttpTransport.h"

#include <algorithm>

namespace platform::qt {

QtHttpTransport::QtHttpTransport(Deliver deliver) : mRunner(std::move(deliver)) {}

void QtHttpTransport::Send(platform::net::HttpRequest request, std::function<void(platform::net::HttpResponse)> done) {
    QtHttpRunner::Request r;
    r.mMethod = QByteArray::fromStdString(request.mMethod);
    r.mUrl = std::move(request.mUrl);
    r.mHeaders = std::move(request.mHeaders);
    const bool typed = std::any_of(r.mHeaders.begin(), r.mHeaders.end(), [](const auto& h) {
        return QByteArray::fromStdString(h.first).compare("Content-Type", Qt::CaseInsensitive) == 0;
    });
    // A body with no Content-Type goes out as JSON; a type the caller gave wins, however its name
    // is cased.
    if (!request.mBody.empty() && !typed) r.mHeaders.emplace_back("Content-Type", "application/json");
    r.mBody = QByteArray::fromStdString(request.mBody);
    r.mTimeoutSeconds = request.mTimeoutSeconds;
    r.mMaxBytes = kMaxAnswerBytes;
    mRunner.Start(r, [done = std::move(done)](QtHttpRunner::Outcome o) {
        platform::net::HttpResponse response;
        if (o.mTooLarge) {
            // The runner's words continue this one: "an answer larger than 1048576 bytes".
            response.mError = "an answer " + o.mError;
        } else if (o.mTimedOut) {
            response.mTimedOut = true;
            response.mError = std::move(o.mError);
        } else if (o.mStatus != 0) {
            // An HTTP error still carries the service's JSON error.
            response.mStatus = o.mStatus;
            response.mBody = o.mBody.toStdString();
        } else {
            // No status line came, so only the network's error is left to tell.
            response.mError = std::move(o.mError);
        }
        done(std::move(response));
    });
}

} // namespace platform::qt
