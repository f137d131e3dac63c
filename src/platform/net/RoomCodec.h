#pragma once
// The client side of the relay's JSON frames: requests out, events in. See server/PROTOCOL.md.
#include "platform/RoomService.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::net {

std::string EncodeConnect(const std::string& gameVersion, const std::string& nickname);
std::string EncodeJoinLobby();
std::string EncodeJoinRandom(const RoomProps& expected, int maxPlayers);
std::string EncodeCreateRoom(const std::string& name, const RoomOptions& options);
std::string EncodeJoinOrCreateRoom(const RoomOptions& options);
// With the ticket of a redirect: the seat the node that sent us here holds for us.
std::string EncodeJoinRoom(const std::string& name, const std::string& ticket = "");
std::string EncodeLeaveRoom();
std::string EncodeSetRoom(std::optional<bool> open, std::optional<bool> visible);
std::string EncodeSetNickname(const std::string& nickname);
std::string EncodeSetProp(const std::string& key, const RoomValue& value);
std::string EncodeSetMaster(int actor);
std::string EncodeCall(const std::string& name, const CallParams& params, CallTarget target, const CallOptions& options = {});
std::string EncodeVoteMaster(int master);
std::string EncodeRejoin(const RejoinTicket& ticket);

struct ServerEvent {
    enum class Kind {
        Connected, JoinedLobby, CreatedRoom, JoinedRoom, LeftRoom, CreateRoomFailed, JoinRoomFailed, JoinRandomFailed,
        PlayerEntered, PlayerLeft, MasterChanged, PropChanged, NicknameChanged, RoomChanged, Call, Pong, Error, Disconnected,
        JoinOrCreateRoomFailed, Redirect, MemberSuspended, MemberResumed, MasterVote, Rejoined, RejoinFailed
    };
    Kind mKind = Kind::Error;
    std::uint64_t mSeq = 0;
    std::string mCode;     // failures and errors
    std::string mMessage;
    std::string mOp;       // the request an error answers, when known
    std::string mCause;    // playerLeft, disconnected
    int mActor = 0;        // the member concerned; for joinedRoom the local member; for call the sender
    bool mFromMaster = false;
    std::string mName;     // call
    CallParams mParams;
    std::string mKey;      // propChanged
    RoomValue mValue;
    std::string mNickname; // nicknameChanged
    RoomInfo mRoom;        // joinedRoom (mMemberCount filled)
    int mMaster = 0;
    std::vector<RoomMember> mMembers; // joinedRoom, join order
    RoomMember mMember;    // playerEntered
    bool mIsOpen = true;   // roomChanged
    bool mIsVisible = true;
    int mProtocol = 0;
    // connected: the server's announced message rate and burst (0: not announced).
    int mRateLimit = 0;
    int mRateBurst = 0;
    std::int64_t mT = 0;   // pong
    std::string mUrl;      // redirect: the node to go to (mRoom.mName the room, mOp the request it answers)
    std::string mTicket;
    std::optional<std::uint64_t> mRand; // call: drawn by the relay
    bool mStart = false;   // call: the one that started the match
    std::optional<std::int64_t> mTime; // call in a started match: milliseconds of the match's clock
    std::string mToken;    // joinedRoom: the rejoin token
    bool mStarted = false; // joinedRoom, rejoined
    std::uint64_t mStartSeq = 0;
    std::uint64_t mReplayCalls = 0; // rejoined: the missed calls that follow it
    int mVotes = 0;        // masterVote (mActor the voter, mMaster the master voted on)
    int mNeeded = 0;
};

struct DecodeResult {
    std::optional<ServerEvent> mEvent;
    std::string mError; // why the text was not an event
};

DecodeResult DecodeServerEvent(std::string_view text);

RoomError ErrorFromCode(std::string_view code);
DisconnectCause CauseFromText(std::string_view cause);

} // namespace platform::net
