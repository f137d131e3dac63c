/*
 * Turns the runner's raw outcomes into the text and picture answers the game receives. GetText and
 * GetPicture both start a download and convert its outcome in a callback, where Failure decides
 * whether the body may be used. A picture must also pass format and size checks and decode before
 * it goes to the art provider, and the caller gets its name rather than its pixels. Cancelling
 * goes straight to the runner, which issued the id.
 */
#include "QtHttp.h"

#include "ArtProvider.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkInformation>

namespace platform::qt {

namespace {

// Only the address and the limits are carried over; all other fields keep the defaults of the
// runner's Request.
QtHttpRunner::Request Download(const HttpRequest& request) {
    QtHttpRunner::Request r;
    r.mUrl = request.mUrl;
    r.mTimeoutSeconds = request.mTimeoutSeconds;
    r.mMaxBytes = static_cast<qint64>(request.mMaxBytes);
    return r;
}

// Why the outcome has no body to use, or nothing when it has: an HTTP error status fails too.
std::string Failure(const QtHttpRunner::Outcome& o) {
    // A 404 gives "HTTP 404" in place of Qt's own wording. An oversized body keeps the runner's
    // size message, whatever the status.
    if (o.mStatus >= 400 && !o.mTooLarge) return "HTTP " + std::to_string(o.mStatus);
    return o.mError;
}

} // namespace

QtHttp::QtHttp(ArtProvider* art, Deliver deliver) : mArt(art), mRunner(std::move(deliver)) {
    // Without a backend (or where it cannot tell) the network counts as reachable.
    QNetworkInformation::loadDefaultBackend();
}

bool QtHttp::IsReachable() const {
    const QNetworkInformation* info = QNetworkInformation::instance();
    // Only a definite Disconnected counts as offline; unknown, local and site reachability all
    // pass.
    return !info || info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

HttpRequestId QtHttp::GetText(const HttpRequest& request, std::function<void(const HttpText&)> done) {
    return mRunner.Start(Download(request), [done = std::move(done)](QtHttpRunner::Outcome o) {
        HttpText t;
        t.mStatus = o.mStatus;
        t.mError = Failure(o);
        t.mOk = t.mError.empty();
        if (t.mOk) t.mText = o.mBody.toStdString();
        done(t);
    });
}

HttpRequestId QtHttp::GetPicture(const HttpRequest& request, std::function<void(const HttpPicture&)> done) {
    return mRunner.Start(Download(request), [this, done = std::move(done)](QtHttpRunner::Outcome o) {
        HttpPicture p;
        p.mStatus = o.mStatus;
        p.mError = Failure(o);
        if (p.mError.empty()) {
            QBuffer buffer(&o.mBody);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            const QByteArray format = reader.format();
            // Taken from the picture's header, so a huge picture is refused before memory is spent
            // on decoding it. A side of 4096 passes and 4097 does not.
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
                // The counter moves only for pictures that decoded, so names run remote/1,
                // remote/2 and are never reused by this object.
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

void QtHttp::Cancel(HttpRequestId id) { mRunner.Cancel(id); }

} // namespace platform::qt
