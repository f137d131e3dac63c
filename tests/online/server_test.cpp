// Four devices play a whole match to its end over a real tollaro-server on a free loopback port,
// their states equal before every played call.
#include "Server.h"
#include "sim/OnlineRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// One match over a real tollaro-server on a free loopback port. With `virtualTimeRates` the server
// lets devices send far more a second than a person taps, as virtual time does; otherwise it keeps
// its default limits.
sim::OnlineResult OverServer(sim::OnlineOptions o, bool virtualTimeRates) {
    server::Config c;
    c.mPort = 0;
    c.mThreads = 2;
    c.mQuiet = true;
    if (virtualTimeRates) {
        c.mRatePerSecond = 1e6;
        c.mRateBurst = 1000000;
        c.mPingTimeoutMs = 60000;
    }
    server::Server relay(c);
    std::string error;
    if (!relay.Start(error)) {
        ADD_FAILURE() << error;
        return {};
    }
    o.mNet = "ws://127.0.0.1:" + std::to_string(relay.Port());
    sim::OnlineResult r = sim::RunOnlineMatch(o);
    relay.Stop();
    return r;
}

} // namespace

TEST(OnlineOverServer, FourDevicesPlayAWholeMatchInStep) {
    sim::OnlineOptions o;
    o.mDevices = 4;
    o.mSeed = 2;
    o.mMaxTurns = 3000;
    const sim::OnlineResult r = OverServer(o, true);
    EXPECT_EQ(r.mEnded, "won") << r.mError;
    EXPECT_GE(r.mWinner, 0);
    EXPECT_GT(r.mCalls, 100);
    EXPECT_GE(r.mDigestsChecked, 3 * r.mCalls);
}

// With the server's default limits, virtual time sends far faster than 50 messages a second: each
// device keeps to the rate the server announced when it connected, holding the rest back in
// order, so nothing is dropped and the match plays to its end.
TEST(OnlineOverServer, DevicesKeepToTheAnnouncedRateAndFinishTheMatch) {
    sim::OnlineOptions o;
    o.mDevices = 4;
    o.mSeed = 1;
    o.mMaxTurns = 300;
    const sim::OnlineResult r = OverServer(o, false);
    EXPECT_TRUE(r.mEnded == "won" || r.mEnded == "turn-limit") << r.mEnded << ": " << r.mError;
    // The server's dice come from the kernel, so each run is another match: one may be won early.
    EXPECT_GT(r.mCalls, r.mEnded == "won" ? 100 : 300);
    EXPECT_EQ(r.mRefused, 0);
    EXPECT_GE(r.mDigestsChecked, 3 * r.mCalls);
}

// Faults over real sockets with the default limits: members leaving in the middle of the match
// (the master's among the candidates) and spells in the background. The devices left play on to
// the end in step and every departed seat goes out, once, on each of them.
TEST(OnlineOverServer, DeparturesLeaveTheOthersPlayingInStep) {
    sim::OnlineOptions o;
    o.mDevices = 4;
    o.mSeed = 2;
    o.mMaxTurns = 300;
    o.mFaults = true;
    const sim::OnlineResult r = OverServer(o, false);
    EXPECT_TRUE(r.mEnded == "won" || r.mEnded == "turn-limit") << r.mEnded << ": " << r.mError;
    EXPECT_GE(r.mDepartures, 1);
    EXPECT_GT(r.mCalls, 100);
}
