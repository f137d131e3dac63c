#pragma once
// What the backend answers: a status and a JSON body. Every refusal is an ApiError, with a fixed
// wire code and status, and is counted in /metrics under that code.
#include <string>
#include <string_view>

namespace server::backend {

enum class ApiError : int {
    BadRequest, BadJson, BodyTooLarge, RequestTimeout, NotFound, MethodNotAllowed, NotImplemented,
    MissingTicket, InvalidTicket, TicketExpired, NotYourAccount,
    UnknownPlayer, UnknownStatistic, NoAccount, BadTitle, UnknownTitle, BadCustomId,
    BadKey, KeyTooLong, TooManyKeys, BadValue, ValueTooLong, BadName, NameTooLong,
    RateLimited, TooManyConnections, Busy, StorageError,
    Count
};

const char* ErrorCode(ApiError e); // "invalid_ticket"
int ErrorStatus(ApiError e);       // 401

struct Answer {
    int mStatus = 200;
    std::string mBody;            // JSON
    int mRetryAfterSeconds = 0;   // sent as Retry-After when set
    bool mIsError = false;
    ApiError mError = ApiError::BadRequest; // when mIsError
    bool mCreatedAccount = false;           // a login that made a new account (for /metrics)
};

Answer Ok(std::string json);
Answer Error(ApiError e, std::string_view message, int retryAfterSeconds = 0);

} // namespace server::backend
