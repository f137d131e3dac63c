#include "QtHttp.h"

#include "ArtProvider.h"
#include "platform/WebAddress.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <cmath>
#include <memory>

namespace platform::qt {

QtHttp::QtHttp(ArtProvider* art, Deliver deliver) : mArt(art), mDeliver(std::move(deliver)) {
    // Without a backend (or where it cannot tell) the network counts as reachable.
    QNetworkInformation::loadDefaultBackend();
}

QtHttp::~QtHttp() {
    for (auto& [id, reply] : mReplies) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
        }
    }
}

bool QtHttp::IsReachable() const {
    const QNetworkInformation* info = QNetworkInformation::instance();
    return !info || info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

void QtHttp::Hand(const std::function<void()>& fn) const {
    if (mDeliver) {
        mDeliver(fn);
    } else {
        fn();
    }
}

HttpRequestId QtHttp::Start(const HttpRequest& request, std::function<void(Outcome)> finish) {
    const HttpRequestId id = mNextId++;
    if (!IsWebUrl(request.mUrl)) {
        // Answered later, as every other request is.
        mReplies[id] = nullptr;
        QTimer::singleShot(0, this, [this, id, url = request.mUrl, finish = std::move(finish)] {
            if (mReplies.erase(id) == 0) return;
            Outcome o;
            o.mError = "not an http(s) address: " + url;
            Hand([&] { finish(std::move(o)); });
        });
        return id;
    }
    QNetworkRequest req(QUrl(QString::fromStdString(request.mUrl), QUrl::StrictMode));
    const int timeoutMs = static_cast<int>(std::max(1.0, std::ceil(request.mTimeoutSeconds * 1000)));
    req.setTransferTimeout(timeoutMs);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setMaximumRedirectsAllowed(5);
    QNetworkReply* reply = mNet.get(req);
    mReplies[id] = reply;
    const qint64 maxBytes = static_cast<qint64>(request.mMaxBytes);
    auto tooLarge = std::make_shared<bool>(false);
    auto checkSize = [reply, maxBytes, tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const bool over = (length.isValid() && length.toLongLong() > maxBytes) || reply->bytesAvailable() > maxBytes;
        if (over && !*tooLarge) {
            *tooLarge = true;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, checkSize);
    connect(reply, &QNetworkReply::readyRead, this, checkSize);
    const double seconds = request.mTimeoutSeconds;
    connect(reply, &QNetworkReply::finished, this, [this, id, reply, maxBytes, tooLarge, seconds, finish = std::move(finish)] {
        reply->deleteLater();
        if (mReplies.erase(id) == 0) return; // cancelled
        Outcome o;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        o.mStatus = status.isValid() ? status.toInt() : 0;
        if (*tooLarge) {
            o.mError = "larger than " + std::to_string(maxBytes) + " bytes";
        } else if (o.mStatus >= 400) {
            o.mError = "HTTP " + std::to_string(o.mStatus);
        } else if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError) {
            o.mError = "timed out after " + std::to_string(static_cast<int>(std::ceil(seconds))) + " s";
        } else if (reply->error() != QNetworkReply::NoError) {
            o.mError = reply->errorString().toStdString();
        } else {
            o.mBody = reply->readAll();
            if (o.mBody.size() > maxBytes) {
                o.mBody.clear();
                o.mError = "larger than " + std::to_string(maxBytes) + " bytes";
            } else {
                o.mOk = true;
            }
        }
        Hand([&] { finish(std::move(o)); });
    });
    return id;
}

HttpRequestId QtHttp::GetText(const HttpRequest& request, std::function<void(const HttpText&)> done) {
    return Start(request, [done = std::move(done)](Outcome o) {
        HttpText t;
        t.mOk = o.mOk;
        t.mStatus = o.mStatus;
        t.mError = std::move(o.mError);
        if (o.mOk) t.mText = o.mBody.toStdString();
        done(t);
    });
}

HttpRequestId QtHttp::GetPicture(const HttpRequest& request, std::function<void(const HttpPicture&)> done) {
    return Start(request, [this, done = std::move(done)](Outcome o) {
        HttpPicture p;
        p.mStatus = o.mStatus;
        p.mError = std::move(o.mError);
        if (o.mOk) {
            QBuffer buffer(&o.mBody);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            const QByteArray format = reader.format();
            const QSize size = reader.size();
            if (format != "png" && format != "jpeg" && format != "jpg") {
                p.mError = "not a PNG or JPEG picture";
            } else if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) {
                p.mError = "a picture larger than " + std::to_string(kMaxPictureSide) + " pixels a side";
            } else if (QImage image = reader.read(); image.isNull()) {
                p.mError = "the picture does not decode: " + reader.errorString().toStdString();
            } else if (!mArt) {
                p.mError = "no place to keep pictures";
            } else {
                const QString name = QStringLiteral("remote/%1").arg(++mPictures);
                p.mWidth = image.width();
                p.mHeight = image.height();
                mArt->AddPicture(name, std::move(image));
                p.mPicture = name.toStdString();
                p.mOk = true;
            }
        }
        done(p);
    });
}

void QtHttp::Cancel(HttpRequestId id) {
    auto it = mReplies.find(id);
    if (it == mReplies.end()) return;
    QPointer<QNetworkReply> reply = it->second;
    mReplies.erase(it);
    if (reply) reply->abort();
}

} // namespace platform::qt
