#pragma once
// The backend's tables, as numbered steps. A database records the last step applied in
// schema_version; at start the server applies the steps past it, all in one transaction, and
// refuses a database from a newer server.
#include "SqlConnection.h"

#include <string>
#include <vector>

namespace server::backend {

struct SchemaStep {
    int mVersion = 0;
    std::string mSql; // "{id}" stands for the connection's auto-numbered key column
};

const std::vector<SchemaStep>& SchemaSteps();

// Brings the database up to the last of `steps`; false with a message when it cannot.
bool Migrate(SqlConnection& db, const std::vector<SchemaStep>& steps, std::string& error);
int SchemaVersion(SqlConnection& db); // 0 for a database without the table

} // namespace server::backend
