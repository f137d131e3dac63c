// A connection's socket work: non-blocking reads into the thread's scratch buffer (an idle
// connection holds no read buffer), the HTTP request, WebSocket frames, and gather writes of
// everything queued for it.
#include "Shard.h"

#include "backend/Validation.h"
#include "platform/net/Protocol.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>

#include <array>
#include <cstring>
#include <span>

namespace server {

namespace http = boost::beast::http;

// Starts nothing by itself; reading begins with StartReading or ReadSome. The session is taken
// over whole, with its unread bytes and half-built message, and the shard is held by reference, so
// it has to outlive the connection.
Conn::Conn(Shard& shard, Socket socket, Session session, Phase phase)
    : mShard(shard), mSocket(std::move(socket)), mS(std::move(session)), mPhase(phase), mPhaseSinceNs(NowNs()) {}

// Waits for readability without handing over a buffer. mReadArmed keeps it to one wait at a time,
// and the Ref in the handler keeps the object alive until that handler has run.
void Conn::StartReading() {
    if (mReadArmed || Stopped()) return;
    mReadArmed = true;
    mSocket.async_wait(Socket::wait_read, [self = Ref<Conn>(this)](const boost::system::error_code& ec) { self->OnReadable(ec); });
}

void Conn::OnReadable(const boost::system::error_code& ec) {
    // Cleared first so that ReadSome can arm the next wait. Gone is tested ahead of ec because a
    // cancelled wait also arrives here with an error, and a connection already gone must not be
    // doomed again.
    mReadArmed = false;
    if (mPhase == Phase::Gone) return;
    if (ec) {
        mShard.Doom(*this, Departure::Closed);
        return;
    }
    ReadSome();
}

// The scratch buffer belongs to the thread, not to this connection, so its bytes last only until
// the next read: Consume has to use them or copy the remainder into the session before it returns.
void Conn::ReadSome() {
    // A few reads per wake-up, then back of the queue: a flooding socket cannot starve its neighbours.
    for (int round = 0; round < 4; ++round) {
        // The round before may have stopped the connection while its bytes were handled. No new
        // wait is armed then, and reading ends.
        if (Stopped()) break;
        boost::system::error_code ec;
        std::size_t n = mSocket.read_some(asio::buffer(mShard.Scratch(), mShard.ScratchSize()), ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again) {
            StartReading();
            return;
        }
        // The peer's orderly end of stream is reported as an error too (eof), so it leaves this
        // way.
        if (ec) {
            mShard.Doom(*this, Departure::Closed);
            return;
        }
        mS.mLastRecvNs = NowNs();
        mShard.MutableMetrics().mBytesIn.Add(n);
        Consume(mShard.Scratch(), n);
        // A handled message can ask for a move to another place. After Migrate nothing here may
        // touch the socket, not even to arm a wait.
        if (mMoveTo) {
            mShard.Migrate(*this);
            return;
        }
        // A short read took everything there was; what arrives later wakes the reactor again, so
        // the read that would only say "would block" is saved.
        if (n < mShard.ScratchSize()) {
            StartReading();
            return;
        }
    }
    // After four full reads more may be waiting, so the rest is posted. Other handlers can run in
    // between, hence the new look at the phase.
    if (!Stopped()) asio::post(mShard.GetIo(), [self = Ref<Conn>(this)] { if (self->mPhase != Phase::Gone) self->ReadSome(); });
}

void Conn::Consume(char* data, std::size_t n) {
    if (mPhase == Phase::Http) {
        if (mS.mIn.size() + n > 8192) {
            mShard.OnHttpRequest(*this, "", "", false, "", "", 0);
            return;
        }
        mS.mIn.append(data, n);
        std::size_t used = ParseHttp();
        mS.mIn.erase(0, used);
        // The request's buffer goes with it: an open connection holds none while idle.
        if (mS.mIn.empty()) std::string().swap(mS.mIn);
        if (mPhase == Phase::Open && !mS.mIn.empty()) {
            std::string rest;
            rest.swap(mS.mIn);
            Consume(rest.data(), rest.size());
        }
        return;
    }
    if (mPhase != Phase::Open) return;
    mMessageEnded = false;
    if (mS.mIn.empty()) {
        std::size_t used = ParseFrames(data, n);
        if (used < n && (mPhase == Phase::Open && !mDoomed)) mS.mIn.assign(data + used, n - used);
    } else {
        // A large frame arriving in pieces gets room for exactly itself once it has filled a step,
        // so what it holds is what was sent, not twice that as the buffer doubles.
        if (mS.mIn.size() + n > std::max(mS.mIn.capacity(), AddressLimiter::kInputStep)) {
            ws::FrameHeader h;
            if (ws::ReadHeader(reinterpret_cast<const std::uint8_t*>(mS.mIn.data()), mS.mIn.size(), h) == ws::HeaderStatus::Ok &&
                h.mLength <= static_cast<std::uint64_t>(mShard.Cfg().mMaxFrameBytes) && h.mHeaderSize + h.mLength > mS.mIn.size() + n)
                mS.mIn.reserve(h.mHeaderSize + static_cast<std::size_t>(h.mLength));
        }
        mS.mIn.append(data, n);
        std::size_t used = ParseFrames(mS.mIn.data(), mS.mIn.size());
        mS.mIn.erase(0, used);
        if (mS.mIn.empty()) std::string().swap(mS.mIn);
    }
    // Any byte keeps the connection alive, so a message sent a byte at a time gets a deadline of
    // its own (the sweep enforces it), counted from its first byte whatever frames it comes in: it
    // restarts only when a message ended in this read and the next one has begun.
    bool incomplete = !mS.mIn.empty() || mS.mSkip || mS.mInMessage || mS.mDiscardMessage;
    if (!incomplete) mS.mIncompleteSinceNs = 0;
    else if (mMessageEnded || !mS.mIncompleteSinceNs) mS.mIncompleteSinceNs = NowNs();
    if (mPhase == Phase::Open && !mDoomed) CountInput();
}

// Unfinished messages from one address share a budget, so many connections each holding a large
// message that never ends cannot fill the server's memory. Counted in steps, so a connection whose
// buffers stay small never takes the lock.
bool Conn::CountInput() {
    const std::size_t step = AddressLimiter::kInputStep;
    const std::size_t held = (mS.mIn.size() + mS.mMessage.size()) / step * step;
    if (held == mS.mInputHeld) return true;
    AddressLimiter& addresses = mShard.Core().mAddresses;
    if (held < mS.mInputHeld) {
        addresses.ReleaseInput(mS.mAddress, mS.mInputHeld - held);
        mS.mInputHeld = held;
        return true;
    }
    if (addresses.HoldInput(mS.mAddress, held - mS.mInputHeld, InputBudgetPerAddress(mShard.Cfg()))) {
        mS.mInputHeld = held;
        return true;
    }
    std::string().swap(mS.mIn);
    std::string().swap(mS.mMessage);
    mS.mInMessage = false;
    ReleaseInput();
    mShard.MutableMetrics().Rejected(Reject::FrameTooLarge);
    mShard.SendError(*this, platform::net::code::FrameTooLarge, "too many unfinished message bytes from this address", "", std::nullopt);
    mShard.CloseAfterFlush(*this, Departure::ProtocolError, 1008, "unfinished messages");
    return false;
}

void Conn::ReleaseInput() {
    if (!mS.mInputHeld) return;
    mShard.Core().mAddresses.ReleaseInput(mS.mAddress, mS.mInputHeld);
    mS.mInputHeld = 0;
}

std::size_t Conn::ParseHttp() {
    auto end = mS.mIn.find("\r\n\r\n");
    if (end == std::string::npos) return 0;
    std::size_t used = end + 4;
    http::request_parser<http::empty_body> parser;
    parser.header_limit(8192);
    parser.eager(false);
    boost::beast::error_code ec;
    parser.put(asio::buffer(mS.mIn.data(), used), ec);
    if (ec || !parser.is_header_done()) {
        mShard.OnHttpRequest(*this, "", "", false, "", "", 0);
        return used;
    }
    const auto& req = parser.get();
    auto header = [&](http::field f) -> std::string_view {
        auto it = req.find(f);
        return it == req.end() ? std::string_view() : std::string_view(it->value().data(), it->value().size());
    };
    auto containsToken = [](std::string_view haystack, std::string_view token) {
        std::string h(haystack);
        for (char& ch : h) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return h.find(token) != std::string::npos;
    };
    bool upgrade = containsToken(header(http::field::upgrade), "websocket") &&
                   containsToken(header(http::field::connection), "upgrade");
    std::string codings;
    bool hasCodings = false;
    for (auto [it, end] = req.equal_range(http::field::transfer_encoding); it != end; ++it) {
        if (hasCodings) codings += ", ";
        codings.append(it->value().data(), it->value().size());
        hasCodings = true;
    }
    const bool badFraming =
        backend::FramingRefusal(hasCodings, codings, req.count(http::field::content_length) > 0, static_cast<int>(req.version())) != 0;
    std::string_view method(req.method_string().data(), req.method_string().size());
    std::string_view target(req.target().data(), req.target().size());
    mShard.OnHttpRequest(*this, method, target, upgrade, header(http::field::sec_websocket_key),
                         header(http::field::sec_websocket_version), static_cast<int>(req.version()), header(http::field::if_none_match),
                         badFraming);
    return used;
}

std::size_t Conn::ParseFrames(char* data, std::size_t n) {
    const Config& cfg = mShard.Cfg();
    const std::uint64_t maxFrame = static_cast<std::uint64_t>(cfg.mMaxFrameBytes);
    // Past this an oversized frame is not worth skipping byte by byte.
    const std::uint64_t hardCap = std::max<std::uint64_t>(maxFrame * 64, 1u << 20);
    std::size_t pos = 0;
    while (pos < n && mPhase == Phase::Open && !Stopped()) {
        if (mS.mSkip) {
            std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(mS.mSkip, n - pos));
            mS.mSkip -= k;
            pos += k;
            if (!mS.mSkip && !mS.mDiscardMessage) mMessageEnded = true; // an oversized final frame, skipped whole
            continue;
        }
        ws::FrameHeader h;
        auto status = ws::ReadHeader(reinterpret_cast<const std::uint8_t*>(data + pos), n - pos, h);
        if (status == ws::HeaderStatus::NeedMore) break;
        if (status == ws::HeaderStatus::Bad || !h.mMasked) {
            mShard.MutableMetrics().Rejected(Reject::BadFrame);
            mShard.SendError(*this, platform::net::code::BadFrame,
                             h.mMasked || status == ws::HeaderStatus::Bad ? "malformed WebSocket frame" : "client frames must be masked",
                             "", std::nullopt);
            mShard.CloseAfterFlush(*this, Departure::ProtocolError, 1002, "protocol error");
            break;
        }
        if (!InSequence(h)) break;
        if (h.mLength > maxFrame) {
            // A message too large counts against the rate like any other (it starts here, or ends
            // the one it continues).
            if (Admit())
                mShard.SendError(*this, platform::net::code::FrameTooLarge, "message exceeds " + std::to_string(maxFrame) + " bytes", "",
                                 Reject::FrameTooLarge);
            if (mPhase != Phase::Open) break;
            if (h.mLength > hardCap) {
                mShard.CloseAfterFlush(*this, Departure::ProtocolError, 1009, "message too big");
                break;
            }
            pos += h.mHeaderSize;
            mS.mSkip = h.mLength;
            // The whole message goes: what was assembled of it and whatever fragments follow.
            std::string().swap(mS.mMessage);
            mS.mInMessage = false;
            mS.mDiscardMessage = !h.mFin;
            continue;
        }
        if (n - pos < h.mHeaderSize + h.mLength) break;
        char* payload = data + pos + h.mHeaderSize;
        ws::Unmask(reinterpret_cast<std::uint8_t*>(payload), static_cast<std::size_t>(h.mLength), h.mMask);
        pos += h.mHeaderSize + static_cast<std::size_t>(h.mLength);
        OnFrame(h, payload, static_cast<std::size_t>(h.mLength));
    }
    return pos;
}

// A data frame either starts a message or continues the open one, whatever its size: a message
// must never take in the fragments of another.
bool Conn::InSequence(const ws::FrameHeader& h) {
    // Control frames may come between the fragments of a message and do not affect the order.
    if (h.mOpcode >= ws::Close) return true;
    // A message being thrown away still counts as open, since its remaining fragments must arrive
    // as continuations too.
    bool open = mS.mInMessage || mS.mDiscardMessage;
    bool continuation = h.mOpcode == ws::Continuation;
    if (open == continuation) return true;
    const char* why = open ? "expected a continuation frame" : "unexpected continuation frame";
    mShard.MutableMetrics().Rejected(Reject::BadFrame);
    mShard.SendError(*this, platform::net::code::BadFrame, why, "", std::nullopt);
    mShard.CloseAfterFlush(*this, Departure::ProtocolError, 1002, why);
    return false;
}

void Conn::OnFrame(const ws::FrameHeader& h, char* payload, std::size_t size) {
    switch (h.mOpcode) {
    case ws::Ping: {
        std::string pong = ws::MakeFrame(ws::Pong, std::string_view(payload, size));
        auto frame = MakeRef<Frame>();
        frame->mBytes = std::move(pong);
        Send(frame);
        return;
    }
    case ws::Pong: return;
    case ws::Close:
        // Answered with a normal closure whatever code the client gave: some codes may not be sent.
        mShard.CloseAfterFlush(*this, Departure::Closed, 1000, "");
        return;
    case ws::Text:
    case ws::Binary:
        if (!h.mFin) {
            mS.mInMessage = true;
            mS.mMessageOp = h.mOpcode;
            mS.mMessage.assign(payload, size);
            return;
        }
        mMessageEnded = true;
        OnMessage(h.mOpcode, std::string_view(payload, size));
        return;
    case ws::Continuation:
        if (h.mFin) mMessageEnded = true;
        if (mS.mDiscardMessage) {
            mS.mDiscardMessage = !h.mFin;
            return;
        }
        if (mS.mMessage.size() + size > static_cast<std::size_t>(mShard.Cfg().mMaxFrameBytes)) {
            if (Admit()) mShard.SendError(*this, platform::net::code::FrameTooLarge, "message too large", "", Reject::FrameTooLarge);
            std::string().swap(mS.mMessage);
            mS.mInMessage = false;
            mS.mDiscardMessage = !h.mFin;
            return;
        }
        mS.mMessage.append(payload, size);
        if (h.mFin) {
            std::string message;
            message.swap(mS.mMessage);
            mS.mInMessage = false;
            OnMessage(mS.mMessageOp, message);
        }
        return;
    }
}

void Conn::OnMessage(ws::Opcode op, std::string_view data) {
    if (!Admit()) return;
    if (op == ws::Binary) {
        mShard.SendError(*this, platform::net::code::BinaryUnsupported, "messages are JSON text frames", "", Reject::BinaryUnsupported);
        return;
    }
    mShard.OnMessage(*this, data);
}

// Charges one message, not one frame, to the rate. Refused messages draw on a second bucket: with
// the defaults of 50 a second and 500 strikes, a steady 60 a second is 10 over, 5 of them
// forgiven, so once the burst is spent the strikes last about 100 seconds.
bool Conn::Admit() {
    mShard.MutableMetrics().mMessagesIn.Add();
    const Config& cfg = mShard.Cfg();
    const std::int64_t now = NowNs();
    if (mS.mBucket.Take(now, cfg.mRatePerSecond, cfg.mRateBurst)) return true;
    mShard.MutableMetrics().Rejected(Reject::RateLimited);
    // A tenth of the rate is forgiven; a sender that stays far enough over it is shut out.
    if (!mS.mStrikes.Take(now, cfg.mRatePerSecond / 10, cfg.mRateStrikes)) {
        mShard.SendError(*this, platform::net::code::RateLimited, "kept sending over the message rate", "", std::nullopt);
        mShard.CloseAfterFlush(*this, Departure::ProtocolError, 1008, "message rate");
        return false;
    }
    if (MayAnswerRefusal(now)) Send(mShard.RateLimitedFrame());
    return false;
}

// A yes spends a token, so ask only when about to answer. By default 100 refusals at once get 20
// answers and the others silence.
bool Conn::MayAnswerRefusal(std::int64_t now) {
    const Config& cfg = mShard.Cfg();
    return mS.mReplies.Take(now, cfg.mErrorRate, cfg.mErrorBurst);
}

// Queues a frame and leaves the writing to WriteNow, so frames queued together can go out in one
// write. A closing connection takes no more, which lets its queue run empty.
void Conn::Send(const FramePtr& frame) {
    if (mPhase == Phase::Gone || mPhase == Phase::Closing || mDoomed) return;
    if (OutputEmpty()) {
        mOut.clear();
        mOutHead = 0;
        mOutSinceNs = NowNs();
    }
    mOut.push_back(frame);
    mOutBytes += frame->mBytes.size();
    // mOutBytes counts unsent bytes, this frame included: 262000 waiting and 200 more exceed the
    // default 262144.
    if (mOutBytes > static_cast<std::size_t>(mShard.Cfg().mSendQueueBytes)) {
        mShard.Doom(*this, Departure::SlowConsumer);
        return;
    }
    mShard.MarkDirty(*this);
}

void Conn::SendText(std::string_view json) { Send(mShard.MakeTextFrame(json)); }

void Conn::WriteNow() {
    if (mWriteArmed || mPhase == Phase::Gone) return;
    while (!OutputEmpty()) {
        std::array<asio::const_buffer, 64> bufs;
        std::size_t count = 0;
        for (std::size_t i = mOutHead; i < mOut.size() && count < bufs.size(); ++i) {
            const std::string& b = mOut[i]->mBytes;
            std::size_t skip = i == mOutHead ? mOutOffset : 0;
            bufs[count++] = asio::const_buffer(b.data() + skip, b.size() - skip);
        }
        boost::system::error_code ec;
        std::size_t written = mSocket.write_some(std::span<const asio::const_buffer>(bufs.data(), count), ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again) {
            mWriteArmed = true;
            mSocket.async_wait(Socket::wait_write, [self = Ref<Conn>(this)](const boost::system::error_code& e) { self->OnWritable(e); });
            return;
        }
        if (ec) {
            mShard.Doom(*this, Departure::Closed);
            return;
        }
        mShard.MutableMetrics().mWrites.Add();
        mS.mWrittenTotal += written;
        std::int64_t now = 0;
        std::size_t frames = 0;
        mOutBytes -= written;
        while (written > 0) {
            Frame& f = *mOut[mOutHead];
            std::size_t left = f.mBytes.size() - mOutOffset;
            if (written < left) {
                mOutOffset += written;
                break;
            }
            written -= left;
            if (f.mT0) {
                if (!now) now = NowNs();
                mShard.MutableMetrics().ObserveLatencyNs(static_cast<std::uint64_t>(now - f.mT0));
            }
            mShard.MutableMetrics().mBytesOut.Add(f.mBytes.size());
            mOut[mOutHead] = FramePtr();
            ++mOutHead;
            ++frames;
            mOutOffset = 0;
        }
        mShard.MutableMetrics().mMessagesOut.Add(frames);
        if (mOutHead > 32 && mOutHead * 2 > mOut.size()) {
            mOut.erase(mOut.begin(), mOut.begin() + static_cast<std::ptrdiff_t>(mOutHead));
            mOutHead = 0;
        }
    }
    mOut.clear();
    mOutHead = 0;
    if (mOut.capacity() > 64) std::vector<FramePtr>().swap(mOut);
    if (mPhase == Phase::Closing) mShard.Doom(*this, mCloseReason);
    else if (mReplaying) mShard.ContinueReplay(*this);
}

void Conn::OnWritable(const boost::system::error_code& ec) {
    // Must be cleared before WriteNow, which would otherwise return at its first line and leave
    // the queue stuck.
    mWriteArmed = false;
    if (mPhase == Phase::Gone) return;
    if (ec) {
        mShard.Doom(*this, Departure::Closed);
        return;
    }
    WriteNow();
}

} // namespace server
