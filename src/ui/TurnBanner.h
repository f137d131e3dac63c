#pragma once
// The short banner at each turn start that says whose turn it is: "Your turn" for the person
// playing on this device (outside pass-and-play, where the device always plays the active seat),
// the seat's name otherwise. It pops up, stays a moment and goes by itself.
#include "platform/FrameLoop.h"
#include "platform/ui/Elements.h"
#include "services/SceneContext.h"

#include <cstdint>
#include <string>

namespace Quarn::Vexil::Tollaro {

class GameManager;

class TurnBanner : public platform::Behaviour {
public:
    TurnBanner(SceneContext& ctx, GameManager& game);

    // covered: the hand-over screen is up; the banner waits until it is tapped away.
    void Show(bool covered = false);
    void OnUncovered();
    void Hide();
    // What the banner says for the turn of the active seat.
    static std::string Text(const GameManager& game);

    static constexpr double kPopSeconds = 0.15;
    static constexpr double kShownSeconds = 1.4;

    platform::ui::Object mBanner;
    platform::ui::Label mLabel;
    platform::ui::Image mChip;

private:
    void Stop();
    platform::Routine Animate();

    std::uint64_t mTween = 0;
    bool mWaiting = false;
    GameManager& mGame;
};

} // namespace Quarn::Vexil::Tollaro
