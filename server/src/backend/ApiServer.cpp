#include "ApiServer.h"

#include "Validation.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <array>
#include <chrono>
#include <unistd.h>
#include <optional>

namespace server::backend {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket socket, const BackendConfig& config, BackendApi& api, BackendMetrics& metrics, std::string address,
               std::function<void()> release)
        : mStream(std::move(socket)), mTimer(mStream.get_executor()), mConfig(config), mApi(api), mMetrics(metrics), mAddress(std::move(address)),
          mRelease(std::move(release)) {
        mMetrics.mConnections.Add();
        mMetrics.mConnectionsTotal.Add();
    }
    ~Connection() {
        // The error code is there so that shutting down a socket the peer has already closed
        // doesn't throw from the destructor.
        beast::error_code ec;
        mStream.socket().shutdown(tcp::socket::shutdown_both, ec);
        mStream.socket().close(ec);
        mMetrics.mConnections.Sub();
        // Called last, after the descriptor is closed, so whoever counts connections doesn't free
        // the place early.
        if (mRelease) mRelease();
    }

    // The head holds bytes already taken from the socket. They go into the buffer first, so the
    // parser sees them ahead of anything read later.
    void Start(std::string head, bool refused) {
        if (!head.empty()) {
            auto room = mBuffer.prepare(head.size());
            asio::buffer_copy(room, asio::buffer(head));
            mBuffer.commit(head.size());
        }
        if (refused) {
            mKeepAlive = false;
            return Send(Error(ApiError::TooManyConnections, "too many connections; try again later", 1));
        }
        ReadRequest(mConfig.mRequestTimeoutMs);
    }

private:
    // Between requests: the idle time for the next one to begin, then the request time from its
    // first byte, so a request begun late in the idle time still gets the whole of it.
    void AwaitRequest() {
        if (mBuffer.size() > 0) return ReadRequest(mConfig.mRequestTimeoutMs); // sent before the answer went
        const unsigned armed = ++mTimerArmed;
        mTimer.expires_after(std::chrono::milliseconds(mConfig.mIdleTimeoutMs));
        mTimer.async_wait([self = shared_from_this(), armed](beast::error_code ec) {
            if (ec || armed != self->mTimerArmed) return;
            self->mIdleOver = true;
            self->mStream.socket().cancel(ec);
        });
        mIdleOver = false;
        mStream.socket().async_wait(tcp::socket::wait_read, [self = shared_from_this()](beast::error_code ec) {
            ++self->mTimerArmed;
            self->mTimer.cancel();
            // An idle keep-alive connection that stays silent just closes.
            if (ec || self->mIdleOver) return;
            self->ReadRequest(self->mConfig.mRequestTimeoutMs);
        });
    }

    void ReadRequest(int timeoutMs) {
        mParser.emplace();
        mParser->header_limit(8192);
        mParser->body_limit(static_cast<std::uint64_t>(mConfig.mMaxBodyBytes));
        // Our own timer rather than the stream's deadline, which would close the socket before the
        // 408 could be sent: it only cancels the read.
        mTimedOut = false;
        const unsigned armed = ++mTimerArmed;
        mTimer.expires_after(std::chrono::milliseconds(timeoutMs));
        mTimer.async_wait([self = shared_from_this(), armed](beast::error_code ec) {
            if (ec || armed != self->mTimerArmed) return;
            self->mTimedOut = true;
            self->mStream.socket().cancel(ec);
        });
        http::async_read_header(mStream, mBuffer, *mParser,
                                [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
    }

    // A body whose length the two sides could read differently is never read: the request is
    // refused and the connection closed, so nothing after it can pass for a request of its own.
    void OnHeader(beast::error_code ec) {
        if (ec) return OnRead(ec);
        const auto& req = mParser->get();
        std::string codings;
        bool present = false;
        for (auto [it, end] = req.equal_range(http::field::transfer_encoding); it != end; ++it) {
            if (present) codings += ", ";
            codings += std::string_view(it->value().data(), it->value().size());
            present = true;
        }
        const int refusal = FramingRefusal(present, codings, req.count(http::field::content_length) > 0, static_cast<int>(req.version()));
        if (refusal) {
            ++mTimerArmed;
            mTimer.cancel();
            mKeepAlive = false;
            mVersion = req.version();
            if (refusal == 501) return Send(Error(ApiError::NotImplemented, "the only transfer coding served is chunked"));
            return Send(Error(ApiError::BadRequest, "the body's length is not clear (Transfer-Encoding)"));
        }
        http::async_read(mStream, mBuffer, *mParser, [self = shared_from_this()](beast::error_code e, std::size_t) { self->OnRead(e); });
    }

    void OnRead(beast::error_code ec) {
        ++mTimerArmed;
        mTimer.cancel();
        if (ec == http::error::body_limit) {
            mKeepAlive = false;
            return Send(Error(ApiError::BodyTooLarge, "the body exceeds " + std::to_string(mConfig.mMaxBodyBytes) + " bytes"));
        }
        if (mTimedOut) {
            // A request begun and not finished in time; an idle keep-alive connection just closes.
            if (mParser->got_some()) {
                mKeepAlive = false;
                return Send(Error(ApiError::RequestTimeout, "the request was not sent in time"));
            }
            return;
        }
        if (ec == http::error::end_of_stream || ec == asio::error::eof || ec == asio::error::connection_reset) return;
        if (ec) {
            mKeepAlive = false;
            return Send(Error(ApiError::BadRequest, "malformed HTTP request"));
        }
        const auto& req = mParser->get();
        mKeepAlive = req.keep_alive();
        mVersion = req.version();
        ApiRequest r;
        r.mMethod = std::string(req.method_string());
        r.mTarget = std::string(req.target());
        r.mBody = req.body();
        if (auto it = req.find(http::field::authorization); it != req.end()) r.mAuthorization = std::string(it->value());
        r.mAddress = mAddress;
        // No deadline while the database works; the answer comes back through the strand.
        mStream.expires_never();
        mApi.Handle(r, [self = shared_from_this()](Answer a) {
            asio::post(self->mStream.get_executor(), [self, a = std::move(a)]() mutable { self->Send(std::move(a)); });
        });
    }

    void Send(Answer a) {
        if (a.mIsError) mMetrics.Rejected(a.mError);
        mResponse = {};
        mResponse.version(mVersion);
        mResponse.result(static_cast<unsigned>(a.mStatus));
        mResponse.set(http::field::content_type, "application/json");
        mResponse.set(http::field::cache_control, "no-store");
        if (a.mRetryAfterSeconds > 0) mResponse.set(http::field::retry_after, std::to_string(a.mRetryAfterSeconds));
        mResponse.keep_alive(mKeepAlive);
        mResponse.body() = std::move(a.mBody);
        mResponse.prepare_payload();
        mStream.expires_after(std::chrono::milliseconds(mConfig.mRequestTimeoutMs));
        http::async_write(mStream, mResponse, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return;
            if (!self->mKeepAlive) return self->Linger();
            // The write's deadline would otherwise cut the idle time that follows.
            self->mStream.expires_never();
            self->AwaitRequest();
        });
    }

    // Closing with unread request bytes would reset the connection and could destroy the answer
    // before the client reads it: say we are done, then read and drop until the client closes.
    void Linger() {
        beast::error_code ec;
        mStream.socket().shutdown(tcp::socket::shutdown_send, ec);
        // Set once and not renewed by Drain, so a client that keeps sending is still cut off after
        // two seconds.
        mStream.expires_after(std::chrono::seconds(2));
        Drain();
    }
    void Drain() {
        mStream.async_read_some(asio::buffer(mDrain), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (!ec) self->Drain();
        });
    }

    beast::tcp_stream mStream;
    asio::steady_timer mTimer;
    unsigned mTimerArmed = 0; // a timer that fires after it was re-armed or its wait ended does nothing
    bool mTimedOut = false;
    bool mIdleOver = false;
    const BackendConfig& mConfig;
    BackendApi& mApi;
    BackendMetrics& mMetrics;
    std::string mAddress;
    std::function<void()> mRelease;
    beast::flat_buffer mBuffer;
    std::optional<http::request_parser<http::string_body>> mParser;
    http::response<http::string_body> mResponse;
    bool mKeepAlive = true;
    unsigned mVersion = 11;
    std::array<char, 2048> mDrain;
};

} // namespace

ApiServer::ApiServer(const BackendConfig& config, BackendApi& api, BackendMetrics& metrics)
    : mConfig(config), mApi(api), mMetrics(metrics), mIo(config.mThreads) {}

ApiServer::~ApiServer() { Stop(); }

void ApiServer::Start() {
    // Without the guard, run() would return as soon as there was no work, and the threads would
    // end before the first connection.
    mWork = std::make_unique<asio::executor_work_guard<asio::io_context::executor_type>>(mIo.get_executor());
    for (int i = 0; i < mConfig.mThreads; ++i) mThreads.emplace_back([this] { mIo.run(); });
}

// Can be called again, and the destructor does so. It joins the workers, so it must not be called
// from one of them. Stopping the context abandons requests in progress rather than waiting for
// their answers.
void ApiServer::Stop() {
    mStopped = true;
    if (mThreads.empty()) return;
    mWork.reset();
    mIo.stop();
    for (auto& t : mThreads) t.join();
    mThreads.clear();
    // Handlers that never ran hold the last references to their connections; they go with mIo.
}

// Takes over the descriptor and may be called from any thread; the real work is posted to a new
// strand. A refused client is still adopted, so that it receives a 503 with a retry time instead
// of a bare close.
void ApiServer::Adopt(int fd, bool v6, std::string address, std::string head, bool refused, std::function<void()> release) {
    if (mStopped.load()) {
        ::close(fd);
        if (release) release();
        return;
    }
    auto strand = asio::make_strand(mIo);
    asio::post(strand, [this, strand, fd, v6, address = std::move(address), head = std::move(head), refused,
                        release = std::move(release)]() mutable {
        tcp::socket socket(strand);
        beast::error_code ec;
        socket.assign(v6 ? tcp::v6() : tcp::v4(), fd, ec);
        // A failed assign leaves the descriptor with this code, so it is closed by hand; after
        // success the socket owns it.
        if (ec) {
            ::close(fd);
            if (release) release();
            return;
        }
        // Read before the Connection adds itself: with a limit of 100, the connection that finds
        // 100 already open is refused.
        bool full = mMetrics.mConnections.Get() >= static_cast<std::uint64_t>(mConfig.mMaxConnections);
        auto c = std::make_shared<Connection>(std::move(socket), mConfig, mApi, mMetrics, std::move(address), std::move(release));
        c->Start(std::move(head), refused || full);
    });
}

} // namespace server::backend
