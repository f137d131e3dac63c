// The Backend interface: the in-memory one, and the HTTP client against a scripted transport.
#include "platform/FrameLoop.h"
#include "platform/net/BackendHttp.h"
#include "platform/sim/MemoryBackend.h"

#include <gtest/gtest.h>

#include <deque>

using namespace platform;

namespace {

// Two ticks by default: the memory backend answers on a frame after the call, so a test has to run
// the loop before it can read a result.
void Frames(FrameLoop& loop, int n = 2) {
    for (int i = 0; i < n; ++i) loop.Tick(1.0 / 60);
}

TEST(MemoryBackend, AnswersOnALaterFrameAndKeepsPrivateDataPrivate) {
    FrameLoop loop;
    auto store = std::make_shared<sim::MemoryBackendStore>();
    store->AddPlayer("dev-a", {{"Name", "Al"}, {"Mode", "Guest"}, {"ID", "12"}}, "highscore", 700);
    store->AddPlayer("dev-b", {{"Name", ""}, {"Mode", "Guest"}, {"ID", "4"}}, "highscore", 300);
    sim::MemoryBackend me(loop, store), other(loop, store);

    bool failed = false;
    // This client has not logged in yet, so the write must fail. The flag turns true only for the
    // code not_logged_in; any other error leaves it false and the check after the frames fails.
    me.UpdatePlayerStatistic("highscore", 5, [] {}, [&](const BackendError& e) { failed = e.mCode == "not_logged_in"; });
    EXPECT_FALSE(failed) << "never from inside the call";
    Frames(loop);
    EXPECT_TRUE(failed);

    std::string id;
    me.LoginWithCustomId("dev-me", true, [&](const BackendLogin& l) { id = l.mPlayerId; }, nullptr);
    EXPECT_TRUE(id.empty());
    Frames(loop);
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(me.PlayerId(), id);
    int done = 0;
    me.UpdateUserData({{"Name", "Me"}}, UserDataPermission::Public, [&] { ++done; }, nullptr);
    me.UpdateUserData({{"Secret", "s"}}, UserDataPermission::Private, [&] { ++done; }, nullptr);
    me.UpdatePlayerStatistic("highscore", 500, [&] { ++done; }, nullptr);
    Frames(loop);
    EXPECT_EQ(done, 3);

    std::vector<LeaderboardEntry> board;
    // Up to six entries are asked for but only three players have a score, so all three come back,
    // highest first: Al with 700 at position 0, this player with 500 at 1, dev-b with 300 at 2.
    me.GetLeaderboardAroundPlayer("highscore", 6, [&](const std::vector<LeaderboardEntry>& e) { board = e; }, nullptr);
    Frames(loop);
    ASSERT_EQ(board.size(), 3u);
    EXPECT_EQ(board[0].mDisplayName, "Al");
    EXPECT_EQ(board[1].mPlayerId, id);
    EXPECT_EQ(board[1].mPosition, 1);
    EXPECT_EQ(board[2].mStatValue, 300);

    std::map<std::string, UserDataRecord> seen;
    other.LoginWithCustomId("dev-other", true, nullptr, nullptr);
    Frames(loop);
    // An empty key list asks for every record the caller may see. Name was stored as public and
    // Secret as private, so another player gets one record, not two.
    other.GetUserData(id, {}, [&](const std::map<std::string, UserDataRecord>& d) { seen = d; }, nullptr);
    Frames(loop);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen["Name"].mValue, "Me");

    me.SetFailure(sim::BackendOperation::Leaderboard, BackendError{503, "busy", "try again"});
    std::string code;
    me.GetLeaderboardAroundPlayer("highscore", 6, nullptr, [&](const BackendError& e) { code = e.mCode; });
    Frames(loop);
    EXPECT_EQ(code, "busy");
}

// A transport that records requests and answers them when the test says so.
class ScriptedTransport : public net::HttpTransport {
public:
    // Nothing is answered here: done is held until Answer, so a test can look at the request
    // first. mSent keeps every request, which makes an index into it the order of sending.
    void Send(net::HttpRequest request, std::function<void(net::HttpResponse)> done) override {
        mSent.push_back(request);
        mPending.push_back(std::move(done));
    }
    // Answers the oldest open request. Status 0 stands for no HTTP answer at all, and timedOut
    // then picks the error text.
    void Answer(int status, std::string body, bool timedOut = false) {
        ASSERT_FALSE(mPending.empty());
        auto done = std::move(mPending.front());
        // Taken off the queue before done runs, so a callback that sends again adds to a queue
        // that no longer holds this request.
        mPending.pop_front();
        net::HttpResponse r;
        r.mStatus = status;
        r.mBody = std::move(body);
        r.mTimedOut = timedOut;
        if (status == 0) r.mError = timedOut ? "timed out" : "connection refused";
        done(r);
    }
    std::vector<net::HttpRequest> mSent;
    std::deque<std::function<void(net::HttpResponse)>> mPending;
};

std::string Header(const net::HttpRequest& r, const std::string& name) {
    for (const auto& [k, v] : r.mHeaders)
        if (k == name) return v;
    return {};
}

TEST(BackendHttp, SpeaksTheApiAndCarriesTheTicket) {
    FrameLoop loop;
    ScriptedTransport t;
    // The base address ends in a slash, yet the URLs expected below have a single slash before v1.
    net::BackendHttp backend(loop, t, "http://127.0.0.1:8765/");
    backend.SetTitleId("AB12");

    BackendLogin login;
    backend.LoginWithCustomId("dev 1", true, [&](const BackendLogin& l) { login = l; }, nullptr);
    ASSERT_EQ(t.mSent.size(), 1u);
    EXPECT_EQ(t.mSent[0].mMethod, "POST");
    EXPECT_EQ(t.mSent[0].mUrl, "http://127.0.0.1:8765/v1/login");
    EXPECT_EQ(t.mSent[0].mBody, R"({"titleId":"AB12","customId":"dev 1","create":true})");
    EXPECT_EQ(Header(t.mSent[0], "Authorization"), "");
    // The callback runs inside Answer, so the login is checked without a tick of the loop. The id
    // and the ticket from this body must then appear in the requests that follow.
    t.Answer(200, R"({"playerId":"00000000000000ab","ticket":"TICKET","expiresInSeconds":86400,"created":true})");
    EXPECT_EQ(login.mPlayerId, "00000000000000ab");
    EXPECT_TRUE(login.mNewlyCreated);

    bool ok = false;
    backend.UpdateUserData({{"Name", "Ann \"A\""}, {"ID", "3"}}, UserDataPermission::Public, [&] { ok = true; }, nullptr);
    EXPECT_EQ(t.mSent[1].mMethod, "PUT");
    EXPECT_EQ(t.mSent[1].mUrl, "http://127.0.0.1:8765/v1/players/00000000000000ab/data");
    // ID comes before Name although the call passes Name first: the expected text relies on the
    // order of the keys, not on the order of the call.
    EXPECT_EQ(t.mSent[1].mBody, R"({"data":{"ID":"3","Name":"Ann \"A\""},"permission":"public"})");
    EXPECT_EQ(Header(t.mSent[1], "Authorization"), "Bearer TICKET");
    t.Answer(200, R"({"updated":2})");
    EXPECT_TRUE(ok);

    backend.UpdatePlayerStatistic("high score", -7, nullptr, nullptr);
    // The space in the statistic's name has to be percent-encoded in the path.
    EXPECT_EQ(t.mSent[2].mUrl, "http://127.0.0.1:8765/v1/players/00000000000000ab/statistics/high%20score");
    EXPECT_EQ(t.mSent[2].mBody, R"({"value":-7})");
    t.Answer(200, "{}");

    std::vector<LeaderboardEntry> board;
    backend.GetLeaderboardAroundPlayer("highscore", 6, [&](const std::vector<LeaderboardEntry>& e) { board = e; }, nullptr);
    EXPECT_EQ(t.mSent[3].mUrl, "http://127.0.0.1:8765/v1/leaderboards/highscore/around/00000000000000ab?max=6");
    t.Answer(200, R"({"statistic":"highscore","entries":[{"playerId":"a1","displayName":"Bo","position":0,"value":9},)"
                  R"({"playerId":"00000000000000ab","displayName":"Ann","position":1,"value":5}]})");
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(board[0].mDisplayName, "Bo");
    EXPECT_EQ(board[1].mPosition, 1);
    EXPECT_EQ(board[1].mStatValue, 5);

    std::map<std::string, UserDataRecord> data;
    backend.GetUserData("a/1", {"Name", "ID"}, [&](const std::map<std::string, UserDataRecord>& d) { data = d; }, nullptr);
    // The slash inside the id becomes %2F, so the id stays one path segment. The comma between the
    // keys is left as it is.
    EXPECT_EQ(t.mSent[4].mUrl, "http://127.0.0.1:8765/v1/players/a%2F1/data?keys=Name,ID");
    t.Answer(200, R"({"playerId":"a/1","data":{"Name":{"value":"Bo","permission":"public"}}})");
    EXPECT_EQ(data["Name"].mValue, "Bo");
}

TEST(BackendHttp, EveryFailureReachesTheErrorCallback) {
    FrameLoop loop;
    ScriptedTransport t;
    net::BackendHttp backend(loop, t, "http://h:1");
    struct Case { int status; std::string body; bool timedOut; int wantStatus; std::string wantCode; };
    // A 200 whose body cannot be used reports HTTP status 0 with bad_answer, while 401 and 502
    // keep their status. The code is read from the body's error object where there is one; for the
    // HTML body it is built from the status, giving http_502.
    const std::vector<Case> cases = {
        {0, "", true, 0, "timeout"},
        {0, "", false, 0, "unreachable"},
        {401, R"({"error":{"code":"ticket_expired","message":"log in again"}})", false, 401, "ticket_expired"},
        {502, "<html>bad gateway</html>", false, 502, "http_502"},
        {200, R"({"playerId":"x","tick)", false, 0, "bad_answer"},    // cut short
        {200, "not json", false, 0, "bad_answer"},
        {200, R"({"playerId":"x"})", false, 0, "bad_answer"},          // no ticket
        {200, "[1]", false, 0, "bad_answer"},
    };
    for (const Case& c : cases) {
        BackendError got;
        bool succeeded = false;
        backend.LoginWithCustomId("d", true, [&](const BackendLogin&) { succeeded = true; }, [&](const BackendError& e) { got = e; });
        t.Answer(c.status, c.body, c.timedOut);
        EXPECT_FALSE(succeeded) << c.body;
        EXPECT_EQ(got.mHttpStatus, c.wantStatus) << c.body;
        EXPECT_EQ(got.mCode, c.wantCode) << c.body;
        EXPECT_FALSE(got.mMessage.empty()) << c.body;
    }
    EXPECT_FALSE(backend.IsLoggedIn());
    // Before a login: refused without a request, on a later frame.
    std::string code;
    backend.GetUserData("x", {}, nullptr, [&](const BackendError& e) { code = e.mCode; });
    EXPECT_EQ(code, "");
    Frames(loop);
    EXPECT_EQ(code, "not_logged_in");
    // The loop sent one request for each case, eight in all, so an unchanged count proves that the
    // refused read sent nothing.
    EXPECT_EQ(t.mSent.size(), cases.size());

    // An answer after the client is gone is dropped.
    auto gone = std::make_unique<net::BackendHttp>(loop, t, "http://h:1");
    bool called = false;
    gone->LoginWithCustomId("d", true, [&](const BackendLogin&) { called = true; }, [&](const BackendError&) { called = true; });
    // The request is still queued in the transport, which outlives the client. The answer below
    // would be a good login, yet it must reach neither callback.
    gone.reset();
    t.Answer(200, R"({"playerId":"x","ticket":"y"})");
    EXPECT_FALSE(called);
}

} // namespace
