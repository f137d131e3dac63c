/*
 * Plays a run of matches in a plain loop on the calling thread, or on workers that claim match
 * numbers in turn. Workers park each result and its buffered trace in a map keyed by match number,
 * and the calling thread takes them out in order and hands them on. One mutex guards both counters
 * and the map, and one condition variable wakes workers and caller alike.
 */
#include "sim/Batch.h"

#include "rules/TollaroConstants.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace sim {

namespace {

MatchOptions OptionsOf(const MatchOptions& base, int match) {
    MatchOptions opt = base;
    opt.mMatch = match;
    opt.mSeed = base.mSeed + static_cast<std::uint32_t>(match);
    return opt;
}

} // namespace

void RunMatches(const MatchOptions& base, int count, int jobs, const std::function<void(const PlayedMatch&)>& done) {
    using Quarn::Vexil::Tollaro::TollaroConstants;
    // Process-wide and read by every scene: settled before any thread starts.
    const auto skin = base.mSkin == "Dravik" ? TollaroConstants::Skins::Dravik : TollaroConstants::Skins::Tollaro;
    if (TollaroConstants::Skin != skin) TollaroConstants::UseSkin(skin);

    // The inner max keeps the upper bound at 1 when count is 0, since clamp needs low <= high. 8
    // jobs for 3 matches become 3.
    jobs = std::clamp(jobs, 1, std::max(1, count));
    if (jobs == 1) {
        for (int m = 0; m < count; ++m) {
            PlayedMatch played{OptionsOf(base, m), {}};
            played.mResult = RunMatch(played.mOptions);
            done(played);
        }
        return;
    }

    struct Finished {
        PlayedMatch mPlayed;
        std::string mTrace;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::map<int, Finished> finished;
    int next = 0;    // the next match a thread takes
    int emitted = 0; // matches handed to `done`
    // Threads stay at most this far ahead of the output, so buffered traces stay bounded.
    const int window = jobs * 4;

    const auto work = [&] {
        for (;;) {
            int m;
            {
                std::unique_lock lock(mutex);
                // With 4 jobs the window is 16, so match 16 starts only once match 0 has been
                // handed on. The match the output waits for is inside the window, so this cannot
                // block it.
                changed.wait(lock, [&] { return next >= count || next < emitted + window; });
                if (next >= count) return;
                m = next++;
            }
            Finished f{{OptionsOf(base, m), {}}, {}};
            std::ostringstream trace;
            if (base.mTrace) f.mPlayed.mOptions.mTrace = &trace;
            f.mPlayed.mResult = RunMatch(f.mPlayed.mOptions);
            // The local stream dies with this iteration, so the options given to `done` must not
            // keep pointing at it.
            f.mPlayed.mOptions.mTrace = base.mTrace;
            f.mTrace = std::move(trace).str();
            {
                std::lock_guard lock(mutex);
                finished.emplace(m, std::move(f));
            }
            changed.notify_all();
        }
    };
    // Declared after everything the workers use, so it is destroyed first and joins them while
    // that still exists.
    std::vector<std::jthread> threads;
    threads.reserve(static_cast<std::size_t>(jobs));
    for (int i = 0; i < jobs; ++i) threads.emplace_back(work);

    while (emitted < count) {
        Finished f;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return finished.count(emitted) != 0; });
            auto it = finished.find(emitted);
            f = std::move(it->second);
            finished.erase(it);
        }
        if (base.mTrace) *base.mTrace << f.mTrace;
        done(f.mPlayed);
        {
            std::lock_guard lock(mutex);
            ++emitted;
        }
        changed.notify_all();
    }
}

} // namespace sim
