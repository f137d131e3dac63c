#pragma once
// tollaro-server's relay: an acceptor handing connections round-robin to the room threads.
#include "Config.h"

#include <cstdint>
#include <memory>
#include <string>

namespace server {

class Server {
public:
    explicit Server(Config config);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds and starts the threads; false with a message when the address cannot be used.
    bool Start(std::string& error);
    std::uint16_t Port() const;
    // With --backend, where its data lives ("sqlite FILE" or "postgresql"); empty without.
    std::string BackendStore() const;
    int Threads() const;
    // Tells every member, closes the sockets (within the grace time) and joins the threads.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

} // namespace server
