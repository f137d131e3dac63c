// Http over QtNetwork against a small server of the test's own on loopback: texts, errors, the
// size cap, the time-out, pictures, cancelling.
#include "platform/ArtProvider.h"
#include "platform/QtHttp.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {

// Answers GET <path> from a table; paths not in it get 404; "/never" is read and never answered.
class TinyServer : public QObject {
public:
    TinyServer() {
        mServer.listen(QHostAddress::LocalHost, 0);
        connect(&mServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = mServer.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] { Answer(s); });
            }
        });
    }
    std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(mServer.serverPort()) + path; }
    std::map<QByteArray, QByteArray> mReplies; // path -> whole response

private:
    void Answer(QTcpSocket* s) {
        const QByteArray request = s->readAll();
        const QByteArray path = request.split(' ').value(1);
        if (path == "/never") return;
        auto it = mReplies.find(path);
        s->write(it != mReplies.end() ? it->second : QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
        s->disconnectFromHost();
    }
    QTcpServer mServer;
};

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
    server.mReplies["/big-unsized"] = Ok(QByteArray(200000, 'x'), "text/plain", false);
    server.mReplies["/boom"] = "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\nConnection: close\r\n\r\nboom";
    platform::qt::QtHttp http(nullptr, {});
    EXPECT_TRUE(http.IsReachable()) << "loopback counts";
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
        EXPECT_FALSE(got) << "never from inside the call";
        ASSERT_TRUE(Wait(got));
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
    std::optional<platform::HttpText> got;
    http.GetText({server.Url("/never"), 0.3, 1024}, [&](const platform::HttpText& r) { got = r; });
    ASSERT_TRUE(Wait(got));
    EXPECT_FALSE(got->mOk);
    EXPECT_EQ(got->mError, "timed out after 1 s");
}

TEST(QtHttp, PicturesAreKeptByTheArtProvider) {
    TinyServer server;
    server.mReplies["/pic.png"] = Ok(Png(40, 20), "image/png");
    server.mReplies["/text"] = Ok("not a picture");
    server.mReplies["/huge.png"] = Ok(Png(5000, 2), "image/png");
    platform::qt::ArtProvider art;
    platform::qt::QtHttp http(&art, {});

    std::optional<platform::HttpPicture> pic;
    http.GetPicture({server.Url("/pic.png"), 5, 100000}, [&](const platform::HttpPicture& p) { pic = p; });
    ASSERT_TRUE(Wait(pic));
    ASSERT_TRUE(pic->mOk) << pic->mError;
    EXPECT_EQ(pic->mWidth, 40);
    EXPECT_EQ(pic->mHeight, 20);
    QImage shown = art.Render(QString::fromStdString(pic->mPicture), Qt::white, 1, QSize(80, 40));
    ASSERT_EQ(shown.size(), QSize(80, 40));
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
    platform::qt::QtHttp http(nullptr, [&](const std::function<void()>& fn) {
        ++delivered;
        fn();
    });
    bool cancelledAnswered = false;
    auto id = http.GetText({server.Url("/never"), 5, 1024}, [&](const platform::HttpText&) { cancelledAnswered = true; });
    http.Cancel(id);
    auto bad = http.GetText({"ftp://x", 5, 1024}, [&](const platform::HttpText&) { cancelledAnswered = true; });
    http.Cancel(bad);
    std::optional<platform::HttpText> got;
    http.GetText({server.Url("/text"), 5, 1024}, [&](const platform::HttpText& r) { got = r; });
    ASSERT_TRUE(Wait(got));
    QTest::qWait(50);
    EXPECT_FALSE(cancelledAnswered);
    EXPECT_EQ(got->mText, "hello");
    EXPECT_EQ(delivered, 1);
}

} // namespace
