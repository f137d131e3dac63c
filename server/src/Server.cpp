/*
 * Runs the server's life from start to stop: an acceptor on shard 0's thread takes connections and
 * deals them in turn to the shards, which run on a thread each. Start loads the documents, brings
 * up the optional backend and shared directory, creates the shards and binds the port, and
 * launches the threads last, so a failed step returns before any connection is taken. The
 * accepting state belongs to shard 0's thread and has no lock. Stop leaves the directory, closes
 * the acceptor, joins the threads, destroys the shards and then stops the backend.
 */
#include "Server.h"

#include "Shard.h"
#include "backend/BackendRole.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>

#include <cerrno>
#include <iostream>
#include <thread>

namespace server {

using Acceptor = asio::basic_socket_acceptor<asio::ip::tcp, Executor>;

// Members are destroyed from the bottom up, so the timer and the acceptor go before mCore, whose
// shard 0 supplies the io context they are bound to.
struct Server::Impl {
    explicit Impl(Config config) : mCore(std::move(config)) {}

    void Accept() {
        // The shard is chosen before a connection arrives, because the new socket is created on
        // that shard's io context. With three shards the order is 0, 1, 2, 0; a failed accept uses
        // up its turn as well.
        Shard& target = *mCore.mShards[mNext];
        mNext = (mNext + 1) % mCore.mShards.size();
        mAcceptor->async_accept(target.GetIo(), [this, &target](const boost::system::error_code& ec, Socket socket) {
            // The open test also catches an accept that had completed but was still queued when
            // the acceptor was closed; its socket is closed as it goes out of scope.
            if (ec == asio::error::operation_aborted || !mAcceptor->is_open()) return;
            if (!ec) Hand(target, std::move(socket));
            else if (OutOfResources(ec)) return BackOff(ec);
            Accept(); // a connection that went before it was taken, and the like
        });
    }

    static bool OutOfResources(const boost::system::error_code& ec) {
        // ENFILE, the system-wide limit on open files, is tested by number beside the per-process
        // limit, no_descriptors.
        return ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space || ec == asio::error::no_memory ||
               ec.value() == ENFILE;
    }

    // The waiting connection stays in the listen queue, so accepting again at once would fail again
    // at once, a whole core spent on a thread that also relays: wait, count it, say so now and then.
    void BackOff(const boost::system::error_code& ec) {
        const Config& cfg = mCore.mConfig;
        // Shard 0's counters are the right ones here: this runs on its thread, and a counter may
        // have a single writer.
        ShardMetrics& metrics = mCore.mShards[0]->MutableMetrics();
        metrics.mAcceptBackoffs.Add();
        ++mBackoffsUnlogged;
        std::int64_t now = NowNs();
        // One line per interval at most. The start value of mLastBackoffLogNs lies a whole
        // interval back, so the first failure is reported at once, and those in between are added
        // up for the next line.
        if (!cfg.mQuiet && now - mLastBackoffLogNs >= kBackoffLogIntervalNs) {
            std::cerr << "tollaro-server: cannot accept: " << ec.message() << " (" << mBackoffsUnlogged
                      << (mBackoffsUnlogged == 1 ? " time" : " times") << " since the last report); trying again every "
                      << cfg.mAcceptBackoffMs << " ms\n";
            mLastBackoffLogNs = now;
            mBackoffsUnlogged = 0;
        }
        mBackoffTimer->expires_after(std::chrono::milliseconds(cfg.mAcceptBackoffMs));
        mBackoffTimer->async_wait([this](const boost::system::error_code& e) {
            // Cancelling gives an error here, but a wait that had already expired does not, so the
            // acceptor is tested too.
            if (!e && mAcceptor && mAcceptor->is_open()) Accept();
        });
    }

    void Hand(Shard& target, Socket socket) {
        const Config& cfg = mCore.mConfig;
        boost::system::error_code ec;
        // If the peer has already gone, the error is ignored and the default endpoint's address is
        // used, so such connections count together under that one address.
        std::string address = socket.remote_endpoint(ec).address().to_string();
        std::optional<Reject> reject;
        bool holds = false;
        // fetch_add returns the count before this connection: with a limit of 100, the 100th sees
        // 99 and gets in, and the 101st sees 100. Refused connections are counted too. The address
        // is tried only when the total allows it, and holds tells the shard whether an address
        // slot was taken.
        if (mCore.mConnections.fetch_add(1, std::memory_order_relaxed) >= cfg.mMaxConnections) reject = Reject::ServerFull;
        else if (!(holds = mCore.mAddresses.Acquire(address, cfg.mMaxConnectionsPerAddress))) reject = Reject::TooManyConnections;
        // A refused socket is handed over as well, with its reason, so it is dealt with on the
        // target's thread. The lambda is mutable because the socket and the address are moved out
        // of it.
        asio::post(target.GetIo(), [&target, s = std::move(socket), a = std::move(address), holds, reject]() mutable {
            target.Adopt(std::move(s), std::move(a), holds, reject);
        });
    }

    ServerCore mCore;
    std::unique_ptr<backend::BackendRole> mBackend;
    std::unique_ptr<ClusterDirectory> mCluster; // outlives the shards, which hand it their last changes
    std::unique_ptr<Acceptor> mAcceptor;
    std::unique_ptr<Timer> mBackoffTimer;
    static constexpr std::int64_t kBackoffLogIntervalNs = 10'000'000'000;
    std::int64_t mLastBackoffLogNs = -kBackoffLogIntervalNs;
    std::uint64_t mBackoffsUnlogged = 0;
    std::vector<std::thread> mThreads;
    std::size_t mNext = 0;
    std::uint16_t mPort = 0;
    bool mStopped = false;
};

Server::Server(Config config) : mImpl(std::make_unique<Impl>(std::move(config))) {}

Server::~Server() { Stop(); }

bool Server::Start(std::string& error) {
    Config& cfg = mImpl->mCore.mConfig;
    if (!mImpl->mCore.mDocs.Load(cfg, error)) return false;
    if (cfg.mBackend.mRole != backend::Role::Off && !mImpl->mBackend) {
        mImpl->mBackend = backend::MakeBackend(cfg.mBackend, error);
        if (!mImpl->mBackend) return false;
        if (!mImpl->mBackend->Start(error)) {
            mImpl->mBackend.reset();
            return false;
        }
        // The core gets a plain pointer, set once the backend has started; mImpl stays the owner.
        mImpl->mCore.mBackend = mImpl->mBackend.get();
    }
    if (!cfg.mDirectory.empty() && !mImpl->mCluster) {
        ClusterSettings settings;
        ParseRedisAddress(cfg.mDirectory, settings.mHost, settings.mPort);
        settings.mNode = cfg.mNodeId;
        settings.mAdvertise = cfg.mAdvertise;
        settings.mTtlMs = cfg.mDirectoryTtlMs;
        settings.mTicketMs = cfg.mTicketMs;
        auto cluster = std::make_unique<ClusterDirectory>(settings);
        if (!cluster->Start(error)) return false;
        // Kept only after a successful start; on failure the local object is destroyed on return
        // and the core's pointer stays unset.
        mImpl->mCluster = std::move(cluster);
        mImpl->mCore.mCluster = mImpl->mCluster.get();
    }
    int threads = cfg.mThreads;
    // Zero or less means one thread per hardware thread, held between 1 and 16: 64 gives 16, and
    // 0, which stands for unknown, gives 1.
    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::min(16u, std::thread::hardware_concurrency())));
    for (int i = 0; i < threads; ++i) mImpl->mCore.mShards.push_back(std::make_unique<Shard>(mImpl->mCore, i));
    boost::system::error_code ec;
    auto address = asio::ip::make_address(cfg.mListen, ec);
    if (ec) {
        error = "bad listen address " + cfg.mListen;
        return false;
    }
    asio::ip::tcp::endpoint endpoint(address, static_cast<unsigned short>(cfg.mPort));
    auto& acceptor = mImpl->mAcceptor;
    acceptor = std::make_unique<Acceptor>(mImpl->mCore.mShards[0]->GetIo());
    acceptor->open(endpoint.protocol(), ec);
    // Has to be set before bind to have effect; it lets a restarted server bind while old
    // connections on the port are still timing out. The steps after a failure are skipped, so ec
    // keeps the first error.
    if (!ec) acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor->bind(endpoint, ec);
    if (!ec) acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "cannot listen on " + cfg.mListen + ":" + std::to_string(cfg.mPort) + ": " + ec.message();
        acceptor.reset();
        return false;
    }
    // Read back from the socket, because with port 0 the system picks one.
    mImpl->mPort = acceptor->local_endpoint().port();
    mImpl->mBackoffTimer = std::make_unique<Timer>(mImpl->mCore.mShards[0]->GetIo().get_executor());
    cfg.mThreads = threads;
    // Queued before any thread runs, so the first Accept happens on shard 0's thread once its loop
    // starts, like the ones that follow.
    asio::post(mImpl->mCore.mShards[0]->GetIo(), [impl = mImpl.get()] { impl->Accept(); });
    for (auto& shard : mImpl->mCore.mShards) mImpl->mThreads.emplace_back([s = shard.get()] { s->Run(); });
    return true;
}

std::uint16_t Server::Port() const { return mImpl->mPort; }
std::string Server::BackendStore() const { return mImpl->mBackend ? mImpl->mBackend->Describe() : std::string(); }
// Gives 0 before Start, and again once Stop has cleared the shards.
int Server::Threads() const { return static_cast<int>(mImpl->mCore.mShards.size()); }

// Blocks until the room threads have ended, so it must not be called from one of them, which would
// be joining itself. mStopped is a plain flag: a second call returns at once, but two threads must
// not call at the same time.
void Server::Stop() {
    if (mImpl->mStopped) return;
    mImpl->mStopped = true;
    // Out of the shared directory first, so no other node sends a client to a node that is going.
    if (mImpl->mCluster) mImpl->mCluster->Stop();
    // No thread was started, so posted work would not run and the acceptor may not exist; just the
    // backend is left to stop.
    if (mImpl->mThreads.empty()) {
        if (mImpl->mBackend) mImpl->mBackend->Stop();
        return;
    }
    auto& shard0 = *mImpl->mCore.mShards[0];
    // Shard 0's thread uses the acceptor and the timer, so they are closed there and not from this
    // thread.
    asio::post(shard0.GetIo(), [impl = mImpl.get()] {
        boost::system::error_code ec;
        impl->mAcceptor->close(ec);
        impl->mBackoffTimer->cancel();
    });
    // Posted after the close above, so shard 0 stops accepting before it begins its own shutdown.
    for (auto& shard : mImpl->mCore.mShards) asio::post(shard->GetIo(), [s = shard.get()] { s->BeginShutdown(); });
    for (auto& t : mImpl->mThreads) t.join();
    mImpl->mThreads.clear();
    // Both are bound to shard 0's io context, so they are released before the shards are cleared.
    mImpl->mAcceptor.reset();
    mImpl->mBackoffTimer.reset();
    // Shards go before the core's directory: their rooms are listed there.
    mImpl->mCore.mShards.clear();
    // No room thread hands it anything now.
    if (mImpl->mBackend) mImpl->mBackend->Stop();
}

} // namespace server
