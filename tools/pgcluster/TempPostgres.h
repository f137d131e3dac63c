#pragma once
// A PostgreSQL server of our own for one test run or load run: a new cluster in a temporary
// folder, listening only on a unix socket there, stopped and removed by the destructor (and sent
// SIGINT if this process dies first). PostgreSQL refuses to run as root, so under root the
// cluster runs as an unprivileged user ("postgres", or one made for it).
#include <string>

namespace pgcluster {

struct Options {
    bool mDurable = false; // fsync on; off makes throw-away test clusters start and write faster
    int mTimeoutSeconds = 60;
};

class TempPostgres {
public:
    explicit TempPostgres(Options options = {});
    ~TempPostgres();
    TempPostgres(const TempPostgres&) = delete;
    TempPostgres& operator=(const TempPostgres&) = delete;

    bool Ok() const { return mPid > 0; }
    const std::string& Error() const { return mError; } // why it could not start
    // A connection URI for --db: postgresql:///postgres?host=FOLDER&user=...
    const std::string& Uri() const { return mUri; }
    int Pid() const { return mPid; }

private:
    bool Start(const Options& options);
    void Stop();

    std::string mDir;
    std::string mUri;
    std::string mError;
    int mPid = 0;
};

} // namespace pgcluster
