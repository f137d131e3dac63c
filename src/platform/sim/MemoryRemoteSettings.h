#pragma once
// Remote settings for tests and the simulator: a fetch brings the values the test put "on the
// server" (or fails as told), after a delay of virtual time when a frame loop is given,
// otherwise at Flush().
#include "platform/FrameLoop.h"
#include "platform/RemoteSettings.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform::sim {

class MemoryRemoteSettings : public RemoteSettings {
public:
    explicit MemoryRemoteSettings(FrameLoop* loop = nullptr, double delaySeconds = 0.1);
    ~MemoryRemoteSettings() override;
    MemoryRemoteSettings(const MemoryRemoteSettings&) = delete;
    MemoryRemoteSettings& operator=(const MemoryRemoteSettings&) = delete;

    void SetServerValue(const std::string& key, const std::string& value) { mServer[key] = value; }
    void ClearServerValues() { mServer.clear(); }
    void SetDelay(double seconds) { mDelay = seconds; }
    // The next fetches fail with this error (empty: they succeed again).
    void FailFetches(std::string error) { mFailure = std::move(error); }

    void Fetch(std::function<void(bool ok, const std::string& error)> done) override;
    bool HasValues() const override { return mHasValues; }
    std::string GetString(const std::string& key, const std::string& fallback) const override;

    void Flush();
    int Fetches() const { return mFetches; }

private:
    void Complete(const std::function<void(bool, const std::string&)>& done);

    FrameLoop* mLoop;
    double mDelay;
    std::map<std::string, std::string> mServer, mValues;
    std::string mFailure;
    bool mHasValues = false;
    int mFetches = 0;
    std::vector<std::function<void(bool, const std::string&)>> mQueued;
};

} // namespace platform::sim
