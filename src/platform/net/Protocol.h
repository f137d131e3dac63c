#pragma once
// Names shared by tollaro-server and its clients. The frames themselves are described in
// server/PROTOCOL.md; the client codec is RoomCodec.h.
#include <string_view>

namespace platform::net {

inline constexpr int kProtocolVersion = 1;
inline constexpr std::string_view kWebSocketPath = "/ws";

// Error codes carried by "error" and by the *Failed events.
namespace code {
inline constexpr std::string_view BadJson = "bad_json";
inline constexpr std::string_view BadFrame = "bad_frame";
inline constexpr std::string_view BadRequest = "bad_request";
inline constexpr std::string_view UnknownOp = "unknown_op";
inline constexpr std::string_view NotConnected = "not_connected";
inline constexpr std::string_view AlreadyConnected = "already_connected";
inline constexpr std::string_view UnsupportedProtocol = "unsupported_protocol";
inline constexpr std::string_view RateLimited = "rate_limited";
inline constexpr std::string_view FrameTooLarge = "frame_too_large";
inline constexpr std::string_view BinaryUnsupported = "binary_unsupported";
inline constexpr std::string_view TooManyParams = "too_many_params";
inline constexpr std::string_view ValueTooLong = "value_too_long";
inline constexpr std::string_view NameTooLong = "name_too_long";
inline constexpr std::string_view TooManyProps = "too_many_props";
inline constexpr std::string_view TooManyRooms = "too_many_rooms";
inline constexpr std::string_view TooManyConnections = "too_many_connections";
inline constexpr std::string_view ServerFull = "server_full";
inline constexpr std::string_view NotInRoom = "not_in_room";
inline constexpr std::string_view AlreadyInRoom = "already_in_room";
inline constexpr std::string_view NotMaster = "not_master";
inline constexpr std::string_view NoSuchMember = "no_such_member";
inline constexpr std::string_view NoMatch = "no_match";
inline constexpr std::string_view NotFound = "not_found";
inline constexpr std::string_view RoomFull = "room_full";
inline constexpr std::string_view RoomClosed = "room_closed";
inline constexpr std::string_view NameTaken = "name_taken";
inline constexpr std::string_view Unavailable = "unavailable"; // the room directory several servers share cannot be reached
} // namespace code

// Causes carried by "disconnected" just before the server closes a socket.
namespace cause {
inline constexpr std::string_view ServerShutdown = "server_shutdown";
inline constexpr std::string_view SlowConsumer = "slow_consumer";
inline constexpr std::string_view Timeout = "timeout";
inline constexpr std::string_view ProtocolError = "protocol_error";
inline constexpr std::string_view Rejected = "rejected";
} // namespace cause

} // namespace platform::net
