#include "rules/Tile.h"

#include "rules/Card.h"
#include "rules/TollaroConstants.h"

#include <string>

namespace Quarn::Vexil::Tollaro {

void Card::SetTile(Tile* tile) {
    mTile = tile;
    if (tile) mTileID = tile->GetID();
}

Tile::Tile(GameManager* game, platform::ui::Object root)
    : mGame(game),
      mRoot(root),
      mRect(root.FindChild("Rect")),
      mBackground(root.FindChild("Background")),
      mBorder(root.FindChild("Border")),
      mColorBand(root.FindChild("ColorBand")),
      mColorBandBorder(root.FindChild("ColorBandBorder")),
      mDim(root.FindChild("Dim")),
      mButtonPicture(root.FindChild("Button")),
      mPicture(root.FindChild("Picture")),
      mCityNameLabel(root.FindChild("CityNameLabel")),
      mNameLabel(root.FindChild("NameLabel")),
      mPriceLabel(root.FindChild("PriceLabel")),
      mOwnerMarker(root.FindChild("OwnerMarker")),
      mHouseRow(root.FindChild("Houses")),
      mHotel(root.FindChild("Hotel")),
      mHouseEffect(root.FindChild("HouseEffect")),
      mHotelEffect(root.FindChild("HotelEffect")),
      mBuildEffect(root.FindChild("BuildEffect")),
      mDestroyEffect(root.FindChild("DestroyEffect")),
      mMortgaged(root.FindChild("Mortgaged")),
      mBuildBadge(root.FindChild("BuildBadge")),
      mBuildBadgePicture(root.FindChild("BuildBadge/Picture")),
      mSellBadge(root.FindChild("SellBadge")),
      mSellBadgePicture(root.FindChild("SellBadge/Picture")),
      mBuildBadgeLabel(root.FindChild("BuildBadge/Label")),
      mSellBadgeLabel(root.FindChild("SellBadge/Label")),
      mTileContents(root.FindChild("Contents")),
      mButton(root.FindChild("Button")) {
    for (int i = 0; i < 4; ++i) mHouses_[i] = mHouseRow.FindChild("House" + std::to_string(i));
    for (int i = 0; i < 3; ++i) mPurchaseEffects[i] = root.FindChild("PurchaseEffect" + std::to_string(i));
}

bool Tile::IsMortgaged() const { return mCard && mCard->IsMortgaged(); }

void Tile::DimTileText() const {
    float a = TollaroConstants::Skin == TollaroConstants::Skins::Tollaro ? 0.6f : mDimTileTextValue;
    mCityNameLabel.SetAlpha(a);
    mNameLabel.SetAlpha(a);
    mPriceLabel.SetAlpha(a);
}

void Tile::ResetTileText() const {
    mCityNameLabel.SetAlpha(1);
    mNameLabel.SetAlpha(1);
    mPriceLabel.SetAlpha(1);
}

} // namespace Quarn::Vexil::Tollaro
