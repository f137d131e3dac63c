#pragma once
// A plain WebSocket client on Boost.Asio for tollaro-server: tests, the load generator and the
// FrameTransport of NetRoomService use it. Callbacks run on the io_context's thread.
#include "platform/net/Protocol.h"

#include <boost/asio/io_context.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace netclient {

class WsClient {
public:
    struct Callbacks {
        std::function<void()> mOnOpen;
        std::function<void(std::string_view)> mOnText;
        std::function<void(const std::string&)> mOnClose; // the server closed, or the connection failed
    };

    WsClient(boost::asio::io_context& io, Callbacks callbacks);
    ~WsClient(); // closes without calling back
    WsClient(const WsClient&) = delete;
    WsClient& operator=(const WsClient&) = delete;

    void Open(const std::string& host, int port, const std::string& path = std::string(platform::net::kWebSocketPath));
    // Before Open: a fixed kernel receive buffer (no autotuning), to play a device with little memory.
    void SetReceiveBuffer(int bytes);
    void Send(std::string_view text); // queued until the handshake is done
    // For tests of the server's frame checks: any frame, masked or not, final or not.
    void SendFrame(std::uint8_t opcode, std::string_view payload, bool fin = true, bool masked = true);
    void SendRaw(std::string bytes);
    void Close(); // a close frame, then the socket; no callback follows
    bool IsOpen() const;
    std::size_t QueuedBytes() const;
    // Stops reading (to play a consumer that falls behind).
    void PauseReading(bool paused);

    struct State;

private:
    std::shared_ptr<State> mState;
};

} // namespace netclient
