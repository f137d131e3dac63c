#pragma once
// The match log: one line a booked event, in the log window and to its observer.
#include "rules/RuleArea.h"

namespace Quarn::Vexil::Tollaro {

class MatchLog : public RuleArea {
public:
    using RuleArea::RuleArea;

    static std::string LogLine(Game::LogType logType, const std::string& N, const std::string& T, int cost);
    void LogEvent(Game::LogType logType, int player, const std::string& text, int cost);
};

} // namespace Quarn::Vexil::Tollaro
