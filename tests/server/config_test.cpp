// Settings: defaults, TOLLARO_* variables, flags over variables, and refusals.
#include "Config.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Checks how settings are parsed from flags and variables, and which input is refused. ParseConfig
// takes the variable lookup as a function, so the tests fill this map and leave the real
// environment alone.
std::map<std::string, std::string> gEnv;
// Returns null for an unset name, as getenv does. The pointer belongs to gEnv and holds only until
// that entry changes.
const char* FakeEnv(const char* name) {
    auto it = gEnv.find(name);
    return it == gEnv.end() ? nullptr : it->second.c_str();
}

TEST(Config, FlagsWinOverTheEnvironment) {
    gEnv = {{"TOLLARO_PORT", "9000"}, {"TOLLARO_MAX_FRAME_BYTES", "2048"}, {"TOLLARO_LISTEN", "0.0.0.0"}};
    // The port is set both ways and 9100 must beat 9000. Both flag forms appear, "--port 9100" and
    // "--rate=7.5".
    auto r = server::ParseConfig({"--port", "9100", "--rate=7.5", "--max-members", "4"}, FakeEnv);
    ASSERT_TRUE(r.mConfig) << r.mError;
    EXPECT_EQ(r.mConfig->mPort, 9100);
    EXPECT_EQ(r.mConfig->mMaxFrameBytes, 2048);
    EXPECT_EQ(r.mConfig->mListen, "0.0.0.0");
    EXPECT_DOUBLE_EQ(r.mConfig->mRatePerSecond, 7.5);
    EXPECT_EQ(r.mConfig->mMaxMembers, 4);
    EXPECT_EQ(r.mConfig->mPingIntervalMs, 2000); // untouched defaults stay
}

TEST(Config, BadInputIsRefusedWithAMessage) {
    struct Case { std::map<std::string, std::string> env; std::vector<std::string> args; };
    const Case cases[] = {
        {{}, {"--port", "70000"}},
        {{}, {"--port"}},
        {{}, {"--no-such-flag", "1"}},
        {{}, {"stray"}},
        {{{"TOLLARO_THREADS", "many"}}, {}},
        {{}, {"--ping-interval-ms", "5000", "--ping-timeout-ms", "4000"}},
        {{}, {"--max-members", "1"}},
        {{}, {"--max-frame-bytes", "65536", "--max-input-per-address", "65535"}},
    };
    // Some cases sit right at a limit: an input budget of 65535 is one byte short of a 65536-byte
    // message.
    for (const Case& c : cases) {
        gEnv = c.env;
        auto r = server::ParseConfig(c.args, FakeEnv);
        EXPECT_FALSE(r.mConfig);
        EXPECT_FALSE(r.mError.empty());
    }
    gEnv.clear();
    // The input budget of an address follows the message size unless it is given.
    auto budget = [](std::vector<std::string> args) { return server::InputBudgetPerAddress(*server::ParseConfig(args, FakeEnv).mConfig); };
    EXPECT_EQ(budget({}), 4u << 20);
    // 16777216 bytes is 16 MiB, and the budget comes to four times that.
    EXPECT_EQ(budget({"--max-frame-bytes", "16777216"}), 64u << 20);
    EXPECT_EQ(budget({"--max-input-per-address", "100000"}), 100000u);
    EXPECT_TRUE(server::ParseConfig({"--help"}, FakeEnv).mHelp);
    EXPECT_NE(server::Usage().find("TOLLARO_SEND_QUEUE_BYTES"), std::string::npos);
}

} // namespace
