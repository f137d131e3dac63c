#pragma once
// Pass-and-play's hand-over screen: whenever the device must go to another seat's person (the
// next turn, a trade offer to answer, a bid in an auction, and back again), a screen over the
// whole board says "Pass to <name>" until that person taps it away. The player can switch it
// off on the settings page.
#include "platform/ui/Elements.h"
#include "services/SceneContext.h"

#include <functional>

namespace Quarn::Vexil::Tollaro {

class GameManager;

class PassScreen {
public:
    PassScreen(SceneContext& ctx, GameManager& game);

    void OnHandOver(int seat);
    // The next person's tap.
    void Dismiss();
    void Hide();
    bool IsShowing() const { return mScreen.IsActive(); }
    // Told when the next person has tapped the screen away.
    std::function<void()> mOnDismissed;

    platform::ui::Object mScreen;
    platform::ui::Label mNameLabel;
    platform::ui::Image mChip;
    platform::ui::Button mContinueButton;

private:
    SceneContext& mCtx;
    GameManager& mGame;
};

} // namespace Quarn::Vexil::Tollaro
