#pragma once
// HttpTransport on Boost.Beast for tests and tools: one connection per request, with its own
// io_context that Poll() runs, so answers arrive on the thread that calls Poll().
#include "platform/net/HttpTransport.h"

#include <boost/asio/io_context.hpp>

namespace netclient {

class AsioHttpTransport : public platform::net::HttpTransport {
public:
    void Send(platform::net::HttpRequest request, std::function<void(platform::net::HttpResponse)> done) override;
    // Performs pending I/O and delivers the answers that are complete.
    void Poll();
    int InFlight() const { return mInFlight; }

private:
    boost::asio::io_context mIo;
    int mInFlight = 0;
};

} // namespace netclient
