/*
 * Turns each backend operation into one HTTP request with JSON and its reply into a success or an
 * error callback. The operations build a path and a body for Call, which adds the headers, sends,
 * and sorts the reply into no answer, HTTP error, unreadable JSON or an answer object; the
 * operation's own lambda then picks out the fields. LoginWithCustomId has to succeed first, since
 * it stores the ticket and player id that later requests draw on. Until then the other operations
 * end in NeedsLogin.
 */
#include "platform/net/BackendHttp.h"

namespace platform::net {

namespace {

// Status 0 is shared with timeouts and unreachable backends, so callers tell an unusable reply
// from those by the code "bad_answer".
BackendError BadAnswer(const std::string& what) { return {0, "bad_answer", "the backend's answer is not readable: " + what}; }

} // namespace

BackendHttp::BackendHttp(FrameLoop& loop, HttpTransport& transport, std::string baseUrl, double timeoutSeconds)
    : Behaviour(loop), mTransport(transport), mBaseUrl(std::move(baseUrl)), mTimeoutSeconds(timeoutSeconds) {
    while (!mBaseUrl.empty() && mBaseUrl.back() == '/') mBaseUrl.pop_back();
}

// The flag falls before any member is destroyed. Call's handler holds it weakly, so a late reply
// finds either false or an expired pointer.
BackendHttp::~BackendHttp() { *mAlive = false; }

std::string BackendHttp::Escape(const std::string& text) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        // Works on bytes, not characters, so a UTF-8 "é" (C3 A9) becomes "%C3%A9": C3 splits into
        // the digits 12 and 3. A '/' becomes "%2F" and cannot start a new path segment.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

// The path is used as given, so callers escape its variable parts first. Without a body there is
// no Content-Type header. Either callback may be empty, and while this client lives one reply
// leads to at most one of them.
void BackendHttp::Call(const std::string& method, const std::string& path, std::optional<json::Value> body, bool withTicket,
                       OnAnswer onAnswer, OnError onError) {
    HttpRequest request;
    request.mMethod = method;
    request.mUrl = mBaseUrl + path;
    request.mTimeoutSeconds = mTimeoutSeconds;
    request.mHeaders.emplace_back("Accept", "application/json");
    if (withTicket) request.mHeaders.emplace_back("Authorization", "Bearer " + mTicket);
    if (body) {
        request.mHeaders.emplace_back("Content-Type", "application/json");
        request.mBody = json::Write(*body);
    }
    // The onAnswer of a login holds a raw this, so the flag has to be checked before any callback
    // runs.
    std::weak_ptr<bool> alive = mAlive;
    mTransport.Send(std::move(request), [alive, onAnswer = std::move(onAnswer), onError = std::move(onError)](HttpResponse r) {
        auto live = alive.lock();
        if (!live || !*live) return;
        auto fail = [&](BackendError e) {
            if (onError) onError(e);
        };
        if (r.mStatus == 0) {
            return fail({0, r.mTimedOut ? "timeout" : "unreachable", r.mError.empty() ? "no answer from the backend" : r.mError});
        }
        // Parsed ahead of the status check because an error reply may carry JSON too. A parse
        // failure becomes an error of its own only for a 2xx status.
        json::ParseResult parsed = json::Parse(r.mBody);
        if (r.mStatus < 200 || r.mStatus > 299) {
            // Defaults for a body that explains nothing: a 503 with an HTML page stays "http_503".
            // The code and message of an "error" object replace these one by one, so a body with
            // just a code keeps the default message.
            BackendError e{r.mStatus, "http_" + std::to_string(r.mStatus), "the backend answered HTTP " + std::to_string(r.mStatus)};
            if (parsed.Ok())
                if (const json::Value* error = parsed.mValue->Find("error"); error && error->IsObject()) {
                    if (const json::Value* code = error->Find("code"); code && code->IsString()) e.mCode = code->AsString();
                    if (const json::Value* message = error->Find("message"); message && message->IsString())
                        e.mMessage = message->AsString();
                }
            return fail(e);
        }
        if (!parsed.Ok()) return fail(BadAnswer(parsed.mError.mMessage));
        if (!parsed.mValue->IsObject()) return fail(BadAnswer("not an object"));
        if (onAnswer) onAnswer(*parsed.mValue);
    });
}

// True means the caller must return at once. The error is queued through Invoke, so onError never
// runs inside the caller's own call, the same as with a real reply.
bool BackendHttp::NeedsLogin(const OnError& onError) {
    if (!mTicket.empty()) return false;
    Invoke("BackendAnswer", 0, [onError] {
        if (onError) onError({0, "not_logged_in", "log in first"});
    });
    return true;
}

void BackendHttp::LoginWithCustomId(const std::string& customId, bool createAccount,
                                    std::function<void(const BackendLogin&)> onSuccess, OnError onError) {
    json::Value body = json::Value::MakeObject();
    if (!mTitleId.empty()) body.Set("titleId", json::Value::MakeString(mTitleId));
    body.Set("customId", json::Value::MakeString(customId));
    body.Set("create", json::Value::MakeBool(createAccount));
    Call("POST", "/v1/login", body, false, [this, onSuccess, onError](const json::Value& answer) {
        const json::Value* id = answer.Find("playerId");
        const json::Value* ticket = answer.Find("ticket");
        // Both values are checked before either is stored, so a bad reply leaves an earlier login
        // untouched.
        if (!id || !id->IsString() || id->AsString().empty() || !ticket || !ticket->IsString() || ticket->AsString().empty()) {
            if (onError) onError(BadAnswer("no player id or ticket"));
            return;
        }
        // Stored before onSuccess runs, so that callback can already make calls that need the
        // ticket.
        mPlayerId = id->AsString();
        mTicket = ticket->AsString();
        const json::Value* created = answer.Find("created");
        if (onSuccess) onSuccess({mPlayerId, created && created->AsBool()});
    }, onError);
}

// The content of the reply is not read, but Call still requires a JSON object in it before
// onSuccess runs.
void BackendHttp::UpdateUserData(const std::map<std::string, std::string>& data, UserDataPermission permission,
                                 std::function<void()> onSuccess, OnError onError) {
    if (NeedsLogin(onError)) return;
    json::Value values = json::Value::MakeObject();
    for (const auto& [key, value] : data) values.Set(key, json::Value::MakeString(value));
    json::Value body = json::Value::MakeObject();
    body.Set("data", std::move(values));
    body.Set("permission", json::Value::MakeString(permission == UserDataPermission::Public ? "public" : "private"));
    Call("PUT", "/v1/players/" + Escape(mPlayerId) + "/data", body, true, [onSuccess](const json::Value&) {
        if (onSuccess) onSuccess();
    }, onError);
}

void BackendHttp::UpdatePlayerStatistic(const std::string& statistic, int value, std::function<void()> onSuccess,
                                        OnError onError) {
    if (NeedsLogin(onError)) return;
    json::Value body = json::Value::MakeObject();
    body.Set("value", json::Value::MakeNumber(value, value));
    Call("PUT", "/v1/players/" + Escape(mPlayerId) + "/statistics/" + Escape(statistic), body, true, [onSuccess](const json::Value&) {
        if (onSuccess) onSuccess();
    }, onError);
}

void BackendHttp::GetLeaderboardAroundPlayer(const std::string& statistic, int maxResults,
                                             std::function<void(const std::vector<LeaderboardEntry>&)> onSuccess,
                                             OnError onError) {
    if (NeedsLogin(onError)) return;
    // The id and statistic are escaped separately, so a '?' or '/' inside one stays within its
    // segment and the literal "?max=" starts the query.
    std::string path = "/v1/leaderboards/" + Escape(statistic) + "/around/" + Escape(mPlayerId) + "?max=" + std::to_string(maxResults);
    Call("GET", path, std::nullopt, true, [onSuccess, onError](const json::Value& answer) {
        const json::Value* entries = answer.Find("entries");
        if (!entries || !entries->IsArray()) {
            if (onError) onError(BadAnswer("no entries"));
            return;
        }
        // Built in full before onSuccess sees it: one entry without a player id fails the whole
        // list, and no partial board is handed out.
        std::vector<LeaderboardEntry> out;
        for (const json::Value& e : entries->Items()) {
            const json::Value* id = e.Find("playerId");
            if (!e.IsObject() || !id || !id->IsString()) {
                if (onError) onError(BadAnswer("an entry without a player id"));
                return;
            }
            LeaderboardEntry entry;
            entry.mPlayerId = id->AsString();
            // Name, position and value are optional; an entry that lacks one keeps that field as
            // constructed.
            if (const json::Value* name = e.Find("displayName")) entry.mDisplayName = name->AsString();
            if (const json::Value* position = e.Find("position")) entry.mPosition = static_cast<int>(position->AsInt());
            if (const json::Value* value = e.Find("value")) entry.mStatValue = static_cast<int>(value->AsInt());
            out.push_back(std::move(entry));
        }
        if (onSuccess) onSuccess(out);
    }, onError);
}

void BackendHttp::GetUserData(const std::string& playerId, const std::vector<std::string>& keys,
                              std::function<void(const std::map<std::string, UserDataRecord>&)> onSuccess, OnError onError) {
    if (NeedsLogin(onError)) return;
    std::string path = "/v1/players/" + Escape(playerId) + "/data";
    if (!keys.empty()) {
        std::string list;
        // Each key is escaped alone so that the separating commas stay literal: "a b" and "c" give
        // "?keys=a%20b,c". With no keys the parameter is left out.
        for (const std::string& k : keys) list += (list.empty() ? "" : ",") + Escape(k);
        path += "?keys=" + list;
    }
    Call("GET", path, std::nullopt, true, [onSuccess, onError](const json::Value& answer) {
        const json::Value* data = answer.Find("data");
        if (!data || !data->IsObject()) {
            if (onError) onError(BadAnswer("no data"));
            return;
        }
        std::map<std::string, UserDataRecord> out;
        // As with the leaderboard, one record without a text value fails the whole answer.
        for (const auto& [key, record] : data->Members()) {
            const json::Value* value = record.Find("value");
            if (!value || !value->IsString()) {
                if (onError) onError(BadAnswer("a key without a value"));
                return;
            }
            // Just the exact text "private" maps to Private; a record without the field counts as
            // Public.
            const json::Value* permission = record.Find("permission");
            out[key] = {value->AsString(),
                        permission && permission->AsString() == "private" ? UserDataPermission::Private : UserDataPermission::Public};
        }
        if (onSuccess) onSuccess(out);
    }, onError);
}

} // namespace platform::net
