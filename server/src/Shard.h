#pragma once
// One room thread: its io_context, the connections it owns, the rooms on it and their members.
// A room and all its members' sockets live on the same thread, so relaying a call touches no lock
// and hands nothing to another thread; a connection that joins a room on another thread moves
// there first (its socket, buffers and session travel in a Migrant).
#include "ClusterDirectory.h"
#include "Config.h"
#include "Directory.h"
#include "HttpDocs.h"
#include "Metrics.h"
#include "Ref.h"
#include "SocketCloser.h"
#include "Values.h"
#include "WebSocket.h"

#include <boost/asio/basic_stream_socket.hpp>
#include <boost/asio/basic_waitable_timer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace server {

namespace backend {
class BackendRole;
}

namespace asio = boost::asio;
using Io = asio::io_context;
using Executor = Io::executor_type;
using Socket = asio::basic_stream_socket<asio::ip::tcp, Executor>;
using Timer = asio::basic_waitable_timer<std::chrono::steady_clock, asio::wait_traits<std::chrono::steady_clock>, Executor>;

// Added to the server's clock: the fuzz targets move time forward to reach deadlines at once
// (always 0 in the server itself).
inline std::atomic<std::int64_t> gClockOffsetNs{0};

inline std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count() +
           gClockOffsetNs.load(std::memory_order_relaxed);
}

class Shard;
class Room;

// Connections per client address, and the bytes of unfinished messages their connections hold,
// shared by all threads (taken at accept and release, and when a connection's input buffers grow
// or shrink by a step of kInputStep).
class AddressLimiter {
public:
    static constexpr std::size_t kInputStep = 64 * 1024;
    bool Acquire(const std::string& address, int limit);
    void Release(const std::string& address);
    // Counts `bytes` more for the address; false (counting nothing) when that would pass `limit`.
    bool HoldInput(const std::string& address, std::size_t bytes, std::size_t limit);
    void ReleaseInput(const std::string& address, std::size_t bytes);

private:
    struct Usage {
        int mConnections = 0;
        std::size_t mInput = 0;
    };
    std::mutex mMutex;
    std::unordered_map<std::string, Usage> mCounts;
};

struct ServerCore {
    explicit ServerCore(Config config) : mConfig(std::move(config)) {}
    Config mConfig;
    Directory mDirectory;
    HttpDocs mDocs;
    AddressLimiter mAddresses;
    SocketCloser mCloser; // outlives the shards, which hand it their departures' sockets
    std::vector<std::unique_ptr<Shard>> mShards;
    std::atomic<std::uint64_t> mNextId{1};
    std::atomic<int> mConnections{0}; // accepted TCP connections still open, for --max-connections
    backend::BackendRole* mBackend = nullptr;    // with --backend: takes the requests of its paths
    ClusterDirectory* mCluster = nullptr;        // with --directory: the directory shared with other nodes
};

// An encoded server frame, shared by every member it goes to.
struct Frame {
    int mRefs = 0;
    std::int64_t mT0 = 0; // when the call it carries was read; 0 for frames that are not calls
    std::string mBytes;
};
using FramePtr = Ref<Frame>;

struct TokenBucket {
    double mTokens = 0;
    std::int64_t mLastNs = 0;
    void Fill(std::int64_t now, double tokens) {
        mTokens = tokens;
        mLastNs = now;
    }
    bool Take(std::int64_t now, double rate, double burst) {
        mTokens = std::min(burst, mTokens + static_cast<double>(now - mLastNs) * 1e-9 * rate);
        mLastNs = now;
        if (mTokens < 1) return false;
        mTokens -= 1;
        return true;
    }
};

// How a member came to a room; a join that fails on the way says so in its own failure event.
// Rejoin: a suspended member's device coming back to its seat.
enum class JoinMode { ByName, Random, OrCreate, Rejoin };

// A rejoin on its way to the room's thread.
struct RejoinRequest {
    int mActor = 0;
    std::string mToken; // as sent; compared by its hash, never kept past the request
    std::uint64_t mSeq = 0;
};

// What a room is made with: by "createRoom", or by "joinOrCreateRoom" when no room of its kind is open.
struct RoomRequest {
    int mMaxMembers = 0;
    Props mProps;
    std::vector<std::string> mLobbyKeys;
    bool mOpen = true;
    bool mVisible = true;
    Props LobbyProps() const; // the properties random joins filter on
};

// Everything of a connection that is not its socket or its output: what moves between threads.
struct Session {
    std::uint64_t mId = 0;
    std::string mAddress;     // counted in AddressLimiter while mHoldsAddress
    bool mHoldsAddress = false;
    bool mHello = false;      // "connect" accepted
    std::string mVersion;
    std::string mNickname;
    Props mProps;
    int mRoomsCreated = 0;
    int mJoinAttempts = 0;
    std::unique_ptr<RoomRequest> mJoinOrCreate; // a join-or-create under way, kept to try again if the room goes
    std::unique_ptr<RejoinRequest> mRejoin; // a rejoin on its way to the room's thread
    TokenBucket mBucket;      // messages
    TokenBucket mReplies;     // error replies
    TokenBucket mStrikes;     // messages over the rate that are still forgiven
    std::int64_t mLastRecvNs = 0;
    std::int64_t mLastPingNs = 0;
    // Reader state
    std::string mIn;          // unparsed bytes: a partial frame, or frames after a join that moved us
    std::string mMessage;     // a fragmented message being assembled
    ws::Opcode mMessageOp = ws::Text;
    bool mInMessage = false;
    bool mDiscardMessage = false; // the rest of an oversized fragmented message
    std::uint64_t mSkip = 0;  // payload bytes of an oversized frame still to discard
    std::int64_t mIncompleteSinceNs = 0; // a message has been arriving since then (0: none is)
    std::size_t mInputHeld = 0; // of mIn and mMessage, counted for mAddress in AddressLimiter
    // Output the kernel took: what the peer has not acknowledged yet is still unread by it.
    std::uint64_t mWrittenTotal = 0;
    std::uint64_t mKernelIdleAt = 0; // mWrittenTotal when the kernel was last seen holding nothing
    std::vector<std::pair<std::uint64_t, std::int64_t>> mWriteMarks; // (mWrittenTotal, when), one per sweep
};

struct Migrant {
    Migrant() = default;
    Migrant(Migrant&& o) noexcept { *this = std::move(o); }
    Migrant& operator=(Migrant&& o) noexcept {
        mFd = std::exchange(o.mFd, -1);
        mV6 = o.mV6;
        mSession = std::move(o.mSession);
        mOutput = std::move(o.mOutput);
        mRoomId = o.mRoomId;
        mMode = o.mMode;
        return *this;
    }
    ~Migrant(); // closes a socket that never reached its thread
    int mFd = -1;
    bool mV6 = false;
    Session mSession;
    std::vector<std::string> mOutput; // unsent frames, the first one possibly partly written
    std::uint64_t mRoomId = 0;
    JoinMode mMode = JoinMode::ByName;
};

class Conn {
public:
    enum class Phase { Http, Open, Closing, Gone };

    Conn(Shard& shard, Socket socket, Session session, Phase phase);

    int mRefs = 0;
    Shard& mShard;
    Socket mSocket;
    Session mS;
    Phase mPhase;
    std::int64_t mPhaseSinceNs = 0;
    std::optional<Reject> mRejectOnUpgrade; // a limit hit at accept, answered after the handshake
    Departure mCloseReason = Departure::Closed;
    bool mUpgraded = false; // counted in the open WebSocket connections

    // Room membership (this thread's room)
    Room* mRoom = nullptr;
    int mActor = 0;

    // Output
    std::vector<FramePtr> mOut;
    std::size_t mOutHead = 0;
    std::size_t mOutOffset = 0; // bytes of mOut[mOutHead] already written
    std::size_t mOutBytes = 0;
    std::int64_t mOutSinceNs = 0; // when the queue last went from empty to non-empty
    bool mWriteArmed = false;
    bool mReadArmed = false;
    bool mMessageEnded = false; // the last read finished a data message (or skipped one whole)
    bool mDirty = false;
    bool mDoomed = false;
    bool mReplaying = false; // a rejoin's missed calls still to send (see Member::mReplayNext)
    bool mReplayWaits = false; // its next slice waits for the member to read (Shard::mReplayWaiting)
    Departure mDoomReason = Departure::Closed;

    // A join that needs the room's thread; set by the handler, carried out after the read.
    std::optional<std::pair<int, std::uint64_t>> mMoveTo; // shard, room
    JoinMode mMoveMode = JoinMode::ByName;
    // A request waits for the shared directory's answer; what the client sends meanwhile waits too.
    bool mAwaiting = false;

    std::size_t mIndex = 0; // in Shard::mConns

    bool Stopped() const {
        return mDoomed || mMoveTo.has_value() || mAwaiting || (mPhase != Phase::Open && mPhase != Phase::Http);
    }

    void StartReading();
    void ReadSome();
    void OnReadable(const boost::system::error_code& ec);
    void Consume(char* data, std::size_t n);
    std::size_t ParseHttp();
    std::size_t ParseFrames(char* data, std::size_t n);
    bool InSequence(const ws::FrameHeader& h);
    void OnFrame(const ws::FrameHeader& h, char* payload, std::size_t size);
    void OnMessage(ws::Opcode op, std::string_view data); // a whole data message
    bool Admit();                                         // within the message rate; refuses it otherwise
    // Counts the input buffers against the address's budget; false (and the connection closing)
    // when the address holds too much.
    bool CountInput();
    void ReleaseInput(); // what CountInput counted, given back

    void Send(const FramePtr& frame);
    // Refusals are answered at a bounded rate: a flooder must not be able to make the server write
    // one error for every message it sends.
    bool MayAnswerRefusal(std::int64_t now);
    void SendText(std::string_view json); // one frame of its own
    void WriteNow();
    void OnWritable(const boost::system::error_code& ec);
    bool OutputEmpty() const { return mOutHead == mOut.size(); }
};

using TokenHash = std::array<unsigned char, 32>; // SHA-256 of a rejoin token

struct Member {
    Conn* mConn = nullptr; // null while suspended
    int mActor = 0;
    TokenHash mTokenHash{};
    // While suspended: what the connection carried, for the others' views and the device's return.
    std::string mNickname;
    Props mProps;
    std::int64_t mSuspendedUntilNs = 0;
    Departure mSuspendCause = Departure::Closed;
    bool mVotesAgainstMaster = false;
    // A rejoin being caught up: the log from this entry on is still to go out, a slice at a time
    // as the connection's output drains, and live calls wait their turn in the log meanwhile.
    std::optional<std::size_t> mReplayNext;
    std::uint64_t mReplayAfterSeq = 0;
    bool Suspended() const { return mConn == nullptr; }
};

// A call relayed after the match started, kept for devices that come back. The frame is the one
// the members were sent (shared, not copied).
struct LoggedCall {
    std::uint64_t mSeq = 0;
    FramePtr mFrame;
    int mOnly = 0;   // sent to this member alone
    int mExcept = 0; // sent to everyone but this member
    bool Reaches(int actor) const { return mOnly ? mOnly == actor : mExcept != actor; }
};

class Room {
public:
    std::uint64_t mId = 0;
    std::string mVersion;
    std::string mName;
    int mMaxMembers = 0;
    Props mProps;
    std::vector<std::string> mLobbyKeys;
    bool mOpen = true;
    bool mVisible = true;
    std::vector<Member> mMembers; // join order
    int mNextActor = 1;
    int mMaster = 0;
    std::uint64_t mSeq = 0;
    // The match: from the master's call marked "start", seats are fixed, the calls are logged
    // and a lost connection suspends its member instead of removing it.
    bool mStarted = false;
    std::uint64_t mStartSeq = 0;
    std::int64_t mStartNs = 0; // when the start call was relayed: the match's clock counts from it
    std::vector<LoggedCall> mLog;
    std::size_t mLogBytes = 0;
    bool mLogOverflowed = false; // past its bound: no rejoin, departures as before the match

    Member* Find(int actor) {
        for (Member& m : mMembers)
            if (m.mActor == actor) return &m;
        return nullptr;
    }
};

class Shard {
public:
    Shard(ServerCore& core, int index);
    ~Shard();

    Io& GetIo() { return mIo; }
    int Index() const { return mIndex; }
    const ShardMetrics& Metrics() const { return mMetrics; }
    ShardMetrics& MutableMetrics() { return mMetrics; }
    const Config& Cfg() const { return mCore.mConfig; }
    ServerCore& Core() { return mCore; }

    void Run();                         // the thread's loop, until Stop or shutdown completes
    void Adopt(Socket socket, std::string address, bool holdsAddress, std::optional<Reject> reject);
    void AdoptMigrant(Migrant m);
    void BeginShutdown();               // on this thread: goodbyes to everyone, then stop
    void SweepAll();                    // every connection's deadlines and pings now (tests move the clock first)
    std::size_t ConnectionCount() const { return mConns.size(); } // accepted and not yet departed

    // Used by connections and the session handler (this thread only).
    void OnMessage(Conn& c, std::string_view text);
    void Doom(Conn& c, Departure why);
    void CloseAfterFlush(Conn& c, Departure why, std::uint16_t wsCode, std::string_view reason);
    void MarkDirty(Conn& c);
    void Migrate(Conn& c);
    void SendError(Conn& c, std::string_view code, std::string_view message, std::string_view op, std::optional<Reject> counted);
    void SendFailure(Conn& c, std::string_view event, std::string_view errorCode, const std::string& message,
                     std::optional<Reject> reject);
    // httpVersion as 10 * major + minor; version is the WebSocket version asked for; badFraming:
    // the body's length is not clear (Transfer-Encoding).
    void OnHttpRequest(Conn& c, std::string_view method, std::string_view target, bool upgrade, std::string_view key,
                       std::string_view version, int httpVersion, std::string_view ifNoneMatch = {}, bool badFraming = false);
    FramePtr MakeTextFrame(std::string_view json, std::int64_t t0 = 0);
    const FramePtr& RateLimitedFrame() const { return mRateLimitedFrame; }
    char* Scratch() { return mScratch.data(); }
    std::size_t ScratchSize() const { return mScratch.size(); }

private:
    friend class Conn;
    void Register(Ref<Conn> c);
    void Unregister(Conn& c);
    void Depart(Conn& c, Departure why);
    void ScheduleFlush();
    void Flush();
    void DepartSome();
    void ChangeDirectory(Directory::Change::Kind kind, std::uint64_t roomId);
    void ArmSweep();
    void Sweep();
    void SweepOne(Conn& c, std::int64_t now);
    void HandToBackend(Conn& c); // ShardBackend.cpp
    bool PeerFallsBehind(Conn& c, std::int64_t now);
    static std::size_t KernelHeld(Conn& c); // written but not yet acknowledged by the peer

    // Session operations (Session.cpp)
    void Dispatch(Conn& c, const nlohmann::json& j, std::int64_t t0);
    void OpConnect(Conn& c, const nlohmann::json& j);
    void OpCreateRoom(Conn& c, const nlohmann::json& j);
    void OpJoinRoom(Conn& c, const nlohmann::json& j);
    void OpJoinRandom(Conn& c, const nlohmann::json& j);
    void OpLeaveRoom(Conn& c);
    void OpSetRoom(Conn& c, const nlohmann::json& j);
    void OpSetNickname(Conn& c, const nlohmann::json& j);
    void OpSetProp(Conn& c, const nlohmann::json& j);
    void OpSetMaster(Conn& c, const nlohmann::json& j);
    void OpCall(Conn& c, const nlohmann::json& j, std::int64_t t0);
    void OpVoteMaster(Conn& c, const nlohmann::json& j);
    void OpRejoin(Conn& c, const nlohmann::json& j);
    void CompleteRejoin(Conn& c, std::uint64_t roomId);
    void ContinueReplay(Conn& c); // from Conn::WriteNow when its output has drained
    void WaitToReplay(Conn& c);   // until the kernel has passed on what the last slices left with it
    void ResumeReplays();
    void StartMatch(Room& room);
    void LogCall(Room& room, const FramePtr& frame, int only, int except);
    void DropLog(Room& room);
    void Suspend(Room& room, Member& m, Departure why);
    void EraseMember(Room& room, std::size_t index, Departure why);
    void ExpireSuspensions(std::int64_t now);
    void MoveMasterFrom(Room& room, std::size_t index); // to the next connected member in join order
    std::string IssueToken(Member& m);
    void OpJoinOrCreate(Conn& c, const nlohmann::json& j);
    void JoinOrCreateNow(Conn& c);
    void OpenRoom(Conn& c, const RoomRequest& request, std::uint64_t id, std::string name);
    static constexpr int kJoinAttempts = 4;
    void JoinOrMove(Conn& c, const Reservation& r, JoinMode mode);

    // With the shared directory (ShardCluster.cpp). `then` gets the connection, or nullptr when it
    // went while the directory answered (what the answer reserved is then given back).
    using DirectoryAnswer = std::function<void(Conn*, ClusterDirectory::Result&)>;
    void AskDirectory(Conn& c, std::vector<std::string> args, DirectoryAnswer then);
    void OnDirectoryAnswer(std::uint64_t key, DirectoryAnswer& then, ClusterDirectory::Result& r);
    void ResumeReading(Conn& c);
    std::vector<std::string> SeatRequest(const Conn& c, std::string_view op, std::string ticket);
    void ClusterCreateRoom(Conn& c, RoomRequest request, std::string name, bool generatedName, int attempt);
    void ClusterJoinOrCreate(Conn& c);
    void ClusterJoinByName(Conn& c, const std::string& name, const std::string& ticket);
    void ClusterJoinRandom(Conn& c, int maxMembers, const Props& expected);
    // A seat the directory gave: in a room here, or elsewhere (the client is redirected).
    void TakeSeat(Conn& c, const std::vector<std::string>& answer, JoinMode mode);
    void UndoSeat(const std::vector<std::string>& answer);
    void SendDirectoryFailure(Conn& c, JoinMode mode, const std::string& why);
    void DirectoryRelease(std::uint64_t roomId);
    void DirectoryRemove(std::uint64_t roomId);
    void DirectoryFlags(std::uint64_t roomId, bool open, bool visible);
    void CompleteJoin(Conn& c, std::uint64_t roomId, JoinMode mode);
    void RemoveMember(Conn& c, Departure why);
    void Broadcast(Room& room, const FramePtr& frame, const Conn* except = nullptr);
    void WriteMember(std::string& out, const Member& m);
    static void BeginFailure(std::string& out, std::string_view event, std::string_view errorCode, std::string_view message);
    std::string& BeginRoomEvent(Room& room, std::string_view event);
    void BroadcastMasterChanged(Room& room);
    void WriteJoined(std::string& out, const Room& room, const Conn& c, std::string_view event = "joinedRoom",
                     std::string_view token = {});

    ServerCore& mCore;
    int mIndex;
    Io mIo;
    Timer mSweepTimer;
    ShardMetrics mMetrics;
    std::vector<Ref<Conn>> mConns;
    std::size_t mSweepCursor = 0; // the current pass has seen the connections before it
    int mSweepTicksLeft = 0;       // ticks the current pass has left
    std::size_t mSweepSlice = 0;   // connections a tick, at least, in the current pass
    int mSweepCycleMs = 0; // from the ping settings, fixed for the shard's life
    int mSweepTickMs = 0;
    std::unordered_map<std::uint64_t, std::unique_ptr<Room>> mRooms;
    std::vector<Ref<Conn>> mDirty;
    std::vector<Ref<Conn>> mReap;
    std::size_t mReapHead = 0; // departures before it are done
    bool mDeparting = false;   // a slice of departures is due
    // A slice of departures: this much time, or this many frames sent to the members that stay
    // (each one a write in the next flush), whichever comes first; one slice a millisecond.
    static constexpr std::int64_t kDepartureSliceNs = 150'000;
    static constexpr std::size_t kDepartureSliceFrames = 12;
    std::size_t mDepartureFrames = 0; // sent to members by departures in the current slice
    Timer mDepartTimer;
    std::vector<Ref<Conn>> mReplayWaiting; // replays looked at again on the next tick of mReplayTimer
    Timer mReplayTimer;
    bool mReplayTimerArmed = false;
    bool mDeferDirectory = false;
    std::vector<Directory::Change> mDirectoryChanges;
    bool mFlushPosted = false;
    bool mShuttingDown = false;
    std::int64_t mShutdownDeadlineNs = 0;
    std::vector<char> mScratch;
    FramePtr mPingFrame;
    FramePtr mRateLimitedFrame;
    std::string mOutText; // reused for building frames
    std::int64_t mLastFaultLogNs = 0;
    std::unordered_map<std::uint64_t, Ref<Conn>> mAwaitingAnswers; // connections waiting on the shared directory
    std::uint64_t mNextAnswer = 0;
    std::vector<std::pair<std::uint64_t, int>> mSuspended; // (room, actor), looked at by the sweep
};

} // namespace server
