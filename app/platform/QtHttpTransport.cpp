#include "QtHttpTransport.h"

#include "platform/WebAddress.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace platform::qt {

QtHttpTransport::QtHttpTransport(Deliver deliver) : mDeliver(std::move(deliver)) {}

QtHttpTransport::~QtHttpTransport() {
    for (auto& reply : mReplies) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
        }
    }
}

void QtHttpTransport::Hand(const std::function<void()>& fn) const {
    if (mDeliver) {
        mDeliver(fn);
    } else {
        fn();
    }
}

void QtHttpTransport::Send(platform::net::HttpRequest request, std::function<void(platform::net::HttpResponse)> done) {
    const QUrl url(QString::fromStdString(request.mUrl), QUrl::StrictMode);
    if (!platform::IsWebUrl(request.mUrl) || !url.isValid()) {
        QTimer::singleShot(0, this, [this, text = request.mUrl, done = std::move(done)] {
            platform::net::HttpResponse r;
            r.mError = "not an http(s) address: " + text;
            Hand([&] { done(std::move(r)); });
        });
        return;
    }
    QNetworkRequest req(url);
    const int timeoutMs = static_cast<int>(std::max(1.0, std::ceil(request.mTimeoutSeconds * 1000)));
    req.setTransferTimeout(timeoutMs);
    for (const auto& [name, value] : request.mHeaders) req.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    if (!request.mBody.empty() && !req.hasRawHeader("Content-Type")) req.setRawHeader("Content-Type", "application/json");
    QNetworkReply* reply = mNet.sendCustomRequest(req, QByteArray::fromStdString(request.mMethod), QByteArray::fromStdString(request.mBody));
    mReplies.erase(std::remove_if(mReplies.begin(), mReplies.end(), [](const QPointer<QNetworkReply>& r) { return r.isNull(); }),
                   mReplies.end());
    mReplies.emplace_back(reply);
    auto tooLarge = std::make_shared<bool>(false);
    auto checkSize = [reply, tooLarge] {
        if (reply->bytesAvailable() > kMaxAnswerBytes && !*tooLarge) {
            *tooLarge = true;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::readyRead, this, checkSize);
    const double seconds = request.mTimeoutSeconds;
    connect(reply, &QNetworkReply::finished, this, [this, reply, tooLarge, seconds, done = std::move(done)] {
        reply->deleteLater();
        platform::net::HttpResponse r;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (*tooLarge) {
            r.mError = "an answer larger than " + std::to_string(kMaxAnswerBytes) + " bytes";
        } else if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError) {
            r.mTimedOut = true;
            r.mError = "timed out after " + std::to_string(static_cast<int>(std::ceil(seconds))) + " s";
        } else if (status.isValid()) {
            // An HTTP error still carries the service's JSON error.
            r.mStatus = status.toInt();
            r.mBody = reply->readAll().toStdString();
        } else {
            r.mError = reply->errorString().toStdString();
        }
        Hand([&] { done(std::move(r)); });
    });
}

} // namespace platform::qt
