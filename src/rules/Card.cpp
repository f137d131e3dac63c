/*
 * Builds the printed face of a card from its template's named parts, fills in prices or card text,
 * and answers the rule questions asked about a deed. The constructor looks up the parts its face
 * has; a Load or Show method then writes them; SetTile later ties the mortgage and trade marks to
 * the square's record. Owner and buildings are read through the square at the time of asking, so a
 * card with no square counts as the bank's and as unbuilt. The group checks go one step further,
 * from the square's owner to that seat's deeds.
 */
#include "rules/Card.h"

#include "rules/GameManager.h"
#include "rules/Player.h"
#include "rules/Tile.h"
#include "rules/TollaroConstants.h"
#include "rules/TradeController.h"
#include "services/Debugger.h"

namespace Quarn::Vexil::Tollaro {

using platform::ui::Object;

namespace {

// These counts must match the templates' numbered parts: six rents mean Rent0 to Rent5, three
// footers mean Footer0 to Footer2.
constexpr int kCityRentLines = 6;
constexpr int kStationRentLines = 4;
constexpr int kCityFooterLines = 3;

std::string Money(int amount) { return Game::MoneyText(amount); }

bool IsDravik() { return TollaroConstants::Skin == TollaroConstants::Skins::Dravik; }

} // namespace

// The name must be one the card store can instantiate. A value outside the enum falls through to
// the empty name.
const char* Card::TemplateName(Face face) {
    switch (face) {
    case Face::City: return "CityCardTemplate";
    case Face::Station: return "StationCardTemplate";
    case Face::ElectricCompany: return "ElectricCardTemplate";
    case Face::Waterworks: return "WaterworksCardTemplate";
    case Face::WageLevy: return "WageLevyCardTemplate";
    case Face::WealthLevy: return "WealthLevyCardTemplate";
    case Face::Fortune: return "FortuneCardTemplate";
    case Face::Treasury: return "TreasuryCardTemplate";
    }
    return "";
}

// Parts are looked up in stages, with an early return after each. Deck cards stop at the title.
// Tax faces go on to one footer and the backdrop. Ownable deeds also get the mortgage marker,
// trade marks and tap handler. A city ends with 6 rents and 3 footers, a station with 4 and 1, a
// utility with 0 and 1.
Card::Card(GameManager* game, Object root, Face face) : tileObject(root), mGame(game), mFace(face) {
    tileName = root.FindChild("Title");
    tileTitle = tileName;
    const bool deckCard = face == Face::Fortune || face == Face::Treasury;
    if (deckCard) return;
    int rentLines = 0;
    int footerLines = 1;
    switch (face) {
    case Face::City:
        tileColor = root.FindChild("ColorBand");
        tileBackground = root.FindChild("Background");
        tileLine = root.FindChild("Line");
        rentLines = kCityRentLines;
        footerLines = kCityFooterLines;
        break;
    case Face::Station: rentLines = kStationRentLines; break;
    default: break;
    }
    for (int i = 0; i < rentLines; ++i) titleDeeds.emplace_back(root.FindChild("Rent" + std::to_string(i)));
    for (int i = 0; i < footerLines; ++i) tileMortgage.emplace_back(root.FindChild("Footer" + std::to_string(i)));
    mPreviewBackdrop = root.FindChild("Backdrop");
    mPreviewBackdrop.SetActive(false);
    // Tax cards are never owned, mortgaged or traded.
    if (face == Face::WageLevy || face == Face::WealthLevy) return;
    tileMortgageIndicator = root.FindChild("MortgagedMarker");
    outGoingTrade = root.FindChild("OutgoingTrade");
    inComingTrade = root.FindChild("IncomingTrade");
    tileMortgageIndicator.SetActive(false);
    HideTradeMarks();
    // The handler keeps this pointer, so the card has to stay at one address for as long as its
    // button can be tapped.
    platform::ui::Button(root).OnClick([this] { OnSelectForTrade(); });
}

void Card::OnSelectForTrade() {
    if (mGame && mGame->mTrade) mGame->mTrade->OnSelectCard(*this);
}

void Card::LoadCityProperties(const std::string& name, platform::ui::Color color, const std::vector<int>& tileRents,
                              int construction, int mortgage, int index) {
    tileName.SetText(name);
    tileColor.SetColor(color);
    tileBackground.SetColor(color);
    tileLine.SetColor(color);
    mCardType = Game::TileTypes::City;
    // Stops at the shorter of the two lists: with 4 rents for 6 lines, the last two lines keep the
    // template's text.
    for (std::size_t i = 0; i < tileRents.size() && i < titleDeeds.size(); ++i) titleDeeds[i].SetText(Money(tileRents[i]));
    if (tileMortgage.size() >= 3) {
        tileMortgage[0].SetText("Construction " + Money(construction) + " each");
        tileMortgage[1].SetText(Money(construction) + " plus 4 houses");
        tileMortgage[2].SetText("Mortgage " + Money(mortgage));
    }
    // The light group colours of these squares need the dark title.
    tileName.SetColor(index == 26 || index == 27 || index == 29 ? colorBlack : colorWhite);
    Show();
}

void Card::LoadStationProperties(const std::string& name, const std::vector<int>& tileRents, int mortgage) {
    tileName.SetText(name);
    for (std::size_t i = 0; i < tileRents.size() && i < titleDeeds.size(); ++i) titleDeeds[i].SetText(Money(tileRents[i]));
    if (!tileMortgage.empty()) tileMortgage[0].SetText((IsDravik() ? "Mortgage Value - " : "Mortgage - ") + Money(mortgage));
    mCardType = Game::TileTypes::Station;
    Show();
}

void Card::LoadElectricProperties(const std::string& name, int tileMortgages) {
    // Named on every face it is shown on (the trade and auction windows too), not only in a preview.
    tileName.SetText(name);
    if (!tileMortgage.empty()) tileMortgage[0].SetText((IsDravik() ? "Mortgage Value - " : "Mortgage - ") + Money(tileMortgages));
    mCardType = Game::TileTypes::ElectricCompany;
    Show();
}

void Card::LoadWaterworksProperties(const std::string& name, int tileMortgages) {
    tileName.SetText(name);
    if (!tileMortgage.empty()) tileMortgage[0].SetText((IsDravik() ? "Mortgage Value - " : "Mortgage - ") + Money(tileMortgages));
    mCardType = Game::TileTypes::Waterworks;
    Show();
}

// Both tax faces get the same mCardType here, so GetFace is what tells them apart. They end
// hidden, and a preview has to show them again.
void Card::LoadTaxProperties(const std::string& /*name*/, const std::string& payoff) {
    if (!tileMortgage.empty()) tileMortgage[0].SetText(payoff);
    mCardType = Game::TileTypes::WageLevy;
    Hide();
}

void Card::ShowFortune(const std::string& text, bool isCardObject) {
    tileTitle.SetLocalPosition(vectorOriginal);
    tileName.SetText(text);
    if (isCardObject) Show();
}

void Card::ShowTreasury(const std::string& text) {
    tileTitle.SetLocalPosition(vectorOriginal);
    tileName.SetText(text);
}

void Card::ShowWageLevyPreview() { Show(); }
void Card::ShowWealthLevyPreview() { Show(); }

Game::Owner Card::GetOwner() const { return mTile ? mTile->mTileOwner : Game::Owner::Banker; }

void Card::SetOwner(Game::Owner owner) {
    if (mTile) mTile->mTileOwner = owner;
}

// Both marks refer into the square's own record after this, so that record has to outlive its use
// through the card.
void Card::SetTile(Tile* tile) {
    mTile = tile;
    if (!tile) return;
    mCardState.Bind(tile->mRecord.mMortgaged);
    mIsInTrade.Bind(tile->mRecord.mInTrade);
}

// Sets the state and its marker together; writing mCardState directly would leave the marker
// showing the old state.
void Card::SetCardState(Game::CardState state) {
    mCardState = state;
    tileMortgageIndicator.SetActive(state == Game::CardState::InMortgage);
}

bool Card::HasHouses() const { return mTile && mTile->mHouses > 0; }
bool Card::HasHotel() const { return mTile && mTile->mHasHotel; }

// This deed is not filtered out, so it is among the results when its owner's list holds it. With
// citiesOnly false, deeds of other types in the group count too.
std::vector<const Card*> Card::GroupMatesOfOwner(bool citiesOnly) const {
    std::vector<const Card*> mates;
    if (!mTile || !mGame) return mates;
    const int owner = static_cast<int>(mTile->mTileOwner);
    // A deed the bank holds has no seat whose buildings could tie it.
    if (owner < 0 || owner >= Game::kSeats) return mates;
    for (const Card* c : mGame->GetPlayer(owner).mOwnedCards) {
        if (!c || !c->mTile || c->mTile->mGroup != mTile->mGroup) continue;
        if (citiesOnly && c->mTile->mTileType != Game::TileTypes::City) continue;
        mates.push_back(c);
    }
    return mates;
}

// Adds up the houses over the owner's part of the group: with 0, 1 and 0 houses the sum is 1, and
// none of the three can be traded. A deed of the bank or without a square has an empty list and is
// tradable.
bool Card::IsTradable() const {
    int houses = 0;
    for (const Card* c : GroupMatesOfOwner(false)) houses += c->mTile->mHouses;
    return houses == 0;
}

// Returns true when no city of the group under this owner has a house, and false as soon as one
// has. Callers must read the result as "free of houses".
bool Card::DoGroupCardsHaveHouses() const {
    bool free = true;
    for (const Card* c : GroupMatesOfOwner(true)) {
        if (c->mTile->mHouses > 0) free = false;
    }
    if (mGame) mGame->Context().mDebugger.Log(std::string("DoGroupCardsHaveHouses : ") + (free ? "1" : "0"), Debugger::Features);
    return free;
}

// Position and scale are local to the new parent, so they are set after the move. The backdrop is
// switched off here; a caller that wants it must switch it on afterwards.
void Card::SetParent(const Object& parent, platform::ui::Vec3 scale) const {
    platform::ui::Transform t = tileObject;
    t.SetParent(parent, false);
    t.SetLocalPosition({0, 0, 0});
    t.SetLocalScale(scale);
    mPreviewBackdrop.SetActive(false);
}

void Card::HideTradeMarks() const {
    outGoingTrade.SetActive(false);
    inComingTrade.SetActive(false);
}

} // namespace Quarn::Vexil::Tollaro
