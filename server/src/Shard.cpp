#include "Shard.h"

#include "backend/BackendRole.h"
#include "platform/net/Protocol.h"

#include <boost/asio/post.hpp>

#include <iostream>

#include <sys/ioctl.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/sockios.h>
#endif

namespace server {

namespace code = platform::net::code;

bool AddressLimiter::Acquire(const std::string& address, int limit) {
    std::lock_guard lock(mMutex);
    Usage& u = mCounts[address];
    if (u.mConnections >= limit) {
        if (u.mConnections == 0 && u.mInput == 0) mCounts.erase(address);
        return false;
    }
    ++u.mConnections;
    return true;
}

void AddressLimiter::Release(const std::string& address) {
    std::lock_guard lock(mMutex);
    auto it = mCounts.find(address);
    if (it == mCounts.end()) return;
    if (it->second.mConnections > 0) --it->second.mConnections;
    if (it->second.mConnections == 0 && it->second.mInput == 0) mCounts.erase(it);
}

bool AddressLimiter::HoldInput(const std::string& address, std::size_t bytes, std::size_t limit) {
    std::lock_guard lock(mMutex);
    Usage& u = mCounts[address];
    if (u.mInput + bytes > limit) {
        if (u.mConnections == 0 && u.mInput == 0) mCounts.erase(address);
        return false;
    }
    u.mInput += bytes;
    return true;
}

void AddressLimiter::ReleaseInput(const std::string& address, std::size_t bytes) {
    std::lock_guard lock(mMutex);
    auto it = mCounts.find(address);
    if (it == mCounts.end()) return;
    it->second.mInput -= std::min(bytes, it->second.mInput);
    if (it->second.mConnections == 0 && it->second.mInput == 0) mCounts.erase(it);
}

Shard::Shard(ServerCore& core, int index)
    : mCore(core), mIndex(index), mIo(1), mSweepTimer(mIo.get_executor()), mDepartTimer(mIo.get_executor()),
      mReplayTimer(mIo.get_executor()), mScratch(64 * 1024) {
    // A full pass over the connections every `cycle` ms, in slices one `tick` apart.
    const Config& cfg = core.mConfig;
    mSweepCycleMs = std::max(10, std::min({cfg.mPingIntervalMs, cfg.mPingTimeoutMs - cfg.mPingIntervalMs, cfg.mFrameTimeoutMs, 2000}) / 2);
    mSweepTickMs = std::min(50, mSweepCycleMs);
    mPingFrame = MakeRef<Frame>();
    mPingFrame->mBytes = ws::MakeFrame(ws::Ping, "");
    std::string rate = "{\"ev\":\"error\",\"code\":\"" + std::string(code::RateLimited) + "\",\"msg\":\"more than " +
                       std::to_string(static_cast<long long>(core.mConfig.mRatePerSecond)) + " messages per second\"}";
    mRateLimitedFrame = MakeTextFrame(rate);
}

Shard::~Shard() {
    // The thread has stopped: close what is left and let the cancelled handlers drop their references
    // while the io_context still exists.
    boost::system::error_code ec;
    mSweepTimer.cancel();
    mDepartTimer.cancel();
    mReplayTimer.cancel();
    mReplayWaiting.clear();
    for (auto& c : mConns) {
        c->mPhase = Conn::Phase::Gone;
        c->mRoom = nullptr;
        c->mOut.clear();
        c->mSocket.close(ec);
    }
    mConns.clear();
    mDirty.clear();
    mReap.clear();
    mRooms.clear();
    mIo.restart();
    mIo.poll();
}

void Shard::Run() {
    auto guard = asio::make_work_guard(mIo);
    ArmSweep();
    // Input is checked where it is read, so nothing should throw out of a handler; should
    // something still (memory running out, say), the thread goes on with the rest of its rooms.
    for (;;) {
        try {
            mIo.run();
            return;
        } catch (const std::exception& e) {
            if (!mCore.mConfig.mQuiet) std::cerr << "tollaro-server: thread " << mIndex << ": " << e.what() << "\n";
        }
    }
}

FramePtr Shard::MakeTextFrame(std::string_view json, std::int64_t t0) {
    auto f = MakeRef<Frame>();
    f->mT0 = t0;
    f->mBytes.reserve(json.size() + 10);
    ws::AppendHeader(f->mBytes, ws::Text, json.size());
    f->mBytes.append(json);
    return f;
}

void Shard::Register(Ref<Conn> c) {
    c->mIndex = mConns.size();
    mConns.push_back(std::move(c));
}

// Swap-and-pop out of mConns; `keep` holds the connection until its slot has been refilled.
// The sweep's pass has seen the connections before mSweepCursor and none after it, and keeps so:
// a slot the pass has seen takes one the pass has seen. Otherwise, when many go at once (all past
// a deadline, say), those not yet seen would move behind the cursor again and again and wait for
// later passes.
void Shard::Unregister(Conn& c) {
    std::size_t i = c.mIndex;
    if (i >= mConns.size() || mConns[i].get() != &c) return;
    Ref<Conn> keep = mConns[i];
    auto move = [this](std::size_t from, std::size_t to) {
        mConns[to] = std::move(mConns[from]);
        mConns[to]->mIndex = to;
    };
    if (i < mSweepCursor && mSweepCursor <= mConns.size()) {
        const std::size_t seen = mSweepCursor - 1; // the last one the pass has seen
        if (seen != i) move(seen, i);
        if (seen != mConns.size() - 1) move(mConns.size() - 1, seen);
        --mSweepCursor;
    } else if (i != mConns.size() - 1) {
        move(mConns.size() - 1, i);
    }
    mConns.pop_back();
}

void Shard::Adopt(Socket socket, std::string address, bool holdsAddress, std::optional<Reject> reject) {
    boost::system::error_code ec;
    socket.non_blocking(true, ec);
    socket.set_option(asio::ip::tcp::no_delay(true), ec);
    // A bounded kernel buffer, so what a slow reader leaves unread reaches our queue and its limits
    // soon, instead of megabytes waiting in the kernel first.
    if (mCore.mConfig.mSocketSendBuffer > 0) socket.set_option(asio::socket_base::send_buffer_size(mCore.mConfig.mSocketSendBuffer), ec);
    Session s;
    s.mId = mCore.mNextId.fetch_add(1, std::memory_order_relaxed);
    s.mAddress = std::move(address);
    s.mHoldsAddress = holdsAddress;
    s.mLastRecvNs = NowNs();
    const Config& cfg = mCore.mConfig;
    s.mBucket.Fill(s.mLastRecvNs, cfg.mRateBurst);
    s.mReplies.Fill(s.mLastRecvNs, cfg.mErrorBurst);
    s.mStrikes.Fill(s.mLastRecvNs, cfg.mRateStrikes);
    auto c = MakeRef<Conn>(*this, std::move(socket), std::move(s), Conn::Phase::Http);
    c->mRejectOnUpgrade = reject;
    mMetrics.mAccepted.Add();
    Register(c);
    if (mShuttingDown) {
        Doom(*c, Departure::Shutdown);
        return;
    }
    c->StartReading();
}

void Shard::AdoptMigrant(Migrant m) {
    Socket socket(mIo);
    boost::system::error_code ec;
    socket.assign(m.mV6 ? asio::ip::tcp::v6() : asio::ip::tcp::v4(), m.mFd, ec);
    if (ec) {
        // ~Migrant closes the descriptor.
        if (m.mSession.mHoldsAddress) mCore.mAddresses.Release(m.mSession.mAddress);
        if (m.mSession.mInputHeld) mCore.mAddresses.ReleaseInput(m.mSession.mAddress, m.mSession.mInputHeld);
        mCore.mConnections.fetch_sub(1, std::memory_order_relaxed);
        if (m.mMode != JoinMode::Rejoin) DirectoryRelease(m.mRoomId);
        return;
    }
    m.mFd = -1; // the socket owns it now
    socket.non_blocking(true, ec);
    auto c = MakeRef<Conn>(*this, std::move(socket), std::move(m.mSession), Conn::Phase::Open);
    c->mUpgraded = true;
    mMetrics.mConnections.Add();
    Register(c);
    for (auto& bytes : m.mOutput) {
        auto f = MakeRef<Frame>();
        f->mBytes = std::move(bytes);
        c->Send(f);
    }
    if (mShuttingDown) {
        if (m.mMode != JoinMode::Rejoin) DirectoryRelease(m.mRoomId);
        Doom(*c, Departure::Shutdown);
        return;
    }
    CompleteJoin(*c, m.mRoomId, m.mMode);
    // Requests the client sent after its join were read on the old thread; play them here, in order.
    if (!c->mS.mIn.empty() && !c->Stopped()) {
        std::string pending;
        pending.swap(c->mS.mIn);
        c->Consume(pending.data(), pending.size());
        if (c->mMoveTo) {
            Migrate(*c);
            return;
        }
    }
    c->StartReading();
}

void Shard::Migrate(Conn& c) {
    auto [target, roomId] = *c.mMoveTo;
    c.mMoveTo.reset();
    Migrant m;
    m.mRoomId = roomId;
    m.mMode = c.mMoveMode;
    boost::system::error_code ec;
    m.mV6 = c.mSocket.local_endpoint(ec).address().is_v6();
    for (std::size_t i = c.mOutHead; i < c.mOut.size(); ++i) {
        const std::string& b = c.mOut[i]->mBytes;
        m.mOutput.push_back(i == c.mOutHead ? b.substr(c.mOutOffset) : b);
    }
    c.mOut.clear();
    c.mOutHead = c.mOutOffset = c.mOutBytes = 0;
    m.mFd = c.mSocket.release(ec); // cancels a pending write wait; its handler sees Gone
    if (ec) {
        if (m.mMode != JoinMode::Rejoin) DirectoryRelease(roomId);
        Doom(c, Departure::Closed);
        return;
    }
    m.mSession = std::move(c.mS);
    c.mS.mHoldsAddress = false;
    c.mS.mInputHeld = 0; // counted on for the session, which goes on with its buffers
    c.mPhase = Conn::Phase::Gone;
    c.mUpgraded = false;
    mMetrics.mConnections.Sub();
    // Out of the sweep list; the last reference goes with the handlers still queued.
    Unregister(c);
    Shard& to = *mCore.mShards[static_cast<std::size_t>(target)];
    asio::post(to.GetIo(), [&to, m = std::move(m)]() mutable { to.AdoptMigrant(std::move(m)); });
}

void Shard::MarkDirty(Conn& c) {
    if (c.mDirty) return;
    c.mDirty = true;
    mDirty.emplace_back(&c);
    ScheduleFlush();
}

void Shard::ScheduleFlush() {
    if (mFlushPosted) return;
    mFlushPosted = true;
    asio::post(mIo, [this] { Flush(); });
}

void Shard::Doom(Conn& c, Departure why) {
    if (c.mDoomed || c.mPhase == Conn::Phase::Gone) return;
    c.mDoomed = true;
    c.mDoomReason = why;
    mReap.emplace_back(&c);
    if (mDeparting) return;
    mDeparting = true;
    asio::post(mIo, [this] { DepartSome(); });
}

// Departures wait for here so that no room's member list changes under a broadcast. Each one
// sends frames to the members that stay, and each of those is a write that costs about as much as
// relaying a call; when thousands leave at once they go a small slice every millisecond, so the
// calls read meanwhile are relayed without waiting behind them (and the directory's lock is taken
// once a slice). At shutdown they all go at once.
void Shard::DepartSome() {
    const std::int64_t start = NowNs();
    mDeferDirectory = true;
    mDepartureFrames = 0;
    while (mReapHead < mReap.size()) {
        Ref<Conn> c = mReap[mReapHead++];
        Depart(*c, c->mDoomReason);
        if (!mShuttingDown && (mDepartureFrames >= kDepartureSliceFrames || NowNs() - start > kDepartureSliceNs)) break;
    }
    mDeferDirectory = false;
    mCore.mDirectory.Apply(mDirectoryChanges);
    mDirectoryChanges.clear();
    if (mReapHead == mReap.size()) {
        mReap.clear();
        mReapHead = 0;
        mDeparting = false;
        return;
    }
    mDepartTimer.expires_after(std::chrono::milliseconds(1));
    mDepartTimer.async_wait([this](const boost::system::error_code& ec) {
        if (!ec) DepartSome();
    });
}

// Writes wait for here so that everything queued for one socket in this turn of the loop goes out
// in one write.
void Shard::Flush() {
    mFlushPosted = false;
    std::vector<Ref<Conn>> dirty;
    dirty.swap(mDirty);
    for (auto& c : dirty) {
        c->mDirty = false;
        c->WriteNow();
    }
    dirty.clear();
    if (mDirty.empty() && dirty.capacity() > mDirty.capacity()) mDirty.swap(dirty);
}

void Shard::ChangeDirectory(Directory::Change::Kind kind, std::uint64_t roomId) {
    if (mCore.mCluster) {
        // The shared directory's thread batches on its own.
        if (kind == Directory::Change::Kind::Release) DirectoryRelease(roomId);
        else DirectoryRemove(roomId);
        return;
    }
    if (mDeferDirectory) return mDirectoryChanges.push_back({kind, roomId});
    if (kind == Directory::Change::Kind::Release) mCore.mDirectory.Release(roomId);
    else mCore.mDirectory.Remove(roomId);
}

// The close frame goes last; the member leaves its room when the departure's turn comes, like
// every other departure (nothing more is sent to it meanwhile).
void Shard::CloseAfterFlush(Conn& c, Departure why, std::uint16_t wsCode, std::string_view reason) {
    if (c.mPhase != Conn::Phase::Open && c.mPhase != Conn::Phase::Http) return;
    if (c.mPhase == Conn::Phase::Open) {
        auto f = MakeRef<Frame>();
        f->mBytes = ws::MakeCloseFrame(wsCode, reason);
        c.Send(f);
    }
    c.mPhase = Conn::Phase::Closing;
    c.mPhaseSinceNs = NowNs();
    c.mCloseReason = why;
    if (c.OutputEmpty()) Doom(c, why);
    else MarkDirty(c);
}

void Shard::Depart(Conn& c, Departure why) {
    if (c.mPhase == Conn::Phase::Gone) return;
    bool wasWebSocket = c.mUpgraded;
    c.mUpgraded = false;
    RemoveMember(c, why);
    c.mPhase = Conn::Phase::Gone;
    // Out of this thread's reactor here (pending waits are cancelled); the kernel's part of the
    // close happens on the closer's thread.
    boost::system::error_code ec;
    int fd = c.mSocket.is_open() ? c.mSocket.release(ec) : -1;
    if (ec) c.mSocket.close(ec);
    else mCore.mCloser.Close(fd);
    c.mOut.clear();
    c.mOutHead = c.mOutOffset = c.mOutBytes = 0;
    if (c.mS.mHoldsAddress) {
        mCore.mAddresses.Release(c.mS.mAddress);
        c.mS.mHoldsAddress = false;
    }
    c.ReleaseInput();
    mCore.mConnections.fetch_sub(1, std::memory_order_relaxed);
    if (wasWebSocket) {
        mMetrics.mConnections.Sub();
        mMetrics.Departed(why);
    }
    Unregister(c);
}

void Shard::OnHttpRequest(Conn& c, std::string_view method, std::string_view target, bool upgrade, std::string_view key,
                          std::string_view version, int httpVersion, std::string_view ifNoneMatch, bool badFraming) {
    auto respond = [&](std::string_view status, std::string_view type, std::string_view body) {
        std::string r = "HTTP/1.1 ";
        r.append(status);
        if (status.starts_with("405")) r += "\r\nAllow: GET";
        r += "\r\nContent-Type: ";
        r.append(type);
        r += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\nCache-Control: no-store\r\n\r\n";
        r.append(body);
        auto f = MakeRef<Frame>();
        f->mBytes = std::move(r);
        c.Send(f);
        c.mPhase = Conn::Phase::Closing;
        c.mPhaseSinceNs = NowNs();
        c.mCloseReason = Departure::Closed;
    };
    std::string_view path = target.substr(0, target.find('?'));
    if (method.empty()) return respond("400 Bad Request", "text/plain", "bad request\n");
    if (!upgrade && mCore.mBackend && backend::OwnsPath(path)) return HandToBackend(c);
    // The relay reads no bodies, but a request whose body length is unclear is answered as the
    // backend answers it, and the connection closes after it like every one here.
    if (badFraming) return respond("400 Bad Request", "text/plain", "unclear body length\n");
    if (upgrade && mCore.mConfig.mBackend.mRole == backend::Role::Alone) return respond("404 Not Found", "text/plain", "no rooms here\n");
    if (!upgrade) {
        if (method != "GET") return respond("405 Method Not Allowed", "text/plain", "GET only\n");
        if (c.mRejectOnUpgrade) {
            mMetrics.Rejected(*c.mRejectOnUpgrade);
            return respond("429 Too Many Requests", "text/plain", "too many connections\n");
        }
        if (auto doc = mCore.mDocs.Respond(path, ifNoneMatch)) {
            auto f = MakeRef<Frame>();
            f->mBytes = std::move(*doc);
            c.Send(f);
            c.mPhase = Conn::Phase::Closing;
            c.mPhaseSinceNs = NowNs();
            c.mCloseReason = Departure::Closed;
            return;
        }
        if (path == "/healthz") return respond("200 OK", "text/plain", "ok\n");
        if (path == "/metrics") {
            std::vector<const ShardMetrics*> all;
            for (auto& s : mCore.mShards) all.push_back(&s->Metrics());
            std::uint64_t rooms = mCore.mDirectory.RoomCount();
            if (mCore.mCluster) {
                rooms = 0; // this node's own; the shared directory lists every node's
                for (const ShardMetrics* m : all) rooms += m->mRooms.Get();
            }
            std::string text = RenderMetrics(all, rooms);
            if (mCore.mCluster) {
                const ClusterDirectory& d = *mCore.mCluster;
                text += "# TYPE tollaro_directory_requests_total counter\ntollaro_directory_requests_total " + std::to_string(d.Requests()) +
                        "\n# TYPE tollaro_directory_failures_total counter\ntollaro_directory_failures_total " + std::to_string(d.Failures()) +
                        "\n# TYPE tollaro_directory_round_trips_total counter\ntollaro_directory_round_trips_total " +
                        std::to_string(d.RoundTrips()) + "\n";
            }
            if (mCore.mBackend) text += mCore.mBackend->RenderMetrics();
            return respond("200 OK", "text/plain; version=0.0.4", text);
        }
        if (path == platform::net::kWebSocketPath) return respond("426 Upgrade Required", "text/plain", "WebSocket only\n");
        return respond("404 Not Found", "text/plain", "not found\n");
    }
    if (path != platform::net::kWebSocketPath) return respond("404 Not Found", "text/plain", "not found\n");
    if (method != "GET") return respond("405 Method Not Allowed", "text/plain", "GET only\n");
    // The upgrade is defined for HTTP/1.1; a 1.0 request would only pass through proxies that drop it.
    if (httpVersion < 11) return respond("400 Bad Request", "text/plain", "WebSocket needs HTTP/1.1\n");
    if (version != "13" || key.empty() || key.size() > 64) return respond("400 Bad Request", "text/plain", "bad WebSocket handshake\n");
    std::string r = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ";
    r += ws::AcceptKey(key);
    r += "\r\n\r\n";
    auto f = MakeRef<Frame>();
    f->mBytes = std::move(r);
    c.Send(f);
    c.mPhase = Conn::Phase::Open;
    c.mPhaseSinceNs = NowNs();
    c.mUpgraded = true;
    mMetrics.mConnections.Add();
    if (c.mRejectOnUpgrade) {
        bool perAddress = *c.mRejectOnUpgrade == Reject::TooManyConnections;
        SendError(c, perAddress ? code::TooManyConnections : code::ServerFull,
                  perAddress ? "too many connections from this address" : "the server is full", "", c.mRejectOnUpgrade);
        std::string bye = "{\"ev\":\"disconnected\",\"cause\":\"" + std::string(platform::net::cause::Rejected) + "\"}";
        c.SendText(bye);
        CloseAfterFlush(c, Departure::Closed, 1013, "try again later");
    }
}

void Shard::ArmSweep() {
    mSweepTimer.expires_after(std::chrono::milliseconds(mSweepTickMs));
    mSweepTimer.async_wait([this](const boost::system::error_code& ec) {
        if (!ec) Sweep();
    });
}

// Keep-alive and deadlines, a slice of the connections per tick so pings are spread over time
// instead of all going out at once.
void Shard::Sweep() {
    const std::int64_t now = NowNs();
    // A pass over every connection per cycle: at least the share of a tick the pass began with,
    // so when many leave during a pass (all past a deadline, say) the rest are reached sooner,
    // not later, and at least what it has left shared out over its ticks left, so it ends in time
    // however many arrive meanwhile.
    if (mSweepCursor >= mConns.size() || mSweepTicksLeft == 0) {
        mSweepCursor = 0;
        mSweepTicksLeft = std::max(1, mSweepCycleMs / mSweepTickMs);
        mSweepSlice = (mConns.size() + static_cast<std::size_t>(mSweepTicksLeft) - 1) / static_cast<std::size_t>(mSweepTicksLeft);
    }
    const std::size_t left = mConns.size() - mSweepCursor;
    const std::size_t slice =
        std::max(mSweepSlice, (left + static_cast<std::size_t>(mSweepTicksLeft) - 1) / static_cast<std::size_t>(mSweepTicksLeft));
    --mSweepTicksLeft;
    for (std::size_t k = 0; k < slice && mSweepCursor < mConns.size(); ++k) SweepOne(*mConns[mSweepCursor++], now);
    if (!mSuspended.empty() && !mShuttingDown) {
        mDeferDirectory = true;
        ExpireSuspensions(now);
        mDeferDirectory = false;
        mCore.mDirectory.Apply(mDirectoryChanges);
        mDirectoryChanges.clear();
    }
    if (mShuttingDown) {
        bool allGone = mConns.empty();
        if (!allGone && now > mShutdownDeadlineNs)
            for (auto& c : mConns) Doom(*c, Departure::Shutdown);
        if (allGone) {
            mIo.stop();
            return;
        }
    }
    ArmSweep();
}

void Shard::SweepOne(Conn& c, std::int64_t now) {
    const Config& cfg = mCore.mConfig;
    const std::int64_t ms = 1'000'000;
    if (c.mDoomed) return;
    switch (c.mPhase) {
    case Conn::Phase::Http:
        if (now - c.mPhaseSinceNs > cfg.mHandshakeTimeoutMs * ms) Doom(c, Departure::Closed);
        break;
    case Conn::Phase::Closing:
        if (now - c.mPhaseSinceNs > cfg.mShutdownGraceMs * ms + 100 * ms) Doom(c, c.mCloseReason);
        break;
    case Conn::Phase::Open: {
        std::int64_t idle = now - c.mS.mLastRecvNs;
        if (idle > cfg.mPingTimeoutMs * ms ||
            (c.mS.mIncompleteSinceNs && now - c.mS.mIncompleteSinceNs > cfg.mFrameTimeoutMs * ms)) {
            Doom(c, Departure::Timeout);
        } else if ((!c.OutputEmpty() && now - c.mOutSinceNs > cfg.mSendQueueMaxAgeMs * ms) ||
                   (c.mS.mWrittenTotal != c.mS.mKernelIdleAt && PeerFallsBehind(c, now))) {
            Doom(c, Departure::SlowConsumer);
        } else if (idle > cfg.mPingIntervalMs * ms && now - c.mS.mLastPingNs > cfg.mPingIntervalMs * ms) {
            c.mS.mLastPingNs = now;
            c.Send(mPingFrame);
        }
        break;
    }
    case Conn::Phase::Gone: break;
    }
}

void Shard::SweepAll() {
    const std::int64_t now = NowNs();
    for (std::size_t i = 0; i < mConns.size(); ++i) SweepOne(*mConns[i], now);
}

std::size_t Shard::KernelHeld(Conn& c) {
#ifdef SIOCOUTQ
    int held = 0;
    if (::ioctl(c.mSocket.native_handle(), SIOCOUTQ, &held) == 0 && held > 0) return static_cast<std::size_t>(held);
#else
    (void)c;
#endif
    return 0;
}

// The kernel keeps what it has taken until the peer acknowledges it, so a member that stops reading
// is first of all a socket whose unacknowledged bytes stop going down. Counted with what waits in
// our own queue against the byte limit, and aged by when those bytes were written.
bool Shard::PeerFallsBehind(Conn& c, std::int64_t now) {
#ifdef SIOCOUTQ
    const Config& cfg = mCore.mConfig;
    Session& s = c.mS;
    int held = 0;
    if (::ioctl(c.mSocket.native_handle(), SIOCOUTQ, &held) != 0) return false;
    if (held <= 0) {
        s.mKernelIdleAt = s.mWrittenTotal;
        std::vector<std::pair<std::uint64_t, std::int64_t>>().swap(s.mWriteMarks);
        return false;
    }
    if (static_cast<std::uint64_t>(held) + c.mOutBytes > static_cast<std::uint64_t>(cfg.mSendQueueBytes)) return true;
    std::uint64_t acked = s.mWrittenTotal - std::min<std::uint64_t>(s.mWrittenTotal, static_cast<std::uint64_t>(held));
    // The first byte not acknowledged was written before the first mark past it.
    auto& marks = s.mWriteMarks;
    std::size_t gone = 0;
    while (gone < marks.size() && marks[gone].first <= acked) ++gone;
    marks.erase(marks.begin(), marks.begin() + static_cast<std::ptrdiff_t>(gone));
    if (!marks.empty() && now - marks.front().second > static_cast<std::int64_t>(cfg.mSendQueueMaxAgeMs) * 1'000'000) return true;
    if (marks.empty() || marks.back().first < s.mWrittenTotal) marks.emplace_back(s.mWrittenTotal, now);
    return false;
#else
    (void)c;
    (void)now;
    return false;
#endif
}

void Shard::BeginShutdown() {
    if (mShuttingDown) return;
    mShuttingDown = true;
    mShutdownDeadlineNs = NowNs() + static_cast<std::int64_t>(mCore.mConfig.mShutdownGraceMs) * 1'000'000;
    std::string bye = "{\"ev\":\"disconnected\",\"cause\":\"" + std::string(platform::net::cause::ServerShutdown) + "\"}";
    FramePtr byeFrame = MakeTextFrame(bye);
    std::vector<Ref<Conn>> all = mConns;
    for (auto& c : all) {
        if (c->mPhase == Conn::Phase::Open) {
            c->Send(byeFrame);
            CloseAfterFlush(*c, Departure::Shutdown, 1001, "server shutting down");
        } else if (c->mPhase == Conn::Phase::Http) {
            Doom(*c, Departure::Shutdown);
        }
    }
}

} // namespace server

server::Migrant::~Migrant() {
    if (mFd >= 0) ::close(mFd);
}
