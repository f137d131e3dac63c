/*
 * Routes one HTTP request to its handler, checks everything that needs no database, and queues the
 * rest as work for the store. Handle wraps the caller's callback in a timed reply, applies the
 * address limit and picks the route; the handler then checks limits and input and calls Submit.
 * Except for login, the work first turns the ticket's hash into a Caller through Authenticate and
 * only then reads or writes. A step that refuses has already replied, so its caller must return at
 * once, or the request would be answered twice.
 */
#include "BackendApi.h"

#include "Crypto.h"
#include "Validation.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <limits>
#include <set>

namespace server::backend {

using nlohmann::json;

namespace {

// A monotonic clock, so a change of the system time upsets neither the measured durations nor the
// rate limiters. Ticket expiry goes by StoreRunner::NowMs instead.
std::int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Text that is not valid UTF-8 is replaced rather than making dump throw while an answer is being
// built.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// A JSON object body, or the refusal.
std::optional<json> ObjectBody(const std::string& body, const std::function<void(Answer)>& reply) {
    // The last argument turns exceptions off: a body that does not parse comes back as a discarded
    // value and takes the same refusal as an array or a bare number.
    json j = json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        reply(Error(ApiError::BadJson, "the body must be a JSON object"));
        return std::nullopt;
    }
    return j;
}

// The caller behind a ticket, or the refusal answer.
std::optional<Answer> Authenticate(AccountStore& s, const std::string& ticketHash, Caller& caller) {
    // No value means go on, with caller filled in. CheckTicket fills caller for an expired ticket
    // too, so the result must be looked at before caller is used.
    switch (s.CheckTicket(ticketHash, StoreRunner::NowMs(), caller)) {
    case TicketCheck::Valid: return std::nullopt;
    case TicketCheck::Expired: return Error(ApiError::TicketExpired, "the session ticket has expired; log in again");
    case TicketCheck::Unknown: break;
    }
    return Error(ApiError::InvalidTicket, "the session ticket is not known");
}

} // namespace

BackendApi::BackendApi(const BackendConfig& config, StoreRunner& store, BackendMetrics& metrics)
    : mConfig(config), mStore(store), mMetrics(metrics), mStatistics(StatisticNames(config)),
      mAddressLimit(config.mAddressRate, config.mAddressBurst), mLoginLimit(config.mLoginRate, config.mLoginBurst),
      mPlayerLimit(config.mPlayerRate, config.mPlayerBurst) {}

bool BackendApi::Owns(std::string_view path) { return OwnsPath(path); }

bool BackendApi::KnownStatistic(std::string_view name) const {
    return std::find(mStatistics.begin(), mStatistics.end(), name) != mStatistics.end();
}

// The work is moved into the runner but reply is not, because it is still needed here: when the
// runner does not take the work, this is where the request gets its answer, busy with a retry
// after one second.
void BackendApi::Submit(bool write, StoreRunner::Work work, const Reply& reply) {
    bool taken = write ? mStore.Write(std::move(work), reply) : mStore.Read(std::move(work), reply);
    if (!taken) reply(Error(ApiError::Busy, "the server is busy; try again", 1));
}

void BackendApi::Handle(const ApiRequest& request, std::function<void(Answer)> done) {
    const std::int64_t t0 = SteadyNs();
    BackendMetrics& metrics = mMetrics;
    // Measures from the start of Handle to the answer, so time spent waiting in the store's queue
    // counts as well. The lambda owns done and refers to the metrics, not to this call's locals,
    // since it may run after Handle has returned.
    Reply reply = [&metrics, t0, done = std::move(done)](Answer a) {
        metrics.ObserveNs(static_cast<std::uint64_t>(SteadyNs() - t0));
        done(std::move(a));
    };
    // Called once on every path through Handle, refusals included, so the route counters add up to
    // the number of requests.
    auto route = [&](Route r) { mMetrics.mRequests[static_cast<int>(r)].Add(); };

    auto target = ParseTarget(request.mTarget);
    if (!target) {
        route(Route::Other);
        return reply(Error(ApiError::BadRequest, "the request path is not valid"));
    }
    const auto& seg = target->mSegments;
    const std::string& method = request.mMethod;
    auto wrongMethod = [&](const char* allowed) {
        reply(Error(ApiError::MethodNotAllowed, std::string("use ") + allowed));
    };
    // Taken before the route is chosen, so unknown paths and wrong methods use up the address's
    // allowance too. A request refused here is counted under Other whatever its path.
    if (!mAddressLimit.Take(request.mAddress, SteadyNs())) {
        route(Route::Other);
        return reply(Error(ApiError::RateLimited, "too many requests from this address", mAddressLimit.RetryAfterSeconds()));
    }

    // The size is compared first in each of these tests, which keeps the indexes after it in
    // range.
    if (seg.size() == 2 && seg[0] == "v1" && seg[1] == "login") {
        route(Route::Login);
        if (method != "POST") return wrongMethod("POST");
        return Login(request, reply);
    }
    // PUT counts as a write; any other method counts as a read, even one that is then refused with
    // 405.
    if (seg.size() == 4 && seg[0] == "v1" && seg[1] == "players" && seg[3] == "data") {
        if (method == "PUT") {
            route(Route::WriteData);
            return WriteData(request, seg[2], reply);
        }
        route(Route::ReadData);
        if (method != "GET") return wrongMethod("GET or PUT");
        return ReadData(request, seg[2], target->Query("keys"), reply);
    }
    if (seg.size() == 5 && seg[0] == "v1" && seg[1] == "players" && seg[3] == "statistics") {
        route(Route::Statistic);
        if (method != "PUT") return wrongMethod("PUT");
        return Statistic(request, seg[2], seg[4], reply);
    }
    // The order is the reverse of the statistics path: here segment 2 is the statistic and segment
    // 4 the player.
    if (seg.size() == 5 && seg[0] == "v1" && seg[1] == "leaderboards" && seg[3] == "around") {
        route(Route::Leaderboard);
        if (method != "GET") return wrongMethod("GET");
        return Leaderboard(request, seg[2], seg[4], target->Query("max"), reply);
    }
    route(Route::Other);
    reply(Error(ApiError::NotFound, "no such backend resource"));
}

// Gives the hash under which the store knows the ticket, or an empty text once a refusal has been
// sent. It judges only the header's form and the rate; whether the ticket exists or has expired is
// found later, by Authenticate inside the work.
std::string BackendApi::TicketHash(const ApiRequest& r, const Reply& reply) {
    std::string_view auth = r.mAuthorization;
    if (auth.empty()) {
        reply(Error(ApiError::MissingTicket, "this request needs the session ticket (Authorization: Bearer TICKET)"));
        return {};
    }
    constexpr std::string_view scheme = "bearer ";
    // The scheme matches in any letter case. Requiring more bytes than "bearer " keeps the
    // comparison inside auth and leaves at least one byte after it: "BEARER abc" has 10 bytes
    // against 7, matches, and leaves "abc". The cast is needed because tolower is undefined for
    // negative char values.
    bool bearer = auth.size() > scheme.size() && std::equal(scheme.begin(), scheme.end(), auth.begin(), [](char a, char b) {
                      return a == std::tolower(static_cast<unsigned char>(b));
                  });
    std::string_view ticket = bearer ? TrimSpaces(auth.substr(scheme.size())) : std::string_view();
    if (!IsTicketShape(ticket)) {
        reply(Error(ApiError::InvalidTicket, "the session ticket is not known"));
        return {};
    }
    std::string hash = Sha256Hex(ticket);
    // The allowance is kept per ticket hash, and is used up before the database is asked whether
    // the ticket is known.
    if (!mPlayerLimit.Take(hash, SteadyNs())) {
        reply(Error(ApiError::RateLimited, "too many requests with this ticket", mPlayerLimit.RetryAfterSeconds()));
        return {};
    }
    return hash;
}

void BackendApi::Login(const ApiRequest& r, const Reply& reply) {
    // A login uses up this allowance on top of the general address limit taken in Handle, and does
    // so before its body is parsed, so a malformed login costs as much as a good one.
    if (!mLoginLimit.Take(r.mAddress, SteadyNs()))
        return reply(Error(ApiError::RateLimited, "too many logins from this address", mLoginLimit.RetryAfterSeconds()));
    auto body = ObjectBody(r.mBody, reply);
    if (!body) return;
    const json& j = *body;
    // A titleId that is sent must be well formed even when the server has no title configured; it
    // is required, and must match, only when one is.
    if (j.contains("titleId")) {
        const json& title = j["titleId"];
        if (!title.is_string() || !IsTitleId(title.get_ref<const std::string&>()))
            return reply(Error(ApiError::BadTitle, "titleId must be 1 to 32 letters and digits"));
        if (!mConfig.mTitleId.empty() && title.get_ref<const std::string&>() != mConfig.mTitleId)
            return reply(Error(ApiError::UnknownTitle, "this server does not serve that title"));
    } else if (!mConfig.mTitleId.empty()) {
        return reply(Error(ApiError::BadTitle, "titleId is missing"));
    }
    auto id = j.find("customId");
    // The order matters: get_ref throws on a value that is not a string, so the end and type tests
    // come first. The length is in bytes here, unlike the keys and values of WriteData, which are
    // counted with CodePoints.
    if (id == j.end() || !id->is_string() || id->get_ref<const std::string&>().empty() ||
        id->get_ref<const std::string&>().size() > static_cast<std::size_t>(mConfig.mMaxCustomIdLength) ||
        HasControl(id->get_ref<const std::string&>()))
        return reply(Error(ApiError::BadCustomId, "customId must be a text of 1 to " + std::to_string(mConfig.mMaxCustomIdLength) +
                                                      " bytes without control characters"));
    // Without "create" an unknown identifier is refused with no_account rather than quietly
    // getting a new account.
    bool create = false;
    if (auto c = j.find("create"); c != j.end()) {
        if (!c->is_boolean()) return reply(Error(ApiError::BadValue, "create must be true or false"));
        create = c->get<bool>();
    }
    // Stored under a hash only; the identifier itself goes no further than this function.
    std::string idHash = Sha256Hex("tollaro-custom-id\n" + id->get_ref<const std::string&>());
    std::string ticket = RandomToken(32);
    // Made for every login, since only the store can tell whether the account exists. When it
    // does, this id is dropped and the stored one is answered.
    std::string playerId = RandomHex(8);
    if (idHash.empty() || ticket.empty() || playerId.empty())
        return reply(Error(ApiError::Busy, "the server cannot make a ticket now; try again", 1));
    // The store gets this hash alone; the ticket itself goes into the answer and nowhere else.
    std::string ticketHash = Sha256Hex(ticket);
    // Copied into a local so that the work captures the number by value; naming mConfig inside the
    // lambda would capture this instead.
    const int lifetime = mConfig.mTicketSeconds;
    BackendMetrics& metrics = mMetrics;
    Submit(true, [=](AccountStore& s) {
        // Read when the work runs, so waiting in the queue does not shorten the ticket's life. The
        // lifetime is widened before it is multiplied: 3600 seconds become 3600000 ms, but above
        // 2147483 seconds the product would overflow an int.
        std::int64_t now = StoreRunner::NowMs();
        LoginOutcome o = s.Login(idHash, create, playerId, ticketHash, now, now + std::int64_t{lifetime} * 1000);
        switch (o.mKind) {
        case LoginOutcome::Kind::NoAccount: return Error(ApiError::NoAccount, "no account has this custom identifier");
        // The new player id already belongs to another account. A repeated request draws a fresh
        // one, hence the retry.
        case LoginOutcome::Kind::IdClash: return Error(ApiError::Busy, "try again", 1);
        case LoginOutcome::Kind::LoggedIn: break;
        }
        Answer a = Ok(Dump({{"playerId", o.mPlayerId}, {"ticket", ticket}, {"expiresInSeconds", lifetime}, {"created", o.mCreated}}));
        a.mCreatedAccount = o.mCreated;
        return a;
    }, [&metrics, reply](Answer a) {
        // Submit is given this wrapper, so its busy answer passes through here too and counts as
        // no login. A login that made an account adds to both counters.
        if (!a.mIsError) metrics.mLogins.Add();
        if (a.mCreatedAccount) metrics.mAccountsCreated.Add();
        reply(std::move(a));
    });
}

void BackendApi::WriteData(const ApiRequest& r, const std::string& playerId, const Reply& reply) {
    std::string hash = TicketHash(r, reply);
    if (hash.empty()) return;
    auto body = ObjectBody(r.mBody, reply);
    if (!body) return;
    const json& j = *body;
    bool isPublic = false;
    // A missing permission means private. The one setting goes to all keys written by this
    // request, so rewriting a public key without it makes that key private. A value that is not a
    // string equals neither word and is refused.
    if (auto p = j.find("permission"); p != j.end()) {
        if (*p == "public") isPublic = true;
        else if (*p != "private") return reply(Error(ApiError::BadValue, "permission must be \"public\" or \"private\""));
    }
    auto data = j.find("data");
    if (data == j.end() || !data->is_object()) return reply(Error(ApiError::BadValue, "data must be an object of keys"));
    // Bounds the loop below; the limit on what the player ends up holding is checked in
    // UpdateUserData. With a limit of 10 and 8 keys held, 3 new ones pass here and are refused
    // there.
    if (data->size() > static_cast<std::size_t>(mConfig.mMaxKeys))
        return reply(Error(ApiError::TooManyKeys, "at most " + std::to_string(mConfig.mMaxKeys) + " keys"));
    std::vector<UserDataChange> changes;
    // The whole request is checked before anything is queued, so one bad key or value leaves the
    // stored data as it was.
    for (auto it = data->begin(); it != data->end(); ++it) {
        const std::string& key = it.key();
        // Tested before the characters, so a key that is both too long and badly formed answers
        // key_too_long.
        if (CodePoints(key) > static_cast<std::size_t>(mConfig.mMaxKeyLength))
            return reply(Error(ApiError::KeyTooLong, "keys are at most " + std::to_string(mConfig.mMaxKeyLength) + " characters"));
        if (!IsKey(key)) return reply(Error(ApiError::BadKey, "keys are letters, digits, '_', '.' and '-'"));
        const json& v = it.value();
        // A change without a value is a removal: {"A": "x", "B": null} writes A and deletes B.
        // Removing a key the player does not hold is no error.
        if (v.is_null()) {
            changes.push_back({key, std::nullopt});
            continue;
        }
        if (!v.is_string()) return reply(Error(ApiError::BadValue, "values are texts (or null to remove a key)"));
        std::string value = v.get<std::string>();
        // PostgreSQL cannot store U+0000 in a text, though JSON can carry it as an escape.
        if (value.find('\0') != std::string::npos) return reply(Error(ApiError::BadValue, "values may not hold U+0000"));
        if (key == kDisplayNameKey) {
            // Trimmed before the checks, so spaces around a name do not count towards its length
            // and are not stored.
            value = std::string(TrimSpaces(value));
            if (Unshowable(value))
                return reply(Error(ApiError::BadName, "names may not hold control, invisible or direction-changing characters"));
            if (CodePoints(value) > static_cast<std::size_t>(mConfig.mMaxNameLength))
                return reply(Error(ApiError::NameTooLong, "names are at most " + std::to_string(mConfig.mMaxNameLength) + " characters"));
        } else if (CodePoints(value) > static_cast<std::size_t>(mConfig.mMaxValueLength)) {
            return reply(Error(ApiError::ValueTooLong, "values are at most " + std::to_string(mConfig.mMaxValueLength) + " characters"));
        }
        changes.push_back({key, std::move(value)});
    }
    const int maxKeys = mConfig.mMaxKeys;
    Submit(true, [=](AccountStore& s) {
        Caller caller;
        if (auto refused = Authenticate(s, hash, caller)) return *refused;
        // Comes after Authenticate, so a bad ticket answers 401 before ownership is considered.
        // The path's player id needs no check of its form, as it has to equal the ticket's own.
        if (caller.mPlayerId != playerId) return Error(ApiError::NotYourAccount, "a ticket writes only its own player's data");
        if (!s.UpdateUserData(caller.mAccount, changes, isPublic, maxKeys, StoreRunner::NowMs()))
            return Error(ApiError::TooManyKeys, "a player holds at most " + std::to_string(maxKeys) + " keys");
        // Counts the changes asked for, removals included, whether or not the key was there.
        return Ok(Dump({{"updated", changes.size()}}));
    }, reply);
}

void BackendApi::ReadData(const ApiRequest& r, const std::string& playerId, const std::string* keys, const Reply& reply) {
    std::string hash = TicketHash(r, reply);
    if (hash.empty()) return;
    // Stays empty when the keys parameter is absent or empty, which below means no filter at all.
    // Being a set, it counts a repeated key once against the limit.
    std::set<std::string> wanted;
    if (keys) {
        std::string_view rest = *keys;
        while (!rest.empty()) {
            auto comma = rest.find(',');
            // Without a comma substr takes all that is left. "A,B" gives "A", leaves "B", gives
            // "B" and stops at the break; a comma at the very end leaves nothing and ends the
            // loop.
            std::string_view key = rest.substr(0, comma);
            if (CodePoints(key) > static_cast<std::size_t>(mConfig.mMaxKeyLength))
                return reply(Error(ApiError::KeyTooLong, "keys are at most " + std::to_string(mConfig.mMaxKeyLength) + " characters"));
            if (!IsKey(key)) return reply(Error(ApiError::BadKey, "keys are letters, digits, '_', '.' and '-'"));
            wanted.emplace(key);
            if (wanted.size() > static_cast<std::size_t>(mConfig.mMaxKeys))
                return reply(Error(ApiError::TooManyKeys, "at most " + std::to_string(mConfig.mMaxKeys) + " keys"));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    if (!IsPlayerId(playerId)) return reply(Error(ApiError::UnknownPlayer, "no such player"));
    Submit(false, [=](AccountStore& s) {
        Caller caller;
        if (auto refused = Authenticate(s, hash, caller)) return *refused;
        bool own = caller.mPlayerId == playerId;
        // The ticket already named the caller's account, so a lookup is needed just for other
        // players.
        std::optional<std::int64_t> account = own ? std::optional<std::int64_t>(caller.mAccount) : s.FindAccount(playerId);
        if (!account) return Error(ApiError::UnknownPlayer, "no such player");
        // Starts as an object so that a player with nothing to show answers {} and not null.
        json data = json::object();
        for (const UserDataEntry& e : s.ReadUserData(*account)) {
            // Private data is its owner's alone.
            if (!e.mPublic && !own) continue;
            // Keys that are missing and keys that are private to someone else are both simply left
            // out, so the answer does not tell them apart.
            if (!wanted.empty() && !wanted.count(e.mKey)) continue;
            data[e.mKey] = {{"value", e.mValue}, {"permission", e.mPublic ? "public" : "private"}};
        }
        return Ok(Dump({{"playerId", playerId}, {"data", data}}));
    }, reply);
}

void BackendApi::Statistic(const ApiRequest& r, const std::string& playerId, const std::string& name, const Reply& reply) {
    std::string hash = TicketHash(r, reply);
    if (hash.empty()) return;
    if (!KnownStatistic(name)) return reply(Error(ApiError::UnknownStatistic, "no such statistic"));
    auto body = ObjectBody(r.mBody, reply);
    if (!body) return;
    auto v = body->find("value");
    // The parser keeps whole numbers from 0 up as unsigned and negative ones as signed, so each
    // kind is compared in its own type; a huge unsigned value read as signed first could wrap into
    // the range. 2147483647 and -2147483648 pass, 2147483648 does not, and 1.0 is refused as a
    // floating-point number.
    if (v == body->end() || !v->is_number_integer() || (v->is_number_unsigned() && v->get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()) ||
        (!v->is_number_unsigned() && (v->get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
                                      v->get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())))
        return reply(Error(ApiError::BadValue, "value must be a whole number in the 32-bit range"));
    std::int64_t value = v->get<std::int64_t>();
    Submit(true, [=](AccountStore& s) {
        Caller caller;
        if (auto refused = Authenticate(s, hash, caller)) return *refused;
        if (caller.mPlayerId != playerId) return Error(ApiError::NotYourAccount, "a ticket writes only its own player's statistics");
        // The value replaces the old one even when it is lower; no best score is kept.
        s.SubmitStatistic(caller.mAccount, name, value, StoreRunner::NowMs());
        return Ok(Dump({{"statistic", name}, {"value", value}}));
    }, reply);
}

void BackendApi::Leaderboard(const ApiRequest& r, const std::string& name, const std::string& playerId, const std::string* max,
                             const Reply& reply) {
    std::string hash = TicketHash(r, reply);
    if (hash.empty()) return;
    if (!KnownStatistic(name)) return reply(Error(ApiError::UnknownStatistic, "no such statistic"));
    int count = 10;
    if (max) {
        int n = 0;
        // At most three digits, so stoi cannot overflow or throw. "007" is taken as 7, while "0",
        // "101" and "+5" are refused.
        bool digits = !max->empty() && max->size() <= 3 && std::all_of(max->begin(), max->end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits) n = std::stoi(*max);
        if (!digits || n < 1 || n > 100) return reply(Error(ApiError::BadValue, "max must be 1 to 100"));
        count = n;
    }
    if (!IsPlayerId(playerId)) return reply(Error(ApiError::UnknownPlayer, "no such player"));
    Submit(false, [=](AccountStore& s) {
        Caller caller;
        if (auto refused = Authenticate(s, hash, caller)) return *refused;
        std::optional<std::int64_t> account =
            caller.mPlayerId == playerId ? std::optional<std::int64_t>(caller.mAccount) : s.FindAccount(playerId);
        if (!account) return Error(ApiError::UnknownPlayer, "no such player");
        json entries = json::array();
        // A known player without a value in this statistic gets an empty list, not an error. The
        // position is the number of players with a higher value, so it starts at 0 and ties share
        // it: values 50, 40, 40, 30 stand at 0, 1, 1, 3.
        for (const LeaderboardRow& e : s.LeaderboardAround(name, *account, count))
            entries.push_back({{"playerId", e.mPlayerId}, {"displayName", e.mDisplayName}, {"position", e.mPosition}, {"value", e.mValue}});
        return Ok(Dump({{"statistic", name}, {"entries", entries}}));
    }, reply);
}

} // namespace server::backend
