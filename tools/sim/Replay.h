#pragma once
// Replays traces: each match is rebuilt from its Begin record and the trace's calls are played
// through Dispatch, as a device that receives relayed calls plays them; the dice and every
// decision (the autoplayer's presses, the computer seats' choices and bids) come from the trace.
// Before every call the replayed match must show the record's state and digest.
#include "platform/Json.h"

#include <string>
#include <vector>

namespace sim {

struct ReplayResult {
    int mMatch = 0;
    int mCalls = 0;       // calls played and found as traced
    std::string mMismatch; // empty when the whole match replayed as traced
};

// One match's records, Begin first and End last, in trace order.
ReplayResult ReplayMatch(const std::vector<platform::json::Value>& records);

// Every match of a trace's text, in order. A line that is no JSON record, or records that do not
// form matches (no Begin first, no End last), give one result naming what is wrong.
std::vector<ReplayResult> ReplayTrace(const std::string& text);

// The line tollaro-sim --replay prints for a match.
std::string ReplayLine(const ReplayResult& result);

} // namespace sim
