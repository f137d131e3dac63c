/*
 * Keeps one square's scene images in step with its entry in the match state. The constructor ties
 * the owner, the house count and the hotel flag to that entry, so purchase, building and restore
 * calls write the match state directly and change the images alongside. The mortgage is held by
 * the deed in mCard instead, and mCard may be null. Taps go on to the game unless the square is
 * dimmed, and ToggleEligibility sets that dimming together with the badges of the game's current
 * mode.
 */
#include "rules/Tile.h"

#include "rules/Card.h"
#include "rules/GameManager.h"
#include "rules/Property.h"
#include "rules/TollaroConstants.h"
#include "services/AudioManager.h"

#include <string>

namespace Quarn::Vexil::Tollaro {

// mHouses and mHasHotel are references into mRecord, so the entry must stay at the same address as
// long as the tile lives. `game` must not be null here, although later methods check mGame, and an
// `id` outside mSquares makes at() throw.
Tile::Tile(GameManager* game, platform::ui::Object root, int id)
    : mRecord(game->mMatch.mSquares.at(static_cast<std::size_t>(id))),
      mTileOwner(game->mMatch, id),
      mHouses(mRecord.mHouses),
      mHasHotel(mRecord.mHotel),
      mGame(game),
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
      mOwnerSymbol(root.FindChild("OwnerMarker/Symbol")),
      mGroupMark(root.FindChild("ColorBand/Mark")),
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
      mMortgageBadge(root.FindChild("MortgageBadge")),
      mRedeemBadge(root.FindChild("RedeemBadge")),
      mMortgageBadgeLabel(root.FindChild("MortgageBadge/Label")),
      mRedeemBadgeLabel(root.FindChild("RedeemBadge/Label")),
      mTileContents(root.FindChild("Contents")),
      mButton(root.FindChild("Button")),
      mTileID(id) {
    for (int i = 0; i < 4; ++i) mHouses_[i] = mHouseRow.FindChild("House" + std::to_string(i));
    for (int i = 0; i < 3; ++i) mPurchaseEffects[i] = root.FindChild("PurchaseEffect" + std::to_string(i));
    // The callback keeps `this`, so the tile must stay where it was built while the button can
    // still be tapped.
    mButton.OnClick([this] { OnClick(); });
}

void Tile::OnClick() {
    if (IsDimmed() || !mGame) return;
    mGame->OnTileClick(*this);
}

// The count before building is also the index of the next image: with 2 houses, mHouses_[2] is
// shown and the count becomes 3. At 4 houses nothing changes, but the sound still plays and `done`
// is still called, so a caller waiting for it goes on.
void Tile::OnHouseBuilt(VFXComplete done) {
    if (mHouses < 4) {
        mHouses_[mHouses].SetActive(true);
        ++mHouses;
    }
    if (mGame) mGame->Context().mAudio.PlayBuildHouse();
    if (done) done();
}

// mHouses is left as it is: the four houses under the hotel stay counted and only their images go,
// which lets OnHotelSold bring them back.
void Tile::OnHotelBuilt(VFXComplete done) {
    mHasHotel = true;
    ShowBuildings();
    if (mGame) mGame->Context().mAudio.PlayBuildHouse();
    if (done) done();
}

void Tile::OnHouseSold() {
    if (mHouses <= 0) return;
    // Lowered first, because the last house shown sits one below the count: 3 becomes 2 and
    // mHouses_[2] is hidden.
    --mHouses;
    mHouses_[mHouses].SetActive(false);
}

void Tile::OnHotelSold() {
    mHasHotel = false;
    ShowBuildings();
}

void Tile::ShowBuildings() const {
    for (int i = 0; i < 4; ++i) mHouses_[i].SetActive(!mHasHotel && i < mHouses);
    mHotel.SetActive(mHasHotel);
}

// The deed is the one place this is read from; a square without a deed is never mortgaged.
bool Tile::IsMortgaged() const { return mCard && mCard->IsCardInMortgage(); }

void Tile::ShowOwnerMarker(Game::Owner owner) const {
    const int seat = static_cast<int>(owner);
    mOwnerMarker.SetActive(true);
    // An owner outside the seats has no colour or symbol to look up, so the range check also
    // guards the array index.
    if (mGame && seat >= 0 && seat < Game::kSeats) {
        mOwnerMarker.SetColor(mGame->mPlayerColor[static_cast<std::size_t>(seat)]);
        mOwnerSymbol.SetText(mGame->PieceSymbol(seat));
    }
    if (mGame) mGame->Context().mAudio.PlayBoughtSite();
}

void Tile::OnSiteBought(Game::Owner owner) {
    mTileOwner = owner;
    if (mCard) mCard->SetOwner(owner);
    ShowOwnerMarker(owner);
    if (mGame) {
        for (const auto& effect : mPurchaseEffects) {
            effect.SetActive(true);
            // The callback holds its own copy of the handle, since it may run after the loop
            // variable is gone; it hides the clip again once played.
            effect.Play(mGame->Loop(), mGame, [effect] { effect.SetActive(false); });
        }
    }
}

void Tile::OnStationBought(Game::Owner owner) {
    mTileOwner = owner;
    ShowOwnerMarker(owner);
}

void Tile::OnUtilityBought(Game::Owner owner) {
    mTileOwner = owner;
    ShowOwnerMarker(owner);
}

void Tile::PutOnMortgage() {
    if (mCard) mCard->SetCardState(Game::CardState::InMortgage);
    mMortgaged.SetActive(true);
}

void Tile::PaidOffMortgage() {
    if (mGame) mGame->Context().mAudio.PlaySuccess();
    mMortgaged.SetActive(false);
    if (mCard) mCard->SetCardState(Game::CardState::InPlay);
}

void Tile::ToggleEligibility(bool dim) const {
    const Game::IngameMode mode = mGame ? mGame->GetIngameMode() : Game::IngameMode::None;
    const bool build = mode == Game::IngameMode::Build && !dim;
    const bool sell = mode == Game::IngameMode::Sell && !dim;
    // The amounts the mortgage and the redemption book for this deed.
    const Property* deed = mCard ? mCard->mProperty : nullptr;
    const bool mortgage = mode == Game::IngameMode::Mortgage && !dim && deed;
    const bool redeem = mode == Game::IngameMode::Redeem && !dim && deed;
    // The whole board is dimmed and lit again many times a turn, mostly with no badge to show:
    // only a square with no badge up may skip the same state again.
    const bool badge = build || sell || mortgage || redeem;
    // 0 is lit, 1 is dimmed, and -1 stands for any badge. A badge is drawn anew on each call
    // because the house count behind its picture may have changed. Leaving a badge mode goes from
    // -1 to 0 or 1, which never matches, so the old badges are hidden.
    const int shown = badge ? -1 : dim;
    if (shown >= 0 && shown == mEligibilityShown) return;
    mEligibilityShown = shown;
    mDim.SetActive(dim);
    mBuildBadge.SetActive(build);
    mSellBadge.SetActive(sell);
    // With four houses the next building is the hotel; when selling, the hotel goes before any
    // house.
    if (build) mBuildBadgePicture.SetPicture(mHouses == 4 ? "ui/hotel" : "ui/house");
    if (sell) mSellBadgePicture.SetPicture(mHasHotel ? "ui/hotel" : "ui/house");
    mMortgageBadge.SetActive(mortgage);
    mRedeemBadge.SetActive(redeem);
    if (mortgage) mMortgageBadgeLabel.SetText(Game::MoneyText(deed->mMortgageValue));
    if (redeem) mRedeemBadgeLabel.SetText(Game::MoneyText(deed->mRedeemValue));
}

// Only the images are hidden. The owner, mHouses and mHasHotel keep their values, so a later
// ShowBuildings would draw the buildings again unless those are reset too.
void Tile::ClearBuildings() const {
    for (const auto& h : mHouses_) h.SetActive(false);
    mHotel.SetActive(false);
    mOwnerMarker.SetActive(false);
    mMortgaged.SetActive(false);
    ResetTileText();
}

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

void Tile::RestoreOwner(Game::Owner owner) {
    mTileOwner = owner;
    if (mCard) mCard->SetOwner(owner);
    const int seat = static_cast<int>(owner);
    // The owner is stored before this check, so a bank-owned square is recorded as such but gets
    // no marker and keeps its labels at full strength.
    if (seat < 0 || seat >= Game::kSeats) return;
    mOwnerMarker.SetActive(true);
    if (mGame) {
        mOwnerMarker.SetColor(mGame->mPlayerColor[static_cast<std::size_t>(seat)]);
        mOwnerSymbol.SetText(mGame->PieceSymbol(seat));
    }
    DimTileText();
}

// With a hotel, `houses` should be 4, as in play: (4, true) shows the hotel alone, and selling it
// later uncovers four houses.
void Tile::RestoreBuildings(int houses, bool hotel) {
    mHouses = houses;
    mHasHotel = hotel;
    ShowBuildings();
}

} // namespace Quarn::Vexil::Tollaro
