#pragma once
// RoomService over tollaro-server: requests are encoded by RoomCodec and sent through a
// FrameTransport; events from the server update this device's view of its room (members, master,
// properties) and reach the listener from Service().
#include "platform/RoomService.h"
#include "platform/net/FrameTransport.h"
#include "platform/net/Protocol.h"
#include "platform/net/RoomCodec.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace platform::net {

struct Endpoint {
    std::string mHost = "127.0.0.1";
    int mPort = 8765;
    std::string mPath{kWebSocketPath};
};

class NetRoomService : public RoomService {
public:
    NetRoomService(std::unique_ptr<FrameTransport> transport, Endpoint endpoint);

    void SetListener(RoomListener* listener) override { mListener = listener; }
    void Connect(const std::string& gameVersion) override;
    void Disconnect() override;
    ConnectionState State() const override { return mState; }
    void JoinLobby() override;
    void JoinRandomRoom(const RoomProps& expected, int maxPlayers) override;
    void JoinOrCreateRoom(const RoomOptions& options) override;
    void CreateRoom(const std::string& name, const RoomOptions& options) override;
    void JoinRoom(const std::string& name) override;
    void LeaveRoom() override;
    void SetRoomOpen(bool open) override;
    void SetRoomVisible(bool visible) override;
    std::optional<RoomInfo> CurrentRoom() const override;
    void SetNickname(const std::string& nickname) override;
    std::string Nickname() const override { return mNickname; }
    void SetLocalPlayerProperty(const std::string& key, const RoomValue& value) override;
    std::vector<RoomMember> GetMembers() const override;
    int LocalActorNumber() const override { return mLocalActor; }
    bool IsMasterClient() const override { return mLocalActor != 0 && mLocalActor == mMaster; }
    int MasterActorNumber() const override { return mMaster; }
    bool SetMasterClient(int actor) override;
    void SendCall(const std::string& name, const CallParams& params, CallTarget target) override;
    void SendCallWith(const std::string& name, const CallParams& params, CallTarget target, const CallOptions& options) override;
    bool VoteMaster() override;
    void Rejoin(const RejoinTicket& ticket) override;
    // Kept when the connection is lost, so the device can come back; gone when it leaves the room.
    std::optional<RejoinTicket> Ticket() const override { return mTicket; }
    std::uint64_t ReplayCallsOwed() const override { return mReplayOwed; }
    void Flush() override;
    void SetOfflineMode(bool offline) override;
    bool IsOfflineMode() const override { return mOffline; }
    void Service() override;

    // Lines for the game's log: protocol errors, unknown events.
    void SetLog(std::function<void(const std::string&)> log) { mLog = std::move(log); }
    // Seconds on a steady clock, for pacing (tests give their own).
    void SetClock(std::function<double()> clock) { mClock = std::move(clock); }
    // Requests waiting for the pace the server announced; the rate this device keeps to (0: none).
    std::size_t Backlog() const { return mOutbox.size(); }
    double PacedRate() const { return mPaceRate; }
    // Of the announced rate this device uses: the rest covers the server counting a burst of ours
    // that the network delivered bunched together.
    static constexpr double kPaceShare = 0.8;

private:
    void Apply(const ServerEvent& e);
    void Send(std::string text);
    // Sends what the pace allows now, in order.
    void Drain();
    void StopPacing();
    void Local(std::function<void()> fn) { mLocal.push_back(std::move(fn)); }
    void EnterLocalRoom(const std::string& name, const RoomOptions& options);
    RoomMember* FindMember(int actor);
    RoomMember View(const RoomMember& m) const;
    void ResetRoom();
    void Log(const std::string& line) { if (mLog) mLog(line); }
    // A join answered by the node that holds the room on another: go there with the ticket.
    void FollowRedirect(const ServerEvent& e);
    void EndRedirects() { mRedirectOp.clear(); mRedirects = 0; }

    std::unique_ptr<FrameTransport> mTransport;
    Endpoint mEndpoint;
    RoomListener* mListener = nullptr;
    std::function<void(const std::string&)> mLog;
    ConnectionState mState = ConnectionState::Disconnected;
    bool mOffline = false;
    bool mOpened = false;           // the socket opened at least once in this connection
    DisconnectCause mServerCause = DisconnectCause::None; // from a "disconnected" event before the close
    std::string mGameVersion;
    std::string mNickname;
    RoomProps mLocalProps;
    std::optional<RoomInfo> mRoom;
    std::vector<RoomMember> mMembers; // join order
    int mLocalActor = 0;
    int mMaster = 0;
    std::optional<RejoinTicket> mTicket;
    std::uint64_t mCatchUpTo = 0; // after a rejoin: calls up to this number are the ones missed
    std::uint64_t mReplayOwed = 0; // ... and how many of them have yet to come
    std::deque<std::function<void()>> mLocal; // events made on this device (offline mode, refusals)
    std::vector<TransportEvent> mEvents;
    // A join under way that a server sent to another node: the request it began as (the failure
    // the game hears if the join fails there), how many hops so far, and whether the next
    // "connected" is the new node's (the game stays connected throughout).
    std::string mRedirectOp;
    int mRedirects = 0;
    bool mMoving = false;
    std::optional<RoomOptions> mJoinOrCreate; // asked again on the new node if its room is gone
    static constexpr int kMaxRedirects = 3;
    // A token bucket under the server's announced rate; requests beyond it wait here in order.
    std::function<double()> mClock;
    std::deque<std::string> mOutbox;
    double mPaceRate = 0;
    double mPaceBurst = 0;
    double mTokens = 0;
    double mRefilled = 0;
};

} // namespace platform::net
