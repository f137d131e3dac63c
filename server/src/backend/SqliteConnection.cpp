/*
 * Runs the backend's SQL on one SQLite handle and turns failures into SqlError. Run() takes a
 * statement from a cache keyed by its text, binds the parameters, steps through the rows and
 * resets it for the next use. Begin() and Commit() go through Run() as well, while Script()
 * handles text with several statements. The handle is opened without SQLite's own locking, so two
 * threads must not use it at once.
 */
#include "SqliteConnection.h"

#include <sqlite3.h>

namespace server::backend {

namespace {

// A view of the statement's current row, valid only inside the onRow call, because the next step
// replaces it. Int() gives 0 and Text() an empty string for NULL, so only IsNull() tells them
// apart.
class Row : public SqlRow {
public:
    explicit Row(sqlite3_stmt* s) : mS(s) {}
    bool IsNull(int c) const override { return sqlite3_column_type(mS, c) == SQLITE_NULL; }
    std::int64_t Int(int c) const override { return sqlite3_column_int64(mS, c); }
    std::string Text(int c) const override {
        // The text is fetched before its size, since fetching may convert the value and change the
        // byte count.
        const unsigned char* t = sqlite3_column_text(mS, c);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(mS, c))) : std::string();
    }

private:
    sqlite3_stmt* mS;
};

} // namespace

SqliteConnection::SqliteConnection(const std::string& path, bool writer) {
    // Only the writer may create the file, so it has to be opened before the readers on a new
    // database.
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_READWRITE | (writer ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &mDb, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and must be
        // closed. The message is copied first.
        std::string why = mDb ? sqlite3_errmsg(mDb) : "out of memory";
        sqlite3_close(mDb);
        mDb = nullptr;
        throw SqlError("cannot open " + path + ": " + why);
    }
    sqlite3_extended_result_codes(mDb, 1);
    // Writers queue behind each other for a while instead of failing at once.
    sqlite3_busy_timeout(mDb, 10000);
    // With a million accounts the indexes are a few hundred MiB: a larger page cache for the
    // writer, and the WAL copied back in larger, rarer checkpoints.
    if (writer) Script("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA wal_autocheckpoint=8192; PRAGMA cache_size=-32768;");
    else Script("PRAGMA query_only=1; PRAGMA cache_size=-8192;");
    // SQLite keeps foreign key checks per connection, so every connection turns them on.
    Script("PRAGMA foreign_keys=ON; PRAGMA temp_store=MEMORY;");
}

SqliteConnection::~SqliteConnection() {
    // Statements go first: sqlite3_close refuses a handle that still has some.
    for (auto& [sql, stmt] : mStatements) sqlite3_finalize(stmt);
    sqlite3_close(mDb);
}

void SqliteConnection::Fail(const std::string& what) { throw SqlError(what + ": " + sqlite3_errmsg(mDb)); }

// The cache owns the statement until the destructor. Only the first statement in sql is compiled,
// and each distinct text adds an entry, so values belong in parameters.
sqlite3_stmt* SqliteConnection::Prepare(std::string_view sql) {
    auto it = mStatements.find(std::string(sql));
    if (it != mStatements.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(mDb, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        Fail("prepare");
    mStatements.emplace(std::string(sql), stmt);
    return stmt;
}

std::int64_t SqliteConnection::Run(std::string_view sql, std::initializer_list<SqlParam> params,
                                   const std::function<void(const SqlRow&)>& onRow) {
    sqlite3_stmt* s = Prepare(sql);
    // SQLite counts parameters from 1 but columns from 0.
    int index = 1;
    for (const SqlParam& p : params) {
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::nullptr_t>(p)) rc = sqlite3_bind_null(s, index);
        else if (auto* i = std::get_if<std::int64_t>(&p)) rc = sqlite3_bind_int64(s, index, *i);
        else {
            auto text = std::get<std::string_view>(p);
            // SQLITE_STATIC makes SQLite keep the pointer without a copy, so the caller's text
            // must live until Run() returns.
            rc = sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
        if (rc != SQLITE_OK) {
            sqlite3_reset(s);
            Fail("bind");
        }
        ++index;
    }
    Row row(s);
    for (;;) {
        int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            if (onRow) onRow(row);
            continue;
        }
        if (rc == SQLITE_DONE) break;
        // Copied before the reset, as later calls on the handle can replace the message.
        std::string why = sqlite3_errmsg(mDb);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        throw SqlError("step: " + why);
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    // Counts the rows of the latest INSERT, UPDATE or DELETE, so it means something only when sql
    // was one of these.
    return sqlite3_changes64(mDb);
}

void SqliteConnection::Script(std::string_view sql) {
    // sqlite3_exec needs a terminating zero, which a string_view does not promise.
    std::string text(sql);
    char* error = nullptr;
    if (sqlite3_exec(mDb, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string why = error ? error : "unknown error";
        sqlite3_free(error);
        throw SqlError(why);
    }
}

// IMMEDIATE takes the write lock now, waiting up to the busy timeout, instead of at the first
// write, where a transaction that has already read could fail.
void SqliteConnection::Begin(bool write) { Run(write ? "BEGIN IMMEDIATE" : "BEGIN", {}); }
void SqliteConnection::Commit() { Run("COMMIT", {}); }
void SqliteConnection::Rollback() {
    // Autocommit is on when no transaction is open, also after an error that made SQLite roll back
    // by itself. The result is ignored so that nothing is thrown.
    if (!sqlite3_get_autocommit(mDb)) sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace server::backend
