#pragma once
// The backend role of tollaro-server: its database threads, its API and its HTTP connections.
// The relay hands it every request whose path it owns (BackendApi::Owns).
#include "BackendConfig.h"
#include "BackendMetrics.h"
#include "BackendRole.h"

#include <functional>
#include <memory>
#include <string>

namespace server::backend {

class ApiServer;
class BackendApi;
class StoreRunner;

class BackendService : public BackendRole {
public:
    explicit BackendService(BackendConfig config);
    ~BackendService() override;
    BackendService(const BackendService&) = delete;
    BackendService& operator=(const BackendService&) = delete;

    // Opens (creating and migrating) the database and starts the threads; false with a message.
    bool Start(std::string& error) override;
    // Answers what the database already took, then closes everything.
    void Stop() override;

    static bool Owns(std::string_view path);
    void Adopt(int fd, bool v6, std::string address, std::string head, bool refused, std::function<void()> release) override;

    std::string RenderMetrics() const override { return mMetrics.Render(); }
    // For the start-up line: "sqlite FILE" or "postgresql" (the URI may hold a password).
    std::string Describe() const override;

private:
    BackendConfig mConfig;
    BackendMetrics mMetrics;
    std::unique_ptr<StoreRunner> mStore;
    std::unique_ptr<BackendApi> mApi;
    std::unique_ptr<ApiServer> mHttp;
    std::string mDescription;
};

} // namespace server::backend
