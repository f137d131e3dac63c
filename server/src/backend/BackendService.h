#pragma once
// The backend role of tollaro-server: its database threads, its API and its HTTP connections.
// The relay hands it every request whose path it owns (BackendApi::Owns).
#include "BackendConfig.h"
#include "BackendMetrics.h"

#include <functional>
#include <memory>
#include <string>

namespace server::backend {

class ApiServer;
class BackendApi;
class StoreRunner;

class BackendService {
public:
    explicit BackendService(BackendConfig config);
    ~BackendService();
    BackendService(const BackendService&) = delete;
    BackendService& operator=(const BackendService&) = delete;

    // Opens (creating and migrating) the database and starts the threads; false with a message.
    bool Start(std::string& error);
    // Answers what the database already took, then closes everything.
    void Stop();

    static bool Owns(std::string_view path);
    void Adopt(int fd, bool v6, std::string address, std::string head, bool refused, std::function<void()> release);

    std::string RenderMetrics() const { return mMetrics.Render(); }
    // For the start-up line: "sqlite FILE" or "postgresql" (the URI may hold a password).
    std::string Describe() const;

private:
    BackendConfig mConfig;
    BackendMetrics mMetrics;
    std::unique_ptr<StoreRunner> mStore;
    std::unique_ptr<BackendApi> mApi;
    std::unique_ptr<ApiServer> mHttp;
    std::string mDescription;
};

} // namespace server::backend
