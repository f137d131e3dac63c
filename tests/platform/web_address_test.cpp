// What may be handed to the operating system: web addresses and package names.
#include "platform/WebAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(WebAddress, OnlyHttpAndHttpsWithAHost) {
    struct Case {
        const char* mUrl;
        bool mOk;
    } cases[] = {
        {"https://store.tollaro.example/store/apps/details?id=dravik.tollaro.city&hl=en", true},
        {"http://127.0.0.1:8765/v1/redirect", true},
        {"HTTPS://Example.COM", true},
        {"http://[::1]:8765/v1/ads", true},
        {"https://a-b.example/path#part", true},
        {"", false},
        {"https://", false},
        {"https:///path", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://scan/#Intent;scheme=x;end", false},
        {"market://details?id=a.b", false},
        {"ftp://example.com/x", false},
        {"https://user:secret@example.com/", false},
        {"https://exa mple.com/", false},
        {"https://example.com/a\nb", false},
        {"https://example.com:/", false},
        {"https://example.com:123456/", false},
        {"https://example.com:80x/", false},
        {"https://-example.com/", false},
        {"https://[::1/", false},
        {"https://exam_ple.com/", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::IsWebUrl(c.mUrl), c.mOk) << c.mUrl;
    EXPECT_FALSE(platform::IsWebUrl("https://example.com/" + std::string(2100, 'a')));
}

TEST(WebAddress, PackageNames) {
    struct Case {
        const char* mId;
        bool mOk;
    } cases[] = {
        {"dravik.tollaro.city", true}, {"a.b", true}, {"A1.b_2", true}, {"dravik", false}, {"", false},
        {".a.b", false}, {"a.b.", false}, {"a..b", false}, {"1a.b", false}, {"a._b", false},
        {"a.b-c", false}, {"a.b;rm -rf", false}, {"a.b/c", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::IsPackageName(c.mId), c.mOk) << c.mId;
    EXPECT_FALSE(platform::IsPackageName("a." + std::string(300, 'b')));
}

TEST(WebAddress, JoinHasOneSlash) {
    EXPECT_EQ(platform::JoinUrl("http://h:1", "v1/x"), "http://h:1/v1/x");
    EXPECT_EQ(platform::JoinUrl("http://h:1//", "//v1/x"), "http://h:1/v1/x");
    EXPECT_EQ(platform::JoinUrl("https://store.example", "/store/apps/details?id="), "https://store.example/store/apps/details?id=");
}

} // namespace
