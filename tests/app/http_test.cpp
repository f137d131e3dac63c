// Both QtNetwork clients against a small server of the test's own on loopback: the game's Http
// (texts, errors, the size cap, time-outs, pictures, cancelling) and the backend's HttpTransport
// (methods, headers and bodies, answers of every status, the cap, time-outs, going away mid-request).
#include "platform/ArtProvider.h"
#include "platform/QtHttp.h"
#include "platform/QtHttpTransport.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {

// Answers <method> <path> from a table; paths not in it get 404. "/never" is read and never
// answered; "/trickle" sends its headers, then one byte every 50 ms for as long as it is read.
// The last whole request read is kept in mLastRequest.
class TinyServer : public QObject {
public:
    TinyServer() {
        // Port 0 lets the system pick a free port, and Url() reads back the one it gave.
        mServer.listen(QHostAddress::LocalHost, 0);
        connect(&mServer, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so the queue is
            // drained until it is empty.
            while (QTcpSocket* s = mServer.nextPendingConnection()) {
                // Each connection gathers its own bytes. The lambda shares ownership, so the
                // buffer lasts as long as the socket's connection to it.
                auto buffer = std::make_shared<QByteArray>();
                connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    *buffer += s->readAll();
                    // readyRead may come with half a request, so nothing is answered until the
                    // headers and the announced body are all in.
                    if (Whole(*buffer)) Answer(s, *buffer);
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(mServer.serverPort()) + path; }
    std::map<QByteArray, QByteArray> mReplies; // path -> whole response
    QByteArray mLastRequest;

private:
    // A request is whole once the blank line has come and Content-Length more bytes follow it.
    // Without that header the length stays 0 and the blank line is enough. With a 14-byte body and
    // the blank line at offset 200, it takes 200 + 4 + 14 = 218 bytes.
    static bool Whole(const QByteArray& request) {
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end < 0) return false;
        qsizetype length = 0;
        for (const QByteArray& line : request.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        return request.size() >= end + 4 + length;
    }
    void Answer(QTcpSocket* s, const QByteArray& request) {
        // Kept before the path is looked at, so requests to "/never" and "/trickle" replace it
        // too.
        mLastRequest = request;
        // The second word of the request line: "GET /text HTTP/1.1" gives "/text". The method
        // plays no part in the choice of a reply.
        const QByteArray path = request.split(' ').value(1);
        // The socket stays open, so the client sees neither data nor an end, and its own deadline
        // has to finish the request.
        if (path == "/never") return;
        if (path == "/trickle") {
            // No Content-Length is sent, so the body would end when the connection closes, which
            // this server does not do by itself here.
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
            auto* drip = new QTimer(s); // owned by the socket, gone with it
            connect(drip, &QTimer::timeout, s, [s] { s->write("x"); });
            drip->start(50);
            return;
        }
        auto it = mReplies.find(path);
        s->write(it != mReplies.end() ? it->second : QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
        // Closes after the written bytes have gone out. This also marks the end of a body sent
        // without a length.
        s->disconnectFromHost();
    }
    QTcpServer mServer;
};

// With `length` false the client can't tell the size beforehand, so a size cap has to be noticed
// while the body arrives.
QByteArray Ok(const QByteArray& body, const char* type = "text/plain", bool length = true) {
    QByteArray r = "HTTP/1.1 200 OK\r\nContent-Type: " + QByteArray(type) + "\r\nConnection: close\r\n";
    if (length) r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return r + "\r\n" + body;
}

QByteArray Png(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(QColor(200, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// Waits until a callback fills `slot` or `ms` have passed; the result is empty on a time-out. The
// server and the client share this thread's event loop, so it has to keep turning: a blocking
// sleep would stop both. The default of 8 s outlasts the 5 s deadlines used below.
template <class Result>
std::optional<Result> Wait(std::optional<Result>& slot, int ms = 8000) {
    QElapsedTimer t;
    t.start();
    while (!slot && t.elapsed() < ms) QTest::qWait(5);
    return slot;
}

TEST(QtHttp, TextsErrorsAndTheSizeCap) {
    TinyServer server;
    server.mReplies["/text"] = Ok("{\"GameVersion_ReSkin1\": \"1.0\"}", "application/json");
    server.mReplies["/big"] = Ok(QByteArray(5000, 'x'));
    // Far over the 1024-byte cap and without a length, while "/big" announces its 5000 bytes in
    // the headers.
    server.mReplies["/big-unsized"] = Ok(QByteArray(200000, 'x'), "text/plain", false);
    server.mReplies["/boom"] = "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\nConnection: close\r\n\r\nboom";
    platform::qt::QtHttp http(nullptr, {});
    EXPECT_TRUE(http.IsReachable()) << "loopback counts";
    // A status of 0 means that the status is not checked. An empty mError fits any message, since
    // an empty string is found in every string; a failed case must still give some text.
    struct Case {
        std::string mUrl;
        bool mOk;
        int mStatus;
        const char* mText;
        const char* mError;
    } cases[] = {
        {server.Url("/text"), true, 200, "{\"GameVersion_ReSkin1\": \"1.0\"}", ""},
        {server.Url("/missing"), false, 404, "", "HTTP 404"},
        {server.Url("/boom"), false, 500, "", "HTTP 500"},
        {server.Url("/big"), false, 200, "", "larger than 1024 bytes"},
        {server.Url("/big-unsized"), false, 200, "", "larger than 1024 bytes"},
        {"file:///etc/passwd", false, 0, "", "not an http(s) address"},
        {"http://127.0.0.1:1/refused", false, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mUrl);
        std::optional<platform::HttpText> got;
        int calls = 0;
        http.GetText({c.mUrl, 5, 1024}, [&](const platform::HttpText& r) {
            ++calls;
            got = r;
        });
        // The callback writes to locals of this loop round, and the caller may count on GetText
        // returning before it runs.
        EXPECT_FALSE(got) << "never from inside the call";
        ASSERT_TRUE(Wait(got));
        // Leaves time for a second, unwanted callback to show up in `calls`.
        QTest::qWait(20);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(got->mOk, c.mOk) << got->mError;
        if (c.mStatus) {
            EXPECT_EQ(got->mStatus, c.mStatus);
        }
        EXPECT_EQ(got->mText, c.mText);
        EXPECT_NE(got->mError.find(c.mError), std::string::npos) << got->mError;
        if (!c.mOk) {
            EXPECT_FALSE(got->mError.empty());
        }
    }
}

TEST(QtHttp, ATransferThatNeverEndsTimesOut) {
    TinyServer server;
    platform::qt::QtHttp http(nullptr, {});
    // A silent server and one that keeps the line busy with a byte now and then: the time-out is
    // for the whole transfer either way.
    for (const char* path : {"/never", "/trickle"}) {
        SCOPED_TRACE(path);
        std::optional<platform::HttpText> got;
        http.GetText({server.Url(path), 0.3, 1024}, [&](const platform::HttpText& r) { got = r; });
        ASSERT_TRUE(Wait(got));
        EXPECT_FALSE(got->mOk);
        // The message gives whole seconds: 0.3 s is reported as 1 s, as is 0.4 s further down.
        EXPECT_EQ(got->mError, "timed out after 1 s");
        // The bytes "/trickle" had already sent are not handed over as a partial text.
        EXPECT_TRUE(got->mText.empty());
    }
}

TEST(QtHttp, PicturesAreKeptByTheArtProvider) {
    TinyServer server;
    server.mReplies["/pic.png"] = Ok(Png(40, 20), "image/png");
    server.mReplies["/text"] = Ok("not a picture");
    // 5000 x 2 pixels at 4 bytes each are 40,000 bytes even before compression, under the
    // 100,000-byte cap, so the refusal has to come from the picture's dimensions.
    server.mReplies["/huge.png"] = Ok(Png(5000, 2), "image/png");
    // Declared before `http`, which holds a pointer to it, and so destroyed after it.
    platform::qt::ArtProvider art;
    platform::qt::QtHttp http(&art, {});

    std::optional<platform::HttpPicture> pic;
    http.GetPicture({server.Url("/pic.png"), 5, 100000}, [&](const platform::HttpPicture& p) { pic = p; });
    ASSERT_TRUE(Wait(pic));
    ASSERT_TRUE(pic->mOk) << pic->mError;
    EXPECT_EQ(pic->mWidth, 40);
    EXPECT_EQ(pic->mHeight, 20);
    // Drawn at twice its 40 x 20 size by the name the answer gave, which shows that the provider
    // kept the picture under that name.
    QImage shown = art.Render(QString::fromStdString(pic->mPicture), Qt::white, 1, QSize(80, 40));
    ASSERT_EQ(shown.size(), QSize(80, 40));
    // The middle pixel of the 80 x 40 result; the source's red is 200, so 150 leaves some room for
    // scaling.
    EXPECT_GT(qRed(shown.pixel(40, 20)), 150);
    EXPECT_TRUE(art.MissingPictures().empty());

    for (const char* path : {"/text", "/huge.png"}) {
        SCOPED_TRACE(path);
        std::optional<platform::HttpPicture> bad;
        http.GetPicture({server.Url(path), 5, 100000}, [&](const platform::HttpPicture& p) { bad = p; });
        ASSERT_TRUE(Wait(bad));
        EXPECT_FALSE(bad->mOk);
        EXPECT_TRUE(bad->mPicture.empty());
        EXPECT_FALSE(bad->mError.empty());
    }
}

TEST(QtHttp, ACancelledRequestNeverAnswersAndAnswersGoThroughDeliver) {
    TinyServer server;
    server.mReplies["/text"] = Ok("hello");
    int delivered = 0;
    // Runs each answer at once and counts it, so an answer that was held back can be told from one
    // that was delivered.
    platform::qt::QtHttp http(nullptr, [&](const std::function<void()>& fn) {
        ++delivered;
        fn();
    });
    bool cancelledAnswered = false;
    auto id = http.GetText({server.Url("/never"), 5, 1024}, [&](const platform::HttpText&) { cancelledAnswered = true; });
    http.Cancel(id);
    // A refused address is also reported later and not from inside the call, so there is still an
    // answer for Cancel to stop.
    auto bad = http.GetText({"ftp://x", 5, 1024}, [&](const platform::HttpText&) { cancelledAnswered = true; });
    http.Cancel(bad);
    std::optional<platform::HttpText> got;
    http.GetText({server.Url("/text"), 5, 1024}, [&](const platform::HttpText& r) { got = r; });
    ASSERT_TRUE(Wait(got));
    QTest::qWait(50);
    EXPECT_FALSE(cancelledAnswered);
    EXPECT_EQ(got->mText, "hello");
    // Just "/text" came through; the two cancelled requests did not even reach the deliver
    // function.
    EXPECT_EQ(delivered, 1);

    // A cancelled request's own deadline passes silently: by the time a later, longer one has
    // timed out, the cancelled one has said nothing.
    auto trickle = http.GetText({server.Url("/trickle"), 0.2, 1024}, [&](const platform::HttpText&) { cancelledAnswered = true; });
    // Longer than the server's 50 ms drip, so the cancel falls in the middle of the transfer but
    // before the 0.2 s deadline.
    QTest::qWait(60);
    http.Cancel(trickle);
    std::optional<platform::HttpText> later;
    http.GetText({server.Url("/never"), 0.4, 1024}, [&](const platform::HttpText& r) { later = r; });
    ASSERT_TRUE(Wait(later));
    EXPECT_EQ(later->mError, "timed out after 1 s");
    EXPECT_FALSE(cancelledAnswered);
    // The second delivery is the time-out of `later`: failures take the same way as texts.
    EXPECT_EQ(delivered, 2);
}

TEST(QtHttpTransport, MethodsHeadersBodiesAndEveryKindOfAnswer) {
    TinyServer server;
    server.mReplies["/v1/login"] = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\nConnection: close\r\n\r\n{\"ok\":true}";
    server.mReplies["/v1/taken"] = "HTTP/1.1 409 Conflict\r\nContent-Length: 27\r\nConnection: close\r\n\r\n{\"error\":{\"code\":\"taken\"}}";
    // One byte over the cap and sent without a length, so the limit itself is tested while
    // reading.
    server.mReplies["/v1/big"] = Ok(QByteArray(platform::qt::QtHttpTransport::kMaxAnswerBytes + 1, 'x'), "application/json", false);
    platform::qt::QtHttpTransport transport({});
    // Here an HTTP error status is still an answer: 409 keeps its body and has no error text,
    // while QtHttp turns 404 and 500 into errors. Status 0 stands for no usable answer, and
    // mTimedOut sets time-outs apart from other failures.
    struct Case {
        const char* mMethod;
        std::string mUrl;
        int mStatus;
        const char* mBody;
        const char* mError;
        bool mTimedOut;
    } cases[] = {
        {"POST", server.Url("/v1/login"), 200, "{\"ok\":true}", "", false},
        {"PUT", server.Url("/v1/taken"), 409, "{\"error\":{\"code\":\"taken\"}}", "", false},
        {"GET", server.Url("/v1/big"), 0, "", "an answer larger than 1048576 bytes", false},
        {"GET", server.Url("/never"), 0, "", "timed out after 1 s", true},
        {"GET", server.Url("/trickle"), 0, "", "timed out after 1 s", true},
        {"GET", "file:///etc/passwd", 0, "", "not an http(s) address: file:///etc/passwd", false},
        {"GET", "http://127.0.0.1:1/refused", 0, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mUrl);
        platform::net::HttpRequest request;
        request.mMethod = c.mMethod;
        request.mUrl = c.mUrl;
        request.mHeaders = {{"Authorization", "Bearer t1"}};
        request.mBody = "{\"name\":\"ana\"}";
        request.mTimeoutSeconds = 0.3;
        std::optional<platform::net::HttpResponse> got;
        int calls = 0;
        transport.Send(request, [&](platform::net::HttpResponse r) {
            ++calls;
            got = std::move(r);
        });
        EXPECT_FALSE(got) << "never from inside the call";
        ASSERT_TRUE(Wait(got));
        QTest::qWait(20);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(got->mStatus, c.mStatus) << got->mError;
        EXPECT_EQ(got->mBody, c.mBody);
        EXPECT_EQ(got->mTimedOut, c.mTimedOut);
        // The server's last request is looked at for answered cases alone; a refused address or
        // port never reaches it, and an older request would still be there.
        if (c.mStatus) {
            EXPECT_EQ(got->mError, "");
            EXPECT_TRUE(server.mLastRequest.startsWith(QByteArray(c.mMethod) + ' ')) << server.mLastRequest.toStdString();
            EXPECT_TRUE(server.mLastRequest.contains("Authorization: Bearer t1\r\n"));
            // The test sets no such header, so the transport adds it.
            EXPECT_TRUE(server.mLastRequest.contains("Content-Type: application/json\r\n"));
            // The body must follow the blank line directly, with nothing after it.
            EXPECT_TRUE(server.mLastRequest.endsWith("\r\n\r\n{\"name\":\"ana\"}"));
        } else {
            EXPECT_NE(got->mError.find(c.mError), std::string::npos) << got->mError;
            EXPECT_FALSE(got->mError.empty());
        }
    }
}

TEST(QtHttpTransport, GoingAwayMidRequestAnswersNothing) {
    TinyServer server;
    // Declared outside the inner block because the transport's callbacks refer to them and they
    // are read after it is gone.
    int delivered = 0;
    bool answered = false;
    {
        platform::qt::QtHttpTransport transport([&](const std::function<void()>& fn) {
            ++delivered;
            fn();
        });
        for (const char* path : {"/never", "/trickle"})
            transport.Send({"GET", server.Url(path), {}, {}, 5}, [&](platform::net::HttpResponse) { answered = true; });
        // Lets both requests get under way, well inside their 5 s deadlines, before the end of the
        // block destroys the transport.
        QTest::qWait(100);
    }
    // Turns the event loop again, so that anything still queued by the destroyed transport would
    // show itself.
    QTest::qWait(100);
    EXPECT_FALSE(answered);
    EXPECT_EQ(delivered, 0);
}

} // namespace
