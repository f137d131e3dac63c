#pragma once
// FrameTransport for NetRoomService over WsClient, with its own io_context that Poll() runs:
// everything happens on the thread that calls Poll().
#include "WsClient.h"

#include "platform/net/FrameTransport.h"

#include <memory>

namespace netclient {

class AsioFrameTransport : public platform::net::FrameTransport {
public:
    AsioFrameTransport();
    ~AsioFrameTransport() override;
    void Open(const std::string& host, int port, const std::string& path) override;
    void Send(std::string text) override;
    void Flush() override;
    void Close() override;
    void Poll(std::vector<platform::net::TransportEvent>& out) override;

private:
    boost::asio::io_context mIo;
    std::unique_ptr<WsClient> mClient;
    std::vector<platform::net::TransportEvent> mPending;
};

} // namespace netclient
