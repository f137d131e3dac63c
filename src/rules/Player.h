#pragma once
// One seat of the match.
#include "platform/ui/Toolkit.h"
#include "rules/Game.h"

#include <string>
#include <vector>

namespace Quarn::Vexil::Tollaro {

class Card;
class GameManager;
class Piece;

class Player {
public:
    enum class Controller : std::int32_t { Player = 0, AI = 1 };

    std::string mName = "Player";
    std::string mPicture; // picture name shown on the seat tab
    Piece* mPiece = nullptr;
    int mID = 0;
    Controller mController = Controller::Player;
    Game::Owner mOwner = Game::Owner::Player1;
    int mMoney = 1000;
    bool mIsInJail = false;
    int mWasInJailTurns = 0;
    bool mIsInAuction = false;
    std::vector<Card*> mOwnedCards;
    bool mHasGetOutOfJailChanceCard = false;
    bool mHasGetOutOfJailCommunityChestCard = false;
    platform::ui::Color mColor{};
    bool mIsBankrupt = false;
    bool mIsInDebt = false;
    bool mIsInTrade = false;
    GameManager* mGame = nullptr;

    bool IsPlayer() const { return mController == Controller::Player; }
    bool IsAI() const { return mController == Controller::AI; }

    void PutInJail() {
        mIsInJail = true;
        mWasInJailTurns = 0;
    }

    int AfkCount() const { return afkCount; }
    int CountSinceTrade() const { return countSinceTrade; }

private:
    friend class GameManager;
    platform::ui::Vec3 mVectOne{1, 1, 1};
    int countSinceTrade = 0; // cadence of the computer's trade offers
    int afkCount = 0;        // turns lost to the turn timer; never reset within a match
};

} // namespace Quarn::Vexil::Tollaro
