/*
 * Holds the table definitions and brings a database up to them. Everything goes through
 * SqlConnection, so the same code serves SQLite and PostgreSQL; only the catalogue probe and the
 * {id} column text differ. StoreRunner::Start() runs Migrate() on the writer connection before it
 * opens any reader, so readers find the tables in place.
 */
#include "Schema.h"

namespace server::backend {

// Steps must stay in ascending order, since Migrate() takes the last one's number as the latest. A
// step that a database has recorded is not run there again, so a later change to the tables needs
// a new step.
const std::vector<SchemaStep>& SchemaSteps() {
    // Leaderboard ranks come from statistic_histogram: for each statistic it counts players per
    // value (level 0) and per value range of 2^10 and 2^20 (levels 1, 2), so the number of players
    // above a value is three short index range sums whatever the number of players.
    static const std::vector<SchemaStep> steps = {
        {1, R"(
CREATE TABLE accounts (
    id {id},
    player_id TEXT NOT NULL UNIQUE,
    custom_id_hash TEXT NOT NULL UNIQUE,
    created_at BIGINT NOT NULL
);
CREATE TABLE sessions (
    ticket_hash TEXT PRIMARY KEY,
    account BIGINT NOT NULL REFERENCES accounts(id),
    expires_at BIGINT NOT NULL
);
CREATE INDEX sessions_by_expiry ON sessions (expires_at);
CREATE TABLE user_data (
    account BIGINT NOT NULL REFERENCES accounts(id),
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    is_public INTEGER NOT NULL,
    updated_at BIGINT NOT NULL,
    PRIMARY KEY (account, key)
);
CREATE TABLE statistics (
    account BIGINT NOT NULL REFERENCES accounts(id),
    statistic TEXT NOT NULL,
    value BIGINT NOT NULL,
    updated_at BIGINT NOT NULL,
    PRIMARY KEY (account, statistic)
);
CREATE INDEX statistics_by_rank ON statistics (statistic, value DESC, account);
CREATE TABLE statistic_histogram (
    statistic TEXT NOT NULL,
    level INTEGER NOT NULL,
    bucket BIGINT NOT NULL,
    players BIGINT NOT NULL,
    PRIMARY KEY (statistic, level, bucket)
);
)"},
    };
    return steps;
}

int SchemaVersion(SqlConnection& db) {
    int version = 0;
    db.Begin(false);
    try {
        bool exists = false;
        // The catalogue is asked first because selecting from a missing table would be an error.
        // current_schema() keeps a table of the same name in another PostgreSQL schema from
        // counting.
        const char* probe = db.Dialect() == "sqlite"
                                ? "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'"
                                : "SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() AND table_name = 'schema_version'";
        db.Run(probe, {}, [&](const SqlRow&) { exists = true; });
        if (exists) db.Run("SELECT version FROM schema_version", {}, [&](const SqlRow& r) { version = static_cast<int>(r.Int(0)); });
        db.Commit();
    } catch (...) {
        // Rollback() does not throw, so the first exception is the one that reaches the caller.
        db.Rollback();
        throw;
    }
    return version;
}

bool Migrate(SqlConnection& db, const std::vector<SchemaStep>& steps, std::string& error) {
    try {
        db.Begin(true);
        // The lock comes before the version is read: a second server starting at the same time
        // waits here, then sees the version the first one left and skips the steps already done.
        db.LockForMigration();
        db.Script("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        // Stays -1 when the table has no row yet. The row inserted then is what the UPDATE below
        // needs to have something to change.
        int version = -1;
        db.Run("SELECT version FROM schema_version", {}, [&](const SqlRow& r) { version = static_cast<int>(r.Int(0)); });
        if (version < 0) {
            db.Run("INSERT INTO schema_version (version) VALUES (0)", {});
            version = 0;
        }
        int latest = steps.empty() ? 0 : steps.back().mVersion;
        if (version > latest) {
            db.Rollback();
            error = "the database has schema version " + std::to_string(version) + ", newer than this server's " +
                    std::to_string(latest);
            return false;
        }
        for (const SchemaStep& step : steps) {
            // A database at version 1 given steps 1, 2 and 3 runs only 2 and 3.
            if (step.mVersion <= version) continue;
            std::string sql = step.mSql;
            // Replaces each {id}, so "id {id}" becomes "id INTEGER PRIMARY KEY" on SQLite. The
            // inserted text must not contain {id} itself, or the loop would not end.
            for (std::size_t at; (at = sql.find("{id}")) != std::string::npos;) sql.replace(at, 4, db.AutoIdColumn());
            db.Script(sql);
            // The number moves in the same transaction as the tables, so a step that fails leaves
            // both as they were.
            db.Run("UPDATE schema_version SET version = ?", {static_cast<std::int64_t>(step.mVersion)});
        }
        db.Commit();
        return true;
    } catch (const std::exception& e) {
        // Does nothing if Begin() itself failed and no transaction is open.
        db.Rollback();
        error = std::string("schema migration failed: ") + e.what();
        return false;
    }
}

} // namespace server::backend
