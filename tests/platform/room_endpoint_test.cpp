// The room socket named by the server address a person or a setting gives.
#include "platform/net/RoomEndpoint.h"

#include <gtest/gtest.h>

TEST(RoomEndpoint, FromServerAddresses) {
    struct Case {
        const char* mAddress;
        bool mOk;
        const char* mHost;
        int mPort;
        const char* mPath;
    } cases[] = {
        {"http://127.0.0.1:8765", true, "127.0.0.1", 8765, "/ws"},
        {"http://127.0.0.1:8765/", true, "127.0.0.1", 8765, "/ws"},
        {"http://games.example", true, "games.example", 80, "/ws"},
        {"ws://10.0.0.2:9000/ws", true, "10.0.0.2", 9000, "/ws"},
        {"ws://relay.example:9000/rooms", true, "relay.example", 9000, "/rooms"},
        {"https://games.example", false, "", 0, ""},
        {"127.0.0.1:8765", false, "", 0, ""},
        {"http://:8765", false, "", 0, ""},
        {"http://host:0", false, "", 0, ""},
        {"http://host:70000", false, "", 0, ""},
        {"http://host:12ab", false, "", 0, ""},
        {"http://ho st:1", false, "", 0, ""},
        {"", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        const platform::net::RoomEndpointResult r = platform::net::RoomEndpointOf(c.mAddress);
        ASSERT_EQ(r.mEndpoint.has_value(), c.mOk) << c.mAddress << ": " << r.mError;
        if (!c.mOk) {
            EXPECT_FALSE(r.mError.empty());
            continue;
        }
        EXPECT_EQ(r.mEndpoint->mHost, c.mHost) << c.mAddress;
        EXPECT_EQ(r.mEndpoint->mPort, c.mPort) << c.mAddress;
        EXPECT_EQ(r.mEndpoint->mPath, c.mPath) << c.mAddress;
    }
}
