#pragma once
// The backend's HTTP connections, on threads of their own. The relay's threads read a request's
// head, see a backend path and hand the socket over with the bytes read so far; from then on the
// connection lives here: keep-alive, time-outs, body limits, one request at a time.
#include "BackendApi.h"
#include "BackendConfig.h"
#include "BackendMetrics.h"

#include <boost/asio/io_context.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace server::backend {

class ApiServer {
public:
    ApiServer(const BackendConfig& config, BackendApi& api, BackendMetrics& metrics);
    ~ApiServer();
    ApiServer(const ApiServer&) = delete;
    ApiServer& operator=(const ApiServer&) = delete;

    void Start();
    void Stop(); // drops the open connections and joins the threads

    // Takes over a connected socket. `head` is what was read from it already; `refused` answers
    // the connection with too_many_connections and closes it; `release` runs once the socket is
    // closed (the relay's own connection counts).
    void Adopt(int fd, bool v6, std::string address, std::string head, bool refused, std::function<void()> release);

private:
    const BackendConfig& mConfig;
    BackendApi& mApi;
    BackendMetrics& mMetrics;
    boost::asio::io_context mIo;
    std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> mWork;
    std::vector<std::thread> mThreads;
    std::atomic<bool> mStopped{false};
};

} // namespace server::backend
