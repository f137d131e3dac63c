#pragma once
// The realtime room service: a lobby, rooms with seats and custom properties, a master client,
// and named remote calls relayed to the devices of a room in one order.
//
// Implementations: platform::sim::SimRoomHub (in-process devices, virtual time) and
// platform::net::NetRoomService (a client of tollaro-server). Events are never delivered from
// inside an operation: the net client delivers them from Service(), the sim hub from its Tick(),
// both on the caller's thread, so the game sees them between frames.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// Values of call parameters and of room and member properties.
using RoomValue = std::variant<int, bool, std::string, std::vector<int>>;
using RoomProps = std::map<std::string, RoomValue>;
using CallParams = std::vector<RoomValue>;

struct CallTarget {
    enum class Kind { All, Others, Member };
    Kind mKind = Kind::All;
    int mActor = 0; // for Kind::Member

    static CallTarget All() { return {Kind::All, 0}; }
    static CallTarget Others() { return {Kind::Others, 0}; }
    static CallTarget Member(int actor) { return {Kind::Member, actor}; }
};

struct RoomOptions {
    int mMaxPlayers = 4;
    RoomProps mCustomProps;
    std::vector<std::string> mLobbyProps; // keys of mCustomProps that random joins filter on
    bool mIsOpen = true;
    bool mIsVisible = true;
};

struct RoomMember {
    int mActorNumber = 0;
    std::string mNickname;
    RoomProps mProps;
    bool mIsMaster = false;
    bool mIsLocal = false;
    bool mSuspended = false; // its connection was lost in the match; the seat waits for its device
};

// How a call is relayed. A call that draws goes to every member with 64 bits the relay drew when
// it ordered the call (RelayedCall::mRand); a device cannot supply them. The master's call that
// starts the match fixes the seats and closes the room; from it on the relay keeps the calls for
// devices that come back (see server/PROTOCOL.md).
struct CallOptions {
    bool mDraw = false;
    bool mStart = false;
};

// A relayed call as it reached this device.
struct RelayedCall {
    std::string mName;
    CallParams mParams;
    int mSender = 0;
    bool mFromMaster = false;
    std::uint64_t mSeq = 0;
    std::optional<std::uint64_t> mRand;
    bool mStart = false;
    bool mReplayed = false; // missed while the device was away, caught up after a rejoin
    // The match's clock as the relay ordered the call (milliseconds since the start call; none
    // before the start, or from a relay that does not keep it). The same on every device.
    std::optional<std::int64_t> mTime;
};

// What a device needs to come back to its seat: the room, its member number, the token the relay
// handed it at the join, and the last sequence number it played (0: everything from the start).
struct RejoinTicket {
    std::string mRoom;
    int mActor = 0;
    std::string mToken;
    std::uint64_t mLastSeq = 0;
};

struct RoomInfo {
    std::string mName;
    int mMaxPlayers = 0;
    int mMemberCount = 0;
    bool mIsOpen = true;
    bool mIsVisible = true;
    RoomProps mCustomProps;
    std::vector<std::string> mLobbyProps;
};

enum class ConnectionState { Disconnected, Connecting, Connected, JoiningLobby, InLobby, Joining, InRoom, Leaving };

enum class RoomError {
    None,
    NotConnected,    // the operation needs a connection (or a room) that is not there
    NoMatch,         // random join found no open, visible room that matches
    NotFound,        // no room of that name
    RoomFull,
    RoomClosed,
    NameTaken,
    InvalidArgument, // a field out of range or too long
    LimitReached,    // a per-connection limit of the service (rooms created, properties, ...)
    RateLimited,
    NotMaster,
    Forbidden,       // not allowed in a started match (moving to another seat, a second start)
    RejoinRefused,   // wrong token, or the match's log is past its bound, or it has not started
    ServiceError,    // anything else the service answered
};

enum class DisconnectCause {
    None,
    ClientRequest,   // Disconnect() was called
    ConnectFailed,   // could not reach the service or it refused the connection
    ConnectionLost,  // the socket closed or stopped answering
    ServerShutdown,
    ProtocolError,   // the service rejected the protocol version or the stream was not understood
    SlowConsumer,    // the service dropped this device for not reading its events
};

inline const char* ToString(ConnectionState state) {
    switch (state) {
    case ConnectionState::Disconnected: return "Disconnected";
    case ConnectionState::Connecting: return "Connecting";
    case ConnectionState::Connected: return "Connected";
    case ConnectionState::JoiningLobby: return "JoiningLobby";
    case ConnectionState::InLobby: return "InLobby";
    case ConnectionState::Joining: return "Joining";
    case ConnectionState::InRoom: return "InRoom";
    case ConnectionState::Leaving: return "Leaving";
    }
    return "Unknown";
}

inline const char* ToString(RoomError error) {
    switch (error) {
    case RoomError::None: return "None";
    case RoomError::NotConnected: return "NotConnected";
    case RoomError::NoMatch: return "NoMatch";
    case RoomError::NotFound: return "NotFound";
    case RoomError::RoomFull: return "RoomFull";
    case RoomError::RoomClosed: return "RoomClosed";
    case RoomError::NameTaken: return "NameTaken";
    case RoomError::InvalidArgument: return "InvalidArgument";
    case RoomError::LimitReached: return "LimitReached";
    case RoomError::RateLimited: return "RateLimited";
    case RoomError::NotMaster: return "NotMaster";
    case RoomError::Forbidden: return "Forbidden";
    case RoomError::RejoinRefused: return "RejoinRefused";
    case RoomError::ServiceError: return "ServiceError";
    }
    return "Unknown";
}

inline const char* ToString(DisconnectCause cause) {
    switch (cause) {
    case DisconnectCause::None: return "None";
    case DisconnectCause::ClientRequest: return "ClientRequest";
    case DisconnectCause::ConnectFailed: return "ConnectFailed";
    case DisconnectCause::ConnectionLost: return "ConnectionLost";
    case DisconnectCause::ServerShutdown: return "ServerShutdown";
    case DisconnectCause::ProtocolError: return "ProtocolError";
    case DisconnectCause::SlowConsumer: return "SlowConsumer";
    }
    return "Unknown";
}

// Every handler is optional. Handlers may call back into the service.
class RoomListener {
public:
    virtual ~RoomListener() = default;
    virtual void OnConnected() {}
    virtual void OnJoinedLobby() {}
    virtual void OnCreatedRoom() {}
    virtual void OnJoinedRoom() {}
    virtual void OnLeftRoom() {}
    virtual void OnCreateRoomFailed(RoomError, const std::string& /*message*/) {}
    virtual void OnJoinRoomFailed(RoomError, const std::string& /*message*/) {}
    virtual void OnJoinRandomFailed(RoomError, const std::string& /*message*/) {}
    virtual void OnPlayerEntered(const RoomMember&) {}
    virtual void OnPlayerLeft(const RoomMember&) {}
    virtual void OnMasterClientSwitched(const RoomMember& /*newMaster*/) {}
    virtual void OnPlayerPropertiesChanged(const RoomMember&, const std::string& /*key*/) {}
    virtual void OnNicknameChanged(const RoomMember&) {}
    virtual void OnRoomPropertiesChanged() {} // open or visible flag
    virtual void OnCall(const std::string& /*name*/, const CallParams&, int /*senderActor*/, bool /*senderWasMaster*/) {}
    // Every relayed call comes here first; a listener that needs the relay's value or the call's
    // place in the order overrides it.
    virtual void OnRelayedCall(const RelayedCall& c) { OnCall(c.mName, c.mParams, c.mSender, c.mFromMaster); }
    virtual void OnMemberSuspended(const RoomMember&) {}
    virtual void OnMemberResumed(const RoomMember&) {}
    virtual void OnMasterVote(const RoomMember& /*voter*/, int /*votes*/, int /*needed*/) {}
    // Back in the room after Rejoin(); the calls missed follow (RelayedCall::mReplayed), then live ones.
    virtual void OnRejoined() {}
    virtual void OnRejoinFailed(RoomError, const std::string& /*message*/) {}
    // A request the service refused outright (a limit, bad arguments, not the master).
    virtual void OnServiceError(RoomError, const std::string& /*message*/) {}
    // Of those, a call the service did not relay (after OnServiceError): nobody will play it.
    virtual void OnCallRefused(RoomError, const std::string& /*message*/) {}
    virtual void OnDisconnected(DisconnectCause) {}
};

class RoomService {
public:
    virtual ~RoomService() = default;

    virtual void SetListener(RoomListener* listener) = 0;

    // Only devices that connect with the same game version meet.
    virtual void Connect(const std::string& gameVersion) = 0;
    virtual void Disconnect() = 0;
    virtual ConnectionState State() const = 0;
    bool IsConnected() const { return State() != ConnectionState::Disconnected && State() != ConnectionState::Connecting; }
    bool IsInRoom() const { return State() == ConnectionState::InRoom; }

    virtual void JoinLobby() = 0;
    // An open, visible room whose lobby properties include every expected one with an equal
    // value and whose seat count is maxPlayers (0: any).
    virtual void JoinRandomRoom(const RoomProps& expected, int maxPlayers) = 0;
    // Matchmaking in one step: a seat in the fullest open room of the kind `options` describes
    // (game version, seat count and the lobby properties with their values), or, when there is
    // none, that room created (OnCreatedRoom, then OnJoinedRoom). Devices asking at the same time
    // meet in one room. A failure comes as OnCreateRoomFailed.
    virtual void JoinOrCreateRoom(const RoomOptions& options) = 0;
    // An empty name lets the service pick a unique one.
    virtual void CreateRoom(const std::string& name, const RoomOptions& options) = 0;
    virtual void JoinRoom(const std::string& name) = 0;
    virtual void LeaveRoom() = 0;
    virtual void SetRoomOpen(bool open) = 0;
    virtual void SetRoomVisible(bool visible) = 0;
    virtual std::optional<RoomInfo> CurrentRoom() const = 0;

    virtual void SetNickname(const std::string& nickname) = 0;
    virtual std::string Nickname() const = 0;
    // Adds or replaces one key of the local member's properties; every member sees the change.
    virtual void SetLocalPlayerProperty(const std::string& key, const RoomValue& value) = 0;

    // Members of the current room in join order (empty outside a room).
    virtual std::vector<RoomMember> GetMembers() const = 0;
    virtual int LocalActorNumber() const = 0; // 0 outside a room
    virtual bool IsMasterClient() const = 0;
    virtual int MasterActorNumber() const = 0;
    // Only the master can hand the role over; returns false when the request was not sent.
    virtual bool SetMasterClient(int actor) = 0;

    virtual void SendCall(const std::string& name, const CallParams& params, CallTarget target) = 0;
    virtual void SendCallWith(const std::string& name, const CallParams& params, CallTarget target, const CallOptions&) {
        SendCall(name, params, target);
    }
    // Asks the relay to move the master role on (most of the other members must ask); false when
    // not sent.
    virtual bool VoteMaster() { return false; }
    // Back to a seat after a lost connection or a restart of the app; needs a connection and no
    // room. Answers OnRejoined or OnRejoinFailed.
    virtual void Rejoin(const RejoinTicket&) {}
    // In a room: the ticket back to this seat, with the last sequence number this device received.
    virtual std::optional<RejoinTicket> Ticket() const { return std::nullopt; }
    // After OnRejoined: the missed calls the relay announced that have not arrived yet.
    virtual std::uint64_t ReplayCallsOwed() const { return 0; }
    // Puts requests on the wire now rather than at the next Service().
    virtual void Flush() {}

    // Offline: no connection; rooms are local, this device is their master and calls come back
    // to this device alone.
    virtual void SetOfflineMode(bool offline) = 0;
    virtual bool IsOfflineMode() const = 0;

    // Delivers pending events to the listener. Call once per frame.
    virtual void Service() = 0;
};

} // namespace platform
