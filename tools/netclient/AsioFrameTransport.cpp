/*
 * Turns WsClient callbacks into a list of events that the caller collects. The callbacks append to
 * mPending while the io_context is polled, and Poll then moves the events out in arrival order.
 * Open and Close drop events not yet collected.
 */
#include "AsioFrameTransport.h"

namespace netclient {

using platform::net::TransportEvent;

AsioFrameTransport::AsioFrameTransport() = default;

AsioFrameTransport::~AsioFrameTransport() {
    mClient.reset();
    mIo.restart();
    mIo.poll();
}

void AsioFrameTransport::Open(const std::string& host, int port, const std::string& path) {
    mClient.reset();
    mPending.clear();
    WsClient::Callbacks cb;
    cb.mOnOpen = [this] { mPending.push_back({TransportEvent::Kind::Opened, {}}); };
    cb.mOnText = [this](std::string_view text) { mPending.push_back({TransportEvent::Kind::Text, std::string(text)}); };
    cb.mOnClose = [this](const std::string& why) { mPending.push_back({TransportEvent::Kind::Closed, why}); };
    mClient = std::make_unique<WsClient>(mIo, std::move(cb));
    mClient->Open(host, port, path);
}

void AsioFrameTransport::Send(std::string text) {
    if (mClient) mClient->Send(text);
}

void AsioFrameTransport::Flush() {
    // A context that ran out of work stays stopped, and poll would return at once without this
    // restart.
    mIo.restart();
    mIo.poll();
}

void AsioFrameTransport::Close() {
    if (mClient) mClient->Close();
    mIo.restart();
    mIo.poll();
    mClient.reset();
    mPending.clear();
}

void AsioFrameTransport::Poll(std::vector<TransportEvent>& out) {
    mIo.restart();
    mIo.poll();
    for (auto& e : mPending) out.push_back(std::move(e));
    mPending.clear();
}

} // namespace netclient
