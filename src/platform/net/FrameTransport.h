#pragma once
// A WebSocket text-frame connection as NetRoomService needs it. The program that links the client
// supplies it (Qt WebSockets in the app, Asio in tests and tools); nothing here runs on its own
// thread: Poll() performs pending I/O and returns what happened, on the caller's thread.
#include <string>
#include <vector>

namespace platform::net {

struct TransportEvent {
    enum class Kind { Opened, Text, Closed };
    Kind mKind = Kind::Text;
    std::string mText;  // Text: the frame; Closed: why, for the log
};

class FrameTransport {
public:
    virtual ~FrameTransport() = default;
    virtual void Open(const std::string& host, int port, const std::string& path) = 0;
    virtual void Send(std::string text) = 0; // queued until the connection is open
    virtual void Flush() {}                  // put queued frames on the wire now
    virtual void Close() = 0;                // no Closed event follows a Close()
    virtual void Poll(std::vector<TransportEvent>& out) = 0;
};

} // namespace platform::net
