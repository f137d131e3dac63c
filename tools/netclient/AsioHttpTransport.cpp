/*
 * Performs plain HTTP/1.1 requests as a chain of asynchronous steps: resolve, connect, write,
 * read. Send only starts the chain; it advances when Poll runs the io_context. The state of a
 * request lives in an Exchange, which the handlers keep alive through the shared_ptr they capture.
 * Success and failure both end in Finish, which lowers the in-flight count and hands the caller
 * one HttpResponse.
 */
#include "AsioHttpTransport.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <memory>

namespace netclient {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using platform::net::HttpRequest;
using platform::net::HttpResponse;

namespace {

struct Exchange : std::enable_shared_from_this<Exchange> {
    Exchange(asio::io_context& io, std::function<void(HttpResponse)> done) : mResolver(io), mStream(io), mDone(std::move(done)) {}

    void Finish(HttpResponse r) {
        if (!mDone) return;
        // Moved out and cleared before the call, so the callback runs at most once and its
        // captures are freed when it returns.
        auto done = std::move(mDone);
        mDone = nullptr;
        done(std::move(r));
    }
    void Fail(beast::error_code ec) {
        HttpResponse r;
        r.mTimedOut = ec == beast::error::timeout;
        r.mError = r.mTimedOut ? "timed out" : ec.message();
        Finish(std::move(r));
    }

    asio::ip::tcp::resolver mResolver;
    beast::tcp_stream mStream;
    beast::flat_buffer mBuffer;
    http::request<http::string_body> mRequest;
    http::response<http::string_body> mResponse;
    std::function<void(HttpResponse)> mDone;
};

} // namespace

void AsioHttpTransport::Send(HttpRequest request, std::function<void(HttpResponse)> done) {
    ++mInFlight;
    auto finish = [this, done = std::move(done)](HttpResponse r) {
        // Lowered first, so a callback that asks InFlight() no longer counts its own request.
        --mInFlight;
        if (done) done(std::move(r));
    };
    auto x = std::make_shared<Exchange>(mIo, finish);
    // "http://host:port/path"
    std::string url = request.mUrl;
    const std::string scheme = "http://";
    if (url.rfind(scheme, 0) != 0) {
        // Posted rather than called directly, so even a refused request is answered from Poll and
        // not from inside Send.
        asio::post(mIo, [x] {
            HttpResponse r;
            r.mError = "only http:// addresses";
            x->Finish(r);
        });
        return;
    }
    std::string rest = url.substr(scheme.size());
    std::string hostPort = rest.substr(0, rest.find('/'));
    std::string target = rest.size() > hostPort.size() ? rest.substr(hostPort.size()) : "/";
    std::string host = hostPort, port = "80";
    if (auto colon = hostPort.rfind(':'); colon != std::string::npos) {
        host = hostPort.substr(0, colon);
        port = hostPort.substr(colon + 1);
    }
    x->mRequest = {http::string_to_verb(request.mMethod), target, 11};
    x->mRequest.set(http::field::host, hostPort);
    for (const auto& [name, value] : request.mHeaders) x->mRequest.set(name, value);
    x->mRequest.body() = request.mBody;
    // Sets Content-Length from the body, so it must come after the body is filled in.
    x->mRequest.prepare_payload();
    x->mRequest.keep_alive(false);
    auto timeout = std::chrono::milliseconds(static_cast<long long>(request.mTimeoutSeconds * 1000));
    // One deadline, counted from here, is shared by connect, write and read; it is not renewed for
    // each step.
    x->mStream.expires_after(timeout);
    x->mResolver.async_resolve(host, port, [x](beast::error_code ec, asio::ip::tcp::resolver::results_type results) {
        if (ec) return x->Fail(ec);
        x->mStream.async_connect(results, [x](beast::error_code ec, const asio::ip::tcp::endpoint&) {
            if (ec) return x->Fail(ec);
            http::async_write(x->mStream, x->mRequest, [x](beast::error_code ec, std::size_t) {
                if (ec) return x->Fail(ec);
                http::async_read(x->mStream, x->mBuffer, x->mResponse, [x](beast::error_code ec, std::size_t) {
                    if (ec) return x->Fail(ec);
                    HttpResponse r;
                    r.mStatus = static_cast<int>(x->mResponse.result_int());
                    r.mBody = x->mResponse.body();
                    // The response is already complete, so an error while shutting down does not
                    // matter.
                    beast::error_code ignored;
                    x->mStream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
                    x->Finish(std::move(r));
                });
            });
        });
    });
}

void AsioHttpTransport::Poll() {
    mIo.restart();
    mIo.poll();
}

} // namespace netclient
