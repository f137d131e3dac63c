#pragma once
// A Redis server of our own for one test run or load run: started on a free loopback port with a
// temporary folder, nothing saved to disk, stopped by the destructor (and sent SIGTERM if this
// process dies first).
#include <string>
#include <vector>

namespace tempredis {

class TempRedis {
public:
    TempRedis();
    ~TempRedis();
    TempRedis(const TempRedis&) = delete;
    TempRedis& operator=(const TempRedis&) = delete;

    bool Ok() const { return mPid > 0; }
    const std::string& Error() const { return mError; } // why it could not start
    int Port() const { return mPort; }
    std::string Address() const { return "redis://127.0.0.1:" + std::to_string(mPort); } // for --directory

    // One command, its answer as text lines (an array's elements, or the one value; an error as
    // "ERR ..."), for tests that look into the directory.
    std::vector<std::string> Command(const std::vector<std::string>& args);

private:
    bool Start();
    void Stop();

    std::string mDir;
    std::string mError;
    int mPid = 0;
    int mPort = 0;
};

// Where redis-server is, or empty when it is not installed.
std::string RedisServerBinary();
// A TCP port on 127.0.0.1 that was free a moment ago.
int FreePort();

} // namespace tempredis
