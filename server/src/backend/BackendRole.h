#pragma once
// What the relay holds of the backend role. The backend's code, with the database and crypto
// libraries it needs, is a module the server loads only when --backend asks for it, so a relay
// alone maps none of them.
#include "BackendConfig.h"

#include <functional>
#include <memory>
#include <string>

namespace server::backend {

class BackendRole {
public:
    virtual ~BackendRole() = default;
    // Opens (creating and migrating) the database and starts the threads; false with a message.
    virtual bool Start(std::string& error) = 0;
    // Answers what the database already took, then closes everything.
    virtual void Stop() = 0;
    // Takes over a connected socket whose request path it owns (OwnsPath); `release` runs once
    // the socket is closed.
    virtual void Adopt(int fd, bool v6, std::string address, std::string head, bool refused, std::function<void()> release) = 0;
    virtual std::string RenderMetrics() const = 0;
    // For the start-up line: "sqlite FILE" or "postgresql" (the URI may hold a password).
    virtual std::string Describe() const = 0;
};

using BackendFactory = BackendRole* (*)(const BackendConfig& config);

// The module's one entry point, beside the executable as kBackendModule.
inline constexpr const char* kBackendModule = "tollaro-server-backend.so";
inline constexpr const char* kBackendEntry = "tollaro_backend_create";

// A program that links the backend in (the tests) names it here instead of loading the module.
void UseLinkedBackend(BackendFactory factory);
// The backend for `config`: the linked one, else the module's; null with the reason.
std::unique_ptr<BackendRole> MakeBackend(const BackendConfig& config, std::string& error);

} // namespace server::backend
