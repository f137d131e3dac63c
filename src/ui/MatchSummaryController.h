#pragma once
// The end of a match: its summary page (money chart, deeds bought, rent paid and received,
// trades; opened from the end page) and this device's lifetime statistics (matches, wins by mode,
// best place and best worth), kept in the preferences and shown on the profile page.
#include "platform/ui/Elements.h"
#include "services/SceneContext.h"

#include <functional>
#include <optional>
#include <string>

namespace Quarn::Vexil::Tollaro {
class GameManager;
}

struct LifetimeStats {
    int mMatches = 0;
    int mSingle = 0, mSingleWins = 0;
    int mPassAndPlay = 0;
    int mOnline = 0, mOnlineWins = 0;
    int mBestPlace = 0; // 0: no placed match yet
    int mBestWorth = 0;
    friend bool operator==(const LifetimeStats&, const LifetimeStats&) = default;

    std::string Text() const; // as stored
    static LifetimeStats Read(const std::string& text); // a damaged text reads as what it can
    std::string Shown() const; // the profile page's lines
};

class MatchSummaryController {
public:
    MatchSummaryController(SceneContext& ctx, Quarn::Vexil::Tollaro::GameManager& game);

    // The match is over for this device: the statistics take it in (once a match).
    void OnMatchEnded();
    void OpenSummary();
    void CloseSummary();
    bool IsOpen() const { return mOpen; }
    LifetimeStats Stats() const;
    // This device's seat's place in the match that ended (1 the winner), if it had one.
    std::optional<int> Place() const;

    // Told of an online match's result (place, and the online wins so far), for the backend.
    std::function<void(int place, int onlineWins)> mOnOnlineResult;

private:
    void ShowStats() const;

    SceneContext& mCtx;
    Quarn::Vexil::Tollaro::GameManager& mGame;
    platform::ui::Object mPage;
    bool mOpen = false;
    int mCountedTurns = -1; // the match already counted, by its turns started
};
