/*
 * Makes the cards of a match, shows deeds and the option buttons of a square, and runs the two
 * draw decks. InitCards reads both decks, replaces the old cards, makes the deeds and shuffles.
 * mStore owns the cards, while the other lists refer to them by pointer or id. A landing runs
 * through OnLanded, StartDraw and DrawCard to OnChanceDraw or OnCommunityChestDraw, which apply
 * the effect by card id. The completion callback travels along and is handed on by whichever step
 * continues the turn. Online, the master shuffles and SendShuffleLists applies a received order.
 */
#include "rules/CardManager.h"

#include "rules/Board.h"
#include "rules/Card.h"
#include "rules/ComputerPolicy.h"
#include "rules/DeckDefinition.h"
#include "rules/GameManager.h"
#include "rules/MovementManager.h"
#include "rules/NotificationPanels.h"
#include "rules/Piece.h"
#include "rules/Player.h"
#include "rules/Tile.h"
#include "rules/TollaroConstants.h"
#include "services/AudioManager.h"
#include "services/Debugger.h"

#include <algorithm>

namespace Quarn::Vexil::Tollaro {

using platform::ui::Color;
using platform::ui::Object;

namespace {

// These ids are positions in the deck texts. The jail ids must agree with case 10 in ApplyChance
// and case 11 in ApplyCommunityChest; id 2 has no case there because OnCommunityChestDraw handles
// it first.
constexpr int kCommunityChestChoice = 2; // pay 10 or take a Chance
constexpr int kChanceJailCard = 10;
constexpr int kCommunityChestJailCard = 11;
constexpr int kChoiceFine = 10;
// The wait between showing the top card and applying its effect.
constexpr double kDrawSeconds = 2.0;

int SeatOf(const Piece& piece) { return static_cast<int>(piece.PieceOwner); }

} // namespace

// The four deck views keep pointers to the match's id lists and to the card tables here, so those
// vectors may change their contents but must not be replaced by others at a new address.
CardManager::CardManager(SceneContext& ctx, GameManager& game)
    : Behaviour(ctx.mLoop),
      mChanceCards(game.mMatch.mChance.mPile, &mChanceTable),
      mCommunityChestCards(game.mMatch.mChest.mPile, &mChestTable),
      mUsedChanceCards(game.mMatch.mChance.mDrawn, &mChanceTable),
      mUsedCommunityChestCards(game.mMatch.mChest.mDrawn, &mChestTable),
      mCtx(ctx),
      mGame(game) {
    auto& kit = ctx.mKit;
    mCardStore = Object::Find(kit, "BoardPage/Cards/Store");
    mCardStore.SetActive(false);
    mPreview = Object::Find(kit, "BoardPage/Preview");
    mClosePreviewButton = Object::Find(kit, "BoardPage/Preview/CloseButton");
    mClosePreviewButton.SetActive(false);
    platform::ui::Button(mClosePreviewButton).OnClick([this] { ClosePreview(); });
    Options& o = mGame.mOptions;
    // The handlers check for themselves that the button is usable, so a tap on a greyed button
    // does not pay or draw.
    o.mPayFineButton.OnClick([this] {
        if (mGame.mOptions.mPayFineButton.IsInteractable()) PayCC10Fine();
    });
    o.mTakeAChance.OnClick([this] {
        if (mGame.mOptions.mTakeAChance.IsInteractable()) TakeAChance();
    });
    HideTileOptions();
}

// This also empties the piles in the game's match, so the game must still be alive when the
// manager goes.
CardManager::~CardManager() { DiscardCards(); }

// Tables, deed list and jail card pointers all point into mStore, so they are dropped together
// with it; one left behind would dangle. The four piles are lists in the match state, so clearing
// them changes the match, not just this object.
void CardManager::DiscardCards() {
    for (auto& card : mStore) card->tileObject.Destroy();
    mStore.clear();
    mCards.clear();
    mChanceCards.clear();
    mCommunityChestCards.clear();
    mUsedChanceCards.clear();
    mUsedCommunityChestCards.clear();
    mChanceTable.clear();
    mChestTable.clear();
    mGetOutOfJailChanceCard = nullptr;
    mGetOutOfJailCommunityChestCard = nullptr;
}

// ---- set-up -----------------------------------------------------------------------------------

bool CardManager::ReadDeck(const std::string& resource, const char* rootKey, std::vector<std::string>& texts) {
    // On failure the reason is left in mLastError and texts stays untouched.
    auto text = mCtx.mResources.LoadText(resource);
    if (!text) {
        mLastError = "deck resource \"" + resource + "\" is missing or unreadable";
        return false;
    }
    DeckDefinition def = ParseDeckDefinition(*text, resource, rootKey);
    if (!def.Ok()) {
        mLastError = def.mError;
        return false;
    }
    texts = std::move(def.mTexts);
    return true;
}

bool CardManager::InitCards() {
    mLastError.clear();
    // A generator supplied by the context decides the shuffles; otherwise the clock seeds one. It
    // has to be set before the shuffles below, because Shuffle without a generator leaves the
    // order as it is.
    r = mCtx.mMakeRandom ? mCtx.mMakeRandom(RandomPurpose::DeckShuffles) : std::make_unique<platform::MtRandom>(platform::MtRandom::ClockSeed());
    HidePreviewCard();
    HideTileOptions();
    // Both decks are read before anything is made, so a bad deck leaves nothing half set up.
    std::vector<std::string> chance, chest;
    if (!ReadDeck(ChanceResourceName(), "ChanceCards", chance) ||
        !ReadDeck(CommunityChestResourceName(), "CommunityChestCards", chest)) {
        mCtx.mDebugger.Log(mLastError, Debugger::GameEvent);
        return false;
    }
    // The old cards must go first: MakeDeck appends to the tables, and an id finds its card only
    // if the table starts empty.
    DiscardCards();
    InitPropertyCards();
    MakeDeck(chance, true);
    MakeDeck(chest, false);
    // An online device that is not the master keeps the order of the deck resource until
    // SendShuffleLists gives it another. Shuffling here as well would let the devices draw
    // different cards.
    if (!mGame.IsOnlineMultiplayer() || mGame.IsMasterClient()) {
        ShuffleChanceCards();
        ShuffleCommunityChestCards();
    }
    return true;
}

// Stops at the smaller of the two square counts, so neither the board nor the property list is
// read past its end. Each deed keeps a pointer to its property, so the game's property storage
// must not move while the deeds exist.
void CardManager::InitPropertyCards() {
    Board& board = *mGame.mBoard;
    for (int i = 0; i < board.NumberOfTiles() && i < mGame.NumberOfTiles(); ++i) {
        Tile* tile = board.GetTile(i);
        Color color = Color::White();
        // The band colour is taken from the square itself; a square without a visible band gives
        // white.
        if (tile && tile->mColorBand && tile->mColorBand.IsActive()) color = tile->mColorBand.GetColor();
        Card* card = GenerateCard(i, color, Game::Owner::Player1);
        board.LinkCardToTile(i, card);
        // Linked deeds only: a square the board lacks leaves its deed unpriced.
        if (tile && card) card->mProperty = &mGame.GetProperty(i);
    }
}

// Has to be called with ID 0, 1, 2 and so on, because the result is appended to mCards and GetCard
// uses the square index as the position there. Squares such as the corners or the deck squares
// have no face and return null, which still takes up an entry.
Card* CardManager::GenerateCard(int ID, Color tileColor, Game::Owner /*owner*/) {
    const Property& p = mGame.GetProperty(ID);
    Card::Face face = Card::Face::City;
    switch (p.mType) {
    case Game::TileTypes::City: face = Card::Face::City; break;
    case Game::TileTypes::Station: face = Card::Face::Station; break;
    case Game::TileTypes::ElectricCompany: face = Card::Face::ElectricCompany; break;
    case Game::TileTypes::Waterworks: face = Card::Face::Waterworks; break;
    case Game::TileTypes::IncomeTax: face = Card::Face::IncomeTax; break;
    case Game::TileTypes::SuperTax: face = Card::Face::SuperTax; break;
    default: OnCardGenerated({}, nullptr, ID); return nullptr;
    }
    Object object = mCardStore.Instantiate(Card::TemplateName(face), std::to_string(ID));
    auto card = std::make_unique<Card>(&mGame, object, face);
    // A static empty list gives the reference something lasting to bind to when a square has no
    // rent table, and spares a copy when it has one.
    static const std::vector<int> kNoRents;
    const std::vector<int>& rents = p.mRentValues ? *p.mRentValues : kNoRents;
    switch (p.mType) {
    case Game::TileTypes::City: card->LoadCityProperties(p.mName, tileColor, rents, p.mConstruction, p.mMortgageValue, ID); break;
    case Game::TileTypes::Station: card->LoadStationProperties(p.mName, rents, p.mMortgageValue); break;
    case Game::TileTypes::ElectricCompany: card->LoadElectricProperties(p.mMortgageValue); break;
    case Game::TileTypes::Waterworks: card->LoadWaterworksProperties(p.mMortgageValue); break;
    default: {
        // The tax faces print their own titles; only the amount comes from the square.
        Tile* tile = mGame.mBoard->GetTile(ID);
        card->LoadTaxProperties(std::string(), tile ? tile->mPriceLabel.Text() : std::string());
        break;
    }
    }
    // The plain pointer is taken before the unique_ptr is moved into the store. The move leaves
    // the card at its address, so this pointer and the tap handler made in the constructor both
    // stay valid.
    Card* made = card.get();
    mStore.push_back(std::move(card));
    OnCardGenerated(object, made, ID);
    return made;
}

void CardManager::OnCardGenerated(Object /*cardObject*/, Card* card, int cardIndex) {
    // The object already carries the index as its name, and the card its holder, game and owner
    // (the bank) from its making.
    if (card) card->SetCardID(cardIndex);
    // Kept aligned with the tile indices, empty entries included.
    mCards.push_back(card);
}

// Null stands both for an id out of range and for a square without a card, so callers have to
// check the result.
Card* CardManager::GetCard(int id) const {
    return id >= 0 && id < static_cast<int>(mCards.size()) ? mCards[static_cast<std::size_t>(id)] : nullptr;
}

// The id is the position in the texts and also the index in the deck's table, through which the
// views turn ids back into cards. It must be set before push_back, which stores only the id. The
// jail card of each deck is remembered here by its fixed id.
void CardManager::MakeDeck(const std::vector<std::string>& texts, bool chance) {
    const Card::Face face = chance ? Card::Face::Chance : Card::Face::CommunityChest;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const int id = static_cast<int>(k);
        Object object = mCardStore.Instantiate(Card::TemplateName(face), (chance ? "Chance" : "CommunityChest") + std::to_string(id));
        auto card = std::make_unique<Card>(&mGame, object, face);
        card->mCardID = id;
        if (chance) {
            card->ShowChance(texts[k], true);
            if (id == kChanceJailCard) mGetOutOfJailChanceCard = card.get();
            mChanceTable.push_back(card.get());
            mChanceCards.push_back(card.get());
        } else {
            card->ShowCommunityChest(texts[k]);
            card->Show();
            if (id == kCommunityChestJailCard) mGetOutOfJailCommunityChestCard = card.get();
            mChestTable.push_back(card.get());
            mCommunityChestCards.push_back(card.get());
        }
        mStore.push_back(std::move(card));
    }
}

// ---- deeds ------------------------------------------------------------------------------------

void CardManager::PreviewCard(int ID, Color /*tileColor*/, Game::Owner /*owner*/, bool isPreviewMode) {
    // Whatever is on show is put away first, so the holder has one card at a time. This also hides
    // the close button, which comes back only in preview mode.
    ClosePreview();
    Card* card = GetCard(ID);
    if (!card) return;
    // The tax cards keep the titles their templates print.
    const bool taxCard = card->GetFace() == Card::Face::IncomeTax || card->GetFace() == Card::Face::SuperTax;
    if (!taxCard && card->mProperty) card->tileName.SetText(card->mProperty->mName);
    const bool tollaro = TollaroConstants::Skin == TollaroConstants::Skins::Tollaro;
    card->SetParent(mGame.mBoard->PreviewHolder(), tollaro ? platform::ui::Vec3{2.4f, 2.4f, 1} : platform::ui::Vec3{2, 2, 1});
    card->HideTradeMarks();
    // Tax cards are made hidden; a tapped tax square would otherwise preview nothing at all.
    if (card->GetFace() == Card::Face::IncomeTax) card->ShowIncomeTaxPreview();
    if (card->GetFace() == Card::Face::SuperTax) card->ShowSuperTaxPreview();
    if (isPreviewMode) mClosePreviewButton.SetActive(true);
    // Has to come after SetParent, which switches the backdrop off.
    card->mPreviewBackdrop.SetActive(isPreviewMode);
}

void CardManager::ClosePreview() {
    HidePreviewCard();
    mClosePreviewButton.SetActive(false);
}

void CardManager::HidePreviewCard() {
    if (mGame.mBoard) {
        Object holder = mGame.mBoard->PreviewHolder();
        // The loop that follows takes child 0 until none is left, so it ends only because each
        // card moves to a different holder.
        Object hidden = mGame.mBoard->HiddenHolder();
        while (holder.ChildCount() > 0) holder.ChildAt(0).SetParent(hidden, false);
    }
    mClosePreviewButton.SetActive(false);
}

// A group of buttons is hidden only while its own panel is not showing, so putting a card away
// does not take the choices from an open panel. Without a board all groups are hidden.
void CardManager::HideTileOptions() {
    Options& o = mGame.mOptions;
    Board* b = mGame.mBoard;
    auto hide = [](std::initializer_list<const platform::ui::Button*> group) {
        for (const auto* button : group) button->SetActive(false);
    };
    if (!b || !b->IsForSaleShowing()) hide({&o.mBuySiteButton, &o.mBuyStationButton, &o.mBuyUtilityButton, &o.mAuctionButton});
    if (!b || !b->IsPayOrTakeChanceShowing()) hide({&o.mPayFineButton, &o.mTakeAChance});
    if (!b || !b->IsInJailShowing()) hide({&o.mPay100FineButton, &o.mUseCardButton, &o.mRollForDouble});
    if (!b || !b->IsTradedMortgagesShowing()) hide({&o.mRedeemAllMortgagedTiles, &o.mKeepItMortgaged});
    if (!b || !b->IsBankruptcyOrRepayShowing()) hide({&o.mDeclareBankruptcy, &o.mRepayDebt});
}

void CardManager::Hide() {
    HidePreviewCard();
    HideTileOptions();
}

// Gives 0 for a square without a deed or without a linked property, so 0 does not mean that
// building there is free.
int CardManager::GetConstructionCost(int id) const {
    const Card* c = GetCard(id);
    return c && c->mProperty ? c->mProperty->mConstruction : 0;
}

int CardManager::GetMortgageCost(int id) const {
    const Card* c = GetCard(id);
    return c && c->mProperty ? c->mProperty->mMortgageValue : 0;
}

// The mark is set before the game is told, so code called from there already sees the deed as
// mortgaged. A deed without a property changes its mark but is not reported to the game.
void CardManager::MortgageCard(Card& card, int ID) {
    card.SetCardState(Game::CardState::InMortgage);
    if (card.mProperty) mGame.OnMortgagedCard(card.mProperty->mName, card.mProperty->mMortgageValue, ID, card.GetCardID());
}

// Works as the reverse of MortgageCard, but reports the redeem value instead of the mortgage
// value. The squares' eligibility is switched off before the game is told.
void CardManager::RedeemCard(Card& card, int ID) {
    card.SetCardState(Game::CardState::InPlay);
    if (mGame.mBoard) mGame.mBoard->ToggleTilesEligibility(false);
    if (card.mProperty) mGame.OnRedeemedCard(card.mProperty->mName, card.mProperty->mRedeemValue, ID, card.GetCardID());
}

// The mark is written through the deed's binding into its square's record, so the match state
// carries it. Null entries are skipped.
void CardManager::SetCardsTrade(const std::vector<Card*>& list) const {
    for (Card* c : list) {
        if (c) c->mIsInTrade = true;
    }
}

// Clears only the trade mark; a mortgaged deed stays mortgaged.
void CardManager::SetCardsPlayable(const std::vector<Card*>& list) const {
    for (Card* c : list) {
        if (c) c->mIsInTrade = false;
    }
}

// Hides all the option buttons whatever panel is open, unlike HideTileOptions, and then brings
// back one buy button and the auction. A type that is neither city nor station gets the utility
// button.
void CardManager::OnShowTileOptions(Piece& /*piece*/, Tile& tile, Game::TileTypes tileType) {
    Options& o = mGame.mOptions;
    for (const auto* b : {&o.mBuySiteButton, &o.mBuyStationButton, &o.mBuyUtilityButton, &o.mAuctionButton, &o.mPayFineButton,
                          &o.mTakeAChance, &o.mPay100FineButton, &o.mUseCardButton, &o.mRollForDouble,
                          &o.mRedeemAllMortgagedTiles, &o.mKeepItMortgaged, &o.mDeclareBankruptcy, &o.mRepayDebt}) {
        b->SetActive(false);
    }
    const platform::ui::Button& buy = tileType == Game::TileTypes::City      ? o.mBuySiteButton
                                      : tileType == Game::TileTypes::Station ? o.mBuyStationButton
                                                                             : o.mBuyUtilityButton;
    const int buyout = mGame.GetProperty(tile.GetID()).mBuyout;
    // Having exactly the price is enough: with a buyout of 200, 200 in hand passes and 199 does
    // not.
    Options::ShowUsable(buy, mGame.GetActivePlayer().mMoney >= buyout);
    if (mGame.mBoard) mGame.mBoard->ForSalePriceLabel().SetText(tile.mPriceLabel.Text());
    o.mAuctionButton.SetActive(true);
    o.mAuctionButton.SetInteractable(true);
}

// ---- decks ------------------------------------------------------------------------------------

std::vector<int> CardManager::Ids(const std::vector<Card*>& deck) {
    // Entries must not be null. A DeckView passed here is first turned into cards through its
    // table, so each of its ids has to be in that table.
    std::vector<int> ids;
    for (const Card* c : deck) ids.push_back(c->mCardID);
    return ids;
}

// Swaps each position with itself or a later one, working on the match's id list in place. With 16
// ids, position 3 may trade with 3 to 15; j must stay below n or the swap would leave the list.
void CardManager::Shuffle(DeckView& deck) {
    std::vector<int>& ids = deck.Ids();
    const int n = static_cast<int>(ids.size());
    for (int i = 0; i < DeckDefinition::kDeckSize && i < n; ++i) {
        const int j = r ? r->Range(i, n) : i;
        std::swap(ids[static_cast<std::size_t>(i)], ids[static_cast<std::size_t>(j)]);
    }
}

void CardManager::ShuffleChanceCards() { Shuffle(mChanceCards); }
void CardManager::ShuffleCommunityChestCards() { Shuffle(mCommunityChestCards); }

namespace {
// The top card leaves the deck for its used pile.
void UseTopCard(DeckView& deck, DeckView& used, const Card* jailCard) {
    if (deck.empty()) return;
    // The card is looked up before its id is erased, since afterwards the front is the next card.
    Card* top = deck.front();
    deck.EraseFront();
    // The jail card stays with the seat that drew it until it is played.
    if (top != jailCard) used.push_back(top);
}

// The used pile goes back under the deck, in the order it was played.
void RefillDeck(DeckView& deck, DeckView& used) {
    // Nothing is shuffled: an empty deck with used ids 5, 2, 9 becomes 5, 2, 9, and 5 is drawn
    // next. The two views must stand for different lists, because a vector cannot insert a range
    // of itself.
    deck.Ids().insert(deck.Ids().end(), used.Ids().begin(), used.Ids().end());
    used.clear();
}

// A played jail card goes on its used pile once, whatever asks for it.
void ReturnCard(Card* card, DeckView& deck, DeckView& used) {
    if (!card) return;
    // A second entry would put the same card into the deck twice at the next refill.
    if (deck.Contains(card) || used.Contains(card)) return;
    used.push_back(card);
}
} // namespace

void CardManager::UsedChanceCard() { UseTopCard(mChanceCards, mUsedChanceCards, mGetOutOfJailChanceCard); }
void CardManager::UsedCommunityCard() { UseTopCard(mCommunityChestCards, mUsedCommunityChestCards, mGetOutOfJailCommunityChestCard); }
// The jail card is not in the used pile while a seat holds it, so a refill leaves it out until it
// has been played.
void CardManager::RefillChanceCards() { RefillDeck(mChanceCards, mUsedChanceCards); }
void CardManager::RefillCommunityCards() { RefillDeck(mCommunityChestCards, mUsedCommunityChestCards); }

// A played jail card belongs to no seat any more.
void CardManager::UsedGetOutOfJailChanceCard() {
    // The mark has to be cleared for the card to be won again: ApplyChance gives it out only while
    // it is not owned.
    if (mGetOutOfJailChanceCard) mGetOutOfJailChanceCard->mIsPlayerOwned = false;
    ReturnCard(mGetOutOfJailChanceCard, mChanceCards, mUsedChanceCards);
}

void CardManager::UsedGetOutOfJailCommunityCard() {
    if (mGetOutOfJailCommunityChestCard) mGetOutOfJailCommunityChestCard->mIsPlayerOwned = false;
    ReturnCard(mGetOutOfJailCommunityChestCard, mCommunityChestCards, mUsedCommunityChestCards);
}

namespace {
void TakeOutOfDeck(Card* card, DeckView& deck, DeckView& used) {
    if (!card) return;
    // The card may lie in either list, so both are searched; erasing from a list that lacks it
    // changes nothing.
    deck.Erase(card);
    used.Erase(card);
    card->mIsPlayerOwned = true;
}
} // namespace

void CardManager::HoldGetOutOfJailChanceCard() { TakeOutOfDeck(mGetOutOfJailChanceCard, mChanceCards, mUsedChanceCards); }

void CardManager::HoldGetOutOfJailCommunityCard() {
    TakeOutOfDeck(mGetOutOfJailCommunityChestCard, mCommunityChestCards, mUsedCommunityChestCards);
}

// Shows the top card and starts the timed draw; the card itself stays on the pile until the wait
// is over. Refilling here first means that the card shown is the one drawn later, provided nothing
// changes the pile in between.
void CardManager::OnLanded(Piece& piece, Game::TileTypes deck, JobQueueComplete OnJobComplete) {
    const bool chance = deck == Game::TileTypes::Chance;
    const int seat = SeatOf(piece);
    mGame.LogEvent(chance ? Game::LogType::Chance : Game::LogType::CommunityChest, seat, "", 0);
    DeckView& cards = chance ? mChanceCards : mCommunityChestCards;
    if (cards.empty()) chance ? RefillChanceCards() : RefillCommunityCards();
    Card* top = cards.empty() ? nullptr : cards.front();
    // The choice card logs its line here because it never reaches ApplyCommunityChest, where the
    // other Community Chest cards do their logging.
    if (!chance && top && top->mCardID == kCommunityChestChoice) {
        mGame.LogEvent(Game::CommunityChestLog(kCommunityChestChoice), seat, "", kChoiceFine);
    }
    NotificationPanels* panels = mGame.mBoard->Panels();
    if (top && panels) {
        // A seat outside the match is passed on as a null drawer instead of indexing the player
        // list.
        const Player* drawer = seat >= 0 && seat < mGame.mPlayerCount ? &mGame.GetPlayer(seat) : nullptr;
        panels->ShowDeckCard(*mGame.mBoard, *top, chance, drawer);
    }
    StartDraw(piece, deck, std::move(OnJobComplete));
}

void CardManager::StartDraw(Piece& piece, Game::TileTypes deck, JobQueueComplete OnJobComplete) {
    StartRoutine("DrawCard", DrawCard(piece, deck, std::move(OnJobComplete)));
}

// The piece is held by reference across the wait and has to outlive it; the callback is a copy of
// the routine's own. The flag is raised before the wait and lowered before the effect runs.
platform::Routine CardManager::DrawCard(Piece& piece, Game::TileTypes deck, JobQueueComplete OnJobComplete) {
    mGame.mIsDrawingCard = true;
    co_await platform::WaitSeconds{kDrawSeconds};
    // The draw itself is over: whatever the card starts next (a move, jail, a choice) no longer
    // waits for it.
    mGame.mIsDrawingCard = false;
    // The draw functions below get a copy of the callback, so the original is still here for
    // OnCompletedMove when the turn does not continue elsewhere.
    const int seat = SeatOf(piece);
    const bool continues =
        deck == Game::TileTypes::Chance ? OnChanceDraw(piece, OnJobComplete) : OnCommunityChestDraw(piece, OnJobComplete);
    // When the turn continues elsewhere the callback has gone with it.
    mGame.OnCompletedMove(piece, true, continues, seat, continues ? JobQueueComplete{} : std::move(OnJobComplete));
}

// Fast forward is switched on before the move starts, for each move that a card causes.
void CardManager::MovePiece(Piece& piece, int destination, bool forward, JobQueueComplete OnJobComplete) {
    mGame.mFastForward = true;
    mGame.mMovement->Move(piece, destination, forward, std::move(OnJobComplete));
}

// Returns true when the card has taken over the callback, through a move or jail, and false when
// the turn can be completed by DrawCard. An empty deck counts as a draw without effect.
bool CardManager::OnChanceDraw(Piece& piece, JobQueueComplete OnJobComplete) {
    HidePreviewCard();
    const int seat = SeatOf(piece);
    if (mChanceCards.empty()) RefillChanceCards();
    if (mChanceCards.empty()) {
        mCtx.mDebugger.Log("The Chance deck has no card to draw", Debugger::SpecialCard);
        return false;
    }
    // The id is read before UsedChanceCard removes the front. The card leaves the pile before its
    // effect runs, so a further draw started by that effect cannot meet it on top again.
    const int id = mChanceCards.front()->mCardID;
    UsedChanceCard();
    mCtx.mDebugger.Log("Chance card " + std::to_string(id) + " for seat " + std::to_string(seat), Debugger::SpecialCard);
    bool continues = false;
    ApplyChance(id, piece, seat, OnJobComplete, continues);
    return continues;
}

bool CardManager::OnCommunityChestDraw(Piece& piece, JobQueueComplete OnJobComplete) {
    HidePreviewCard();
    const int seat = SeatOf(piece);
    if (mCommunityChestCards.empty()) RefillCommunityCards();
    if (mCommunityChestCards.empty()) {
        mCtx.mDebugger.Log("The Community Chest deck has no card to draw", Debugger::SpecialCard);
        return false;
    }
    Card* card = mCommunityChestCards.front();
    const int id = card->mCardID;
    UsedCommunityCard();
    mCtx.mDebugger.Log("Community Chest card " + std::to_string(id) + " for seat " + std::to_string(seat), Debugger::SpecialCard);
    bool continues = false;
    if (id == kCommunityChestChoice) {
        // No movement: the draw completes here and the choice that follows is an action of its own.
        OfferPayOrTakeAChance(card);
        // The callback is run here and true is returned, so DrawCard passes an empty one to
        // OnCompletedMove and it does not run twice. The player's choice later comes with a
        // callback of its own.
        Complete(OnJobComplete);
        return true;
    }
    ApplyCommunityChest(id, piece, seat, OnJobComplete, continues);
    return continues;
}

// A card's money: paid to (positive) or taken from (negative) the drawer, with the card's line.
void CardManager::CardMoney(int seat, Game::LogType log, int amount, int ref) {
    const GameManager::Booking why{GameManager::MoneyReason::Card, ref};
    if (amount < 0) {
        mGame.DeductMoney(seat, -amount, why);
    } else {
        mGame.CreditMoney(seat, amount, why);
    }
    mGame.LogEvent(log, seat, "", amount < 0 ? -amount : amount);
}

// Does what the card with this id says. A case that passes the callback on has to set continues,
// because OnJobComplete is moved from at that point and must not be used again by the caller. An
// id without a case does nothing.
void CardManager::ApplyChance(int id, Piece& piece, int seat, JobQueueComplete& OnJobComplete, bool& continues) {
    const Game::LogType log = Game::ChanceLog(id);
    Player& p = mGame.GetPlayer(seat);
    auto pay = [&](int amount) { CardMoney(seat, log, -amount, id); };
    auto receive = [&](int amount) { CardMoney(seat, log, amount, id); };
    // The line is logged before the piece starts, so it precedes whatever the move itself logs.
    auto moveTo = [&](int tile, int logged) {
        mGame.LogEvent(log, seat, "", logged);
        MovePiece(piece, tile, true, std::move(OnJobComplete));
        continues = true;
    };
    // A hotel square counts as one hotel and no houses.
    const int hotels = p.GetHotelCount();
    // GetHouseCount includes 4 for each hotel. A count of 11 with 2 hotels leaves 3 houses, so
    // card 3 costs 40 * 3 + 115 * 2 = 350 and card 4 costs 25 * 3 + 100 * 2 = 275.
    const int houses = p.GetHouseCount() - 4 * hotels;
    switch (id) {
    case 0: moveTo(0, 0); break;
    case 1: moveTo(15, 200); break;
    case 2: receive(50); break;
    case 3: pay(40 * houses + 115 * hotels); break;
    case 4: pay(25 * houses + 100 * hotels); break;
    case 5: moveTo(24, 0); break;
    case 6: receive(100); break;
    case 7:
        mGame.LogEvent(log, seat, "", 0);
        // Goes backwards: a piece on tile 22 ends on 19.
        MovePiece(piece, piece.GetTileID() - 3, false, std::move(OnJobComplete));
        continues = true;
        break;
    case 8:
        // No line is logged here, since the log type is handed to GoToJail.
        mGame.GoToJail(log, std::move(OnJobComplete));
        continues = true;
        break;
    case 9: pay(15); break;
    case 10:
        // Ownership is recorded twice, on the card and as a flag of the seat, and the two have to
        // change together. UseTopCard has already kept the card out of the used pile.
        if (mGetOutOfJailChanceCard && !mGetOutOfJailChanceCard->mIsPlayerOwned) {
            mGetOutOfJailChanceCard->mIsPlayerOwned = true;
            p.mHasGetOutOfJailChanceCard = true;
            mGame.LogEvent(log, seat, "", 0);
        }
        break;
    case 11: pay(150); break;
    case 12: moveTo(39, 0); break;
    case 13: receive(150); break;
    case 14: pay(20); break;
    case 15: moveTo(11, 0); break;
    default: break;
    }
}

void CardManager::ApplyCommunityChest(int id, Piece& piece, int seat, JobQueueComplete& OnJobComplete, bool& continues) {
    const Game::LogType log = Game::CommunityChestLog(id);
    Player& p = mGame.GetPlayer(seat);
    // The offset keeps Community Chest references apart from Chance references, which are the bare
    // id.
    const int ref = GameManager::kChestCardRef + id;
    auto pay = [&](int amount) { CardMoney(seat, log, -amount, ref); };
    auto receive = [&](int amount) { CardMoney(seat, log, amount, ref); };
    switch (id) {
    case 0: receive(200); break;
    case 1:
        // Each other seat still in play gives 10 to the drawer. With four seats and one of the
        // others bankrupt, two pay and the drawer gets 20, while the log names the 10 per seat.
        for (int other = 0; other < mGame.mPlayerCount; ++other) {
            if (other == seat || mGame.GetPlayer(other).mIsBankrupt) continue;
            mGame.DeductMoney(other, 10, {GameManager::MoneyReason::Card, ref}, true);
            mGame.CreditMoney(seat, 10, {GameManager::MoneyReason::Card, ref}, true);
        }
        mGame.LogEvent(log, seat, "", 10);
        break;
    case 3: receive(10); break;
    case 4:
        mGame.LogEvent(log, seat, "", 0);
        MovePiece(piece, 0, true, std::move(OnJobComplete));
        continues = true;
        break;
    case 5: pay(50); break;
    case 6: pay(100); break;
    case 7: pay(50); break;
    case 8: receive(100); break;
    case 9: receive(50); break;
    case 10: receive(25); break;
    case 11:
        // Works like Chance card 10, with the Community Chest card and its own flag, so a seat can
        // hold one of each.
        if (mGetOutOfJailCommunityChestCard && !mGetOutOfJailCommunityChestCard->mIsPlayerOwned) {
            mGetOutOfJailCommunityChestCard->mIsPlayerOwned = true;
            p.mHasGetOutOfJailCommunityChestCard = true;
            mGame.LogEvent(log, seat, "", 0);
        }
        break;
    case 12: receive(20); break;
    case 13:
        mGame.GoToJail(log, std::move(OnJobComplete));
        continues = true;
        break;
    case 14:
        mGame.LogEvent(log, seat, "", 0);
        // Moves backwards to tile 1, unlike card 4, which sends the piece forward to tile 0.
        MovePiece(piece, 1, false, std::move(OnJobComplete));
        continues = true;
        break;
    case 15: receive(100); break;
    default: break;
    }
}

// The buttons appear only on the device whose local player has the turn. A computer seat is
// decided only where mIsLocalPlayerMove is set; in other cases nothing is offered here.
void CardManager::OfferPayOrTakeAChance(Card* card) {
    HideTileOptions();
    if (mGame.IsLocalPlayerTurn()) {
        Options& o = mGame.mOptions;
        Options::ShowUsable(o.mPayFineButton, mGame.GetActivePlayer().mMoney >= kChoiceFine);
        Options::LabelOf(o.mPayFineButton).SetText("PAY " + Game::MoneyText(kChoiceFine));
        o.mTakeAChance.SetActive(true);
        o.mTakeAChance.SetInteractable(true);
        mGame.mBoard->DisplayPayOrTakeChanceBoard(card);
    } else if (mGame.GetActivePlayer().IsAI() && mGame.mAI && mGame.mIsLocalPlayerMove) {
        // A computer seat's policy makes this choice for it.
        mGame.mAI->DecideOnPayOrTakeAChance();
    }
}

// When Relay returns true the call is not made here as well, which would charge the fine twice.
// Online the panel closes at the tap, before the relayed call is carried out.
void CardManager::PayCC10Fine() {
    mCtx.mAudio.PlayButtonTap();
    if (mGame.IsOnlineMultiplayer() && mGame.mPhoton) mGame.mBoard->ClosePayOrTakeChanceBoard();
    if (mGame.Relay(Calls::OnPayCC10Fine{mGame.GetActiveID()})) return;
    OnPayCC10Fine(mGame.GetActiveID(), {});
}

// Follows the same path as PayCC10Fine: close the panel when online, try the relay, and act
// directly only if the relay did not take the call.
void CardManager::TakeAChance() {
    mCtx.mAudio.PlayButtonTap();
    if (mGame.IsOnlineMultiplayer() && mGame.mPhoton) mGame.mBoard->ClosePayOrTakeChanceBoard();
    if (mGame.Relay(Calls::OnTakeAChance{mGame.GetActiveID()})) return;
    OnTakeAChance(mGame.GetActiveID(), {});
}

// Carries out the paid choice and ends the turn. The seat is checked before it is used, and the
// callback is completed on the refused path too, so whoever waits for it is not left hanging.
void CardManager::OnPayCC10Fine(int playerID, JobQueueComplete OnJobComplete) {
    mGame.Trace(Calls::OnPayCC10Fine{playerID}, OnJobComplete);
    if (playerID < 0 || playerID >= mGame.mPlayerCount) {
        mCtx.mDebugger.Log("OnPayCC10Fine for no seat: " + std::to_string(playerID), Debugger::SpecialCard);
        Complete(OnJobComplete);
        return;
    }
    mGame.mBoard->ClosePayOrTakeChanceBoard();
    HideTileOptions();
    mGame.LogEvent(Game::LogType::Pay10, playerID, "", 0);
    mGame.DeductMoney(playerID, kChoiceFine, {GameManager::MoneyReason::ChoiceFine});
    mGame.mBoard->ShowTip(Board::Tips::None);
    // The turn ends before the callback is completed, so a job waiting on it starts with the turn
    // change already requested.
    mGame.OnTurnComplete();
    Complete(OnJobComplete);
}

// Does not end the turn itself: it draws a Chance card as a landing would, and DrawCard carries
// the turn on. The callback goes with the draw, and only the refused path completes it here.
void CardManager::OnTakeAChance(int playerID, JobQueueComplete OnJobComplete) {
    mGame.Trace(Calls::OnTakeAChance{playerID}, OnJobComplete);
    // A seat out of range and a seat without a piece both end up as null and are refused together.
    Piece* piece = playerID >= 0 && playerID < mGame.mPlayerCount ? mGame.GetPlayer(playerID).mPiece : nullptr;
    if (!piece) {
        mCtx.mDebugger.Log("OnTakeAChance for no seat: " + std::to_string(playerID), Debugger::SpecialCard);
        Complete(OnJobComplete);
        return;
    }
    mGame.mBoard->ClosePayOrTakeChanceBoard();
    HideTileOptions();
    mGame.LogEvent(Game::LogType::TookAChance, playerID, "", 0);
    // Refilled before the card is shown, for the same reason as in OnLanded: the panel needs the
    // card that the draw will take.
    if (mChanceCards.empty()) RefillChanceCards();
    NotificationPanels* panels = mGame.mBoard->Panels();
    if (panels && !mChanceCards.empty()) panels->ShowDeckCard(*mGame.mBoard, *mChanceCards.front(), true, &mGame.GetPlayer(playerID));
    StartDraw(*piece, Game::TileTypes::Chance, std::move(OnJobComplete));
}

// ---- deck order between devices -------------------------------------------------------------

CardManager::ShuffleLists CardManager::SendShuffleListsSyntax() {
    // Community Chest comes first and Chance second, the order in which SendShuffleLists takes
    // them. The lists are returned even when they are not sent.
    ShuffleLists lists{Ids(mCommunityChestCards), Ids(mChanceCards)};
    if (mGame.IsOnlineMultiplayer() && mGame.IsMasterClient() && mOnSendShuffleLists) mOnSendShuffleLists(lists);
    return lists;
}

void CardManager::Reorder(DeckView& deck, const std::vector<int>& ids, const char* what) {
    // Every listed id must name a different card of this deck; a list that does not would lose or
    // double cards, so it is refused as a whole.
    std::vector<int>& held = deck.Ids();
    // The new order is built aside and replaces the held one only at the end, so a refusal halfway
    // leaves the deck as it was.
    std::vector<int> ordered;
    for (int id : ids) {
        auto it = std::find(held.begin(), held.end(), id);
        // With 4, 7, 1, 9 held, the list 1, 4 gives 1, 4, 7, 9. The list 1, 1 is refused for the
        // repeat, and 1, 5 because 5 is not held.
        if (it == held.end() || std::find(ordered.begin(), ordered.end(), *it) != ordered.end()) {
            mCtx.mDebugger.Log(std::string("SendShuffleLists: the ") + what + " order names card " + std::to_string(id) +
                                   ", which the deck has not or names twice; the order is kept",
                               Debugger::SpecialCard);
            return;
        }
        ordered.push_back(*it);
    }
    // Positions the list does not cover keep their cards, in their order, behind the listed ones.
    for (int c : held) {
        if (std::find(ordered.begin(), ordered.end(), c) == ordered.end()) ordered.push_back(c);
    }
    held = std::move(ordered);
}

// The decks are checked separately, so a refused order for one does not stop the other from being
// applied.
void CardManager::SendShuffleLists(const std::vector<int>& communityChestList, const std::vector<int>& chanceList) {
    Reorder(mCommunityChestCards, communityChestList, "Community Chest");
    Reorder(mChanceCards, chanceList, "Chance");
}

} // namespace Quarn::Vexil::Tollaro
