#pragma once
// The title deeds and the two card decks: making the deeds and their faces, the deed preview, the
// decision buttons of the windows, and reading, shuffling, drawing and refilling both decks.
#include "platform/FrameLoop.h"
#include "platform/Random.h"
#include "platform/ui/Elements.h"
#include "rules/CardListView.h"
#include "rules/Delegates.h"
#include "rules/Game.h"
#include "services/SceneContext.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quarn::Vexil::Tollaro {

class Card;
class GameManager;
class Piece;
class Tile;

class CardManager : public platform::Behaviour {
public:
    CardManager(SceneContext& ctx, GameManager& game);
    ~CardManager() override;

    // Match set-up: deeds and both decks. False (with LastError()) when a deck resource cannot be
    // used; then no match may start.
    bool InitCards();
    const std::string& LastError() const { return mLastError; }

    // Deeds.
    void InitPropertyCards();
    Card* GenerateCard(int ID, platform::ui::Color tileColor, Game::Owner owner);
    void OnCardGenerated(platform::ui::Object cardObject, Card* card, int cardIndex);
    Card* GetCard(int id) const;
    void PreviewCard(int ID, platform::ui::Color tileColor, Game::Owner owner, bool isPreviewMode);
    void ClosePreview();
    void HidePreviewCard();
    void HideTileOptions();
    void Hide();
    int GetConstructionCost(int id) const;
    int GetMortgageCost(int id) const;
    void MortgageCard(Card& card, int ID);
    void RedeemCard(Card& card, int ID);
    void SetCardsTrade(const std::vector<Card*>& list) const;
    void SetCardsPlayable(const std::vector<Card*>& list) const;
    // The purchase offer's buttons: the buy button of the square's kind and the auction button.
    void OnShowTileOptions(Piece& piece, Tile& tile, Game::TileTypes tileType);

    // Decks (position 0 is the top).
    void ShuffleFortuneCards();
    void ShuffleTreasuryCards();
    void UsedFortuneCard();
    void UsedTreasuryCard();
    void RefillFortuneCards();
    void RefillTreasuryCards();
    void UsedGetOutOfJailFortuneCard();
    void UsedGetOutOfJailTreasuryCard();
    // A seat of a continued match holds the jail card: it leaves its deck until it is played.
    void HoldGetOutOfJailFortuneCard();
    void HoldGetOutOfJailTreasuryCard();
    // A piece stopped on a Fortune or Treasury square: the top card is shown, and drawn
    // two seconds later.
    void OnLanded(Piece& piece, Game::TileTypes deck, JobQueueComplete OnJobComplete);
    // Draws and applies the top card for the piece's seat; true when the turn continues elsewhere
    // (a movement, jail, or the pay-or-draw-a-fortune choice). The callback goes with a movement,
    // is invoked at once for the choice, and is left to the caller when the card only moves money.
    bool OnFortuneDraw(Piece& piece, JobQueueComplete OnJobComplete);
    bool OnTreasuryDraw(Piece& piece, JobQueueComplete OnJobComplete);
    // The pay-10-or-draw-a-fortune buttons and their played forms.
    void PayTreasuryFine();
    void DrawFortune();

    // Deck order between devices: the master sends the order of both decks, top first.
    struct ShuffleLists {
        std::vector<int> mTreasury;
        std::vector<int> mFortune;
    };
    ShuffleLists SendShuffleListsSyntax();
    void SendShuffleLists(const std::vector<int>& treasuryList, const std::vector<int>& fortuneList);

    // Online the relay deals: both decks go into one order on every device (by card id) and are
    // not shuffled ahead; each draw takes a card uniformly from what remains of its deck, chosen
    // by the dealer, the stream of the relayed value that led to the draw.
    void DealByTheRoom();
    void SetDealer(std::unique_ptr<platform::Random> dealer) { mDealer = std::move(dealer); }
    bool RelayDeals() const { return mRelayDeals; }

    static std::vector<int> Ids(const std::vector<Card*>& deck);
    static std::vector<int> Ids(const CardListView& deck) { return deck.Ids(); }

    std::vector<Card*> mCards; // one entry per square, empty where it has no deed
    // Both decks are the match state's: their piles and drawn cards, as cards.
    DeckView mFortuneCards;
    DeckView mTreasuryCards;
    DeckView mUsedFortuneCards;
    DeckView mUsedTreasuryCards;
    Card* mGetOutOfJailFortuneCard = nullptr;
    Card* mGetOutOfJailTreasuryCard = nullptr;
    std::unique_ptr<platform::Random> r; // shuffles only; the dice have their own source

private:
    void DealTop(DeckView& deck); // the dealer's card of the deck to its top
    bool mRelayDeals = false;
    std::unique_ptr<platform::Random> mDealer;
    bool ReadDeck(const std::string& resource, const char* rootKey, std::vector<std::string>& texts);
    void MakeDeck(const std::vector<std::string>& texts, bool fortune);
    void Shuffle(DeckView& deck);
    // The draw as a timed routine: two seconds with the card on screen, then its effect.
    platform::Routine DrawCard(Piece& piece, Game::TileTypes deck, JobQueueComplete OnJobComplete);
    void StartDraw(Piece& piece, Game::TileTypes deck, JobQueueComplete OnJobComplete);
    void CardMoney(int seat, Game::LogType log, int amount, int ref);
    void ApplyFortune(int id, Piece& piece, int seat, JobQueueComplete& OnJobComplete, bool& continues);
    void ApplyTreasury(int id, Piece& piece, int seat, JobQueueComplete& OnJobComplete, bool& continues);
    void MovePiece(Piece& piece, int destination, bool forward, JobQueueComplete OnJobComplete);
    void OfferPayOrDrawFortune(Card* card);
    void Reorder(DeckView& deck, const std::vector<int>& ids, const char* what);
    void DiscardCards();

    SceneContext& mCtx;
    GameManager& mGame;
    std::string mLastError;
    std::vector<std::unique_ptr<Card>> mStore; // every card of the match
    std::vector<Card*> mFortuneTable, mTreasuryTable; // each deck's cards by id
    platform::ui::Object mCardStore;           // where card objects are made, out of sight
    platform::ui::Object mPreview;
    platform::ui::Object mClosePreviewButton;
    // Beside a tapped square's deed: who owns it, what stands on it, whether it is mortgaged.
    platform::ui::Object mPreviewInfo;
    platform::ui::Label mPreviewOwner, mPreviewBuildings, mPreviewMortgage;
    void ShowPreviewInfo(int ID, const Card& card) const;
private:
    // The executing operations of this area's calls: Dispatch plays them, after its checks;
    // RulesProbe reaches them for tests of one step on its own.
    friend class GameManager;
    friend class RulesProbe;
    void OnPayTreasuryFine(int playerID, JobQueueComplete OnJobComplete);
    void OnDrawFortune(int playerID, JobQueueComplete OnJobComplete);
    // The developer panel's draw for the active seat, from the Fortune deck or the Treasury deck.
    void OnPanelDraw(int playerID, bool fortune, JobQueueComplete OnJobComplete);
};

} // namespace Quarn::Vexil::Tollaro
