// The backend API over real HTTP on loopback, the server in process, on each database.
#include "Databases.h"
#include "Http.h"

#include "Config.h"
#include "Server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using nlohmann::json;
using testhttp::Client;
using testhttp::Reply;

namespace {

// Runs one in-process server per test on a fresh store and talks to it only through its HTTP port.
// SetUp makes the store, but each test calls Start itself so that it can change the config first.
// Login yields an id and a ticket, which the other helpers put into their paths and calls, and
// Metric reads the counters that show what the server recorded. The store belongs to the test, not
// to the server, so a test may stop the server and call Start again with other limits and still
// find its accounts. After such a restart mClients has to be emptied.
class ApiTest : public ::testing::TestWithParam<testdb::Kind> {
protected:
    void SetUp() override {
        mFresh = testdb::Make(GetParam());
        // A skip in SetUp keeps the test body from running, but GoogleTest still calls TearDown.
        if (!mFresh.mOk) GTEST_SKIP() << mFresh.mSkipReason;
    }
    void TearDown() override {
        mClients.clear();
        // Null when SetUp skipped or the test ended before Start.
        if (mServer) mServer->Stop();
    }
    static server::Config BaseConfig() {
        server::Config c;
        // Port 0 lets the system choose a free port, which Start reads back into mPort.
        c.mPort = 0;
        c.mThreads = 2;
        c.mQuiet = true;
        // Every test but AloneServesTheBackendWithoutRooms runs in this role.
        c.mBackend.mRole = server::backend::Role::WithRooms;
        // The limits under test are set per test; the rates stay out of the way elsewhere.
        c.mBackend.mLoginRate = c.mBackend.mAddressRate = c.mBackend.mPlayerRate = 1e6;
        // 1 << 20 is a burst of 1,048,576, far more than a test sends, so a 429 appears only where
        // a test lowers a limit.
        c.mBackend.mLoginBurst = c.mBackend.mAddressBurst = c.mBackend.mPlayerBurst = 1 << 20;
        return c;
    }
    // Takes the config by value because it fills in the database of this test, whatever the caller
    // set. ASSERT_TRUE needs a function returning void, so the port goes into mPort instead of
    // being returned.
    void Start(server::Config c = BaseConfig()) {
        c.mBackend.mDb = mFresh.mDb;
        mServer = std::make_unique<server::Server>(c);
        std::string error;
        ASSERT_TRUE(mServer->Start(error)) << error;
        mPort = mServer->Port();
    }
    // Makes the shared client on first use, since the port is known only after Start. Later calls
    // return the same client, which was made with the port of that time; without clearing mClients
    // after a restart, calls would still go to the stopped server.
    Client& Http() {
        if (mClients.empty()) mClients.push_back(std::make_unique<Client>(mPort));
        return *mClients.front();
    }
    struct Player {
        std::string mId;
        std::string mTicket;
    };
    // Creates the account on the first call for a custom id and logs in to the same account on
    // later ones. It uses EXPECT because ASSERT cannot stand in a function that returns a value.
    // Fields missing from the answer become empty strings, so a refused login is reported here and
    // the test goes on with an empty Player.
    Player Login(const std::string& customId, bool create = true) {
        Reply r = Http().Call("POST", "/v1/login", json{{"titleId", "T1"}, {"customId", customId}, {"create", create}}.dump());
        EXPECT_EQ(r.mStatus, 200) << r.mBody;
        json j = r.Json();
        return {j.value("playerId", ""), j.value("ticket", "")};
    }
    // The default here is "public", while the API itself stores data as private when the request
    // names no permission. The test of private data therefore builds that request by hand.
    Reply PutData(const Player& p, const json& data, const std::string& permission = "public") {
        return Http().Call("PUT", "/v1/players/" + p.mId + "/data", json{{"data", data}, {"permission", permission}}.dump(), p.mTicket);
    }
    // The ticket is that of `as` and the path names `of`, so one player can read another's data.
    // The query is appended as it is and must bring its own "?".
    Reply GetData(const Player& as, const std::string& of, const std::string& query = "") {
        return Http().Call("GET", "/v1/players/" + of + "/data" + query, "", as.mTicket);
    }
    Reply Submit(const Player& p, std::int64_t value) {
        return Http().Call("PUT", "/v1/players/" + p.mId + "/statistics/highscore", json{{"value", value}}.dump(), p.mTicket);
    }
    // Finds a counter by its full name, labels included, and returns -1 when it is not listed. The
    // newline in front ties the match to the start of a line, so a comment line that mentions the
    // name does not count. For "\ntollaro_backend_logins_total 3" the offset skips the newline,
    // the name and the space, hence size + 2, and stod reads 3.
    double Metric(const std::string& line) {
        std::string text = Client(mPort).Raw("GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n");
        auto at = text.find("\n" + line + " ");
        return at == std::string::npos ? -1 : std::stod(text.substr(at + line.size() + 2));
    }

    testdb::Fresh mFresh;
    std::unique_ptr<server::Server> mServer;
    int mPort = 0;
    std::vector<std::unique_ptr<Client>> mClients;
};

// The game's chain: log in, publish the profile, submit, read the board, read another's profile.
TEST_P(ApiTest, TheLoginChainOfTheGame) {
    Start();
    // The other player scores first and lower, 400 against 500, so the order of the board cannot
    // come from the order of submission.
    Player other = Login("device-other");
    ASSERT_EQ(PutData(other, {{"Name", "Bo"}, {"Mode", "Guest"}, {"ID", "7"}}).mStatus, 200);
    ASSERT_EQ(Submit(other, 400).mStatus, 200);

    // Called directly instead of through Login because the test needs the "created" field and the
    // raw body.
    Reply first = Http().Call("POST", "/v1/login", R"({"titleId":"T1","customId":"device-me","create":true})");
    ASSERT_EQ(first.mStatus, 200) << first.mBody;
    EXPECT_TRUE(first.Json()["created"].get<bool>());
    EXPECT_EQ(first.mBody.find("device-me"), std::string::npos) << "the custom id is never returned";
    Player me = {first.Json()["playerId"], first.Json()["ticket"]};
    EXPECT_EQ(me.mId.size(), 16u);
    EXPECT_EQ(me.mTicket.size(), 43u);

    // The spaces around the name are there to be trimmed: the board below must show "Ann".
    Reply put = PutData(me, {{"Name", "  Ann  "}, {"Mode", "Guest"}, {"ID", "3"}});
    ASSERT_EQ(put.mStatus, 200) << put.mBody;
    EXPECT_EQ(put.Json()["updated"], 3);
    ASSERT_EQ(Submit(me, 500).mStatus, 200);

    Reply board = Http().Call("GET", "/v1/leaderboards/highscore/around/" + me.mId + "?max=6", "", me.mTicket);
    ASSERT_EQ(board.mStatus, 200) << board.mBody;
    json entries = board.Json()["entries"];
    ASSERT_EQ(entries.size(), 2u);
    // Positions count from 0 and the highest value comes first, so 500 stands at 0 and 400 at 1.
    EXPECT_EQ(entries[0], (json{{"playerId", me.mId}, {"displayName", "Ann"}, {"position", 0}, {"value", 500}}));
    EXPECT_EQ(entries[1], (json{{"playerId", other.mId}, {"displayName", "Bo"}, {"position", 1}, {"value", 400}}));

    Reply theirs = GetData(me, other.mId, "?keys=Name,Mode,ID");
    ASSERT_EQ(theirs.mStatus, 200) << theirs.mBody;
    EXPECT_EQ(theirs.Json()["data"]["Name"]["value"], "Bo");
    EXPECT_EQ(theirs.Json()["data"]["ID"]["value"], "7");

    // The same device again: the same player, a new ticket; the old one still works.
    Reply again = Http().Call("POST", "/v1/login", R"({"titleId":"T1","customId":"device-me"})");
    ASSERT_EQ(again.mStatus, 200);
    EXPECT_EQ(again.Json()["playerId"], me.mId);
    // This login leaves out "create" and still succeeds, because the account exists already.
    EXPECT_FALSE(again.Json()["created"].get<bool>());
    EXPECT_NE(again.Json()["ticket"], me.mTicket);
    EXPECT_EQ(GetData(me, me.mId).mStatus, 200);
    // An unknown device without "create": no account is made.
    Reply unknown = Http().Call("POST", "/v1/login", R"({"titleId":"T1","customId":"device-new"})");
    EXPECT_EQ(unknown.mStatus, 404);
    EXPECT_EQ(unknown.Code(), "no_account");
    // Two accounts, one per known device; neither the repeated login nor the refused one adds to
    // them.
    EXPECT_EQ(Metric("tollaro_backend_accounts_created_total"), 2);
    // Three logins: the other device once and this one twice. The 404 is not counted as a login.
    EXPECT_EQ(Metric("tollaro_backend_logins_total"), 3);
}

TEST_P(ApiTest, EveryWriteNeedsTheCallersOwnLiveTicket) {
    Start();
    Player ann = Login("device-ann"), bo = Login("device-bo");
    ASSERT_EQ(PutData(bo, {{"Name", "Bo"}}).mStatus, 200);
    ASSERT_EQ(Submit(bo, 10).mStatus, 200);

    struct Case { const char* what; std::string ticket; std::string code; int status; };
    const Case cases[] = {
        {"no ticket", "", "missing_ticket", 401},
        {"not a ticket", "abc", "invalid_ticket", 401},
        {"an unknown ticket", std::string(43, 'x'), "invalid_ticket", 401},
        {"another player's ticket", ann.mTicket, "not_your_account", 403},
    };
    // Each ticket is tried on both kinds of write, since data and statistics are separate routes
    // and each has to check the caller.
    for (const Case& k : cases) {
        Reply data = Http().Call("PUT", "/v1/players/" + bo.mId + "/data", R"({"data":{"Name":"Mallory"},"permission":"public"})", k.ticket);
        EXPECT_EQ(data.mStatus, k.status) << k.what << ": " << data.mBody;
        EXPECT_EQ(data.Code(), k.code) << k.what;
        Reply stat = Http().Call("PUT", "/v1/players/" + bo.mId + "/statistics/highscore", R"({"value":999})", k.ticket);
        EXPECT_EQ(stat.Code(), k.code) << k.what;
    }
    // Bo's own name and score must be unchanged, which shows that the refusals came before
    // anything was stored.
    EXPECT_EQ(GetData(bo, bo.mId).Json()["data"]["Name"]["value"], "Bo");
    auto board = Http().Call("GET", "/v1/leaderboards/highscore/around/" + bo.mId, "", bo.mTicket).Json();
    EXPECT_EQ(board["entries"][0]["value"], 10);
    // One of the four cases uses another player's ticket, and it makes two writes, so the count is
    // 2.
    EXPECT_EQ(Metric("tollaro_backend_rejected_total{code=\"not_your_account\"}"), 2);

    // Tickets of two seconds: past their time they fail for reads and writes alike.
    mServer->Stop();
    // The next Start gets a new port, so the old client must go before Login asks for one.
    mClients.clear();
    server::Config shortLived = BaseConfig();
    shortLived.mBackend.mTicketSeconds = 2;
    Start(shortLived);
    // The same store is used again, so these logins find the existing accounts and only the
    // tickets are new.
    ann = Login("device-ann");
    bo = Login("device-bo");
    // 200 ms more than the two seconds a ticket lives.
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    EXPECT_EQ(Submit(bo, 11).Code(), "ticket_expired");
    EXPECT_EQ(GetData(ann, bo.mId).Code(), "ticket_expired");
    // A new login is the way back after expiry: the same account, with a ticket that can write
    // again.
    Player fresh = Login("device-bo");
    EXPECT_EQ(fresh.mId, bo.mId);
    EXPECT_EQ(Submit(fresh, 11).mStatus, 200);
}

TEST_P(ApiTest, PrivateDataIsServedToItsOwnerOnly) {
    Start();
    Player ann = Login("device-ann"), bo = Login("device-bo");
    ASSERT_EQ(PutData(ann, {{"Name", "Ann"}, {"ID", "1"}}, "public").mStatus, 200);
    ASSERT_EQ(PutData(ann, {{"Email", "ann@example.org"}}, "private").mStatus, 200);
    // A key rewritten as private stops being public.
    ASSERT_EQ(PutData(ann, {{"ID", "2"}}, "private").mStatus, 200);
    // Without a permission, data is private.
    ASSERT_EQ(Http().Call("PUT", "/v1/players/" + ann.mId + "/data", R"({"data":{"Note":"n"}})", ann.mTicket).mStatus, 200);

    json own = GetData(ann, ann.mId).Json()["data"];
    // Name, ID, Email and Note: the owner sees private keys as well.
    EXPECT_EQ(own.size(), 4u);
    EXPECT_EQ(own["Email"]["permission"], "private");
    json seen = GetData(bo, ann.mId).Json()["data"];
    // Bo gets Name alone. Email was stored as private, ID was rewritten as private, and Note
    // became private for want of a permission.
    EXPECT_EQ(seen, (json{{"Name", {{"value", "Ann"}, {"permission", "public"}}}}));
    // Asking for private keys by name gives an empty object, not an error.
    EXPECT_EQ(GetData(bo, ann.mId, "?keys=Email,ID").Json()["data"], json::object());
    // Private names are no display name either.
    ASSERT_EQ(PutData(ann, {{"Name", "Ann"}}, "private").mStatus, 200);
    ASSERT_EQ(Submit(ann, 5).mStatus, 200);
    EXPECT_EQ(Http().Call("GET", "/v1/leaderboards/highscore/around/" + ann.mId, "", bo.mTicket).Json()["entries"][0]["displayName"], "");
    // Removing a key.
    ASSERT_EQ(PutData(ann, {{"Email", nullptr}}).mStatus, 200);
    EXPECT_FALSE(GetData(ann, ann.mId).Json()["data"].contains("Email"));
    EXPECT_EQ(GetData(bo, "0000000000000000").Code(), "unknown_player");
}

// Each limit and malformed input: a JSON error with its status, counted, and nothing stored.
TEST_P(ApiTest, EachLimitIsAClearCountedRefusal) {
    // The limits are set low so that short inputs can pass them, often by just one: four keys
    // against 3, 21 characters against 20, a name of 11 against 10.
    server::Config c = BaseConfig();
    c.mBackend.mMaxBodyBytes = 600;
    c.mBackend.mMaxKeys = 3;
    c.mBackend.mMaxKeyLength = 8;
    c.mBackend.mMaxValueLength = 20;
    c.mBackend.mMaxNameLength = 10;
    // With a title configured, "T2" is well formed but refused with 403, while "T-1" or a missing
    // title is a 400. Under the plain BaseConfig a login may leave the title out, as the test of
    // body lengths does.
    c.mBackend.mTitleId = "T1";
    Start(c);
    Player p = Login("device-limits");
    const std::string data = "/v1/players/" + p.mId + "/data";
    const std::string stat = "/v1/players/" + p.mId + "/statistics/highscore";
    struct Case { const char* method; std::string target; std::string body; int status; const char* code; };
    // The statistic values sit just outside a signed 32-bit integer, whose range is -2147483648 to
    // 2147483647. The refused names hold control characters (U+0007, U+0085), the right-to-left
    // override U+202E and the zero-width space U+200B, which would let a shown name mislead. %FF
    // decodes to a byte that is not valid UTF-8.
    const Case cases[] = {
        {"PUT", data, std::string(700, ' '), 413, "body_too_large"},
        {"PUT", data, "{\"data\":", 400, "bad_json"},
        {"PUT", data, "[1,2]", 400, "bad_json"},
        {"PUT", data, R"({"data":{"a":"1","b":"2","c":"3","d":"4"}})", 400, "too_many_keys"},
        {"PUT", data, R"({"data":{"muchtoolong":"1"}})", 400, "key_too_long"},
        {"PUT", data, R"({"data":{"a b":"1"}})", 400, "bad_key"},
        {"PUT", data, R"({"data":{"a":"123456789012345678901"}})", 400, "value_too_long"},
        {"PUT", data, R"({"data":{"a":5}})", 400, "bad_value"},
        {"PUT", data, R"({"data":{"a":"x\u0000y"}})", 400, "bad_value"},
        {"PUT", data, R"({"data":{"Name":"12345678901"}})", 400, "name_too_long"},
        {"PUT", data, R"({"data":{"Name":"An\u0007n"}})", 400, "bad_name"},
        {"PUT", data, R"({"data":{"Name":"An\u0085n"}})", 400, "bad_name"},
        {"PUT", data, R"({"data":{"Name":"Ann\u202Egpj.exe"}})", 400, "bad_name"},
        {"PUT", data, R"({"data":{"Name":"A\u200Bnn"}})", 400, "bad_name"},
        {"PUT", data, R"({"data":{"a":"1"},"permission":"everyone"})", 400, "bad_value"},
        {"PUT", data, R"({"permission":"public"})", 400, "bad_value"},
        {"GET", data + "?keys=a,b,c,d", "", 400, "too_many_keys"},
        {"GET", data + "?keys=a%20b", "", 400, "bad_key"},
        {"PUT", stat, R"({"value":2147483648})", 400, "bad_value"},
        {"PUT", stat, R"({"value":-2147483649})", 400, "bad_value"},
        {"PUT", stat, R"({"value":1.5})", 400, "bad_value"},
        {"PUT", stat, R"({"value":"7"})", 400, "bad_value"},
        {"PUT", "/v1/players/" + p.mId + "/statistics/wins", R"({"value":1})", 404, "unknown_statistic"},
        {"GET", "/v1/leaderboards/highscore/around/" + p.mId + "?max=0", "", 400, "bad_value"},
        {"GET", "/v1/leaderboards/highscore/around/" + p.mId + "?max=101", "", 400, "bad_value"},
        {"GET", "/v1/leaderboards/wins/around/" + p.mId, "", 404, "unknown_statistic"},
        {"DELETE", data, "", 405, "method_not_allowed"},
        {"GET", "/v1/login", "", 405, "method_not_allowed"},
        {"GET", "/v1/players/" + p.mId + "/secrets", "", 404, "not_found"},
        {"GET", "/v1/players/%FF/data", "", 400, "bad_request"},
        {"POST", "/v1/login", R"({"titleId":"T2","customId":"x","create":true})", 403, "unknown_title"},
        {"POST", "/v1/login", R"({"titleId":"T-1","customId":"x","create":true})", 400, "bad_title_id"},
        {"POST", "/v1/login", R"({"customId":"x","create":true})", 400, "bad_title_id"},
        {"POST", "/v1/login", R"({"titleId":"T1","customId":"","create":true})", 400, "bad_custom_id"},
        {"POST", "/v1/login", R"({"titleId":"T1","customId":"a\nb","create":true})", 400, "bad_custom_id"},
        {"POST", "/v1/login", R"({"titleId":"T1","customId":7,"create":true})", 400, "bad_custom_id"},
        {"POST", "/v1/login", R"({"titleId":"T1","customId":"x","create":"yes"})", 400, "bad_value"},
    };
    for (const Case& k : cases) {
        // Read anew for each case because several cases share a code. The counter has to be listed
        // before its first refusal: an absent one reads as -1, and -1 + 1 would not match a count
        // of 1.
        double before = Metric("tollaro_backend_rejected_total{code=\"" + std::string(k.code) + "\"}");
        Reply r = Http().Call(k.method, k.target, k.body, p.mTicket);
        EXPECT_EQ(r.mStatus, k.status) << k.method << " " << k.target << " " << k.body << " -> " << r.mBody;
        EXPECT_EQ(r.Code(), k.code) << k.method << " " << k.target << " " << k.body;
        EXPECT_FALSE(r.Json()["error"].value("message", "").empty());
        EXPECT_EQ(Metric("tollaro_backend_rejected_total{code=\"" + std::string(k.code) + "\"}"), before + 1) << k.code;
    }
    // Nothing of the refused writes was kept; names are stored trimmed, within the limit.
    EXPECT_EQ(GetData(p, p.mId).Json()["data"], json::object());
    // 16 characters as sent and 10 after trimming, exactly the limit, so the length is measured on
    // the trimmed name.
    ASSERT_EQ(PutData(p, {{"Name", "   1234567890   "}}).mStatus, 200);
    EXPECT_EQ(GetData(p, p.mId).Json()["data"]["Name"]["value"], "1234567890");
    // Three keys stored, a fourth in a later request: refused.
    ASSERT_EQ(PutData(p, {{"a", "1"}, {"b", "2"}}).mStatus, 200);
    // Name, a and b fill the three places, so the limit counts the keys already stored and not
    // just those of the request.
    EXPECT_EQ(PutData(p, {{"c", "3"}}).Code(), "too_many_keys");
}

TEST_P(ApiTest, RequestRatesAreLimitedPerAddressLoginAndTicket) {
    server::Config c = BaseConfig();
    // So low a rate refills next to nothing while the test runs, so the burst alone decides how
    // many calls pass.
    c.mBackend.mLoginRate = 0.01;
    c.mBackend.mLoginBurst = 3;
    c.mBackend.mPlayerRate = 0.01;
    c.mBackend.mPlayerBurst = 4;
    Start(c);
    Player p = Login("device-rate");
    Login("device-rate");
    Login("device-rate");
    Reply fourth = Http().Call("POST", "/v1/login", R"({"customId":"device-rate"})");
    EXPECT_EQ(fourth.mStatus, 429);
    EXPECT_EQ(fourth.Code(), "rate_limited");
    EXPECT_FALSE(fourth.mRetryAfter.empty());
    // Four reads use up this ticket's burst of 4. The three logins before them did not draw on it.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(GetData(p, p.mId).mStatus, 200) << i;
    EXPECT_EQ(GetData(p, p.mId).Code(), "rate_limited");
    // The fourth login and the fifth read.
    EXPECT_EQ(Metric("tollaro_backend_rejected_total{code=\"rate_limited\"}"), 2);

    mServer->Stop();
    // Starting again from BaseConfig lifts the login and player limits, so only the address limit
    // can refuse here.
    c = BaseConfig();
    c.mBackend.mAddressRate = 0.01;
    c.mBackend.mAddressBurst = 2;
    mClients.clear();
    Start(c);
    EXPECT_EQ(Http().Call("GET", "/v1/players/0000000000000000/data").Code(), "missing_ticket");
    EXPECT_EQ(Http().Call("GET", "/v1/players/0000000000000000/data").Code(), "missing_ticket");
    // The same request without a ticket now gets the rate answer, so the address limit is applied
    // before the ticket is looked at.
    EXPECT_EQ(Http().Call("GET", "/v1/players/0000000000000000/data").Code(), "rate_limited");
}

TEST_P(ApiTest, MalformedHttpGetsJsonAndTheServerGoesOn) {
    server::Config c = BaseConfig();
    c.mBackend.mRequestTimeoutMs = 300;
    Start(c);
    Client raw(mPort);
    // A chunked body whose chunk size is not a number, and a body that never comes.
    std::string bad = raw.Raw("POST /v1/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n\r\n");
    EXPECT_NE(bad.find("400"), std::string::npos) << bad;
    EXPECT_NE(bad.find("\"bad_request\""), std::string::npos) << bad;
    // Announces 50 bytes and sends five, so the server waits for the rest until the 300 ms request
    // time is over.
    std::string slow = raw.Raw("POST /v1/login HTTP/1.1\r\nHost: x\r\nContent-Length: 50\r\n\r\n{\"cus");
    EXPECT_NE(slow.find("408"), std::string::npos) << slow;
    EXPECT_NE(slow.find("\"request_timeout\""), std::string::npos) << slow;
    // Several requests on one kept-alive connection, and the rooms' own pages beside them.
    Player p = Login("device-http");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Submit(p, i).mStatus, 200);
    EXPECT_NE(Client(mPort).Raw("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n").find("ok"), std::string::npos);
    EXPECT_GE(Metric("tollaro_backend_rejected_total{code=\"request_timeout\"}"), 1);
}

TEST_P(ApiTest, ABodyOfUnclearLengthIsRefusedAndTheConnectionClosed) {
    Start();
    const std::string body = R"({"customId":"device-framing","create":true})";
    char size[16];
    // Chunk sizes are written in hexadecimal: the body has 43 bytes, so its chunk starts with
    // "2b", while Content-Length says 43.
    std::snprintf(size, sizeof size, "%zx", body.size());
    const std::string chunked = std::string(size) + "\r\n" + body + "\r\n0\r\n\r\n";
    const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
    struct Case { const char* mVersion; std::string mHeaders; std::string mBody; int mStatus; };
    // 501 is for bodies whose end is clear, because chunked comes last, but which carry a further
    // coding the server does not handle. 400 is for those whose length cannot be told reliably:
    // both headers at once, a last coding other than chunked, chunked twice, or chunked in
    // HTTP/1.0. Two Transfer-Encoding headers count as one list.
    const Case cases[] = {
        {"1.1", length, body, 200},
        {"1.1", "Transfer-Encoding: chunked\r\n", chunked, 200},
        {"1.1", "Transfer-Encoding: Chunked \r\n", chunked, 200},
        {"1.1", "Transfer-Encoding: xchunked\r\n" + length, body, 400},
        {"1.1", "Transfer-Encoding: chunked\r\n" + length, chunked, 400},
        {"1.1", length + "Transfer-Encoding: identity\r\n", body, 400},
        {"1.1", "Transfer-Encoding: gzip\r\n", body, 400},
        {"1.1", "Transfer-Encoding: chunked, chunked\r\n", chunked, 400},
        {"1.0", "Transfer-Encoding: chunked\r\n", chunked, 400},
        {"1.1", "Transfer-Encoding: gzip, chunked\r\n", chunked, 501},
        {"1.1", "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", chunked, 501},
    };
    // A request that would hide in a refused one's body, were its length read the other way.
    const std::string hidden = "GET /v1/players/ HTTP/1.1\r\nHost: x\r\n\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mVersion) + " " + c.mHeaders);
        const bool refused = c.mStatus != 200;
        // Accepted requests ask for the connection to close after the answer. Refused ones do not
        // ask, so closing must be the server's own decision, and they carry the hidden request
        // behind the body.
        std::string request = std::string("POST /v1/login HTTP/") + c.mVersion + "\r\nHost: x\r\n" + c.mHeaders +
                              (refused ? "" : "Connection: close\r\n") + "\r\n" + c.mBody + (refused ? hidden : "");
        const std::string answer = Client(mPort).Raw(request, 10);
        // rfind with position 0 tests whether the answer starts with this text. An HTTP/1.0
        // request is answered as HTTP/1.0.
        EXPECT_EQ(answer.rfind("HTTP/1." + std::string(c.mVersion == std::string("1.0") ? "0 " : "1 ") + std::to_string(c.mStatus), 0), 0u)
            << answer;
        if (!refused) continue;
        // HTTP/1.0 closes after an answer by default, so the header is required for 1.1 only.
        if (c.mVersion == std::string("1.1")) {
            EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
        }
        // The search starts at 1 to pass over the answer's own status line. A second match would
        // be an answer to the hidden request.
        EXPECT_EQ(answer.find("HTTP/1.", 1), std::string::npos) << "one answer, then the connection closes: " << answer;
    }
}

// One plain TCP connection, read with a deadline, to see when the server answers and closes.
class RawConnection {
public:
    explicit RawConnection(int port) : mFd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        mOk = ::connect(mFd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~RawConnection() { ::close(mFd); }
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test program. After one failure mOk stays false and nothing more is sent.
    void Send(const std::string& bytes) { mOk = mOk && ::send(mFd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size()); }
    // What arrives within `seconds`, up to and including `until` (everything, when the server closes first).
    std::string ReadUntil(const std::string& until, double seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        // Looks at the buffered bytes before waiting, because one recv may already have brought
        // more than the previous call returned.
        while (mIn.find(until) == std::string::npos && !mClosed) {
            // The time left is worked out again in each round, so bytes that trickle in do not
            // extend the wait. It must be positive for poll, which takes a negative timeout as
            // waiting without end.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            pollfd p{mFd, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
            char buf[4096];
            const ssize_t n = ::recv(mFd, buf, sizeof buf, 0);
            // 0 means that the server closed its side and a negative value is an error; both end
            // the reading.
            if (n <= 0) mClosed = true;
            else mIn.append(buf, static_cast<std::size_t>(n));
        }
        const auto at = mIn.find(until);
        // With "abcXdef" in the buffer and "X" wanted, this returns "abcX" and leaves "def" for
        // the next call. Without a match it returns and removes everything.
        std::string out = mIn.substr(0, at == std::string::npos ? std::string::npos : at + until.size());
        mIn.erase(0, out.size());
        return out;
    }
    // One answer: its head and as much body as its Content-Length says.
    std::string ReadAnswer(double seconds = 10) {
        std::string head = ReadUntil("\r\n\r\n", seconds);
        const auto at = head.find("Content-Length: ");
        if (at == std::string::npos) return head;
        // 16 is the length of "Content-Length: ", and stoul stops at the carriage return after the
        // number.
        const std::size_t length = std::stoul(head.substr(at + 16));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (mIn.size() < length && !mClosed && std::chrono::steady_clock::now() < deadline) ReadUntil("\x01", 0.05);
        head += mIn.substr(0, length);
        mIn.erase(0, std::min(length, mIn.size()));
        return head;
    }
    // Changes only while reading, so a close by the server stays unseen until the next ReadUntil.
    bool Closed() const { return mClosed; }

private:
    int mFd;
    bool mOk = false;
    bool mClosed = false;
    // Bytes received but not yet handed out.
    std::string mIn;
};

TEST_P(ApiTest, KeepAliveWaitsTheIdleTimeAndEachRequestHasItsOwn) {
    server::Config c = BaseConfig();
    // The idle time is ten times the request time, so the waits below can tell which of the two
    // ended a connection.
    c.mBackend.mIdleTimeoutMs = 4000;
    c.mBackend.mRequestTimeoutMs = 400;
    Start(c);
    const std::string request = "GET /v1/players/ HTTP/1.1\r\nHost: x\r\n\r\n"; // answered at once, 404
    RawConnection conn(mPort);
    conn.Send(request);
    EXPECT_EQ(conn.ReadAnswer().rfind("HTTP/1.1 404", 0), 0u);
    // Idle for three request times: still open, and the next request is answered.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    conn.Send(request);
    const std::string second = conn.ReadAnswer();
    EXPECT_EQ(second.rfind("HTTP/1.1 404", 0), 0u) << second << (conn.Closed() ? "(closed)" : "");
    // A request begun late in the idle time gets the whole request time, then a 408.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    // Stops in the middle of a header line. The 408 is due about 1600 ms after the last answer,
    // well before the idle time of 4000 ms, so it must come from the request time.
    conn.Send("GET /v1/leaderboards/highscore HTTP/1.1\r\nHo");
    const std::string late = conn.ReadUntil("request_timeout", 10);
    EXPECT_NE(late.find("HTTP/1.1 408"), std::string::npos) << late;
    // Silent after an answer, a connection is closed once the idle time is over.
    RawConnection idle(mPort);
    idle.Send(request);
    EXPECT_EQ(idle.ReadAnswer().rfind("HTTP/1.1 404", 0), 0u);
    // This text does not arrive, so the call returns when the server closes, or after 15 seconds,
    // well past the idle time of 4.
    idle.ReadUntil("never sent", 15);
    EXPECT_TRUE(idle.Closed());
}

TEST_P(ApiTest, AloneServesTheBackendWithoutRooms) {
    server::Config c = BaseConfig();
    c.mBackend.mRole = server::backend::Role::Alone;
    Start(c);
    EXPECT_FALSE(Login("device-alone").mTicket.empty());
    // The request has all the headers of a WebSocket handshake, so the 404 shows that the path is
    // not served in this role, not that the request was malformed.
    std::string upgrade = Client(mPort).Raw("GET /ws HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                            "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");
    EXPECT_EQ(upgrade.rfind("HTTP/1.1 404", 0), 0u) << upgrade;
}

// Runs each TEST_P once per store. The store's name becomes part of the test name, for which
// GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, ApiTest, ::testing::Values(testdb::Kind::Sqlite, testdb::Kind::Postgres),
                         [](const ::testing::TestParamInfo<testdb::Kind>& info) { return std::string(testdb::Name(info.param)); });

} // namespace
