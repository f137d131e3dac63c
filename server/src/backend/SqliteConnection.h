#pragma once
// SqlConnection on an SQLite file in WAL mode with full synchronous commits: a transaction that
// returned from Commit() is on disk before anyone is told it is done.
#include "SqlConnection.h"

#include <memory>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace server::backend {

class SqliteConnection : public SqlConnection {
public:
    // Opens the file; the writer creates it when missing, a reader only reads. Throws SqlError.
    SqliteConnection(const std::string& path, bool writer);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    std::string_view Dialect() const override { return "sqlite"; }
    std::string_view AutoIdColumn() const override { return "INTEGER PRIMARY KEY"; }
    std::int64_t Run(std::string_view sql, std::initializer_list<SqlParam> params,
                     const std::function<void(const SqlRow&)>& onRow) override;
    using SqlConnection::Run;
    void Script(std::string_view sql) override;
    void Begin(bool write) override;
    void Commit() override;
    void Rollback() override;
    void LockForMigration() override {} // BEGIN IMMEDIATE already excludes other writers

private:
    sqlite3_stmt* Prepare(std::string_view sql);
    [[noreturn]] void Fail(const std::string& what);

    sqlite3* mDb = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> mStatements;
};

} // namespace server::backend
