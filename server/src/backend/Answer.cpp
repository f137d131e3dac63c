/*
 * Turns results into the Answer a connection sends: Ok wraps a finished JSON body with the default
 * status 200, while Error looks up the code and status of an ApiError in one table and builds the
 * JSON body from them.
 */
#include "Answer.h"

#include <nlohmann/json.hpp>

namespace server::backend {

namespace {

struct ErrorInfo {
    const char* mCode;
    int mStatus;
};

const ErrorInfo& Info(ApiError e) {
    // Rows are found by the enum's number, so they must stand in ApiError's order: TicketExpired
    // is 9 and reads the tenth row, "ticket_expired" with 401.
    static const ErrorInfo table[] = {
        {"bad_request", 400},          {"bad_json", 400},         {"body_too_large", 413},   {"request_timeout", 408},
        {"not_found", 404},            {"method_not_allowed", 405}, {"not_implemented", 501},
        {"missing_ticket", 401},       {"invalid_ticket", 401},   {"ticket_expired", 401},   {"not_your_account", 403},
        {"unknown_player", 404},       {"unknown_statistic", 404}, {"no_account", 404},      {"bad_title_id", 400},
        {"unknown_title", 403},        {"bad_custom_id", 400},
        {"bad_key", 400},              {"key_too_long", 400},     {"too_many_keys", 400},    {"bad_value", 400},
        {"value_too_long", 400},       {"bad_name", 400},         {"name_too_long", 400},
        {"rate_limited", 429},         {"too_many_connections", 503}, {"busy", 503},          {"storage_unavailable", 503},
    };
    // Catches a row added or left out, but not two rows swapped.
    static_assert(sizeof(table) / sizeof(table[0]) == static_cast<int>(ApiError::Count));
    return table[static_cast<int>(e)];
}

} // namespace

const char* ErrorCode(ApiError e) { return Info(e).mCode; }
int ErrorStatus(ApiError e) { return Info(e).mStatus; }

Answer Ok(std::string json) {
    Answer a;
    a.mBody = std::move(json);
    return a;
}

Answer Error(ApiError e, std::string_view message, int retryAfterSeconds) {
    Answer a;
    a.mStatus = ErrorStatus(e);
    a.mIsError = true;
    a.mError = e;
    a.mRetryAfterSeconds = retryAfterSeconds;
    nlohmann::json body = {{"error", {{"code", ErrorCode(e)}, {"message", std::string(message)}}}};
    // With the replace handler, bytes that are not valid UTF-8 become U+FFFD; the default handler
    // would throw.
    a.mBody = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return a;
}

} // namespace server::backend
