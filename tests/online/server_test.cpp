// Four devices play a whole match to its end over a real tollaro-server on a free loopback port,
// their states equal before every played call.
#include "Server.h"
#include "sim/OnlineRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(OnlineOverServer, FourDevicesPlayAWholeMatchInStep) {
    server::Config c;
    c.mPort = 0;
    c.mThreads = 2;
    c.mQuiet = true;
    // Virtual time runs far faster than a person taps: the devices send more a second than the
    // service lets a person.
    c.mRatePerSecond = 1e6;
    c.mRateBurst = 1000000;
    c.mPingTimeoutMs = 60000;
    server::Server relay(c);
    std::string error;
    ASSERT_TRUE(relay.Start(error)) << error;

    sim::OnlineOptions o;
    o.mDevices = 4;
    o.mSeed = 2;
    o.mMaxTurns = 3000;
    o.mNet = "ws://127.0.0.1:" + std::to_string(relay.Port());
    const sim::OnlineResult r = sim::RunOnlineMatch(o);
    relay.Stop();
    EXPECT_EQ(r.mEnded, "won") << r.mError;
    EXPECT_GE(r.mWinner, 0);
    EXPECT_GT(r.mCalls, 100);
    EXPECT_GE(r.mDigestsChecked, 3 * r.mCalls);
}
