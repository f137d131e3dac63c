// The documents served over HTTP: caching headers and 304s, files refused at start, files that
// change under a running server; and what each document must look like.
#include "Harness.h"
#include "HttpDocs.h"

#include <boost/asio/connect.hpp>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct Reply {
    // Stays 0 when no complete response arrived, so a status check fails instead of reading
    // garbage.
    int mStatus = 0;
    std::string mHeaders; // lower-case names
    std::string mBody;
    // The name must be given in lower case, as Get lowers the headers. The leading newline ties
    // the match to the start of a line, and the 3 skips that newline, the colon and the space. A
    // missing header gives an empty string.
    std::string Header(const std::string& name) const {
        auto at = mHeaders.find("\n" + name + ": ");
        if (at == std::string::npos) return {};
        at += name.size() + 3;
        return mHeaders.substr(at, mHeaders.find('\r', at) - at);
    }
};

class Docs : public harness::Harness {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // files.
        mDir = fs::temp_directory_path() / ("tollaro-docs-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(mDir);
    }
    void TearDown() override {
        // Stops the server first, so its files are not removed while it may still read them.
        Harness::TearDown();
        std::error_code ec;
        // The overload with an error code does not throw, so a failed cleanup cannot break the
        // teardown.
        fs::remove_all(mDir, ec);
    }
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path p = mDir / name;
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the path is returned. Binary mode keeps them exact for the length and body
        // checks.
        std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
        return p.string();
    }
    Reply Get(const std::string& path, const std::string& ifNoneMatch = "") {
        namespace asio = boost::asio;
        // A context of its own with blocking calls: the server runs on its own threads, so nothing
        // here has to pump the harness.
        asio::io_context io;
        asio::ip::tcp::socket s(io);
        s.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(mPort)});
        std::string req = "GET " + path + " HTTP/1.1\r\nHost: localhost\r\n";
        // An empty tag means an unconditional request, with no such header at all.
        if (!ifNoneMatch.empty()) req += "If-None-Match: " + ifNoneMatch + "\r\n";
        req += "\r\n";
        asio::write(s, asio::buffer(req));
        std::string raw;
        boost::system::error_code ec;
        char buf[4096];
        for (;;) {
            std::size_t n = s.read_some(asio::buffer(buf), ec);
            // The end of the stream also arrives as an error, so this is the normal way out. The
            // loop relies on the server closing the connection after its one response.
            if (ec) break;
            raw.append(buf, n);
        }
        Reply r;
        auto end = raw.find("\r\n\r\n");
        // Twelve characters reach the end of the status code: in "HTTP/1.1 200" the three digits
        // start at offset 9.
        if (raw.size() < 12 || end == std::string::npos) return r;
        r.mStatus = std::stoi(raw.substr(9, 3));
        // Keeps the line break of the last header, because Header looks for the carriage return to
        // find where a value ends.
        r.mHeaders = raw.substr(0, end + 2);
        // Values are lowered along with the names, so a tag read here and sent back matches only
        // if the server writes its tags in lower case.
        for (char& c : r.mHeaders) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        r.mBody = raw.substr(end + 4);
        return r;
    }
    server::Config Served() {
        server::Config c = harness::TestConfig();
        c.mRedirectFile = Write("redirect.json", kRedirect);
        c.mSettingsFile = Write("settings.json", kSettings);
        c.mAdsFile = Write("ads.json", kAds);
        // No wait between checks of the files, so the very next request can see a change; the test
        // of the interval overrides this.
        c.mDocsRecheckMs = 0;
        return c;
    }

    const std::string kRedirect = R"({"targetplaystoreid": "dravik.tollaro.zodureze", "suspended": true, "forceupdate": false, "message": "Moved"})";
    const std::string kSettings = R"({"GameVersion": "1.3", "GameVersion_ReSkin1": "1.1"})";
    const std::string kAds = R"({"ads": [{"kind": "banner", "title": "Pass and play", "text": "One phone, six players.", "art": "ads/passplay"}]})";
    fs::path mDir;
};

TEST_F(Docs, ServedWithCachingHeadersAndRevalidated) {
    server::Config c = Served();
    c.mDocsMaxAgeSeconds = 120;
    StartServer(c);
    // Only the first entry names std::pair; the type deduced from it lets the others be plain
    // braces.
    for (const auto& [path, body] : {std::pair{"/v1/redirect", kRedirect}, {"/v1/settings", kSettings}, {"/v1/ads", kAds}}) {
        SCOPED_TRACE(path);
        Reply r = Get(path);
        EXPECT_EQ(r.mStatus, 200);
        EXPECT_EQ(r.mBody, body);
        EXPECT_EQ(r.Header("content-type"), "application/json; charset=utf-8");
        EXPECT_EQ(r.Header("cache-control"), "public, max-age=120");
        EXPECT_EQ(r.Header("content-length"), std::to_string(body.size()));
        const std::string etag = r.Header("etag");
        // Sixteen characters and the two quotes. Stopping here also matters because an empty tag
        // would make the requests below unconditional.
        ASSERT_EQ(etag.size(), 18u);
        EXPECT_EQ(Get(path, etag).mStatus, 304);
        EXPECT_TRUE(Get(path, etag).mBody.empty());
        // If-None-Match compares weakly, so the W/ prefix makes no difference. A list matches if
        // one of its tags does, and a star matches whatever is served.
        EXPECT_EQ(Get(path, "W/" + etag).mStatus, 304);
        EXPECT_EQ(Get(path, "\"other\", " + etag).mStatus, 304);
        EXPECT_EQ(Get(path, "*").mStatus, 304);
        EXPECT_EQ(Get(path, "\"other\"").mStatus, 200);
        EXPECT_EQ(Get(std::string(path) + "?v=1").mStatus, 200) << "a query does not change the document";
    }
    EXPECT_EQ(Get("/healthz").mStatus, 200) << "the other endpoints are as they were";
    EXPECT_EQ(Get("/v1/nothing").mStatus, 404);
}

TEST_F(Docs, NotGivenIsNotFound) {
    server::Config c = harness::TestConfig();
    c.mSettingsFile = Write("settings.json", kSettings);
    StartServer(c);
    // Each document is switched on by its own file setting, so leaving two out does not affect the
    // third.
    EXPECT_EQ(Get("/v1/redirect").mStatus, 404);
    EXPECT_EQ(Get("/v1/ads").mStatus, 404);
    EXPECT_EQ(Get("/v1/settings").mStatus, 200);
}

TEST_F(Docs, BadFilesStopTheStart) {
    struct Case {
        const char* mName;
        // Run when its case is reached, on a fresh config, so two cases can write the same file
        // name without disturbing each other.
        std::function<void(server::Config&)> mSet;
        const char* mError;
    } cases[] = {
        {"missing", [&](server::Config& c) { c.mRedirectFile = (mDir / "nope.json").string(); }, "redirect file: cannot read"},
        {"not JSON", [&](server::Config& c) { c.mSettingsFile = Write("s.json", "GameVersion=1.1"); }, "settings file: "},
        {"wrong type", [&](server::Config& c) { c.mRedirectFile = Write("r.json", R"({"suspended": "yes"})"); }, "\"suspended\" is not a boolean"},
        {"too large", [&](server::Config& c) {
             c.mDocsMaxBytes = 100;
             // Valid JSON of 209 bytes, so only the limit of 100 can be the reason for refusing
             // it.
             c.mSettingsFile = Write("s.json", "{\"k\": \"" + std::string(200, 'v') + "\"}");
         }, "is larger than 100 bytes"},
        {"bad advert", [&](server::Config& c) { c.mAdsFile = Write("a.json", R"({"ads": [{"kind": "popup", "title": "x"}]})"); },
         "advert 0: \"kind\" is not banner, interstitial or video"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mName);
        server::Config c = harness::TestConfig();
        k.mSet(c);
        // Built directly, because StartServer asserts that the start succeeds.
        server::Server s(c);
        std::string error;
        EXPECT_FALSE(s.Start(error));
        EXPECT_NE(error.find(k.mError), std::string::npos) << error;
    }
}

TEST_F(Docs, ChangedFilesAreServedAndBrokenChangesIgnored) {
    server::Config c = Served();
    StartServer(c);
    const std::string first = Get("/v1/settings").Header("etag");

    // Same length, written at once: the bytes tell the change, not the file's time stamp.
    const std::string newer = R"({"GameVersion": "1.3", "GameVersion_ReSkin1": "1.2"})";
    Write("settings.json", newer);
    // Sends the old tag on purpose: a 200 shows that it no longer matches, where a 304 would leave
    // the client with the old text.
    Reply r = Get("/v1/settings", first);
    EXPECT_EQ(r.mStatus, 200);
    EXPECT_EQ(r.mBody, newer);
    const std::string second = r.Header("etag");
    EXPECT_NE(second, first);

    // Three ways to be broken: JSON with a value of the wrong type, text that is not JSON, and an
    // empty file. In each case both the body and the tag of the last good version must stay.
    for (const char* broken : {R"({"GameVersion_ReSkin1": 1.3})", "{", ""}) {
        SCOPED_TRACE(broken);
        Write("settings.json", broken);
        EXPECT_EQ(Get("/v1/settings").mBody, newer) << "the last good version stays";
        EXPECT_EQ(Get("/v1/settings", second).mStatus, 304);
    }
    // A file that disappears is treated like a broken change: the version in memory is still
    // served.
    fs::remove(mDir / "settings.json");
    EXPECT_EQ(Get("/v1/settings").mBody, newer);
    Write("settings.json", kSettings);
    r = Get("/v1/settings");
    EXPECT_EQ(r.mBody, kSettings);
    EXPECT_EQ(r.Header("etag"), first) << "the same bytes, the same tag";
}

TEST_F(Docs, ChangesWaitForTheRecheckInterval) {
    server::Config c = Served();
    // One hour, so the request below falls well inside the interval and still gets the text read
    // at the start.
    c.mDocsRecheckMs = 60 * 60 * 1000;
    StartServer(c);
    Write("redirect.json", R"({"suspended": false})");
    EXPECT_EQ(Get("/v1/redirect").mBody, kRedirect);
}

TEST(DocValidators, WhatEachDocumentMayHold) {
    struct Case {
        // Validators share one form: they return an empty string for a valid document, and
        // otherwise a message that the case matches by a part of it.
        std::string (*mValidate)(const std::string&);
        std::string mText;
        const char* mError; // empty: valid
    } cases[] = {
        {server::ValidateRedirect, "{}", ""},
        {server::ValidateRedirect, R"({"suspended": true, "targetplaystoreid": "", "extra": [1, 2]})", ""},
        {server::ValidateRedirect, R"({"targetplaystoreid": "a.b_2.C3"})", ""},
        {server::ValidateRedirect, R"({"targetplaystoreid": "nodots"})", "not a package name"},
        {server::ValidateRedirect, R"({"targetplaystoreid": "a..b"})", "not a package name"},
        {server::ValidateRedirect, R"({"targetplaystoreid": "1a.b"})", "not a package name"},
        {server::ValidateRedirect, R"({"targetplaystoreid": "a.b; rm"})", "not a package name"},
        {server::ValidateRedirect, R"({"forceupdate": 1})", "\"forceupdate\" is not a boolean"},
        {server::ValidateRedirect, R"({"message": null})", "\"message\" is not a string"},
        {server::ValidateRedirect, R"([])", "not a JSON object"},
        {server::ValidateRedirect, R"({"suspended": true,})", "not JSON"},
        {server::ValidateSettings, R"({"GameVersion": "1.3"})", ""},
        {server::ValidateSettings, R"({"GameVersion": 1.3})", "not a string"},
        {server::ValidateSettings, R"({"": "x"})", "a key is empty"},
        {server::ValidateAds, R"({"ads": []})", ""},
        {server::ValidateAds, R"({"ads": [{"kind": "video", "title": "T", "picture": "https://cdn.example/a.png", "link": "http://x.example/"}]})", ""},
        {server::ValidateAds, R"({})", "\"ads\" is not a list"},
        {server::ValidateAds, R"({"ads": [{"kind": "banner"}]})", "\"title\" is missing"},
        {server::ValidateAds, R"({"ads": [{"kind": "banner", "title": "T", "link": "javascript:void"}]})", "\"link\" is not an http(s) address"},
        {server::ValidateAds, R"({"ads": [{"kind": "banner", "title": "T", "picture": "file:///etc/passwd"}]})", "\"picture\" is not an http(s) address"},
        {server::ValidateAds, R"({"ads": [{"kind": "banner", "title": "T", "art": "../../x"}]})", "\"art\" is not a picture name"},
        {server::ValidateAds, R"({"ads": [{"kind": "banner", "title": "T", "text": 5}]})", "\"text\" is not a string"},
        {server::ValidateAds, "{\"ads\": [{\"kind\": \"banner\", \"title\": \"" + std::string(81, 't') + "\"}]}", "longer than 80"},
    };
    for (const Case& c : cases) {
        // Cuts the text to 80 characters, so that the long title case does not flood a failure
        // message.
        SCOPED_TRACE(c.mText.substr(0, 80));
        const std::string error = c.mValidate(c.mText);
        // Valid cases need an exact comparison: searching for an empty string succeeds in any
        // text, so the check below would accept every error.
        if (*c.mError == '\0') {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find(c.mError), std::string::npos) << error;
        }
    }
}

TEST(DocConfig, FlagsAndEnvironment) {
    // Answers for a single variable, so the settings path can only come from the environment and
    // the other two from flags.
    auto env = [](const char* name) -> const char* {
        return std::string(name) == "TOLLARO_SETTINGS_FILE" ? "/srv/settings.json" : nullptr;
    };
    auto r = server::ParseConfig({"--redirect-file", "/srv/redirect.json", "--ads-file=/srv/ads.json", "--docs-max-age", "0"}, env);
    ASSERT_TRUE(r.mConfig) << r.mError;
    EXPECT_EQ(r.mConfig->mRedirectFile, "/srv/redirect.json");
    EXPECT_EQ(r.mConfig->mSettingsFile, "/srv/settings.json");
    EXPECT_EQ(r.mConfig->mAdsFile, "/srv/ads.json");
    EXPECT_EQ(r.mConfig->mDocsMaxAgeSeconds, 0);
    // An age of 0 is accepted above, but a size limit of 1 byte is refused.
    EXPECT_FALSE(server::ParseConfig({"--docs-max-bytes", "1"}, env).mConfig);
}

} // namespace
