/*
 * Turns the backend's plain-text settings into a list of statistic names and a database target,
 * and tells its request paths by prefix; the functions keep no state between calls.
 */
#include "BackendConfig.h"

#include <sstream>

namespace server::backend {

bool OwnsPath(std::string_view path) {
    // rfind from position 0 tests only the start; login must match whole, so "/v1/login/" is
    // refused.
    return path == "/v1/login" || path.rfind("/v1/players/", 0) == 0 || path.rfind("/v1/leaderboards/", 0) == 0;
}

std::vector<std::string> StatisticNames(const BackendConfig& config) {
    std::vector<std::string> names;
    std::stringstream in(config.mStatistics);
    std::string name;
    // Spaces are kept: "a,, b" gives "a" and " b".
    while (std::getline(in, name, ','))
        if (!name.empty()) names.push_back(name);
    return names;
}

bool ParseDbTarget(const BackendConfig& config, DbTarget& out, std::string& error) {
    const std::string& db = config.mDb;
    if (db.empty()) {
        out.mKind = DbTarget::Kind::Sqlite;
        out.mLocation = config.mDataDir + "/backend.sqlite";
        return true;
    }
    if (db.rfind("sqlite:", 0) == 0) {
        out.mKind = DbTarget::Kind::Sqlite;
        // Skips the 7 characters of "sqlite:", so "sqlite:x.db" gives "x.db".
        out.mLocation = db.substr(7);
        if (out.mLocation.empty()) {
            error = "--db sqlite: needs a file path";
            return false;
        }
        return true;
    }
    if (db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0) {
        out.mKind = DbTarget::Kind::Postgres;
        // Kept whole, scheme included, since it is a connection URI.
        out.mLocation = db;
        return true;
    }
    error = "--db must be sqlite:PATH or a postgresql:// URI";
    return false;
}

} // namespace server::backend
