/*
 * Runs a throwaway redis-server as a child process and queries it through hiredis. The constructor
 * calls Start, which makes a temporary folder, forks, and polls with PING until the server
 * answers; a failed start goes straight to Stop, which clears up while mError keeps the reason. A
 * positive mPid means a child not yet reaped, and both Ok and Stop go by it. Command opens a
 * connection of its own for each call, so it needs only mPort.
 */
#include "TempRedis.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tempredis {

namespace fs = std::filesystem;

std::string RedisServerBinary() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/sbin"}) {
        fs::path p = fs::path(dir) / "redis-server";
        std::error_code ec;
        if (fs::exists(p, ec)) return p.string();
    }
    return {};
}

// Binding to port 0 lets the kernel pick an unused port, and getsockname reads back which one. The
// socket is closed again so that redis-server can bind the port itself; a failure on the way gives
// 0.
int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

TempRedis::TempRedis() {
    if (!Start()) Stop();
}

TempRedis::~TempRedis() { Stop(); }

bool TempRedis::Start() {
    const std::string binary = RedisServerBinary();
    if (binary.empty()) {
        mError = "redis-server is not installed (scripts/deps.sh installs it)";
        return false;
    }
    char pattern[] = "/tmp/tollaro-redis-XXXXXX";
    if (!mkdtemp(pattern)) {
        mError = "cannot make a temporary folder";
        return false;
    }
    mDir = pattern;
    // A port taken by someone else between FreePort and the bind: another one.
    for (int attempt = 0; attempt < 5; ++attempt) {
        mPort = FreePort();
        const std::string port = std::to_string(mPort), log = mDir + "/log";
        // With --daemonize no the server stays the forked child itself, so mPid is the process to
        // signal and reap.
        std::vector<std::string> argv = {binary, "--port", port, "--bind", "127.0.0.1", "--dir", mDir, "--save", "",
                                         "--appendonly", "no", "--daemonize", "no", "--logfile", log, "--protected-mode", "yes"};
        // These pointers lead into argv's strings, so argv must not change before execv; execv
        // needs the null at the end.
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            // Set in the child because fork does not pass the setting on, while execv keeps it.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            int null = ::open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, 0);
                dup2(null, 1);
                dup2(null, 2);
            }
            execv(args[0], args.data());
            // Reached only when execv fails; _exit skips the exit handlers and stream buffers
            // copied from the parent.
            _exit(127);
        }
        if (pid < 0) {
            mError = "cannot start redis-server";
            return false;
        }
        mPid = pid;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // A server that exits early is reaped here, and the zeroed mPid skips the kill below
            // and leads to the next attempt.
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = 0;
                break;
            }
            auto reply = Command({"PING"});
            if (!reply.empty() && reply[0] == "PONG") return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
            mPid = 0;
        }
    }
    mError = "redis-server did not start on a loopback port";
    return false;
}

void TempRedis::Stop() {
    // SIGTERM first, SIGKILL after ten seconds; either way the child is reaped. Zeroing mPid and
    // clearing mDir make a second Stop, such as the destructor's after a failed start, do nothing.
    if (mPid > 0) {
        kill(mPid, SIGTERM);
        int status = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (waitpid(mPid, &status, WNOHANG) != mPid) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(mPid, SIGKILL);
                waitpid(mPid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        mPid = 0;
    }
    if (!mDir.empty()) {
        std::error_code ec;
        fs::remove_all(mDir, ec);
        mDir.clear();
    }
}

std::vector<std::string> TempRedis::Command(const std::vector<std::string>& args) {
    std::vector<std::string> out;
    timeval timeout{2, 0};
    redisContext* c = redisConnectWithTimeout("127.0.0.1", mPort, timeout);
    if (!c || c->err) {
        if (c) redisFree(c);
        return out;
    }
    std::vector<const char*> argv;
    std::vector<std::size_t> lens;
    for (const auto& a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    auto* r = static_cast<redisReply*>(redisCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data()));
    if (r) {
        auto text = [](redisReply* e) -> std::string {
            if (e->type == REDIS_REPLY_INTEGER) return std::to_string(e->integer);
            if (e->type == REDIS_REPLY_ERROR) return "ERR " + std::string(e->str, e->len);
            if (e->str) return std::string(e->str, e->len);
            return {};
        };
        // A nil inside an array becomes an empty string, so the other elements keep their
        // positions; a lone nil gives an empty vector, as a failed connection does.
        if (r->type == REDIS_REPLY_ARRAY)
            for (std::size_t i = 0; i < r->elements; ++i) out.push_back(text(r->element[i]));
        else if (r->type != REDIS_REPLY_NIL)
            out.push_back(text(r));
        freeReplyObject(r);
    }
    redisFree(c);
    return out;
}

} // namespace tempredis
