#pragma once
// Where the room service listens, from the server address a person or a setting gives: the
// makers' server ("http://host:port", whose room socket is at /ws on the same port) or a room
// socket itself ("ws://host:port/path"). Anything else is refused with a reason.
#include "platform/net/NetRoomService.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

struct RoomEndpointResult {
    std::optional<Endpoint> mEndpoint;
    std::string mError;
};

RoomEndpointResult RoomEndpointOf(std::string_view address);

} // namespace platform::net
