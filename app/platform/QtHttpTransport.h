#pragma once
// The backend client's HTTP exchanges over QtNetwork: any method, headers and a body, a time-out
// for the whole exchange and a cap on the answer's size. Answers reach the game through
// `deliver`, as QtHttp's do.
#include "platform/net/HttpTransport.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QNetworkReply;

namespace platform::qt {

class QtHttpTransport : public QObject, public platform::net::HttpTransport {
public:
    using Deliver = std::function<void(const std::function<void()>&)>;
    explicit QtHttpTransport(Deliver deliver);
    ~QtHttpTransport() override;

    void Send(platform::net::HttpRequest request, std::function<void(platform::net::HttpResponse)> done) override;

    static constexpr qint64 kMaxAnswerBytes = 1024 * 1024;

private:
    void Hand(const std::function<void()>& fn) const;

    Deliver mDeliver;
    QNetworkAccessManager mNet;
    std::vector<QPointer<QNetworkReply>> mReplies;
};

} // namespace platform::qt
