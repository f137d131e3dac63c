#pragma once
// Settings of the backend role (accounts, user data, statistics, leaderboards). They are part of
// the server's Config and read the same way: a flag, a TOLLARO_* variable, or the default here.
#include <string>
#include <string_view>
#include <vector>

namespace server::backend {

enum class Role {
    Off,       // rooms only
    WithRooms, // the backend API beside the rooms, on the same port
    Alone,     // the backend API only: WebSocket upgrades are refused
};

struct BackendConfig {
    Role mRole = Role::Off;
    std::string mDb;                   // "sqlite:PATH" or "postgresql://..."; empty: SQLite in mDataDir
    std::string mDataDir = "tollaro-data";
    int mThreads = 2;                  // HTTP threads of the backend (the relay's threads never wait on it)
    int mDbReaders = 8;                // read connections; writes go through one batching writer
    int mMaxQueue = 10000;             // database jobs waiting; past this, requests get 503
    std::string mTitleId;              // when set, logins for another title are refused
    std::string mStatistics = "highscore"; // comma-separated statistics players may submit
    int mTicketSeconds = 86400;        // session ticket lifetime

    // Limits on what a client sends
    int mMaxBodyBytes = 4096;
    int mMaxKeys = 16;                 // user data keys per player (and so per request)
    int mMaxKeyLength = 32;            // characters
    int mMaxValueLength = 1024;        // characters
    int mMaxNameLength = 32;           // the display name ("Name"), characters, after trimming
    int mMaxCustomIdLength = 128;

    // Request rates (token buckets)
    double mLoginRate = 5;             // logins per second per address
    int mLoginBurst = 20;
    double mAddressRate = 100;         // all backend requests per second per address
    int mAddressBurst = 400;
    double mPlayerRate = 10;           // requests per second per session ticket
    int mPlayerBurst = 40;

    int mMaxConnections = 10000;       // open backend connections in all
    int mIdleTimeoutMs = 15000;        // keep-alive connection with no request
    int mRequestTimeoutMs = 10000;     // time to send one whole request
};

// Whether a request path is the backend's (the relay hands such requests over).
bool OwnsPath(std::string_view path);

// The statistics of mStatistics, in order; empty entries dropped.
std::vector<std::string> StatisticNames(const BackendConfig& config);

// What --db names, with the default filled in.
struct DbTarget {
    enum class Kind { Sqlite, Postgres };
    Kind mKind = Kind::Sqlite;
    std::string mLocation; // the SQLite file, or the PostgreSQL connection URI
};
bool ParseDbTarget(const BackendConfig& config, DbTarget& out, std::string& error);

} // namespace server::backend
