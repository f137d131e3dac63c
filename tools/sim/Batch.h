#pragma once
// A run of matches, spread over threads: each match plays on one thread with its own scene, and
// the results come back in match order, the same as when played one after another.
#include "sim/MatchRunner.h"

#include <functional>
#include <string>

namespace sim {

struct PlayedMatch {
    MatchOptions mOptions; // mMatch and mSeed of this match
    MatchResult mResult;
};

// Plays matches 0..count-1 of the run (match k with seed base.mSeed + k) on `jobs` threads and
// calls `done` for each, in match order, on the calling thread. A trace goes to base.mTrace in
// match order too. With more than one job, base.mInspect runs on the playing threads.
void RunMatches(const MatchOptions& base, int count, int jobs, const std::function<void(const PlayedMatch&)>& done);

} // namespace sim
