/*
 * Collects request latencies into histogram buckets and writes all backend counters in the
 * Prometheus text format. ObserveNs adds each request to a single bucket, and Render sums the
 * buckets into the cumulative counts the format asks for.
 */
#include "BackendMetrics.h"

#include <cstdio>
#include <sstream>

namespace server::backend {

const char* RouteLabel(Route r) {
    // Must follow the order of the Route enum. The assertion catches a missing label but not two
    // that are swapped.
    static const char* names[] = {"login", "write_data", "read_data", "statistic", "leaderboard", "other"};
    static_assert(sizeof(names) / sizeof(names[0]) == static_cast<int>(Route::Count));
    return names[static_cast<int>(r)];
}

void BackendMetrics::ObserveNs(std::uint64_t ns) {
    double s = static_cast<double>(ns) * 1e-9;
    // Bounds are inclusive upper limits in seconds. With bounds of 0.001 and 0.005, for example,
    // 3,000,000 ns is 0.003 s and lands in slot 1. A time above the last bound ends at index
    // size(), so mLatency needs one slot more than there are bounds.
    std::size_t i = 0;
    while (i < kBackendLatencyBuckets.size() && s > kBackendLatencyBuckets[i]) ++i;
    mLatency[i].Add();
    mLatencySumNs.Add(ns);
}

std::string BackendMetrics::Render() const {
    std::ostringstream out;
    auto simple = [&](const char* name, const char* type, const char* help, std::uint64_t value) {
        out << "# HELP " << name << ' ' << help << "\n# TYPE " << name << ' ' << type << '\n' << name << ' ' << value << '\n';
    };
    out << "# HELP tollaro_backend_requests_total Backend requests by route.\n# TYPE tollaro_backend_requests_total counter\n";
    // Routes without requests are written too, with a zero, so each series exists from the start.
    for (int i = 0; i < static_cast<int>(Route::Count); ++i)
        out << "tollaro_backend_requests_total{route=\"" << RouteLabel(static_cast<Route>(i)) << "\"} "
            << mRequests[static_cast<std::size_t>(i)].Get() << '\n';
    out << "# HELP tollaro_backend_rejected_total Refused backend requests by error code.\n"
           "# TYPE tollaro_backend_rejected_total counter\n";
    for (int i = 0; i < static_cast<int>(ApiError::Count); ++i)
        out << "tollaro_backend_rejected_total{code=\"" << ErrorCode(static_cast<ApiError>(i)) << "\"} "
            << mRejected[static_cast<std::size_t>(i)].Get() << '\n';
    simple("tollaro_backend_logins_total", "counter", "Successful logins.", mLogins.Get());
    simple("tollaro_backend_accounts_created_total", "counter", "Accounts created by logins.", mAccountsCreated.Get());
    simple("tollaro_backend_connections", "gauge", "Open backend HTTP connections.", mConnections.Get());
    simple("tollaro_backend_connections_total", "counter", "Backend HTTP connections taken.", mConnectionsTotal.Get());
    simple("tollaro_backend_db_reads_total", "counter", "Read jobs run on the database.", mDbReads.Get());
    simple("tollaro_backend_db_writes_total", "counter", "Write jobs committed to the database.", mDbWrites.Get());
    simple("tollaro_backend_db_batches_total", "counter", "Write transactions (each commits a batch of jobs).", mDbBatches.Get());
    simple("tollaro_backend_db_errors_total", "counter", "Database failures.", mDbErrors.Get());
    simple("tollaro_backend_db_queue", "gauge", "Database jobs waiting.", mDbQueue.Get());
    simple("tollaro_backend_sessions_purged_total", "counter", "Expired session tickets removed.", mSessionsPurged.Get());
    out << "# HELP tollaro_backend_latency_seconds From a whole request read to its answer queued.\n"
           "# TYPE tollaro_backend_latency_seconds histogram\n";
    // Each bucket line includes the faster ones: slots holding 2, 3 and 1 are written as 2, 5 and
    // 6. The final total also serves as the count below, which keeps it equal to the +Inf bucket
    // even if requests arrive while this runs.
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i <= kBackendLatencyBuckets.size(); ++i) {
        cumulative += mLatency[i].Get();
        if (i < kBackendLatencyBuckets.size()) {
            char le[32];
            std::snprintf(le, sizeof le, "%g", kBackendLatencyBuckets[i]);
            out << "tollaro_backend_latency_seconds_bucket{le=\"" << le << "\"} " << cumulative << '\n';
        } else {
            out << "tollaro_backend_latency_seconds_bucket{le=\"+Inf\"} " << cumulative << '\n';
        }
    }
    char sum[64];
    // Nine decimals keep the nanoseconds, where the stream's default of six significant digits
    // would round a large sum. Even the largest 64-bit sum needs only about 21 characters.
    std::snprintf(sum, sizeof sum, "%.9f", static_cast<double>(mLatencySumNs.Get()) * 1e-9);
    out << "tollaro_backend_latency_seconds_sum " << sum << "\ntollaro_backend_latency_seconds_count " << cumulative << '\n';
    return out.str();
}

} // namespace server::backend
