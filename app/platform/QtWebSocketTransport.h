#pragma once
// The room service's WebSocket connection over QtWebSockets. Frames and closes are kept until the
// room client polls for them on the game's thread; each arrival wakes a sleeping frame driver
// through `wake`, as answers from the network do.
#include "platform/net/FrameTransport.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QWebSocket;

namespace platform::qt {

class QtWebSocketTransport : public QObject, public platform::net::FrameTransport {
public:
    using Wake = std::function<void()>;
    explicit QtWebSocketTransport(Wake wake = {});
    ~QtWebSocketTransport() override;

    void Open(const std::string& host, int port, const std::string& path) override;
    void Send(std::string text) override;
    void Flush() override;
    void Close() override;
    void Poll(std::vector<platform::net::TransportEvent>& out) override;

private:
    void Arrived(platform::net::TransportEvent event);
    void Drop();

    Wake mWake;
    std::unique_ptr<QWebSocket> mSocket;
    bool mOpen = false;
    bool mClosed = false;
    QStringList mQueued; // sent before the socket opened
    std::vector<platform::net::TransportEvent> mEvents;
};

} // namespace platform::qt
