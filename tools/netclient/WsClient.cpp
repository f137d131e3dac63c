/*
 * Speaks the client side of the WebSocket protocol over one Boost.Asio TCP socket. Open connects
 * and sends the HTTP upgrade request; Read then feeds what arrives to Parse, which waits for the
 * 101 response and afterwards cuts the bytes into frames and hands text to the callbacks. Outgoing
 * data passes through Frame and Queue to Write, which holds it until the handshake is done and
 * keeps one write in flight. Everything works on one shared State, and its mClosed flag stops both
 * callbacks and queueing.
 */
#include "WsClient.h"

#include "WebSocket.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <cstring>
#include <random>
#include <vector>

namespace netclient {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// One xorshift step: advances s in place and returns 32 bits of it. A state of zero would stay
// zero, so the seed must not be zero.
std::uint32_t NextRandom(std::uint64_t& s) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<std::uint32_t>(s >> 11);
}

} // namespace

// Held by shared_ptr because pending handlers capture it too: it can outlive the WsClient until
// the last of them has run.
struct WsClient::State : std::enable_shared_from_this<WsClient::State> {
    State(asio::io_context& io, Callbacks cb) : mSocket(io), mCallbacks(std::move(cb)), mRng(std::random_device{}() | 1) {}

    tcp::socket mSocket;
    Callbacks mCallbacks;
    std::uint64_t mRng;
    bool mHandshaken = false;
    bool mClosed = false;   // by us or by the peer: no more callbacks
    // Set from async_write until its handler runs. Two overlapping async_write calls on one socket
    // could mix their bytes.
    bool mWriting = false;
    bool mPaused = false;
    // Set while a read is outstanding, so that resuming after a pause can't start a second read
    // into mBuf.
    bool mReading = false;
    int mReceiveBuffer = 0;
    std::vector<std::string> mQueue;   // frames not yet handed to a write
    std::vector<std::string> mWriting2; // frames being written
    // Counts the bytes of mQueue and mWriting2 together; it falls when a write ends, not when it
    // starts.
    std::size_t mQueuedBytes = 0;
    // Received bytes not yet parsed; may end in the middle of a frame.
    std::string mIn;
    std::vector<char> mBuf = std::vector<char>(16 * 1024);
    std::string mMessage; // fragments

    // mClosed is set before the callback, so mOnClose runs at most once, even if the callback
    // calls Close or cancelled handlers report their errors here later.
    void Fail(const std::string& why) {
        if (mClosed) return;
        mClosed = true;
        boost::system::error_code ec;
        mSocket.close(ec);
        if (mCallbacks.mOnClose) mCallbacks.mOnClose(why);
    }

    // The 14 spare bytes are the largest header: 2 fixed, 8 of length, 4 of mask. A payload of 300
    // bytes takes the middle form: 126, then 0x01 0x2C.
    std::string Frame(std::uint8_t op, std::string_view payload, bool fin, bool masked) {
        std::string f;
        f.reserve(payload.size() + 14);
        f += static_cast<char>((fin ? 0x80 : 0) | op);
        std::uint8_t m = masked ? 0x80 : 0;
        if (payload.size() < 126) {
            f += static_cast<char>(m | payload.size());
        } else if (payload.size() <= 0xFFFF) {
            f += static_cast<char>(m | 126);
            f += static_cast<char>(payload.size() >> 8);
            f += static_cast<char>(payload.size() & 0xFF);
        } else {
            f += static_cast<char>(m | 127);
            for (int i = 7; i >= 0; --i) f += static_cast<char>((static_cast<std::uint64_t>(payload.size()) >> (8 * i)) & 0xFF);
        }
        if (!masked) {
            f.append(payload);
            return f;
        }
        std::uint32_t key = NextRandom(mRng);
        std::uint8_t mask[4];
        std::memcpy(mask, &key, 4);
        f.append(reinterpret_cast<const char*>(mask), 4);
        std::size_t at = f.size();
        f.append(payload);
        // Masking is an XOR, so the function that removes a mask also applies one. It works on the
        // copy behind the header, from `at` on, and leaves the caller's payload alone.
        server::ws::Unmask(reinterpret_cast<std::uint8_t*>(f.data() + at), payload.size(), mask);
        return f;
    }

    void Queue(std::string bytes) {
        if (mClosed) return;
        mQueuedBytes += bytes.size();
        mQueue.push_back(std::move(bytes));
        if (mHandshaken) Write();
    }

    void Write() {
        if (mWriting || mQueue.empty() || mClosed) return;
        mWriting = true;
        // Takes the whole queue as one gathered write. async_write keeps only pointers into these
        // strings, so mWriting2 must stay untouched until the handler; new frames go to mQueue
        // meanwhile.
        mWriting2.swap(mQueue);
        std::vector<asio::const_buffer> bufs;
        bufs.reserve(mWriting2.size());
        for (const auto& s : mWriting2) bufs.emplace_back(s.data(), s.size());
        asio::async_write(mSocket, bufs, [self = shared_from_this()](const boost::system::error_code& ec, std::size_t n) {
            self->mWriting = false;
            self->mQueuedBytes -= n;
            self->mWriting2.clear();
            if (ec) return self->Fail("write failed: " + ec.message());
            // Sends what was queued while this write was in flight.
            self->Write();
        });
    }

    void Read() {
        if (mClosed || mPaused || mReading) return;
        mReading = true;
        mSocket.async_read_some(asio::buffer(mBuf), [self = shared_from_this()](const boost::system::error_code& ec, std::size_t n) {
            self->mReading = false;
            if (self->mClosed) return;
            if (ec) return self->Fail(ec == asio::error::eof ? "closed by the server" : "read failed: " + ec.message());
            self->mIn.append(self->mBuf.data(), n);
            // Parse comes before the next Read because its callbacks may pause or close, which
            // Read then checks.
            self->Parse();
            self->Read();
        });
    }

    void Parse() {
        if (!mHandshaken) {
            auto end = mIn.find("\r\n\r\n");
            if (end == std::string::npos) {
                if (mIn.size() > 16384) Fail("handshake response too long");
                return;
            }
            if (mIn.compare(0, 12, "HTTP/1.1 101") != 0) return Fail("handshake refused: " + mIn.substr(0, mIn.find('\r')));
            // The server's first frames may arrive together with the response, so only the head is
            // removed and the loop below goes on with the rest.
            mIn.erase(0, end + 4);
            mHandshaken = true;
            // mHandshaken is already true here, so a Send from the callback starts a write at
            // once; frames queued earlier still go first.
            if (mCallbacks.mOnOpen) mCallbacks.mOnOpen();
            if (mClosed) return;
            Write();
        }
        // pos counts the bytes consumed; mIn is cut once, after the loop, because payload is a
        // view into it. The view given to mOnText is therefore good only during the call.
        std::size_t pos = 0;
        while (!mClosed) {
            std::size_t avail = mIn.size() - pos;
            if (avail < 2) break;
            auto* p = reinterpret_cast<const std::uint8_t*>(mIn.data() + pos);
            bool fin = p[0] & 0x80;
            std::uint8_t op = p[0] & 0x0F;
            std::uint64_t len = p[1] & 0x7F;
            std::size_t hdr = 2;
            if (len == 126) {
                if (avail < 4) break;
                len = (std::uint64_t(p[2]) << 8) | p[3];
                hdr = 4;
            } else if (len == 127) {
                if (avail < 10) break;
                len = 0;
                for (int i = 0; i < 8; ++i) len = (len << 8) | p[2 + i];
                hdr = 10;
            }
            // An incomplete frame stays in mIn and is parsed again from its first byte when more
            // has arrived.
            if (avail < hdr + len) break;
            std::string_view payload(mIn.data() + pos + hdr, static_cast<std::size_t>(len));
            // Moves on before the opcode is looked at, so frames with an opcode not handled below,
            // such as a pong, are skipped whole.
            pos += hdr + static_cast<std::size_t>(len);
            if (op == 0x9) {
                Queue(Frame(0xA, payload, true, true));
            } else if (op == 0x8) {
                Queue(Frame(0x8, payload.substr(0, 2), true, true));
                std::string reason = payload.size() > 2 ? std::string(payload.substr(2)) : std::string();
                // The code is big-endian: 0x03 0xE8 gives 1000. 1005 is the protocol's number for
                // a close frame without a code.
                int code = payload.size() >= 2 ? (std::uint8_t(payload[0]) << 8) | std::uint8_t(payload[1]) : 1005;
                Fail("closed by the server (" + std::to_string(code) + (reason.empty() ? "" : " " + reason) + ")");
                return;
            } else if (op == 0x1 || op == 0x0) {
                if (!fin) {
                    mMessage.append(payload);
                    continue;
                }
                if (!mMessage.empty()) {
                    mMessage.append(payload);
                    std::string whole;
                    // Empties mMessage before the callback, ready for the next message.
                    whole.swap(mMessage);
                    if (mCallbacks.mOnText) mCallbacks.mOnText(whole);
                } else if (mCallbacks.mOnText) {
                    mCallbacks.mOnText(payload);
                }
            }
        }
        if (!mClosed) mIn.erase(0, pos);
    }
};

WsClient::WsClient(asio::io_context& io, Callbacks callbacks) : mState(std::make_shared<State>(io, std::move(callbacks))) {}

WsClient::~WsClient() { Close(); }

void WsClient::Open(const std::string& host, int port, const std::string& path) {
    auto s = mState;
    boost::system::error_code ec;
    tcp::endpoint endpoint;
    // A literal address needs no lookup. A name is resolved synchronously, so Open blocks the
    // calling thread meanwhile, and the first result is the one used.
    auto address = asio::ip::make_address(host, ec);
    if (!ec) {
        endpoint = tcp::endpoint(address, static_cast<unsigned short>(port));
    } else {
        tcp::resolver resolver(s->mSocket.get_executor());
        auto results = resolver.resolve(host, std::to_string(port), ec);
        if (ec || results.empty()) {
            // Posted rather than called, so that mOnClose doesn't run inside Open.
            asio::post(s->mSocket.get_executor(), [s, host] { s->Fail("cannot resolve " + host); });
            return;
        }
        endpoint = *results.begin();
    }
    unsigned char key[16];
    for (int i = 0; i < 16; i += 4) {
        std::uint32_t r = NextRandom(s->mRng);
        std::memcpy(key + i, &r, 4);
    }
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + host + ":" + std::to_string(port) +
                          "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " +
                          server::ws::Base64(std::string_view(reinterpret_cast<const char*>(key), sizeof key)) +
                          "\r\nSec-WebSocket-Version: 13\r\n\r\n";
    // TCP agrees on its window scaling while connecting, so the buffer size must be set before
    // that. This needs the socket opened by hand; otherwise async_connect opens it.
    if (s->mReceiveBuffer > 0) {
        boost::system::error_code ignored;
        s->mSocket.open(endpoint.protocol(), ignored);
        s->mSocket.set_option(asio::socket_base::receive_buffer_size(s->mReceiveBuffer), ignored);
    }
    s->mSocket.async_connect(endpoint, [s, request = std::move(request)](const boost::system::error_code& e) mutable {
        if (s->mClosed) return;
        if (e) return s->Fail("connect failed: " + e.message());
        boost::system::error_code ignored;
        s->mSocket.set_option(tcp::no_delay(true), ignored);
        // async_write doesn't copy the text, so the handler holds the shared string until the
        // write is done.
        auto req = std::make_shared<std::string>(std::move(request));
        asio::async_write(s->mSocket, asio::buffer(*req), [s, req](const boost::system::error_code& we, std::size_t) {
            if (we) return s->Fail("handshake write failed: " + we.message());
            s->Read();
        });
    });
}

void WsClient::SetReceiveBuffer(int bytes) { mState->mReceiveBuffer = bytes; }

void WsClient::Send(std::string_view text) { mState->Queue(mState->Frame(0x1, text, true, true)); }

void WsClient::SendFrame(std::uint8_t opcode, std::string_view payload, bool fin, bool masked) {
    mState->Queue(mState->Frame(opcode, payload, fin, masked));
}

void WsClient::SendRaw(std::string bytes) { mState->Queue(std::move(bytes)); }

void WsClient::Close() {
    auto& s = *mState;
    if (s.mClosed) return;
    s.mClosed = true;
    boost::system::error_code ec;
    if (s.mHandshaken) {
        // Best effort: the close frame goes out if the socket takes it at once.
        std::string f = s.Frame(0x8, std::string_view("\x03\xe8", 2), true, true);
        // Non-blocking, so that a full send buffer can't hold up Close or the destructor. The
        // payload 0x03 0xE8 is code 1000, a normal closure.
        s.mSocket.non_blocking(true, ec);
        s.mSocket.write_some(asio::buffer(f), ec);
    }
    s.mSocket.shutdown(tcp::socket::shutdown_both, ec);
    s.mSocket.close(ec);
}

bool WsClient::IsOpen() const { return mState->mHandshaken && !mState->mClosed; }

std::size_t WsClient::QueuedBytes() const { return mState->mQueuedBytes; }

// A read already outstanding when the pause begins still completes and is parsed; after it no new
// one starts.
void WsClient::PauseReading(bool paused) {
    mState->mPaused = paused;
    if (!paused && mState->mHandshaken) mState->Read();
}

} // namespace netclient
