#pragma once
// Names shared by tollaro-server and its clients. The frames themselves are described in
// server/PROTOCOL.md; the client codec is RoomCodec.h.
#include <cstddef>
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
inline constexpr std::string_view SeatFixed = "seat_fixed";       // PlayerID changed in a started match
inline constexpr std::string_view Started = "match_started";      // a second start, or a start after it
inline constexpr std::string_view BadToken = "bad_token";         // a rejoin whose token is not the member's
inline constexpr std::string_view LogOverflow = "log_overflow";   // the room's call log passed its bound
inline constexpr std::string_view NotStarted = "not_started";     // a rejoin to a room whose match has not started
} // namespace code

// Causes carried by "disconnected" just before the server closes a socket.
namespace cause {
inline constexpr std::string_view ServerShutdown = "server_shutdown";
inline constexpr std::string_view SlowConsumer = "slow_consumer";
inline constexpr std::string_view Timeout = "timeout";
inline constexpr std::string_view ProtocolError = "protocol_error";
inline constexpr std::string_view Rejected = "rejected";
inline constexpr std::string_view Replaced = "replaced"; // the member's seat was taken back by a rejoin
} // namespace cause

// The member property that names a member's seat; fixed once the match has started.
inline constexpr std::string_view kSeatProperty = "PlayerID";
// Hex digits of a rejoin token (128 bits) and of a relayed random value (64 bits).
inline constexpr std::size_t kTokenHexDigits = 32;
inline constexpr std::size_t kRandHexDigits = 16;

} // namespace platform::net
