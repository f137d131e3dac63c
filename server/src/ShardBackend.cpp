// The relay's door to the backend role: a request for a backend path leaves the room thread with
// its socket and the bytes read so far, so no database work ever runs on a room thread.
#include "Shard.h"

#include "backend/BackendRole.h"

namespace server {

void Shard::HandToBackend(Conn& c) {
    std::string head;
    head.swap(c.mS.mIn);
    boost::system::error_code ec;
    bool v6 = c.mSocket.local_endpoint(ec).address().is_v6();
    int fd = c.mSocket.release(ec);
    if (ec) {
        Doom(c, Departure::Closed);
        return;
    }
    // The connection's place in the relay's limits goes with it and is given back when it closes.
    bool holds = c.mS.mHoldsAddress;
    std::string address = c.mS.mAddress;
    c.mS.mHoldsAddress = false;
    c.ReleaseInput();
    c.mPhase = Conn::Phase::Gone;
    bool refused = c.mRejectOnUpgrade.has_value();
    if (refused) mMetrics.Rejected(*c.mRejectOnUpgrade);
    Unregister(c);
    ServerCore& core = mCore;
    mCore.mBackend->Adopt(fd, v6, address, std::move(head), refused, [&core, address, holds] {
        if (holds) core.mAddresses.Release(address);
        core.mConnections.fetch_sub(1, std::memory_order_relaxed);
    });
}

} // namespace server
