// The documents served over HTTP: caching headers and 304s, files refused at start, files that
// change under a running server; and what each document must look like.
#include "Harness.h"
#include "HttpDocs.h"

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs a real server over documents written to a scratch directory and checks its answers through
// a plain socket client. A test writes its files, starts the server on a config that names them,
// and reads answers back as a Reply, whose status stays 0 when no usable answer came. Tests that
// change a file under a running server either poll until the new body shows or, where nothing
// should change, wait a fixed time and ask again. The last two tests call the validators and the
// flag parser directly, with no server.
struct Reply {
    int mStatus = 0;
    std::string mHeaders; // lower-case names
    std::string mBody;
    std::string Header(const std::string& name) const {
        // The leading newline ties the match to the start of a header line, so "etag" cannot match
        // inside a longer name or a value. The 3 added below skips that newline, the colon and the
        // space: for "etag" the value starts 7 characters after the match.
        auto at = mHeaders.find("\n" + name + ": ");
        if (at == std::string::npos) return {};
        at += name.size() + 3;
        return mHeaders.substr(at, mHeaders.find('\r', at) - at);
    }
};

// Unlike a fixture that starts a server in SetUp, this one only makes the directory. Each test
// must write its files and then call StartServer itself, because the documents are read at start.
class Docs : public harness::Harness {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run side by side in separate processes
        // out of each other's files.
        mDir = fs::temp_directory_path() / ("tollaro-docs-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(mDir);
    }
    void TearDown() override {
        // The harness goes down before its files do. The error_code form of remove_all keeps a
        // failed clean-up from throwing out of TearDown.
        Harness::TearDown();
        std::error_code ec;
        fs::remove_all(mDir, ec);
    }
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path p = mDir / name;
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before the path is handed back. Binary mode keeps the bytes exact, which the
        // length and tag checks depend on.
        std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
        return p.string();
    }
    // One request; a server that gives no answer within 10 s gets status 0.
    Reply Get(const std::string& path, const std::string& ifNoneMatch = "") {
        std::string req = "GET " + path + " HTTP/1.1\r\nHost: localhost\r\n";
        // An empty tag sends no If-None-Match at all, which makes the request an ordinary one.
        if (!ifNoneMatch.empty()) req += "If-None-Match: " + ifNoneMatch + "\r\n";
        req += "\r\n";
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(mPort));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string raw;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
            ::send(fd, req.data(), req.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(req.size())) {
            // One deadline covers the whole answer, not each read, so a server that dribbles bytes
            // cannot stretch the wait.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            char buf[4096];
            for (;;) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
                pollfd p{fd, POLLIN, 0};
                if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                    // Part of an answer is dropped on a timeout, so the caller sees status 0 and
                    // not a half-read reply that looks complete.
                    raw.clear();
                    break;
                }
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                // The answer ends when the server closes the connection. One that kept it open
                // after replying would run into the deadline and count as no answer.
                if (n <= 0) break;
                raw.append(buf, static_cast<std::size_t>(n));
            }
        }
        ::close(fd);
        Reply r;
        auto end = raw.find("\r\n\r\n");
        // "HTTP/1.1 200" is 12 characters, with the status at positions 9 to 11, so anything
        // shorter has no status to parse. Without the blank line the headers are incomplete, and
        // status 0 is returned.
        if (raw.size() < 12 || end == std::string::npos) return r;
        r.mStatus = std::stoi(raw.substr(9, 3));
        // Adding 2 keeps the line break of the last header, which Header() needs to find where
        // that value ends.
        r.mHeaders = raw.substr(0, end + 2);
        // The whole block is lowered, values included, so tests must compare header values in
        // lower case too.
        for (char& c : r.mHeaders) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        r.mBody = raw.substr(end + 4);
        return r;
    }
    // The files are looked at on a thread of the server's own: what it serves once it has seen
    // the change (or, when the change is to be ignored, once it has had time to look).
    Reply GetOnceChanged(const std::string& path, const std::function<bool(const Reply&)>& changed) {
        Reply r;
        // At most 500 tries 20 ms apart, so at least 10 s. The last reply is returned even if the
        // change never came, and the caller's own checks then fail with the stale body in the
        // message.
        for (int i = 0; i < 500; ++i) {
            r = Get(path);
            if (changed(r)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return r;
    }
    // A change that must be ignored gives nothing to poll for, so the wait is a fixed time.
    void LetTheServerLook() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }
    server::Config Served() {
        server::Config c = harness::TestConfig();
        c.mRedirectFile = Write("redirect.json", kRedirect);
        c.mSettingsFile = Write("settings.json", kSettings);
        c.mAdsFile = Write("ads.json", kAds);
        // With no recheck interval a rewritten file is picked up at once, and the tests need not
        // wait for it.
        c.mDocsRecheckMs = 0;
        return c;
    }

    // These strings are compared with the served body byte for byte, so their spacing matters as
    // well as their content.
    const std::string kRedirect = R"({"targetplaystoreid": "dravik.tollaro.zodureze", "suspended": true, "forceupdate": false, "message": "Moved"})";
    const std::string kSettings = R"({"GameVersion": "1.3", "GameVersion_ReSkin1": "1.1"})";
    const std::string kAds = R"({"ads": [{"kind": "banner", "title": "Pass and play", "text": "One phone, six players.", "art": "ads/passplay"}]})";
    fs::path mDir;
};

TEST_F(Docs, ServedWithCachingHeadersAndRevalidated) {
    server::Config c = Served();
    c.mDocsMaxAgeSeconds = 120;
    StartServer(c);
    // Only the first element names std::pair. It fixes the element type, and the bare braces after
    // it take that type.
    for (const auto& [path, body] : {std::pair{"/v1/redirect", kRedirect}, {"/v1/settings", kSettings}, {"/v1/ads", kAds}}) {
        SCOPED_TRACE(path);
        Reply r = Get(path);
        EXPECT_EQ(r.mStatus, 200);
        EXPECT_EQ(r.mBody, body);
        EXPECT_EQ(r.Header("content-type"), "application/json; charset=utf-8");
        EXPECT_EQ(r.Header("cache-control"), "public, max-age=120");
        EXPECT_EQ(r.Header("content-length"), std::to_string(body.size()));
        const std::string etag = r.Header("etag");
        // This must stop the test. With an empty tag Get() would leave the header out, and the
        // checks below would fail for a misleading reason. The 18 characters include the two
        // quotes.
        ASSERT_EQ(etag.size(), 18u);
        EXPECT_EQ(Get(path, etag).mStatus, 304);
        EXPECT_TRUE(Get(path, etag).mBody.empty());
        // If-None-Match compares weakly, so a tag marked W/ still matches. The next two lines
        // cover a list with the tag in second place and the wildcard.
        EXPECT_EQ(Get(path, "W/" + etag).mStatus, 304);
        EXPECT_EQ(Get(path, "\"other\", " + etag).mStatus, 304);
        EXPECT_EQ(Get(path, "*").mStatus, 304);
        EXPECT_EQ(Get(path, "\"other\"").mStatus, 200);
        EXPECT_EQ(Get(std::string(path) + "?v=1").mStatus, 200) << "a query does not change the document";
    }
    EXPECT_EQ(Get("/healthz").mStatus, 200) << "the other endpoints are as they were";
    EXPECT_EQ(Get("/v1/nothing").mStatus, 404);
}

// Each document is optional on its own: a server given one file still starts, serves that one and
// answers 404 for the other two.
TEST_F(Docs, NotGivenIsNotFound) {
    server::Config c = harness::TestConfig();
    c.mSettingsFile = Write("settings.json", kSettings);
    StartServer(c);
    EXPECT_EQ(Get("/v1/redirect").mStatus, 404);
    EXPECT_EQ(Get("/v1/ads").mStatus, 404);
    EXPECT_EQ(Get("/v1/settings").mStatus, 200);
}

TEST_F(Docs, BadFilesStopTheStart) {
    struct Case {
        const char* mName;
        std::function<void(server::Config&)> mSet;
        const char* mError;
    } cases[] = {
        {"missing", [&](server::Config& c) { c.mRedirectFile = (mDir / "nope.json").string(); }, "redirect file: cannot read"},
        {"not JSON", [&](server::Config& c) { c.mSettingsFile = Write("s.json", "GameVersion=1.1"); }, "settings file: "},
        {"wrong type", [&](server::Config& c) { c.mRedirectFile = Write("r.json", R"({"suspended": "yes"})"); }, "\"suspended\" is not a boolean"},
        {"too large", [&](server::Config& c) {
             // The file comes to 209 bytes, 200 of them the value, and is otherwise a valid
             // settings document, so only the 100-byte limit can refuse it.
             c.mDocsMaxBytes = 100;
             c.mSettingsFile = Write("s.json", "{\"k\": \"" + std::string(200, 'v') + "\"}");
         }, "is larger than 100 bytes"},
        {"bad advert", [&](server::Config& c) { c.mAdsFile = Write("a.json", R"({"ads": [{"kind": "popup", "title": "x"}]})"); },
         "advert 0: \"kind\" is not banner, interstitial or video"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mName);
        // A fresh config each time, so the bad file of one case cannot cause the failure seen in
        // the next.
        server::Config c = harness::TestConfig();
        k.mSet(c);
        // Built directly and not through StartServer, because here a start that fails is the
        // expected result.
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
    Reply r = GetOnceChanged("/v1/settings", [&](const Reply& x) { return x.mBody == newer; });
    EXPECT_EQ(r.mStatus, 200);
    EXPECT_EQ(r.mBody, newer);
    const std::string second = r.Header("etag");
    EXPECT_NE(second, first);
    // The old tag no longer matches, so a client holding the earlier version gets the whole new
    // body.
    EXPECT_EQ(Get("/v1/settings", first).mStatus, 200);

    // A number where a string belongs, cut-off JSON, and an empty file. The last is also what a
    // reader can catch between the truncation and the write in Write().
    for (const char* broken : {R"({"GameVersion_ReSkin1": 1.3})", "{", ""}) {
        SCOPED_TRACE(broken);
        Write("settings.json", broken);
        LetTheServerLook();
        EXPECT_EQ(Get("/v1/settings").mBody, newer) << "the last good version stays";
        EXPECT_EQ(Get("/v1/settings", second).mStatus, 304);
    }
    fs::remove(mDir / "settings.json");
    LetTheServerLook();
    EXPECT_EQ(Get("/v1/settings").mBody, newer);
    Write("settings.json", kSettings);
    r = GetOnceChanged("/v1/settings", [&](const Reply& x) { return x.mBody == kSettings; });
    EXPECT_EQ(r.mBody, kSettings);
    // The tag follows from the content alone, so going back to the first text makes copies cached
    // under the first tag valid again.
    EXPECT_EQ(r.Header("etag"), first) << "the same bytes, the same tag";
}

// A FIFO would block whoever opens it until a writer comes, and a device or a folder is no
// document: none of them is read, at start or later, and nothing waits on them.
TEST_F(Docs, OnlyRegularFilesAreRead) {
    const std::string fifo = (mDir / "fifo.json").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Lets go of anything that still waits on the FIFO, so a failure here cannot hang the suite.
    auto releaseFifo = [&] {
        // Opening for writing without blocking fails at once when nobody reads the FIFO. When a
        // reader is stuck in open(), it succeeds and wakes that reader, and the close then gives
        // it end of file.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    };
    fs::create_directories(mDir / "folder.json");
    for (const std::string& file : {fifo, (mDir / "folder.json").string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(file);
        server::Config c = harness::TestConfig();
        c.mSettingsFile = file;
        server::Server s(c);
        // Start runs on another thread so that a blocked one can be timed.
        auto started = std::async(std::launch::async, [&] {
            std::string error;
            bool ok = s.Start(error);
            return std::pair{ok, error};
        });
        if (started.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the start waits on the file";
            // This must come before get(), which waits for Start to return and would hang along
            // with it.
            releaseFifo();
        }
        auto [ok, error] = started.get();
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find("settings file: " + file + " is not a regular file"), std::string::npos) << error;
    }

    // Swapped in under a running server: the last good version and everything else go on.
    StartServer(Served());
    const std::string settings = (mDir / "settings.json").string();
    for (const char* kind : {"fifo", "folder"}) {
        SCOPED_TRACE(kind);
        // remove_all takes whatever is there: the regular file in the first round, the FIFO in the
        // second.
        fs::remove_all(settings);
        if (std::string(kind) == "fifo") ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
        else fs::create_directories(settings);
        LetTheServerLook();
        for (int i = 0; i < 6; ++i) { // twice round the three room threads
            Reply r = Get("/v1/settings");
            EXPECT_EQ(r.mStatus, 200);
            EXPECT_EQ(r.mBody, kSettings);
            EXPECT_EQ(Get("/healthz").mStatus, 200);
            // A stuck server costs 10 s a request, so the first failure ends the round.
            if (r.mStatus != 200) break;
        }
        // Done while the path still exists. Once the next round removes it, a reader waiting on
        // the FIFO could not be reached by name any more.
        if (std::string(kind) == "fifo") {
            const int fd = ::open(settings.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
    }
    fs::remove_all(settings);
    // The extra space keeps the JSON valid but makes the body differ from the one served so far,
    // which shows that the file is still watched after the swaps.
    Write("settings.json", kSettings + " ");
    EXPECT_EQ(GetOnceChanged("/v1/settings", [&](const Reply& x) { return x.mBody != kSettings; }).mBody, kSettings + " ");
}

TEST_F(Docs, ChangesWaitForTheRecheckInterval) {
    server::Config c = Served();
    // One hour. The new file is valid, so only the interval can keep the old body in place.
    c.mDocsRecheckMs = 60 * 60 * 1000;
    StartServer(c);
    Write("redirect.json", R"({"suspended": false})");
    EXPECT_EQ(Get("/v1/redirect").mBody, kRedirect);
}

// A validator returns an empty string for a document it accepts and otherwise a message, of which
// each case names a fragment. The title of 81 characters is one past its limit of 80.
TEST(DocValidators, WhatEachDocumentMayHold) {
    struct Case {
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
        SCOPED_TRACE(c.mText.substr(0, 80));
        const std::string error = c.mValidate(c.mText);
        // Valid cases need a branch of their own: searching for an empty fragment succeeds in any
        // string, so an unexpected error would pass.
        if (*c.mError == '\0') {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find(c.mError), std::string::npos) << error;
        }
    }
}

TEST(DocConfig, FlagsAndEnvironment) {
    auto env = [](const char* name) -> const char* {
        return std::string(name) == "TOLLARO_SETTINGS_FILE" ? "/srv/settings.json" : nullptr;
    };
    // Both spellings of a flag are used, value as the next argument and value after "=". The
    // settings path comes from the environment alone, and a max age of 0 is a legal value.
    auto r = server::ParseConfig({"--redirect-file", "/srv/redirect.json", "--ads-file=/srv/ads.json", "--docs-max-age", "0"}, env);
    ASSERT_TRUE(r.mConfig) << r.mError;
    EXPECT_EQ(r.mConfig->mRedirectFile, "/srv/redirect.json");
    EXPECT_EQ(r.mConfig->mSettingsFile, "/srv/settings.json");
    EXPECT_EQ(r.mConfig->mAdsFile, "/srv/ads.json");
    EXPECT_EQ(r.mConfig->mDocsMaxAgeSeconds, 0);
    // A refused value leaves no config at all.
    EXPECT_FALSE(server::ParseConfig({"--docs-max-bytes", "1"}, env).mConfig);
}

} // namespace
