/*
 * Hands out empty databases that no other test in the process shares. A running number names each
 * one, and the temporary folder and the PostgreSQL server behind them are built on first use and
 * live until the process exits. Failures come back as a skip reason instead of an exception, so a
 * test can pass over a missing store.
 */
#include "Databases.h"

#include "TempPostgres.h"
#include "backend/PostgresConnection.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>

#include <unistd.h>

namespace testdb {

namespace {

struct Scratch {
    std::string mDir;
    Scratch() {
        // mkdtemp overwrites the X's in place, so the pattern must be a writable array. On failure
        // mDir stays empty, which Make reports as a skip.
        char pattern[] = "/tmp/tollaro-backend-test-XXXXXX";
        if (mkdtemp(pattern)) mDir = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        if (!mDir.empty()) std::filesystem::remove_all(mDir, ec);
    }
};

Scratch& Folder() {
    static Scratch scratch;
    return scratch;
}

pgcluster::TempPostgres& Cluster() {
    static pgcluster::TempPostgres cluster;
    return cluster;
}

std::atomic<int> gCounter{0};

} // namespace

const char* Name(Kind kind) { return kind == Kind::Sqlite ? "SQLite" : "PostgreSQL"; }

Fresh Make(Kind kind) {
    Fresh f;
    int n = ++gCounter;
    if (kind == Kind::Sqlite) {
        // Only the name is settled here; the file appears when a connection first creates it.
        f.mPath = Folder().mDir + "/db" + std::to_string(n) + ".sqlite";
        f.mDb = "sqlite:" + f.mPath;
        f.mOk = !Folder().mDir.empty();
        if (!f.mOk) f.mSkipReason = "no temporary folder";
        return f;
    }
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    pgcluster::TempPostgres& cluster = Cluster();
    if (!cluster.Ok()) {
        f.mSkipReason = "PostgreSQL could not be started here: " + cluster.Error();
        return f;
    }
    std::string name = "t" + std::to_string(n);
    try {
        server::backend::PostgresConnection admin(cluster.Uri());
        admin.Script("CREATE DATABASE " + name);
    } catch (const std::exception& e) {
        f.mSkipReason = std::string("cannot create a test database: ") + e.what();
        return f;
    }
    std::string uri = cluster.Uri();
    // The search text is 10 characters long, so with n = 3 "/postgres?" becomes "/t3?" and the
    // parameters after it stay. The cluster's URI has to contain that text.
    uri.replace(uri.find("/postgres?"), 10, "/" + name + "?");
    f.mPath = uri;
    f.mDb = uri;
    f.mOk = true;
    return f;
}

} // namespace testdb
