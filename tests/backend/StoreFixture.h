/*
 * Gives each test a database of its own with the full schema, once per kind of store. SetUp makes
 * the database, opens mDb and runs the migration; tests then work through InTx, or call Open for
 * further connections to the same data.
 */
#pragma once
// A store test on each database: a fresh, migrated database and one connection to it.
#include "Databases.h"
#include "backend/AccountStore.h"
#include "backend/PostgresConnection.h"
#include "backend/Schema.h"
#include "backend/SqliteConnection.h"

#include <gtest/gtest.h>

#include <memory>

class StoreTest : public ::testing::TestWithParam<testdb::Kind> {
protected:
    void SetUp() override {
        mFresh = testdb::Make(GetParam());
        if (!mFresh.mOk) GTEST_SKIP() << mFresh.mSkipReason;
        mDb = Open(true);
        std::string error;
        ASSERT_TRUE(server::backend::Migrate(*mDb, server::backend::SchemaSteps(), error)) << error;
    }
    // Only SQLite distinguishes a writer from a reader; for PostgreSQL the flag has no effect.
    std::unique_ptr<server::backend::SqlConnection> Open(bool writer) {
        if (GetParam() == testdb::Kind::Sqlite) return std::make_unique<server::backend::SqliteConnection>(mFresh.mPath, writer);
        return std::make_unique<server::backend::PostgresConnection>(mFresh.mPath);
    }
    // Runs f in one write transaction and commits it.
    template <typename F>
    auto InTx(F&& f) {
        server::backend::AccountStore store(*mDb);
        mDb->Begin(true);
        if constexpr (std::is_void_v<decltype(f(store))>) {
            f(store);
            mDb->Commit();
        } else {
            // The result is held by value across the commit, so it outlives the store, which ends
            // with this call. If f throws, Commit is not reached.
            auto r = f(store);
            mDb->Commit();
            return r;
        }
    }

    testdb::Fresh mFresh;
    std::unique_ptr<server::backend::SqlConnection> mDb;
};

inline std::string KindName(const ::testing::TestParamInfo<testdb::Kind>& info) { return testdb::Name(info.param); }
