/*
 * Renders the counters of the room threads as one text page, and turns enum values into the label
 * names used on it. RenderMetrics reads the counters while their threads go on counting, so the
 * page is not a snapshot of one instant and related figures can differ slightly. Counters are
 * mostly summed over the shards, the closing block gives one line per shard, and the number of
 * rooms comes from the caller. The label functions index their tables by the enum's numeric value,
 * which ties the tables to the order of the enums.
 */
#include "Metrics.h"

#include <cstdio>
#include <sstream>

namespace server {

const char* RejectLabel(Reject r) {
    static const char* names[] = {"bad_json", "bad_frame", "bad_request", "unknown_op", "not_connected", "rate_limited",
                                  "frame_too_large", "binary_unsupported", "too_many_params", "value_too_long",
                                  "name_too_long", "too_many_props", "too_many_rooms", "too_many_connections",
                                  "server_full", "not_in_room", "already_in_room", "not_master", "no_such_member",
                                  "unsupported_protocol", "seat_fixed", "forged_rand", "bad_token"};
    // Catches a reason added to one side alone, but not two in the wrong order: NotConnected is 4,
    // so names[4] has to be "not_connected". Count is not a valid argument, as it would index one
    // past the end.
    static_assert(sizeof(names) / sizeof(names[0]) == static_cast<int>(Reject::Count));
    return names[static_cast<int>(r)];
}

const char* DepartureLabel(Departure d) {
    static const char* names[] = {"left", "closed", "timeout", "slow_consumer", "protocol_error", "shutdown"};
    // As above, this compares the number of names and not their order, so a new cause needs its
    // name at the same position.
    static_assert(sizeof(names) / sizeof(names[0]) == static_cast<int>(Departure::Count));
    return names[static_cast<int>(d)];
}

std::string RenderMetrics(const std::vector<const ShardMetrics*>& shards, std::uint64_t roomsInDirectory) {
    std::ostringstream out;
    // Takes a pointer to a member of ShardMetrics and adds that counter up over the shards; with
    // no shards the total is 0.
    auto sum = [&](auto field) {
        std::uint64_t total = 0;
        for (const ShardMetrics* s : shards) total += (s->*field).Get();
        return total;
    };
    // Writes a metric without labels: with a value of 3, the sample line for rooms is
    // "tollaro_rooms 3". The help text goes out unescaped, so it must not contain a line break or
    // a backslash.
    auto simple = [&](const char* name, const char* type, const char* help, std::uint64_t value) {
        out << "# HELP " << name << ' ' << help << "\n# TYPE " << name << ' ' << type << '\n' << name << ' ' << value << '\n';
    };
    simple("tollaro_connections", "gauge", "Open WebSocket connections.", sum(&ShardMetrics::mConnections));
    simple("tollaro_connections_accepted_total", "counter", "Accepted TCP connections.", sum(&ShardMetrics::mAccepted));
    // Taken from the argument and not from the shards' own mRooms.
    simple("tollaro_rooms", "gauge", "Rooms.", roomsInDirectory);
    simple("tollaro_room_members", "gauge", "Members in rooms.", sum(&ShardMetrics::mMembers));
    simple("tollaro_room_members_suspended", "gauge", "Members of started matches waiting for their device to come back.",
           sum(&ShardMetrics::mSuspended));
    simple("tollaro_rejoins_total", "counter", "Members whose device came back to its seat.", sum(&ShardMetrics::mRejoins));
    simple("tollaro_room_log_bytes", "gauge", "Bytes held by started rooms' logs of relayed calls.", sum(&ShardMetrics::mRoomLogBytes));
    simple("tollaro_messages_in_total", "counter", "Messages received from clients.", sum(&ShardMetrics::mMessagesIn));
    simple("tollaro_messages_out_total", "counter", "Frames sent to clients.", sum(&ShardMetrics::mMessagesOut));
    simple("tollaro_bytes_in_total", "counter", "Bytes received.", sum(&ShardMetrics::mBytesIn));
    simple("tollaro_bytes_out_total", "counter", "Bytes sent.", sum(&ShardMetrics::mBytesOut));
    simple("tollaro_calls_relayed_total", "counter", "Remote calls relayed.", sum(&ShardMetrics::mCallsRelayed));
    simple("tollaro_call_deliveries_total", "counter", "Copies of remote calls delivered.", sum(&ShardMetrics::mCallDeliveries));
    simple("tollaro_writes_total", "counter", "Gather writes to sockets.", sum(&ShardMetrics::mWrites));
    simple("tollaro_accept_backoffs_total", "counter", "Waits before accepting again, out of descriptors or memory.",
           sum(&ShardMetrics::mAcceptBackoffs));

    // A counter with one line per label value, each summed over the threads.
    auto labelled = [&](const char* name, const char* help, const char* label, auto field, int count, auto labelOf) {
        // The two header lines come once per metric name, ahead of all its label values.
        out << "# HELP " << name << ' ' << help << "\n# TYPE " << name << " counter\n";
        // Values still at zero get a line too, so a series exists before its first event.
        for (int i = 0; i < count; ++i) {
            std::uint64_t total = 0;
            for (const ShardMetrics* s : shards) total += (s->*field)[static_cast<std::size_t>(i)].Get();
            out << name << '{' << label << "=\"" << labelOf(i) << "\"} " << total << '\n';
        }
    };
    labelled("tollaro_rejected_total", "Rejected client messages and connections by reason.", "reason", &ShardMetrics::mRejected,
             static_cast<int>(Reject::Count), [](int i) { return RejectLabel(static_cast<Reject>(i)); });
    labelled("tollaro_departures_total", "Members and connections gone, by cause.", "cause", &ShardMetrics::mDepartures,
             static_cast<int>(Departure::Count), [](int i) { return DepartureLabel(static_cast<Departure>(i)); });
    out << "# HELP tollaro_relay_latency_seconds From reading a call to writing each copy.\n"
           "# TYPE tollaro_relay_latency_seconds histogram\n";
    // A shard counts a copy in one slot, the first whose bound it does not exceed, while the
    // format wants the number at or below each bound. The total is therefore carried on from slot
    // to slot: slots of 2, 1 and 0 print as 2, 3 and 3. A copy that took 80000 ns (0.00008 s) sits
    // in slot 1 and shows from le="0.0001" onwards.
    std::uint64_t cumulative = 0;
    // Runs one past the bounds, because mLatency has an extra last slot for copies slower than the
    // largest bound; that one is printed as +Inf.
    for (std::size_t i = 0; i <= kLatencyBuckets.size(); ++i) {
        for (const ShardMetrics* s : shards) cumulative += s->mLatency[i].Get();
        if (i < kLatencyBuckets.size()) {
            char le[32];
            std::snprintf(le, sizeof le, "%g", kLatencyBuckets[i]);
            out << "tollaro_relay_latency_seconds_bucket{le=\"" << le << "\"} " << cumulative << '\n';
        } else {
            out << "tollaro_relay_latency_seconds_bucket{le=\"+Inf\"} " << cumulative << '\n';
        }
    }
    char sumText[64];
    // Nine decimals keep single nanoseconds: 1500 ns prints as 0.000001500.
    std::snprintf(sumText, sizeof sumText, "%.9f", static_cast<double>(sum(&ShardMetrics::mLatencySumNs)) * 1e-9);
    out << "tollaro_relay_latency_seconds_sum " << sumText << '\n';
    // Reuses the running total instead of reading the slots again, so the count equals the +Inf
    // bucket even while threads go on observing.
    out << "tollaro_relay_latency_seconds_count " << cumulative << '\n';
    out << "# HELP tollaro_thread_connections Open connections per room thread.\n# TYPE tollaro_thread_connections gauge\n";
    // The thread label is the position in the list, so the caller has to keep the shards in the
    // same order from one call to the next.
    for (std::size_t i = 0; i < shards.size(); ++i)
        out << "tollaro_thread_connections{thread=\"" << i << "\"} " << shards[i]->mConnections.Get() << '\n';
    return out.str();
}

} // namespace server
