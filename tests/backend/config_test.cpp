// The backend's settings: its flags and TOLLARO_* variables, and what is refused.
#include "Config.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Feeds argument lists and a fake environment to ParseConfig and checks the settings or the
// refusal that come back. The variables live in this map, which FakeEnv reads in place of the
// process environment. It is shared by the tests, so each fills or clears it before parsing.
std::map<std::string, std::string> gEnv;
// Null stands for an unset variable. The returned pointer belongs to the map entry and holds until
// that entry is changed or cleared.
const char* FakeEnv(const char* name) {
    auto it = gEnv.find(name);
    return it == gEnv.end() ? nullptr : it->second.c_str();
}

TEST(BackendConfig, FlagsAndVariablesReachTheBackend) {
    // No flag below sets the role or the ticket time, so Alone and 60 can come only from here.
    gEnv = {{"TOLLARO_BACKEND", "alone"}, {"TOLLARO_TICKET_SECONDS", "60"}};
    // Covers both spellings of a flag: the value as the next argument, and joined with an equals
    // sign.
    auto r = server::ParseConfig({"--db", "postgresql://u@h/db", "--backend-max-keys", "4", "--backend-login-rate=0.5"}, FakeEnv);
    ASSERT_TRUE(r.mConfig) << r.mError;
    const auto& b = r.mConfig->mBackend;
    EXPECT_EQ(b.mRole, server::backend::Role::Alone);
    EXPECT_EQ(b.mTicketSeconds, 60);
    EXPECT_EQ(b.mMaxKeys, 4);
    EXPECT_DOUBLE_EQ(b.mLoginRate, 0.5);
    server::backend::DbTarget target;
    std::string error;
    ASSERT_TRUE(server::backend::ParseDbTarget(b, target, error));
    EXPECT_EQ(target.mKind, server::backend::DbTarget::Kind::Postgres);

    // Without this the variables set above would still apply to the parses below.
    gEnv.clear();
    auto plain = server::ParseConfig({"--backend", "on", "--data-dir", "/srv/t"}, FakeEnv);
    ASSERT_TRUE(plain.mConfig) << plain.mError;
    ASSERT_TRUE(server::backend::ParseDbTarget(plain.mConfig->mBackend, target, error));
    EXPECT_EQ(target.mKind, server::backend::DbTarget::Kind::Sqlite);
    // With no --db given, the database file is placed under the data directory.
    EXPECT_EQ(target.mLocation, "/srv/t/backend.sqlite");
    EXPECT_EQ(server::ParseConfig({}, FakeEnv).mConfig->mBackend.mRole, server::backend::Role::Off);
    EXPECT_NE(server::Usage().find("TOLLARO_DB"), std::string::npos);
}

TEST(BackendConfig, BadSettingsAreRefused) {
    gEnv.clear();
    // Every case needs at least two arguments, since the failure message below prints args[0] and
    // args[1].
    const std::vector<std::vector<std::string>> cases = {
        {"--backend", "yes"},
        {"--backend", "on", "--db", "mysql://x"},
        {"--backend", "on", "--db", "sqlite:"},
        {"--backend", "on", "--statistics", ","},
        {"--ticket-seconds", "0"},
        {"--backend-max-body-bytes", "10"},
        {"--data-dir", ""},
    };
    for (const auto& args : cases) {
        auto r = server::ParseConfig(args, FakeEnv);
        EXPECT_FALSE(r.mConfig) << args[0] << " " << args[1];
        EXPECT_FALSE(r.mError.empty());
    }
}

} // namespace
