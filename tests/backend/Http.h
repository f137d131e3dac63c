#pragma once
// A blocking HTTP/1.1 client for the backend's tests: one keep-alive connection, every call
// bounded by a deadline.
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>

namespace testhttp {

struct Reply {
    int mStatus = 0; // 0: no answer
    std::string mBody;
    std::string mRetryAfter;
    // Parsing without exceptions gives a discarded value for a bad or empty body. That is no
    // object, so Code then returns an empty string.
    nlohmann::json Json() const { return nlohmann::json::parse(mBody, nullptr, false); }
    std::string Code() const {
        auto j = Json();
        return j.is_object() && j.contains("error") ? j["error"].value("code", "") : "";
    }
};

class Client {
public:
    explicit Client(int port) : mPort(port), mStream(mIo) {}

    Reply Call(const std::string& method, const std::string& target, const std::string& body = "",
               const std::string& ticket = "") {
        namespace http = boost::beast::http;
        Reply out;
        // Any error, a passed deadline included, leads to one second attempt on a new connection.
        // After two errors, or when connecting fails, the reply keeps status 0.
        for (int attempt = 0; attempt < 2; ++attempt) {
            boost::beast::error_code ec;
            if (!mConnected) {
                if (!Connect()) return out;
            }
            http::request<http::string_body> req{http::string_to_verb(method), target, 11};
            req.set(http::field::host, "127.0.0.1");
            if (!ticket.empty()) req.set(http::field::authorization, "Bearer " + ticket);
            if (!body.empty()) req.set(http::field::content_type, "application/json");
            req.body() = body;
            // Sets Content-Length from the body, so this must come after the body is assigned.
            req.prepare_payload();
            req.keep_alive(true);
            http::response<http::string_body> res;
            mStream.expires_after(std::chrono::seconds(20));
            ec = Await([&](auto done) { http::async_write(mStream, req, done); });
            if (!ec) ec = Await([&](auto done) { http::async_read(mStream, mBuffer, res, done); });
            if (ec) {
                // A keep-alive connection the server closed in between: once more on a new one.
                Close();
                continue;
            }
            out.mStatus = static_cast<int>(res.result_int());
            out.mBody = res.body();
            if (auto it = res.find(http::field::retry_after); it != res.end()) out.mRetryAfter = std::string(it->value());
            if (!res.keep_alive()) Close();
            return out;
        }
        return out;
    }

    // Raw bytes in, everything the server sends until it closes (or the deadline).
    std::string Raw(const std::string& bytes, int seconds = 10) {
        // Starts on a new connection, so no bytes of an earlier exchange mix with these.
        Close();
        if (!Connect()) return {};
        mStream.expires_after(std::chrono::seconds(seconds));
        auto ec = Await([&](auto done) { boost::asio::async_write(mStream, boost::asio::buffer(bytes), done); });
        std::string out;
        char buf[4096];
        // The loop ends on an error, which is also how the server's close shows up. If the server
        // keeps the connection open, the call lasts until the deadline and still returns what
        // arrived.
        while (!ec) {
            std::size_t got = 0;
            ec = Await([&](auto done) {
                mStream.async_read_some(boost::asio::buffer(buf), [&got, done](boost::beast::error_code e, std::size_t n) {
                    got = n;
                    done(e, n);
                });
            });
            out.append(buf, got);
        }
        Close();
        return out;
    }

    void Close() {
        boost::beast::error_code ec;
        mStream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
        mStream.close();
        // Bytes read ahead from the old connection must not be parsed as the start of the next
        // answer.
        mBuffer.clear();
        mConnected = false;
    }

private:
    bool Connect() {
        mStream.expires_after(std::chrono::seconds(10));
        auto endpoint = boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(mPort));
        // A connect handler gets no byte count, so a 0 is added to fit the one handler Await
        // supplies.
        auto ec = Await([&](auto done) { mStream.async_connect(endpoint, [done](boost::beast::error_code e) { done(e, 0); }); });
        mConnected = !ec;
        return mConnected;
    }
    // Starts one asynchronous operation and runs the context until it completes (the stream's
    // deadline bounds it).
    template <typename Start>
    boost::beast::error_code Await(Start start) {
        boost::beast::error_code result;
        bool finished = false;
        start([&](boost::beast::error_code e, std::size_t) {
            result = e;
            finished = true;
        });
        // A context that ran out of work counts as stopped, and run_one would return 0 at once
        // without this.
        mIo.restart();
        while (!finished && mIo.run_one() > 0) {
        }
        // If the work ran out before the handler was called, there is no result to hand on, so the
        // call counts as aborted.
        return finished ? result : boost::asio::error::operation_aborted;
    }

    int mPort;
    boost::asio::io_context mIo;
    boost::beast::tcp_stream mStream;
    boost::beast::flat_buffer mBuffer;
    bool mConnected = false;
};

} // namespace testhttp
