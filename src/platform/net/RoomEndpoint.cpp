#include "platform/net/RoomEndpoint.h"

namespace platform::net {

namespace {
// Quotes at most 200 characters of the address, without its scheme once that has been stripped.
RoomEndpointResult Refuse(std::string_view address, const char* why) {
    return {std::nullopt, "not a room service address (" + std::string(why) + "): " + std::string(address.substr(0, 200))};
}
} // namespace

RoomEndpointResult RoomEndpointOf(std::string_view address) {
    bool socketAddress = false;
    if (address.starts_with("http://")) {
        address.remove_prefix(7);
    } else if (address.starts_with("ws://")) {
        address.remove_prefix(5);
        socketAddress = true;
    } else {
        return Refuse(address, "http:// or ws:// expected");
    }
    // Without a slash this is npos, and substr then takes the whole rest as authority.
    const std::size_t slash = address.find('/');
    std::string_view authority = address.substr(0, slash);
    std::string_view path = slash == std::string_view::npos ? std::string_view{} : address.substr(slash);
    Endpoint e;
    e.mPort = 80;
    const std::size_t colon = authority.rfind(':');
    std::string_view host = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
        std::string_view port = authority.substr(colon + 1);
        // Five digits at most keep the sum below 100000, so value cannot overflow before the range
        // test.
        if (port.empty() || port.size() > 5) return Refuse(address, "bad port");
        int value = 0;
        for (char c : port) {
            if (c < '0' || c > '9') return Refuse(address, "bad port");
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535) return Refuse(address, "bad port");
        e.mPort = value;
    }
    if (host.empty() || host.size() > 253) return Refuse(address, "no host");
    for (char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!ok) return Refuse(address, "bad host");
    }
    e.mHost = std::string(host);
    // Checked even for http addresses, whose path is then dropped.
    for (char c : path) {
        if (c <= ' ' || c > '~') return Refuse(address, "bad path");
    }
    // The makers' server keeps its room socket on the same port; a socket address names its own.
    if (socketAddress && path.size() > 1) {
        e.mPath = std::string(path);
    } else {
        e.mPath = std::string(kWebSocketPath);
    }
    return {e, {}};
}

} // namespace platform::net
