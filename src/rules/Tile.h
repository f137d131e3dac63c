#pragma once
// One square in play: its live state (owner, houses, hotel: the square's entry of the match
// state, under the square's own names) and its scene object.
#include "match/MatchState.h"
#include "platform/ui/Elements.h"
#include "rules/Game.h"
#include "rules/Delegates.h"
#include "rules/OwnerRecord.h"

namespace Quarn::Vexil::Tollaro {

class Card;
class GameManager;

class Tile {
public:
    // `id`: the square's place on the board, and so its entry in the match state.
    Tile(GameManager* game, platform::ui::Object root, int id);

    int GetID() const { return mTileID; }
    void SetID(int id) { mTileID = id; }

    Game::TileTypes mTileType = Game::TileTypes::City;
    SquareState& mRecord;
    OwnerRecord mTileOwner;
    Game::Group mGroup = Game::Group::None;
    Card* mCard = nullptr;
    int& mHouses;
    bool& mHasHotel;
    GameManager* mGame = nullptr;

    bool IsMortgaged() const;

    // Purchases: the owner marker in the seat colour and the purchase sound. A site also sets its
    // deed's owner and plays the purchase effects; for the other kinds the buyer sets the deed's.
    void OnSiteBought(Game::Owner owner);
    void OnStationBought(Game::Owner owner);
    void OnUtilityBought(Game::Owner owner);
    void PutOnMortgage();
    // A continued match puts back its owners and buildings quietly, without purchase effects.
    void RestoreOwner(Game::Owner owner);
    void RestoreBuildings(int houses, bool hotel);
    void PaidOffMortgage();
    // Buildings: one house more or less, the hotel on top of four houses. Each placement calls its
    // completion once the square shows it.
    void OnHouseBuilt(VFXComplete done);
    void OnHotelBuilt(VFXComplete done);
    void OnHouseSold();
    void OnHotelSold();
    // A tap on the square: ignored while it is dimmed.
    void OnClick();
    // Dimmed squares ignore taps; in the build, sell, mortgage and redeem modes an undimmed square
    // shows its badge with the amount a tap books.
    void ToggleEligibility(bool dim) const;
    bool IsDimmed() const { return mDim.IsActive(); }
    // Every building and marker of the square hidden (a square returned to the bank).
    void ClearBuildings() const;

    // Labels of owned squares are dimmed so the owner marker stands out.
    void DimTileText() const;
    void ResetTileText() const;

    // Scene parts, found once under the square's object.
    platform::ui::Object mRoot;
    platform::ui::Transform mRect;
    platform::ui::Image mBackground, mBorder, mColorBand, mColorBandBorder, mDim, mButtonPicture, mPicture;
    platform::ui::Label mCityNameLabel, mNameLabel, mPriceLabel;
    platform::ui::Image mOwnerMarker;
    // With the colour marks: the owner's piece symbol at the owner marker, and the colour
    // group's letter in the band.
    platform::ui::Label mOwnerSymbol, mGroupMark;
    platform::ui::Transform mHouseRow;
    platform::ui::Image mHouses_[4];
    platform::ui::Image mHotel;
    platform::ui::Transform mHouseEffect, mHotelEffect, mBuildEffect, mDestroyEffect;
    platform::ui::Image mMortgaged;
    platform::ui::Image mBuildBadge, mBuildBadgePicture, mSellBadge, mSellBadgePicture;
    platform::ui::Label mBuildBadgeLabel, mSellBadgeLabel;
    // In the mortgage and redeem modes: what a tap on the square books.
    platform::ui::Image mMortgageBadge, mRedeemBadge;
    platform::ui::Label mMortgageBadgeLabel, mRedeemBadgeLabel;
    platform::ui::Transform mTileContents, mTileContentsOther;
    platform::ui::Clip mPurchaseEffects[3];
    platform::ui::Button mButton;

private:
    void ShowOwnerMarker(Game::Owner owner) const;
    // The house and hotel images follow mHouses and mHasHotel: a hotel stands alone on the square.
    void ShowBuildings() const;

    int mTileID = 0;
    float mDimTileTextValue = 0.3f;
    // What ToggleEligibility last showed: 0 lit or 1 dimmed without badges, -1 a badge or not known
    // (the scene may start with either).
    mutable int mEligibilityShown = -1;
};

} // namespace Quarn::Vexil::Tollaro
