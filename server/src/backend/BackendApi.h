#pragma once
// The backend's HTTP JSON API (server/BACKEND.md): routes a request, checks everything the client
// sent, applies the rate limits, and hands the work to the database threads. Refusals are
// answered at once; everything else is answered from a database thread after its transaction.
#include "Answer.h"
#include "BackendConfig.h"
#include "BackendMetrics.h"
#include "RateLimiter.h"
#include "StoreRunner.h"

#include <functional>
#include <string>
#include <string_view>

namespace server::backend {

struct ApiRequest {
    std::string mMethod;
    std::string mTarget;
    std::string mBody;
    std::string mAuthorization; // the Authorization header
    std::string mAddress;       // the client's address, for its rate limits
};

class BackendApi {
public:
    BackendApi(const BackendConfig& config, StoreRunner& store, BackendMetrics& metrics);

    // Whether a request path belongs to the backend.
    static bool Owns(std::string_view path);

    // `reply` is called exactly once, on this thread or a database thread; whoever sends the
    // answer counts a refusal in the metrics.
    void Handle(const ApiRequest& request, std::function<void(Answer)> reply);

private:
    using Reply = std::function<void(Answer)>;
    void Login(const ApiRequest& r, const Reply& reply);
    void WriteData(const ApiRequest& r, const std::string& playerId, const Reply& reply);
    void ReadData(const ApiRequest& r, const std::string& playerId, const std::string* keys, const Reply& reply);
    void Statistic(const ApiRequest& r, const std::string& playerId, const std::string& name, const Reply& reply);
    void Leaderboard(const ApiRequest& r, const std::string& name, const std::string& playerId, const std::string* max,
                     const Reply& reply);
    // The ticket's hash when the request carries a well-formed ticket within its rate; otherwise
    // the refusal has been sent and the result is empty.
    std::string TicketHash(const ApiRequest& r, const Reply& reply);
    bool KnownStatistic(std::string_view name) const;
    void Submit(bool write, StoreRunner::Work work, const Reply& reply);

    const BackendConfig& mConfig;
    StoreRunner& mStore;
    BackendMetrics& mMetrics;
    std::vector<std::string> mStatistics;
    RateLimiter mAddressLimit;
    RateLimiter mLoginLimit;
    RateLimiter mPlayerLimit;
};

} // namespace server::backend
