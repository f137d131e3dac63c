#include "PostgresConnection.h"

#include <pqxx/pqxx>

#include <vector>

namespace server::backend {

namespace {

class Row : public SqlRow {
public:
    explicit Row(const pqxx::row& r) : mR(r) {}
    bool IsNull(int c) const override { return mR[c].is_null(); }
    std::int64_t Int(int c) const override { return mR[c].is_null() ? 0 : mR[c].as<long long>(); }
    std::string Text(int c) const override { return mR[c].is_null() ? std::string() : std::string(mR[c].c_str(), mR[c].size()); }

private:
    const pqxx::row& mR;
};

// libpqxx reports failures in several exception families; all of them become SqlError here.
template <typename F>
auto Guard(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const SqlError&) {
        throw;
    } catch (const std::exception& e) {
        throw SqlError(e.what());
    }
}

} // namespace

struct PostgresConnection::Impl {
    std::unique_ptr<pqxx::connection> mConn;
    std::unique_ptr<pqxx::transaction_base> mTx;
};

PostgresConnection::PostgresConnection(const std::string& uri) {
    mImpl = std::make_unique<Impl>();
    try {
        mImpl->mConn = std::make_unique<pqxx::connection>(uri);
        // Every query here is a short index range; the plan of a LIMIT ? query may otherwise hand
        // it to parallel workers, which cost far more than they save. (Plans stay the server's
        // choice per run: one made once would keep, say, a scan of a sessions table that was
        // empty when it was planned.)
        pqxx::nontransaction tx(*mImpl->mConn);
        tx.exec("SET max_parallel_workers_per_gather = 0");
    } catch (const std::exception& e) {
        throw SqlError(std::string("cannot connect to PostgreSQL: ") + e.what());
    }
}

PostgresConnection::~PostgresConnection() {
    Rollback();
    mImpl->mConn.reset();
}

std::string PostgresConnection::Numbered(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int n = 0;
    char quote = 0;
    for (char ch : sql) {
        if (quote) {
            if (ch == quote) quote = 0;
            out += ch;
        } else if (ch == '\'' || ch == '"') {
            quote = ch;
            out += ch;
        } else if (ch == '?') {
            out += '$';
            out += std::to_string(++n);
        } else {
            out += ch;
        }
    }
    return out;
}

const std::string& PostgresConnection::Prepared(std::string_view sql) {
    auto it = mNames.find(std::string(sql));
    if (it != mNames.end()) return it->second;
    std::string name = "q" + std::to_string(mNames.size());
    Guard([&] { mImpl->mConn->prepare(name, Numbered(sql)); });
    return mNames.emplace(std::string(sql), name).first->second;
}

std::int64_t PostgresConnection::Run(std::string_view sql, std::initializer_list<SqlParam> params,
                                     const std::function<void(const SqlRow&)>& onRow) {
    if (!mImpl->mTx) throw SqlError("query outside a transaction");
    const std::string& name = Prepared(sql);
    std::vector<std::string> storage;
    storage.reserve(params.size());
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const SqlParam& p : params) {
        if (std::holds_alternative<std::nullptr_t>(p)) {
            values.push_back(nullptr);
            continue;
        }
        if (auto* i = std::get_if<std::int64_t>(&p)) storage.push_back(std::to_string(*i));
        else storage.emplace_back(std::get<std::string_view>(p));
        values.push_back(storage.back().c_str());
    }
    return Guard([&] {
        pqxx::result r = mImpl->mTx->exec_prepared(name, pqxx::prepare::make_dynamic_params(values));
        if (onRow)
            for (const auto& row : r) {
                Row view(row);
                onRow(view);
            }
        return static_cast<std::int64_t>(r.affected_rows());
    });
}

void PostgresConnection::Script(std::string_view sql) {
    Guard([&] {
        if (mImpl->mTx) {
            mImpl->mTx->exec(std::string(sql));
        } else {
            pqxx::nontransaction tx(*mImpl->mConn);
            tx.exec(std::string(sql));
        }
    });
}

void PostgresConnection::Begin(bool write) {
    if (mImpl->mTx) throw SqlError("transaction already open");
    Guard([&] {
        if (write) mImpl->mTx = std::make_unique<pqxx::work>(*mImpl->mConn);
        // One snapshot for all the statements of a read (a leaderboard's rows and its ranks).
        else mImpl->mTx = std::make_unique<pqxx::transaction<pqxx::repeatable_read, pqxx::read_only>>(*mImpl->mConn);
    });
}

void PostgresConnection::Commit() {
    if (!mImpl->mTx) throw SqlError("no transaction to commit");
    std::unique_ptr<pqxx::transaction_base> tx = std::move(mImpl->mTx);
    Guard([&] { tx->commit(); });
}

void PostgresConnection::Rollback() {
    if (!mImpl->mTx) return;
    std::unique_ptr<pqxx::transaction_base> tx = std::move(mImpl->mTx);
    try {
        tx->abort();
    } catch (...) {
        // The connection may be gone; nothing is left to undo then.
    }
}

void PostgresConnection::LockForMigration() {
    // Any fixed key; every tollaro-server migrating this database takes the same one.
    Run("SELECT pg_advisory_xact_lock(7301900417)", {});
}

} // namespace server::backend
