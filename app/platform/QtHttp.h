#pragma once
// platform::Http over QtNetwork. Answers are handed to the game through `deliver` (the toolkit's
// input path, so a sleeping frame driver wakes for them); downloaded pictures are kept by the
// art provider under "remote/<n>".
#include "platform/Http.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>

class QNetworkReply;

namespace platform::qt {

class ArtProvider;

class QtHttp : public QObject, public platform::Http {
public:
    using Deliver = std::function<void(const std::function<void()>&)>;
    // art may be null: pictures then fail. deliver may be empty: answers run directly.
    QtHttp(ArtProvider* art, Deliver deliver);
    ~QtHttp() override;

    bool IsReachable() const override;
    HttpRequestId GetText(const HttpRequest& request, std::function<void(const HttpText&)> done) override;
    HttpRequestId GetPicture(const HttpRequest& request, std::function<void(const HttpPicture&)> done) override;
    void Cancel(HttpRequestId id) override;

    // Pictures larger than this on a side are refused before they are decoded.
    static constexpr int kMaxPictureSide = 4096;

private:
    struct Outcome {
        bool mOk = false;
        int mStatus = 0;
        QByteArray mBody;
        std::string mError;
    };
    HttpRequestId Start(const HttpRequest& request, std::function<void(Outcome)> finish);
    void Hand(const std::function<void()>& fn) const;

    ArtProvider* mArt;
    Deliver mDeliver;
    QNetworkAccessManager mNet;
    HttpRequestId mNextId = 1;
    std::map<HttpRequestId, QPointer<QNetworkReply>> mReplies;
    int mPictures = 0;
};

} // namespace platform::qt
