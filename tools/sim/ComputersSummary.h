#pragma once
// The last line of a computers-mode run: each seat's share of the matches it won (outright, or as
// the richest when the turn limit stopped the match) and the look-ahead's think time per decision.
#include "sim/MatchRunner.h"

#include <string>
#include <vector>

namespace sim {

class ComputersSummary {
public:
    explicit ComputersSummary(int seats);
    void Add(const MatchResult& result);
    std::string Line(const MatchOptions& options) const;

private:
    std::vector<int> mWins, mLeads;
    int mMatches = 0;
    std::vector<double> mThinkMs;
};

} // namespace sim
