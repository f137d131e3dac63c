#pragma once
// One HTTP exchange over QtNetwork, as both the game's downloads (QtHttp) and the backend client
// (QtHttpTransport) make them: any method, headers and a body; a time-out for the whole exchange,
// so a server that keeps the line alive with a byte now and then still gives up in time; a cap on
// the answer's size; cancelling. Outcomes arrive later on the thread that started the request,
// handed over through `deliver`, and never from inside Start().
#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class QNetworkReply;

namespace platform::qt {

class QtHttpRunner : public QObject {
public:
    using Deliver = std::function<void(const std::function<void()>&)>;
    using Id = std::uint64_t;

    struct Request {
        QByteArray mMethod = "GET";
        std::string mUrl; // http:// or https:// only
        std::vector<std::pair<std::string, std::string>> mHeaders;
        QByteArray mBody;
        double mTimeoutSeconds = 10; // from the request to the last byte
        qint64 mMaxBytes = 64 * 1024;
    };

    // What became of a request. mError says what went wrong: "larger than N bytes" (nothing of
    // the body kept), "timed out after N s", "not an http(s) address: ..." or the network's own
    // words, which also name an HTTP error status; the status and body of such an answer are kept.
    struct Outcome {
        int mStatus = 0; // 0: no status line came
        QByteArray mBody;
        bool mTooLarge = false;
        bool mTimedOut = false;
        std::string mError;
    };

    // deliver may be empty: outcomes then run directly.
    explicit QtHttpRunner(Deliver deliver);
    ~QtHttpRunner() override; // requests still open are dropped unanswered

    Id Start(const Request& request, std::function<void(Outcome)> finish);
    // The request's finish will not run; nothing happens for one that has finished.
    void Cancel(Id id);

private:
    void Finish(Id id, QNetworkReply* reply, const std::function<void(Outcome)>& finish);
    void Hand(const std::function<void()>& fn) const;

    struct Open {
        QPointer<QNetworkReply> mReply; // null while a refused address waits to be answered
        qint64 mMaxBytes = 0;
        double mTimeoutSeconds = 0;
        bool mTooLarge = false;
        bool mTimedOut = false;
    };

    Deliver mDeliver;
    QNetworkAccessManager mNet;
    Id mNextId = 1;
    std::map<Id, Open> mOpen;
};

} // namespace platform::qt
