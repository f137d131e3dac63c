/*
 * Adds up finished matches and writes the totals as one line of JSON. Add puts a match down to one
 * seat, as a win or as a lead at the turn limit, or to none, and pools its think times with those
 * of earlier matches. Line works on a copy of the pooled times, so it changes nothing and may be
 * called between two Adds.
 */
#include "sim/ComputersSummary.h"

#include "platform/Json.h"

#include <algorithm>
#include <cmath>

namespace sim {

using platform::json::Value;

ComputersSummary::ComputersSummary(int seats) : mWins(static_cast<std::size_t>(seats), 0), mLeads(static_cast<std::size_t>(seats), 0) {}

void ComputersSummary::Add(const MatchResult& r) {
    ++mMatches;
    // A match that ended any other way, or whose seat is outside the table, still counts in
    // mMatches, so the shares may add up to less than 1.
    if (r.mEnded == "won" && r.mWinner && *r.mWinner >= 0 && *r.mWinner < static_cast<int>(mWins.size())) {
        ++mWins[static_cast<std::size_t>(*r.mWinner)];
    } else if (r.mEnded == "turn-limit" && !r.mStandings.empty() && r.mStandings.front() >= 0 &&
               r.mStandings.front() < static_cast<int>(mLeads.size())) {
        ++mLeads[static_cast<std::size_t>(r.mStandings.front())];
    }
    mThinkMs.insert(mThinkMs.end(), r.mThinkMs.begin(), r.mThinkMs.end());
}

std::string ComputersSummary::Line(const MatchOptions& options) const {
    // Rounds to 1/scale: one match of three at scale 1000 is written as 0.333.
    const auto num = [](double d, double scale) { return Value::MakeNumber(static_cast<std::int64_t>(d), std::round(d * scale) / scale); };
    Value seats = Value::MakeArray();
    for (std::size_t i = 0; i < mWins.size(); ++i) {
        Value s = Value::MakeObject();
        const auto level = i < options.mLevels.size() ? options.mLevels[i] : Quarn::Vexil::Tollaro::ComputerLevel::Normal;
        s.Set("level", Value::MakeString(std::string(Quarn::Vexil::Tollaro::LevelName(level))));
        s.Set("wins", num(mWins[i], 1));
        s.Set("richestAtLimit", num(mLeads[i], 1));
        s.Set("share", num(mMatches ? static_cast<double>(mWins[i] + mLeads[i]) / mMatches : 0.0, 1000));
        seats.Push(std::move(s));
    }
    std::vector<double> t = mThinkMs;
    std::sort(t.begin(), t.end());
    // Of 200 sorted times, 0.99 picks index 198; the cap keeps the index inside the list.
    const auto at = [&t](double q) { return t.empty() ? 0.0 : t[std::min(t.size() - 1, static_cast<std::size_t>(q * static_cast<double>(t.size())))]; };
    Value r = Value::MakeObject();
    r.Set("summary", Value::MakeString("computers"));
    r.Set("matches", num(mMatches, 1));
    r.Set("seats", std::move(seats));
    r.Set("decisions", num(static_cast<double>(t.size()), 1));
    r.Set("thinkP50Ms", num(at(0.50), 100));
    r.Set("thinkP99Ms", num(at(0.99), 100));
    r.Set("thinkMaxMs", num(t.empty() ? 0.0 : t.back(), 100));
    return platform::json::Write(r);
}

} // namespace sim
