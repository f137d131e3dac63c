#pragma once
// The two stores every backend test runs on: a fresh SQLite file, or a fresh database on the
// PostgreSQL server this test run started (once, on first use). Where PostgreSQL cannot start,
// its cases skip with the reason.
#include <string>

namespace testdb {

enum class Kind { Sqlite, Postgres };
const char* Name(Kind kind); // for test names

struct Fresh {
    bool mOk = false;
    std::string mSkipReason;
    std::string mDb;   // for --db: "sqlite:FILE" or a postgresql:// URI
    std::string mPath; // the SQLite file or the PostgreSQL URI, for opening a connection directly
};

// A new, empty database of that kind.
Fresh Make(Kind kind);

} // namespace testdb
