/*
 * Runs web requests with a size cap and a deadline, and reports each one at most once. Start
 * enters the request in mOpen and wires up the reply; the size check and the deadline only set a
 * flag there and abort, which leads to Finish. Finish removes the entry, builds the outcome from
 * the flags and the reply, and passes it on through Hand. An id missing from mOpen has been
 * answered or cancelled, and every late callback checks for that first.
 */
#include "QtHttpRunner.h"

#include "platform/WebAddress.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace platform::qt {

namespace {

std::string LargerThan(qint64 bytes) { return "larger than " + std::to_string(bytes) + " bytes"; }

} // namespace

QtHttpRunner::QtHttpRunner(Deliver deliver) : mDeliver(std::move(deliver)) {}

// Disconnecting comes first: abort() emits finished at once, and Finish would then erase from
// mOpen during this loop.
QtHttpRunner::~QtHttpRunner() {
    for (auto& [id, open] : mOpen) {
        if (open.mReply) {
            open.mReply->disconnect(this);
            open.mReply->abort();
        }
    }
}

void QtHttpRunner::Hand(const std::function<void()>& fn) const {
    if (mDeliver) {
        mDeliver(fn);
    } else {
        fn();
    }
}

QtHttpRunner::Id QtHttpRunner::Start(const Request& request, std::function<void(Outcome)> finish) {
    const Id id = mNextId++;
    Open& open = mOpen[id];
    open.mMaxBytes = request.mMaxBytes;
    open.mTimeoutSeconds = request.mTimeoutSeconds;
    const QUrl url(QString::fromStdString(request.mUrl), QUrl::StrictMode);
    if (!IsWebUrl(request.mUrl) || !url.isValid()) {
        // Answered later, as every other request is.
        QTimer::singleShot(0, this, [this, id, text = request.mUrl, finish = std::move(finish)] {
            // Cancel may have removed the entry before this runs; then nothing is reported.
            if (mOpen.erase(id) == 0) return;
            Outcome o;
            o.mError = "not an http(s) address: " + text;
            Hand([&] { finish(std::move(o)); });
        });
        return id;
    }

    QNetworkRequest req(url);
    // Rounded up and at least 1 ms, because a transfer timeout of 0 would switch Qt's timer off:
    // 2.5 s gives 2500, 0 s gives 1.
    const int timeoutMs = static_cast<int>(std::max(1.0, std::ceil(request.mTimeoutSeconds * 1000)));
    // The idle time-out lets Qt give up on a silent line; the deadline below covers the rest.
    req.setTransferTimeout(timeoutMs);
    // Redirects may go from http to https but not back, and at most five are followed.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setMaximumRedirectsAllowed(5);
    for (const auto& [name, value] : request.mHeaders) req.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    QNetworkReply* reply = request.mBody.isEmpty() ? mNet.sendCustomRequest(req, request.mMethod)
                                                   : mNet.sendCustomRequest(req, request.mMethod, request.mBody);
    open.mReply = reply;

    // abort() finishes the reply at once, so a flag is set before it and nothing touched after.
    auto checkSize = [this, id, reply] {
        auto it = mOpen.find(id);
        if (it == mOpen.end() || it->second.mTooLarge) return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const qint64 cap = it->second.mMaxBytes;
        // The announced length can stop a transfer before its body arrives; the second test covers
        // a missing or wrong length. Nothing is read before Finish, so bytesAvailable() is the
        // whole body so far. With a cap of 1000, 1000 bytes pass and 1001 abort.
        if ((length.isValid() && length.toLongLong() > cap) || reply->bytesAvailable() > cap) {
            it->second.mTooLarge = true;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, checkSize);
    connect(reply, &QNetworkReply::readyRead, this, checkSize);
    // Gone with the reply, so a finished or cancelled request's deadline never fires.
    QTimer::singleShot(timeoutMs, reply, [this, id, reply] {
        auto it = mOpen.find(id);
        if (it == mOpen.end() || it->second.mTooLarge) return;
        it->second.mTimedOut = true;
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, id, reply, finish = std::move(finish)] { Finish(id, reply, finish); });
    return id;
}

void QtHttpRunner::Finish(Id id, QNetworkReply* reply, const std::function<void(Outcome)>& finish) {
    reply->deleteLater();
    auto it = mOpen.find(id);
    if (it == mOpen.end()) return; // cancelled
    // Copied because the flags are needed after the erase. The entry goes before the answer is
    // handed over, so cancelling this id from inside finish does nothing.
    const Open open = it->second;
    mOpen.erase(it);

    Outcome o;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Stays 0 when no HTTP response arrived, for instance after a failed connection.
    o.mStatus = status.isValid() ? status.toInt() : 0;
    const QNetworkReply::NetworkError error = reply->error();
    if (open.mTooLarge) {
        o.mTooLarge = true;
    } else if (open.mTimedOut || error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        // Qt's own idle time-out reports itself as cancelled.
        o.mTimedOut = true;
        o.mError = "timed out after " + std::to_string(static_cast<int>(std::ceil(open.mTimeoutSeconds))) + " s";
    } else {
        o.mBody = reply->readAll();
        // Checked again on what was actually read, so an oversized body is dropped even if no
        // earlier check caught it.
        if (o.mBody.size() > open.mMaxBytes) {
            o.mBody.clear();
            o.mTooLarge = true;
        } else if (error != QNetworkReply::NoError) {
            o.mError = reply->errorString().toStdString();
            if (o.mError.empty()) o.mError = "the transfer failed";
        }
    }
    if (o.mTooLarge) o.mError = LargerThan(open.mMaxBytes);
    // The function refers to the local outcome, so deliver has to run it before returning.
    Hand([&] { finish(std::move(o)); });
}

void QtHttpRunner::Cancel(Id id) {
    auto it = mOpen.find(id);
    if (it == mOpen.end()) return;
    const QPointer<QNetworkReply> reply = it->second.mReply;
    // Erased before the abort, which runs Finish at once: it then finds no entry, schedules the
    // reply's deletion and reports nothing. In the other order the caller would be told of a
    // time-out. A refused address has no reply, and erasing its entry is enough.
    mOpen.erase(it);
    if (reply) reply->abort();
}

} // namespace platform::qt
