/*
 * Answers what a seat may do with the deeds it holds, and returns its holdings to the bank when it
 * goes bankrupt. The build, sell, mortgage and redeem checks all start from Holds;
 * LoadEligibleProperties picks one of them by mode and runs it over the seat's deeds.
 * IsBuildingHousesFeasible reuses the same group and evenness tests for the computer policy.
 * Money, jail flags and deeds are references into the seat's state, so a write here changes the
 * match itself.
 */
#include "rules/Player.h"

#include "rules/Board.h"
#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Piece.h"
#include "rules/Property.h"
#include "rules/Tile.h"
#include "services/Debugger.h"

#include <algorithm>
#include <cstdlib>

namespace Quarn::Vexil::Tollaro {

namespace {

// A hotel square keeps its four houses and adds the hotel on top: level 5.
int BuildingLevel(const Tile& t) { return t.mHouses + (t.mHasHotel ? 1 : 0); }

// The play state and the trade flag are separate, so a deed can be in play and still tied up in an
// offer; both have to be asked.
bool IsUsable(const Card& c) { return c.IsCardInPlay() && !c.IsCardInTrade(); }

} // namespace

// The fields bind to the seat's entry instead of copying it, so the entry must outlive the Player.
Player::Player(SeatState& seat)
    : mMoney(seat.mMoney),
      mIsInJail(seat.mInJail),
      mWasInJailTurns(seat.mJailTurns),
      mIsInAuction(seat.mInAuction),
      mOwnedCards(seat.mDeeds),
      mHasGetOutOfJailFortuneCard(seat.mFortuneJailCard),
      mHasGetOutOfJailTreasuryCard(seat.mTreasuryJailCard),
      mIsBankrupt(seat.mBankrupt),
      mIsInDebt(seat.mInDebt),
      mIsInTrade(seat.mInTrade),
      afkCount(seat.mLostTurns) {
    // Writes through the reference into the match state: a Player constructed over an entry that
    // already holds money replaces that amount with 1000.
    mMoney = 1000;
}

int Player::GetHouseCount() const {
    int n = 0;
    for (const Card* c : mOwnedCards) {
        if (c && c->mTile) n += c->mTile->mHouses;
    }
    return n;
}

int Player::GetHotelCount() const {
    int n = 0;
    for (const Card* c : mOwnedCards) {
        if (c && c->mTile && c->mTile->mHasHotel) ++n;
    }
    return n;
}

// Counts only deeds in play, so one mortgaged deed makes the group incomplete. Deeds tied up in a
// trade still count here, unlike in HoldsGroupComplete; PayCityRent relies on this one for double
// rent.
bool Player::IsOwnerOfAllCardsInGroup(int cardInGroupCount, Game::Group group) const {
    int n = 0;
    for (const Card* c : mOwnedCards) {
        if (c && c->mTile && c->mTile->mGroup == group && c->IsCardInPlay()) ++n;
    }
    return n == cardInGroupCount;
}

int Player::ColourGroupCount() const {
    return mGame && mGame->mBoard ? static_cast<int>(mGame->mBoard->mGroupColors.size()) : 0;
}

std::vector<Card*> Player::UsableDeeds(int group) const {
    std::vector<Card*> deeds;
    for (Card* c : mOwnedCards) {
        if (c && c->mTile && static_cast<int>(c->mTile->mGroup) == group && IsUsable(*c)) deeds.push_back(c);
    }
    return deeds;
}

// Stricter than IsOwnerOfAllCardsInGroup: a deed that is mortgaged or in a trade drops out of
// UsableDeeds, the sizes differ and building on the whole group stops.
bool Player::HoldsGroupComplete(int group) const {
    if (!mGame || !mGame->mBoard) return false;
    return static_cast<int>(UsableDeeds(group).size()) == mGame->mBoard->GetGroupCounts(group);
}

// Both the owner record and the deed list must name the seat. A true result also guarantees that
// card.mTile is set, which the checks below rely on when they dereference it.
bool Player::Holds(const Card& card) const {
    return card.mTile && card.GetOwner() == mOwner &&
           std::find(mOwnedCards.begin(), mOwnedCards.end(), &card) != mOwnedCards.end();
}

bool Player::CanBuildOn(const Card& card) const {
    if (!Holds(card) || card.mTile->mTileType != Game::TileTypes::City || card.mTile->mHasHotel) return false;
    const int group = static_cast<int>(card.mTile->mGroup);
    if (!HoldsGroupComplete(group)) return false;
    // A complete group is made of usable deeds only, this one among them.
    return IsHouseBuildSymmetricallyValid(card, UsableDeeds(group));
}

bool Player::CanSellFrom(const Card& card) const {
    if (!Holds(card) || card.mTile->mTileType != Game::TileTypes::City || card.IsCardInTrade() || !card.IsCardInPlay()) return false;
    if (!card.HasHouses() && !card.HasHotel()) return false;
    // Deeds in a trade stay in this list, so their buildings still count when the highest level of
    // the group is sought.
    std::vector<Card*> group;
    for (Card* o : mOwnedCards) {
        if (o && o->mTile && o->mTile->mGroup == card.mTile->mGroup && o->IsCardInPlay()) group.push_back(o);
    }
    return IsHouseSellSymmetricallyValid(card, group);
}

bool Player::CanMortgage(const Card& card) const {
    if (!Holds(card) || !IsUsable(card) || !card.DoGroupCardsHaveHouses()) return false;
    const Tile& t = *card.mTile;
    // Tax squares and other kinds match none of the three cases below, so only bare cities,
    // stations and utilities can be mortgaged.
    const bool bareCity = t.mTileType == Game::TileTypes::City && t.mHouses == 0 && !t.mHasHotel;
    return bareCity || t.mTileType == Game::TileTypes::Station || Game::IsUtility(t.mTileType);
}

bool Player::CanRedeem(const Card& card) const { return Holds(card) && card.IsCardInMortgage() && !card.IsCardInTrade(); }

void Player::LoadEligibleProperties(Game::IngameMode mode) const {
    if (!mGame) return;
    mGame->Context().mDebugger.Log("LoadEligibleProperties", Debugger::Features);
    // The four checks share one signature, so a single member pointer serves the loop below; a
    // mode without a check leaves before anything is changed.
    bool (Player::*eligible)(const Card&) const = nullptr;
    switch (mode) {
    case Game::IngameMode::Build: eligible = &Player::CanBuildOn; break;
    case Game::IngameMode::Sell: eligible = &Player::CanSellFrom; break;
    case Game::IngameMode::Mortgage: eligible = &Player::CanMortgage; break;
    // Money is not looked at here: the redemption itself refuses a seat that cannot pay.
    case Game::IngameMode::Redeem: eligible = &Player::CanRedeem; break;
    default: return;
    }
    for (const Card* c : mOwnedCards) {
        // No null test on mTile is needed, because each check goes through Holds, which refuses a
        // card without a square.
        if (c && (this->*eligible)(*c)) c->mTile->ToggleEligibility(false);
    }
    if (mGame->mBoard) mGame->mBoard->RefreshModeHint(mode, *this);
}

bool Player::IsHouseBuildSymmetricallyValid(const Card& card, const std::vector<Card*>& groupCards) const {
    if (!card.mTile) return false;
    // Building freely within a group (a house rule): any square below a hotel.
    if (mGame && !mGame->mRules.mEvenBuilding) return !card.mTile->mHasHotel;
    // Finds the lowest level in the group, and only squares at that level may grow. With 2, 2 and
    // 3 houses m is 2, so the square with 3 must wait. A hotel is level 5 and never lowers m:
    // beside a hotel, a square with 4 houses gives m = 4 and may take its own. If all have hotels,
    // m stays 5 and no house count matches.
    int m = 5;
    for (const Card* c : groupCards) {
        if (c && c->mTile && BuildingLevel(*c->mTile) < m) m = c->mTile->mHouses;
    }
    return card.mTile->mHouses == m;
}

bool Player::IsHouseSellSymmetricallyValid(const Card& card, const std::vector<Card*>& groupCards) const {
    if (!card.mTile) return false;
    if (mGame && !mGame->mRules.mEvenBuilding) return card.mTile->mHouses > 0 || card.mTile->mHasHotel;
    // The reverse of building: only squares at the highest level may sell. With 3, 2 and 2 houses
    // only the first qualifies. Any hotel raises m to 5, which no house count reaches, so the
    // hotels must go before a square with four houses can sell one.
    int m = 0;
    for (const Card* c : groupCards) {
        if (!c || !c->mTile) continue;
        m = std::max(m, c->mTile->mHouses);
        if (c->mTile->mHasHotel) m = 5;
    }
    return card.mTile->mHouses == m || (m == 5 && card.mTile->mHasHotel);
}

bool Player::CanRepayDebt(int overloadDebt) const {
    // Widened before taking the absolute value, so the lowest int does not overflow. A seat's debt
    // is its negative balance, hence the sign is dropped: -300 becomes 300.
    const long long debt = std::llabs(static_cast<long long>(overloadDebt == -1 ? mMoney : overloadDebt));
    long long wealth = 0;
    for (const Card* c : mOwnedCards) {
        if (!c || !c->mTile || !c->mProperty || !c->IsCardInPlay()) continue;
        const int demolition = c->mProperty->mDemolition;
        // A hotel square keeps its four houses, so it is worth five demolitions plus the mortgage.
        // With a demolition value of 25 and a mortgage of 30, two houses give 80 and a hotel gives
        // 155. Mortgaged deeds were skipped above, having nothing left to raise.
        wealth += c->mTile->mHouses * demolition + c->mProperty->mMortgageValue + (c->mTile->mHasHotel ? demolition : 0);
    }
    if (mGame) mGame->Context().mDebugger.LogPlain("Wealth : " + std::to_string(wealth) + "; Debt : " + std::to_string(debt));
    return debt < wealth;
}

// Works on a copy of the deed list, because SetOwner removes entries from the live one and would
// disturb a loop over it. Game, board, card manager and piece may each be absent; the deeds and
// flags are still reset.
void Player::OnBankrupt() {
    // Each deed leaves the list as its owner record goes back to the bank.
    for (Card* c : mOwnedCards.ToVector()) {
        if (!c) continue;
        c->SetOwner(Game::Owner::Banker);
        if (Tile* t = c->mTile) {
            t->mHouses = 0;
            t->mHasHotel = false;
            t->ClearBuildings();
        }
        c->SetCardState(Game::CardState::InPlay);
        c->mIsInTrade = false;
    }
    CardManager* cards = mGame ? mGame->mCardManager : nullptr;
    const platform::ui::Object bank = mGame && mGame->mBoard ? mGame->mBoard->BankCardList() : platform::ui::Object{};
    // A held jail card goes to the bank's list and back to its deck as played.
    auto returnJailCard = [&](bool& held, Card* CardManager::*card, void (CardManager::*played)()) {
        // The flag is a reference into the seat's state. It is cleared even without a card
        // manager, so the seat never keeps the card, and a seat that holds none leaves the deck
        // alone.
        if (!held) return;
        held = false;
        if (cards && cards->*card) {
            (cards->*card)->SetParent(bank, mVectOne);
            (cards->*played)();
        }
    };
    returnJailCard(mHasGetOutOfJailFortuneCard, &CardManager::mGetOutOfJailFortuneCard, &CardManager::UsedGetOutOfJailFortuneCard);
    returnJailCard(mHasGetOutOfJailTreasuryCard, &CardManager::mGetOutOfJailTreasuryCard,
                   &CardManager::UsedGetOutOfJailTreasuryCard);
    // The token is moved to the board's piece layer and hidden, not destroyed, so mPiece stays
    // set.
    if (mPiece && mGame && mGame->mBoard) {
        mPiece->pieceTrans.SetParent(mGame->mBoard->PieceLayer(), false);
        mPiece->pieceObject.SetActive(false);
    }
}

// True as soon as one complete group has a square that is next in turn to be built on and whose
// construction price the seat can pay from its present money.
bool Player::IsBuildingHousesFeasible() const {
    for (int g = 0; g < ColourGroupCount(); ++g) {
        if (!HoldsGroupComplete(g)) continue;
        const std::vector<Card*> group = UsableDeeds(g);
        for (const Card* c : group) {
            if (IsHouseBuildSymmetricallyValid(*c, group) && c->mProperty && c->mProperty->mConstruction <= mMoney) return true;
        }
    }
    return false;
}

bool Player::HasRedeemableProperties() const {
    return std::any_of(mOwnedCards.begin(), mOwnedCards.end(), [this](const Card* c) {
        return c && c->IsCardInMortgage() && c->mProperty && mMoney >= c->mProperty->mRedeemValue;
    });
}

// Asking changes the answer: from 0 the calls return true, true, false and then start over, so
// every third call lets an offer through. Call it once per decision.
bool Player::HasRecentlyTraded() {
    const int c = countSinceTrade;
    if (c == 2) {
        countSinceTrade = 0;
        return false;
    }
    countSinceTrade = c + 1;
    return true;
}

// For each held deed, gathers the matching deeds of other seats: the same colour group for a city,
// all stations for a station, both utility kinds for a utility. A card is added once per held deed
// it matches, so two cities of a group list the third one twice.
std::vector<Card*> Player::CollectNeededCards(bool logNames) const {
    std::vector<Card*> set;
    if (!mGame || !mGame->mCardManager) return set;
    auto& log = mGame->Context().mDebugger;
    const auto& all = mGame->mCardManager->mCards;
    // Squares still with the bank are left out, since there is no seat to trade with for them.
    auto held = [this](const Card* t) { return t->GetOwner() != Game::Owner::Banker && t->GetOwner() != mOwner; };
    for (std::size_t i = 0; i < mOwnedCards.size(); ++i) {
        const Card* d = mOwnedCards[i];
        if (!d || !d->mTile) continue;
        const Game::TileTypes kind = d->mTile->mTileType;
        const std::string name = d->mProperty ? d->mProperty->mName : std::string();
        for (Card* t : all) {
            if (!t || t == d || !t->mTile || !held(t)) continue;
            if (kind == Game::TileTypes::City) {
                if (t->mTile->mTileType == Game::TileTypes::City && t->mTile->mGroup == d->mTile->mGroup) set.push_back(t);
            } else if (kind == Game::TileTypes::Station) {
                if (t->mTile->mTileType == Game::TileTypes::Station) set.push_back(t);
            } else if (Game::IsUtility(kind)) {
                if (Game::IsUtility(t->mTile->mTileType)) set.push_back(t);
            }
        }
        if (logNames) {
            const char* what = kind == Game::TileTypes::City ? "CityTile: " : kind == Game::TileTypes::Station ? "StationTile: "
                               : Game::IsUtility(kind) ? "Utility: " : "";
            log.LogPlain("mOwnedCards[" + std::to_string(i) + "] Name: " + what + name);
        }
    }
    return set;
}

std::vector<Card*> Player::GetCardsNeededFromOtherPlayers() const {
    if (mGame) mGame->Context().mDebugger.LogPlain("GetCardsNeededFromOtherPlayers");
    std::vector<Card*> set = CollectNeededCards(false);
    if (mGame) {
        mGame->Context().mDebugger.LogPlain("Cards count: " + std::to_string(set.size()));
        mGame->Context().mDebugger.LogPlain("Returned cardSet");
    }
    return set;
}

bool Player::IsGroupableCardsOwnedByOtherPlayers() const {
    if (mGame) {
        mGame->Context().mDebugger.LogPlain("IsGroupableCardsOwnedByOtherPlayers");
        mGame->Context().mDebugger.LogPlain("Cards count: " + std::to_string(mOwnedCards.size()));
    }
    // Logs the name of every held deed on the way; GetCardsNeededFromOtherPlayers runs the same
    // search without those lines.
    std::vector<Card*> set = CollectNeededCards(true);
    if (mGame) mGame->Context().mDebugger.LogPlain("CardSubSet: " + std::to_string(set.size()));
    return !set.empty();
}

} // namespace Quarn::Vexil::Tollaro
