#pragma once
// The backend client's HTTP exchanges over QtNetwork: any method, headers and a body, a time-out
// for the whole exchange and a cap on the answer's size. Answers reach the game through
// `deliver`, as QtHttp's do; requests still open when it goes away are dropped unanswered.
#include "platform/QtHttpRunner.h"
#include "platform/net/HttpTransport.h"

namespace platform::qt {

class QtHttpTransport : public platform::net::HttpTransport {
public:
    using Deliver = QtHttpRunner::Deliver;
    explicit QtHttpTransport(Deliver deliver);

    void Send(platform::net::HttpRequest request, std::function<void(platform::net::HttpResponse)> done) override;

    static constexpr qint64 kMaxAnswerBytes = 1024 * 1024;

private:
    QtHttpRunner mRunner;
};

} // namespace platform::qt
