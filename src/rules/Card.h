#pragma once
// A title deed: mortgage and trade state of a square in play (its owner is its square's), and the face that prints its
// prices. The same type is the face of a Fortune or Treasury card.
#include "platform/ui/Elements.h"
#include "rules/Game.h"
#include "rules/StoreRef.h"

#include <string>
#include <vector>

namespace Quarn::Vexil::Tollaro {

class GameManager;
class Tile;
struct Property;

class Card {
public:
    // The face kinds, each with its own template and its own set of parts.
    enum class Face { City, Station, ElectricCompany, Waterworks, WageLevy, WealthLevy, Fortune, Treasury };
    static const char* TemplateName(Face face);

    Card(GameManager* game, platform::ui::Object root, Face face);

    // A deed's mortgage and trade marks are its square's entry in the match state, bound when
    // the board links the deed to its square.
    StoreRef<Game::CardState, bool> mCardState;
    Game::TileTypes mCardType = Game::TileTypes::City;
    Tile* mTile = nullptr;
    platform::ui::Label tileName;
    platform::ui::Image tileColor, tileBackground, tileLine;
    std::vector<platform::ui::Label> titleDeeds;   // the rent lines
    std::vector<platform::ui::Label> tileMortgage; // the footer lines
    platform::ui::Object tileObject;
    platform::ui::Transform tileTitle;
    platform::ui::Object tileMortgageIndicator;
    GameManager* mGame = nullptr;
    platform::ui::Object outGoingTrade, inComingTrade;
    StoreRef<bool> mIsInTrade;
    int mCardID = 0; // a deed's square index; a deck card's position in its deck
    bool mIsPlayerOwned = false;
    const Property* mProperty = nullptr;
    platform::ui::Object mPreviewBackdrop;

    Face GetFace() const { return mFace; }

    // Faces.
    void LoadCityProperties(const std::string& name, platform::ui::Color color, const std::vector<int>& tileRents,
                            int construction, int mortgage, int index);
    void LoadStationProperties(const std::string& name, const std::vector<int>& tileRents, int mortgage);
    void LoadElectricProperties(const std::string& name, int tileMortgages);
    void LoadWaterworksProperties(const std::string& name, int tileMortgages);
    void LoadTaxProperties(const std::string& name, const std::string& payoff);
    void ShowFortune(const std::string& text, bool isCardObject);
    void ShowTreasury(const std::string& text);
    void ShowWageLevyPreview();
    void ShowWealthLevyPreview();
    void Show() const { tileObject.SetActive(true); }
    void Hide() const { tileObject.SetActive(false); }

    // State.
    // A deed's owner is its square's: the square holds the one owner record. Deck cards and deeds
    // not yet on a square belong to the bank.
    Game::Owner GetOwner() const;
    void SetOwner(Game::Owner owner);
    int GetCardID() const { return mCardID; }
    void SetCardID(int id) { mCardID = id; }
    void SetCardState(Game::CardState state);
    bool IsCardInPlay() const { return mCardState == Game::CardState::InPlay; }
    bool IsCardInMortgage() const { return mCardState == Game::CardState::InMortgage; }
    bool IsCardInTrade() const { return mIsInTrade; }
    bool HasHouses() const;
    bool HasHotel() const;
    bool IsTradable() const;
    bool DoGroupCardsHaveHouses() const;
    void SetTile(Tile* tile);

    // Moves the card under another holder at its centre, with the given scale.
    void SetParent(const platform::ui::Object& parent, platform::ui::Vec3 scale) const;
    void HideTradeMarks() const;
    // Tapped in a trade window's pane: in or out of the offer being composed.
    void OnSelectForTrade();

private:
    // Deeds of the same group held by the seat that owns this deed's square.
    std::vector<const Card*> GroupMatesOfOwner(bool citiesOnly) const;

    Face mFace = Face::City;
    platform::ui::Color colorBlack{0.61f, 0.31f, 0, 1};
    platform::ui::Color colorWhite{1, 1, 1, 1};
    platform::ui::Vec3 vectorOriginal{0, 47.5f, 0};
};

} // namespace Quarn::Vexil::Tollaro
