#pragma once
// Backend over tollaro-server's backend API (server/BACKEND.md) through an HttpTransport. The
// session ticket of the last login rides along with every later request and goes nowhere else.
#include "platform/Backend.h"
#include "platform/FrameLoop.h"
#include "platform/Json.h"
#include "platform/net/HttpTransport.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::net {

class BackendHttp : public Backend, private Behaviour {
public:
    // baseUrl: "http://127.0.0.1:8765". The loop carries answers that need no request (a call
    // before the login) to the next frame.
    BackendHttp(FrameLoop& loop, HttpTransport& transport, std::string baseUrl, double timeoutSeconds = 10);
    ~BackendHttp() override;

    void SetTitleId(const std::string& titleId) override { mTitleId = titleId; }
    void LoginWithCustomId(const std::string& customId, bool createAccount,
                           std::function<void(const BackendLogin&)> onSuccess, OnError onError) override;
    void UpdateUserData(const std::map<std::string, std::string>& data, UserDataPermission permission,
                        std::function<void()> onSuccess, OnError onError) override;
    void UpdatePlayerStatistic(const std::string& statistic, int value, std::function<void()> onSuccess,
                               OnError onError) override;
    void GetLeaderboardAroundPlayer(const std::string& statistic, int maxResults,
                                    std::function<void(const std::vector<LeaderboardEntry>&)> onSuccess,
                                    OnError onError) override;
    void GetUserData(const std::string& playerId, const std::vector<std::string>& keys,
                     std::function<void(const std::map<std::string, UserDataRecord>&)> onSuccess, OnError onError) override;
    bool IsLoggedIn() const override { return !mTicket.empty(); }
    std::string PlayerId() const override { return mPlayerId; }

    // A path segment or query value with everything but unreserved characters as %XX.
    static std::string Escape(const std::string& text);

private:
    using OnAnswer = std::function<void(const json::Value&)>;
    // Sends the request and hands a 2xx JSON answer to onAnswer; anything else to onError.
    void Call(const std::string& method, const std::string& path, std::optional<json::Value> body, bool withTicket,
              OnAnswer onAnswer, OnError onError);
    bool NeedsLogin(const OnError& onError);

    HttpTransport& mTransport;
    std::string mBaseUrl;
    double mTimeoutSeconds;
    std::string mTitleId;
    std::string mPlayerId;
    std::string mTicket;
    // Answers that arrive after this client is gone find the flag cleared and do nothing.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace platform::net
