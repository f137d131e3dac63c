/*
 * Declares a window controller in which six argument-free handlers, one per seat, pass a fixed
 * index from 0 to 5 to one private handler, so a button can be bound without an argument.
 */
#pragma once
// The deeds window of a seat (its tab opens it): the seat's deeds, jail cards, house and hotel
// counts.
#include "platform/ui/Elements.h"
#include "services/SceneContext.h"

#include <array>

namespace Quarn::Vexil::Tollaro {
class GameManager;
}

class PlayerCardsController {
public:
    PlayerCardsController(SceneContext& ctx, Quarn::Vexil::Tollaro::GameManager& game);

    void OpenPlayerCardList(int id);
    void OnPlayer1CardList() { OnPlayerCardList(0); }
    void OnPlayer2CardList() { OnPlayerCardList(1); }
    void OnPlayer3CardList() { OnPlayerCardList(2); }
    void OnPlayer4CardList() { OnPlayerCardList(3); }
    void OnPlayer5CardList() { OnPlayerCardList(4); }
    void OnPlayer6CardList() { OnPlayerCardList(5); }

    platform::ui::Object mNoSquaresOwned;
    platform::ui::Label mNameLabel, mMoneyLabel, mHouseCountLabel, mHotelCountLabel;
    platform::ui::Image mPicture, mNameTab;
    // These three arrays have six entries, matching the indices 0 to 5 passed by the handlers.
    std::array<platform::ui::Object, 6> mRows;
    std::array<platform::ui::Object, 6> mHolders;
    std::array<platform::ui::ScrollView, 6> mScrolls;

private:
    void OnPlayerCardList(int id);

    // Both are references, so the context and the game must outlive the controller.
    SceneContext& mCtx;
    Quarn::Vexil::Tollaro::GameManager& mGame;
};
