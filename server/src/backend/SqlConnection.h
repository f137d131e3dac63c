#pragma once
// One connection to the backend's database, used by one thread at a time. Every query of the
// backend is written once, with `?` for its parameters, and runs unchanged on SQLite and
// PostgreSQL; statements are prepared once per connection and only ever bound, never spliced.
// Failures throw SqlError; the runner that owns the connection turns them into answers.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace server::backend {

using SqlParam = std::variant<std::nullptr_t, std::int64_t, std::string_view>;

class SqlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SqlRow {
public:
    virtual ~SqlRow() = default;
    virtual bool IsNull(int column) const = 0;
    virtual std::int64_t Int(int column) const = 0;
    virtual std::string Text(int column) const = 0;
};

class SqlConnection {
public:
    virtual ~SqlConnection() = default;

    virtual std::string_view Dialect() const = 0; // "sqlite" or "postgresql"
    // DDL text for an auto-numbered 64-bit primary key, the one place the two schemas differ.
    virtual std::string_view AutoIdColumn() const = 0;

    // One statement; each result row goes to onRow. Returns the rows it changed.
    virtual std::int64_t Run(std::string_view sql, std::initializer_list<SqlParam> params,
                             const std::function<void(const SqlRow&)>& onRow) = 0;
    std::int64_t Run(std::string_view sql, std::initializer_list<SqlParam> params) { return Run(sql, params, {}); }
    // Several statements without parameters (schema changes).
    virtual void Script(std::string_view sql) = 0;

    // A write transaction holds the database's write lock from its start.
    virtual void Begin(bool write) = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0; // never throws
    // Serialises schema migrations between servers starting at once (inside a write transaction).
    virtual void LockForMigration() = 0;
};

} // namespace server::backend
