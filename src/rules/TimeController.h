#pragma once
// The turn timer of online matches (and single-player matches shown as online): one per-frame
// countdown, of the turn or of the current auction bid.
#include "platform/FrameLoop.h"
#include "services/SceneContext.h"

#include <cstdint>

namespace Quarn::Vexil::Tollaro {

class GameManager;

class TimeController : public platform::Behaviour {
public:
    TimeController(SceneContext& ctx, GameManager& game);
    ~TimeController() override;

    // A turn's time by the rules; every device judges the master's time-outs by it.
    static constexpr double kRoundSeconds = 30;
    double mTimeEachRound = kRoundSeconds;
    static constexpr double kBidSessionSeconds = 10;
    double mTimeEachBidSession = kBidSessionSeconds;
    bool mStartTime = false;
    bool mIsAuctionMode = false;
    double mTimeCurrentRound = 0;
    double mTimeCurrentBidSession = 0;

    void StartRound();
    void StopTimer();
    void StartAuctionRound();
    void OnAuctionComplete();

private:
    void Update(double dt);

    GameManager& mGame;
    std::uint64_t mUpdate = 0;
};

} // namespace Quarn::Vexil::Tollaro
