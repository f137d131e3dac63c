#pragma once
// One seat of the match, and the rule queries that look at what it holds. What decides the match
// (money, jail, held cards, the seat's deeds) lives in the seat's entry of the match state; the
// fields below are that entry under the seat's own names.
#include "match/MatchState.h"
#include "platform/ui/Elements.h"
#include "rules/CardListView.h"
#include "rules/Game.h"

#include <string>
#include <vector>

namespace Quarn::Vexil::Tollaro {

class Card;
class GameManager;
class Piece;
class Tile;

class Player {
public:
    enum class Controller : std::int32_t { Player = 0, AI = 1 };

    explicit Player(SeatState& seat);
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    std::string mName = "Player";
    std::string mPicture; // picture name shown on the seat tab
    Piece* mPiece = nullptr;
    int mID = 0;
    Controller mController = Controller::Player;
    Game::Owner mOwner = Game::Owner::Player1;
    int& mMoney;
    bool& mIsInJail;
    int& mWasInJailTurns;
    bool& mIsInAuction;
    // The squares whose owner record names the seat, as deeds, in the order it got them: a
    // change of owner updates it, nothing else does.
    CardListView mOwnedCards;
    bool& mHasGetOutOfJailFortuneCard;
    bool& mHasGetOutOfJailTreasuryCard;
    platform::ui::Color mColor{};
    bool& mIsBankrupt;
    bool& mIsInDebt;
    bool& mIsInTrade;
    GameManager* mGame = nullptr;

    bool IsPlayer() const { return mController == Controller::Player; }
    bool IsAI() const { return mController == Controller::AI; }

    void PutInJail() {
        mIsInJail = true;
        mWasInJailTurns = 0;
    }

    int AfkCount() const { return afkCount; }

    // Holdings. A bought square is listed by its owner record; nothing more to do here.
    void BoughtTile(const Tile&) {}
    int GetOwnedCards() const { return static_cast<int>(mOwnedCards.size()); }
    void OnAFK() { ++afkCount; }
    bool IsEligibleForKick() const { return afkCount == 3; }
    // A hotel square keeps its four houses, so it counts 4 here.
    int GetHouseCount() const;
    int GetHotelCount() const;
    bool IsOwnerOfAllCardsInGroup(int cardInGroupCount, Game::Group group) const;

    // Eligibility: undims the squares the seat may act on in a build, sell, mortgage or redeem mode.
    void LoadEligibleProperties(Game::IngameMode mode) const;
    // Whether the seat may, as its holdings stand, put the next building on the deed's square
    // (a house, or the hotel on four), sell its top building, mortgage it or redeem it. Money is
    // not looked at. The modes highlight by these, and the actions check them again when carried
    // out, whoever asks.
    bool CanBuildOn(const Card& card) const;
    bool CanSellFrom(const Card& card) const;
    bool CanMortgage(const Card& card) const;
    bool CanRedeem(const Card& card) const;
    bool IsHouseBuildSymmetricallyValid(const Card& card, const std::vector<Card*>& groupCards) const;
    bool IsHouseSellSymmetricallyValid(const Card& card, const std::vector<Card*>& groupCards) const;
    // Whether selling every building and mortgaging every deed would clear the debt (-1: the
    // seat's own money).
    bool CanRepayDebt(int overloadDebt = -1) const;
    // Every holding back to the bank: unowned, unbuilt, unmortgaged; jail cards back to their decks.
    void OnBankrupt();

    // Questions of the computer policy.
    bool IsBuildingHousesFeasible() const;
    bool HasRedeemableProperties() const;
    bool HasRecentlyTraded();
    bool IsGroupableCardsOwnedByOtherPlayers() const;
    std::vector<Card*> GetCardsNeededFromOtherPlayers() const;
    bool NeedsMoney() const { return mMoney < 100; }

private:
    friend class GameManager;
    // The seat's unmortgaged deeds of a colour group that are not tied up in a trade.
    std::vector<Card*> UsableDeeds(int group) const;
    bool Holds(const Card& card) const;
    bool HoldsGroupComplete(int group) const;
    int ColourGroupCount() const;
    std::vector<Card*> CollectNeededCards(bool logNames) const;

    platform::ui::Vec3 mVectOne{1, 1, 1};
    int countSinceTrade = 0; // cadence of the computer's trade offers
    int& afkCount;           // turns lost to the turn timer; never reset within a match
};

} // namespace Quarn::Vexil::Tollaro
