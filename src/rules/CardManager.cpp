/*
 * Makes the deeds and the two decks for a match, shows deed previews, and carries a draw from
 * landing to its effect. The piles are views over id lists in the match state, read through tables
 * of the cards made here, while mStore owns the card objects. InitCards must run before any draw.
 * OnLanded refills and deals, shows the top card and starts a timed routine; that routine removes
 * the card and applies it by id. A job's completion callback is either run when the card is done
 * or handed on to the move or jail it starts.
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

// Ids are zero-based places in the deck's text list. They must agree with the case numbers in
// ApplyFortune and ApplyTreasury, so reordering a deck's texts means changing both.
constexpr int kTreasuryChoice = 2; // pay 10 or take a Fortune
constexpr int kFortuneJailCard = 10;
constexpr int kTreasuryJailCard = 11;
constexpr int kChoiceFine = 10;
constexpr double kDrawSeconds = 2.0;

int SeatOf(const Piece& piece) { return static_cast<int>(piece.PieceOwner); }

} // namespace

// The views keep the addresses of the match's id lists and of the card tables, so clearing or
// refilling a table leaves them valid. The match state has to outlive this object, since the
// destructor still clears the piles through them.
CardManager::CardManager(SceneContext& ctx, GameManager& game)
    : Behaviour(ctx.mLoop),
      mFortuneCards(game.mMatch.mFortune.mPile, &mFortuneTable),
      mTreasuryCards(game.mMatch.mTreasury.mPile, &mTreasuryTable),
      mUsedFortuneCards(game.mMatch.mFortune.mDrawn, &mFortuneTable),
      mUsedTreasuryCards(game.mMatch.mTreasury.mDrawn, &mTreasuryTable),
      mCtx(ctx),
      mGame(game) {
    auto& kit = ctx.mKit;
    mCardStore = Object::Find(kit, "BoardPage/Cards/Store");
    mCardStore.SetActive(false);
    mPreview = Object::Find(kit, "BoardPage/Preview");
    mClosePreviewButton = Object::Find(kit, "BoardPage/Preview/CloseButton");
    mClosePreviewButton.SetActive(false);
    platform::ui::Button(mClosePreviewButton).OnClick([this] { ClosePreview(); });
    mPreviewInfo = Object::Find(kit, "BoardPage/Preview/Info");
    mPreviewOwner = Object::Find(kit, "BoardPage/Preview/Info/OwnerLabel");
    mPreviewBuildings = Object::Find(kit, "BoardPage/Preview/Info/BuildingsLabel");
    mPreviewMortgage = Object::Find(kit, "BoardPage/Preview/Info/MortgageLabel");
    mPreviewInfo.SetActive(false);
    Options& o = mGame.mOptions;
    // A button can be shown but not usable, as when the seat cannot pay the fine, so the handler
    // checks that before it acts.
    o.mPayFineButton.OnClick([this] {
        if (mGame.mOptions.mPayFineButton.IsInteractable()) PayTreasuryFine();
    });
    o.mDrawFortune.OnClick([this] {
        if (mGame.mOptions.mDrawFortune.IsInteractable()) DrawFortune();
    });
    HideTileOptions();
}

CardManager::~CardManager() { DiscardCards(); }

// Objects are destroyed while mStore still owns their cards, since tileObject is reached through
// them. Clearing the piles empties the match state's id lists too. The two jail card pointers
// point into mStore and would dangle if they were not reset.
void CardManager::DiscardCards() {
    for (auto& card : mStore) card->tileObject.Destroy();
    mStore.clear();
    mCards.clear();
    mFortuneCards.clear();
    mTreasuryCards.clear();
    mUsedFortuneCards.clear();
    mUsedTreasuryCards.clear();
    mFortuneTable.clear();
    mTreasuryTable.clear();
    mGetOutOfJailFortuneCard = nullptr;
    mGetOutOfJailTreasuryCard = nullptr;
}

// ---- set-up -----------------------------------------------------------------------------------

bool CardManager::ReadDeck(const std::string& resource, const char* rootKey, std::vector<std::string>& texts) {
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

// Can be called again for a new match: dealing state and random source start afresh, and the old
// cards go once both decks have been read. Returns false with mLastError set when a deck cannot be
// used, and the old cards then stay.
bool CardManager::InitCards() {
    mLastError.clear();
    mRelayDeals = false;
    mDealer.reset();
    // Without a supplied factory the shuffle is seeded from the clock and differs from run to run.
    r = mCtx.mMakeRandom ? mCtx.mMakeRandom(RandomPurpose::DeckShuffles) : std::make_unique<platform::MtRandom>(platform::MtRandom::ClockSeed());
    HidePreviewCard();
    HideTileOptions();
    // Both decks are read before anything is made, so a bad deck leaves nothing half set up.
    std::vector<std::string> fortune, treasury;
    // The test stops at the first failure, so with a bad Fortune deck the Treasury is not read and
    // mLastError describes Fortune.
    if (!ReadDeck(FortuneResourceName(), "FortuneCards", fortune) ||
        !ReadDeck(TreasuryResourceName(), "TreasuryCards", treasury)) {
        mCtx.mDebugger.Log(mLastError, Debugger::GameEvent);
        return false;
    }
    // Must come before the deeds are made: they are appended to mCards, and leftovers would shift
    // every index.
    DiscardCards();
    InitPropertyCards();
    MakeDeck(fortune, true);
    MakeDeck(treasury, false);
    // Online, the master alone shuffles. Other devices keep the decks in file order until an order
    // reaches them through SendShuffleLists or DealByTheRoom sets one.
    if (!mGame.IsOnlineMultiplayer() || mGame.IsMasterClient()) {
        ShuffleFortuneCards();
        ShuffleTreasuryCards();
    }
    return true;
}

// Walks the squares in index order, which GenerateCard relies on, and stops at the smaller of the
// board's and the game's counts.
void CardManager::InitPropertyCards() {
    Board& board = *mGame.mBoard;
    for (int i = 0; i < board.NumberOfTiles() && i < mGame.NumberOfTiles(); ++i) {
        Tile* tile = board.GetTile(i);
        Color color = Color::White();
        // A square with no band, or with a hidden one, gives its deed white.
        if (tile && tile->mColorBand && tile->mColorBand.IsActive()) color = tile->mColorBand.GetColor();
        Card* card = GenerateCard(i, color, Game::Owner::Player1);
        board.LinkCardToTile(i, card);
        // Linked deeds only: a square the board lacks leaves its deed unpriced.
        if (tile && card) card->mProperty = &mGame.GetProperty(i);
        // The deed's band carries its group's letter as the square's does.
        if (tile && card && tile->mGroup != Game::Group::None) {
            platform::ui::Label(card->tileObject.FindChild("ColorBand/Mark")).SetText(Board::GroupLetter(tile->mGroup));
        }
    }
}

// Makes the deed for one square, or records an empty entry for a square that has none. Either way
// exactly one entry is appended to mCards, so calls must come with ID 0, 1, 2 and so on: if square
// 0 has no deed and square 1 is a city, the list is nullptr, then the city.
Card* CardManager::GenerateCard(int ID, Color tileColor, Game::Owner /*owner*/) {
    const Property& p = mGame.GetProperty(ID);
    Card::Face face = Card::Face::City;
    switch (p.mType) {
    case Game::TileTypes::City: face = Card::Face::City; break;
    case Game::TileTypes::Station: face = Card::Face::Station; break;
    case Game::TileTypes::ElectricCompany: face = Card::Face::ElectricCompany; break;
    case Game::TileTypes::Waterworks: face = Card::Face::Waterworks; break;
    case Game::TileTypes::WageLevy: face = Card::Face::WageLevy; break;
    case Game::TileTypes::WealthLevy: face = Card::Face::WealthLevy; break;
    default: OnCardGenerated({}, nullptr, ID); return nullptr;
    }
    Object object = mCardStore.Instantiate(Card::TemplateName(face), std::to_string(ID));
    auto card = std::make_unique<Card>(&mGame, object, face);
    // A static list gives the reference something lasting to bind to when the square has no rents;
    // the rent loops then write nothing.
    static const std::vector<int> kNoRents;
    const std::vector<int>& rents = p.mRentValues ? *p.mRentValues : kNoRents;
    switch (p.mType) {
    case Game::TileTypes::City: card->LoadCityProperties(p.mName, tileColor, rents, p.mConstruction, p.mMortgageValue, ID); break;
    case Game::TileTypes::Station: card->LoadStationProperties(p.mName, rents, p.mMortgageValue); break;
    case Game::TileTypes::ElectricCompany: card->LoadElectricProperties(p.mName, p.mMortgageValue); break;
    case Game::TileTypes::Waterworks: card->LoadWaterworksProperties(p.mName, p.mMortgageValue); break;
    default: {
        // The tax faces print their own titles; only the amount comes from the square.
        Tile* tile = mGame.mBoard->GetTile(ID);
        card->LoadTaxProperties(std::string(), tile ? tile->mPriceLabel.Text() : std::string());
        break;
    }
    }
    // The plain pointer is taken before the move empties card. It stays valid when mStore grows,
    // because the vector moves the owning pointers and not the cards.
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

// Gives nullptr both for an id outside the list and for a square that has no deed, so one test
// covers both.
Card* CardManager::GetCard(int id) const {
    return id >= 0 && id < static_cast<int>(mCards.size()) ? mCards[static_cast<std::size_t>(id)] : nullptr;
}

// A card's id is its place in texts and also its place in the table, which is how the views turn
// an id back into a card. The tables must therefore be empty on entry, as DiscardCards leaves
// them.
void CardManager::MakeDeck(const std::vector<std::string>& texts, bool fortune) {
    const Card::Face face = fortune ? Card::Face::Fortune : Card::Face::Treasury;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const int id = static_cast<int>(k);
        Object object = mCardStore.Instantiate(Card::TemplateName(face), (fortune ? "Fortune" : "Treasury") + std::to_string(id));
        auto card = std::make_unique<Card>(&mGame, object, face);
        card->mCardID = id;
        if (fortune) {
            card->ShowFortune(texts[k], true);
            if (id == kFortuneJailCard) mGetOutOfJailFortuneCard = card.get();
            mFortuneTable.push_back(card.get());
            mFortuneCards.push_back(card.get());
        } else {
            card->ShowTreasury(texts[k]);
            card->Show();
            if (id == kTreasuryJailCard) mGetOutOfJailTreasuryCard = card.get();
            mTreasuryTable.push_back(card.get());
            mTreasuryCards.push_back(card.get());
        }
        mStore.push_back(std::move(card));
    }
}

// ---- deeds ------------------------------------------------------------------------------------

void CardManager::PreviewCard(int ID, Color /*tileColor*/, Game::Owner /*owner*/, bool isPreviewMode) {
    ClosePreview();
    Card* card = GetCard(ID);
    if (!card) return;
    // The tax cards keep the titles their templates print.
    const bool taxCard = card->GetFace() == Card::Face::WageLevy || card->GetFace() == Card::Face::WealthLevy;
    if (!taxCard && card->mProperty) card->tileName.SetText(card->mProperty->mName);
    const bool tollaro = TollaroConstants::Skin == TollaroConstants::Skins::Tollaro;
    // SetParent also switches the backdrop off, so the backdrop has to be set after this.
    card->SetParent(mGame.mBoard->PreviewHolder(), tollaro ? platform::ui::Vec3{2.4f, 2.4f, 1} : platform::ui::Vec3{2, 2, 1});
    card->HideTradeMarks();
    // Tax cards are made hidden; a tapped tax square would otherwise preview nothing at all.
    if (card->GetFace() == Card::Face::WageLevy) card->ShowWageLevyPreview();
    if (card->GetFace() == Card::Face::WealthLevy) card->ShowWealthLevyPreview();
    if (isPreviewMode) mClosePreviewButton.SetActive(true);
    card->mPreviewBackdrop.SetActive(isPreviewMode);
    if (isPreviewMode && !taxCard) ShowPreviewInfo(ID, *card);
}

// Writes owner, buildings and mortgage beside the previewed deed. Nothing is shown for a square or
// deed without data; the panel was already hidden by ClosePreview.
void CardManager::ShowPreviewInfo(int ID, const Card& card) const {
    const Tile* tile = mGame.mBoard ? mGame.mBoard->GetTile(ID) : nullptr;
    if (!tile || !card.mProperty) return;
    const int seat = static_cast<int>(static_cast<Game::Owner>(tile->mTileOwner));
    // The bank and any other value outside the seats in play read as unowned, and the price is
    // shown in place of a name.
    const bool owned = seat >= 0 && seat < mGame.mPlayerCount;
    mPreviewOwner.SetPlainText(owned ? "Owned by " + mGame.GetPlayer(seat).mName : "For sale: " + Game::MoneyText(card.mProperty->mBuyout));
    if (owned) mPreviewOwner.SetColor(mGame.GetPlayer(seat).mColor);
    else mPreviewOwner.SetColor(platform::ui::Color::White());
    std::string buildings = "No buildings";
    // The hotel is tested first because a hotel square can still have a house count above zero.
    if (tile->mHasHotel) buildings = "A hotel";
    else if (tile->mHouses > 0) buildings = std::to_string(tile->mHouses) + (tile->mHouses == 1 ? " house" : " houses");
    mPreviewBuildings.SetText(buildings);
    mPreviewMortgage.SetText(card.IsCardInMortgage() ? "Mortgaged: redeem for " + Game::MoneyText(card.mProperty->mRedeemValue)
                                                     : "Not mortgaged");
    mPreviewInfo.SetActive(true);
}

void CardManager::ClosePreview() {
    HidePreviewCard();
    mClosePreviewButton.SetActive(false);
}

void CardManager::HidePreviewCard() {
    if (mGame.mBoard) {
        // Taking child 0 each time empties the holder, as every move lowers its count by one. The
        // two holders must differ or the loop would not end.
        Object holder = mGame.mBoard->PreviewHolder();
        Object hidden = mGame.mBoard->HiddenHolder();
        while (holder.ChildCount() > 0) holder.ChildAt(0).SetParent(hidden, false);
    }
    mClosePreviewButton.SetActive(false);
    mPreviewInfo.SetActive(false);
}

// Hides a group of buttons unless the board is showing the panel they belong to, so a preview
// opened or closed during a choice does not take that choice away. Without a board everything is
// hidden.
void CardManager::HideTileOptions() {
    Options& o = mGame.mOptions;
    Board* b = mGame.mBoard;
    auto hide = [](std::initializer_list<const platform::ui::Button*> group) {
        for (const auto* button : group) button->SetActive(false);
    };
    if (!b || !b->IsForSaleShowing()) hide({&o.mBuySiteButton, &o.mBuyStationButton, &o.mBuyUtilityButton, &o.mAuctionButton});
    if (!b || !b->IsPayOrDrawFortuneShowing()) hide({&o.mPayFineButton, &o.mDrawFortune});
    if (!b || !b->IsInJailShowing()) hide({&o.mPay100FineButton, &o.mUseCardButton, &o.mRollForDouble});
    if (!b || !b->IsTradedMortgagesShowing()) hide({&o.mRedeemAllMortgagedTiles, &o.mKeepItMortgaged});
    if (!b || !b->IsBankruptcyOrRepayShowing()) hide({&o.mDeclareBankruptcy, &o.mRepayDebt});
}

void CardManager::Hide() {
    HidePreviewCard();
    HideTileOptions();
}

// An id with no deed, or a deed with no property, costs 0, so a caller cannot tell it from a free
// one.
int CardManager::GetConstructionCost(int id) const {
    const Card* c = GetCard(id);
    return c && c->mProperty ? c->mProperty->mConstruction : 0;
}

int CardManager::GetMortgageCost(int id) const {
    const Card* c = GetCard(id);
    return c && c->mProperty ? c->mProperty->mMortgageValue : 0;
}

// Changes the mark and reports the mortgage value; no money moves in this method. The card's id is
// its square index, and it is passed on as the square.
void CardManager::MortgageCard(Card& card, int ID) {
    card.SetCardState(Game::CardState::InMortgage);
    if (card.mProperty) mGame.OnMortgagedCard(card.mProperty->mName, card.mProperty->mMortgageValue, ID, card.GetCardID());
}

// The reported amount is the redeem value, which is a separate figure from the mortgage value
// reported by MortgageCard.
void CardManager::RedeemCard(Card& card, int ID) {
    card.SetCardState(Game::CardState::InPlay);
    if (mGame.mBoard) mGame.mBoard->ToggleTilesEligibility(false);
    if (card.mProperty) mGame.OnRedeemedCard(card.mProperty->mName, card.mProperty->mRedeemValue, ID, card.GetCardID());
}

void CardManager::SetCardsTrade(const std::vector<Card*>& list) const {
    for (Card* c : list) {
        if (c) c->mIsInTrade = true;
    }
}

void CardManager::SetCardsPlayable(const std::vector<Card*>& list) const {
    for (Card* c : list) {
        if (c) c->mIsInTrade = false;
    }
}

// Clears the buttons of every choice first, so one left from an earlier square cannot be tapped.
// Then one buy button, picked by square type, and the auction button come up.
void CardManager::OnShowTileOptions(Piece& /*piece*/, Tile& tile, Game::TileTypes tileType) {
    Options& o = mGame.mOptions;
    for (const auto* b : {&o.mBuySiteButton, &o.mBuyStationButton, &o.mBuyUtilityButton, &o.mAuctionButton, &o.mPayFineButton,
                          &o.mDrawFortune, &o.mPay100FineButton, &o.mUseCardButton, &o.mRollForDouble,
                          &o.mRedeemAllMortgagedTiles, &o.mKeepItMortgaged, &o.mDeclareBankruptcy, &o.mRepayDebt}) {
        b->SetActive(false);
    }
    // A type that is neither city nor station gets the utility button, so this must be called for
    // ownable squares.
    const platform::ui::Button& buy = tileType == Game::TileTypes::City      ? o.mBuySiteButton
                                      : tileType == Game::TileTypes::Station ? o.mBuyStationButton
                                                                             : o.mBuyUtilityButton;
    const int buyout = mGame.GetProperty(tile.GetID()).mBuyout;
    // Money equal to the price is enough. The auction below is offered whatever the seat can
    // afford.
    Options::ShowUsable(buy, mGame.GetActivePlayer().mMoney >= buyout);
    if (mGame.mBoard) mGame.mBoard->ForSalePriceLabel().SetText(tile.mPriceLabel.Text());
    o.mAuctionButton.SetActive(true);
    o.mAuctionButton.SetInteractable(true);
}

// ---- decks ------------------------------------------------------------------------------------

std::vector<int> CardManager::Ids(const std::vector<Card*>& deck) {
    std::vector<int> ids;
    for (const Card* c : deck) ids.push_back(c->mCardID);
    return ids;
}

// Each place i swaps with one picked from i to n - 1, so places already settled are not touched
// again. With 4 cards, place 0 picks from 0 to 3 and place 1 from 1 to 3. Without a random source
// each card swaps with itself and the order stays.
void CardManager::Shuffle(DeckView& deck) {
    std::vector<int>& ids = deck.Ids();
    const int n = static_cast<int>(ids.size());
    for (int i = 0; i < DeckDefinition::kDeckSize && i < n; ++i) {
        const int j = r ? r->Range(i, n) : i;
        std::swap(ids[static_cast<std::size_t>(i)], ids[static_cast<std::size_t>(j)]);
    }
}

// Sorting by id gives devices that hold the same cards the same starting order, whatever shuffle
// came before. From then on SendShuffleLists is ignored and DealTop picks the card.
void CardManager::DealByTheRoom() {
    for (DeckView* deck : {&mFortuneCards, &mTreasuryCards}) std::sort(deck->Ids().begin(), deck->Ids().end());
    mRelayDeals = true;
}

// Brings a picked card to the top of the deck. It has to run once per draw, before the card is
// shown, because the draw itself takes whatever lies on top. It does nothing unless the relay
// deals and a dealer is set, and a deck of fewer than two cards uses up no random number.
void CardManager::DealTop(DeckView& deck) {
    if (!mRelayDeals || !mDealer) return;
    std::vector<int>& ids = deck.Ids();
    if (ids.size() < 2) return;
    // With ids 4, 7, 9, 12 and j = 2 the result is 9, 4, 7, 12.
    const auto j = static_cast<std::ptrdiff_t>(mDealer->Range(0, static_cast<int>(ids.size())));
    // The rest keep their order, the same on every device.
    std::rotate(ids.begin(), ids.begin() + j, ids.begin() + j + 1);
}

void CardManager::ShuffleFortuneCards() { Shuffle(mFortuneCards); }
void CardManager::ShuffleTreasuryCards() { Shuffle(mTreasuryCards); }

namespace {
// The top card leaves the deck for its used pile.
void UseTopCard(DeckView& deck, DeckView& used, const Card* jailCard) {
    if (deck.empty()) return;
    Card* top = deck.front();
    deck.EraseFront();
    // The jail card stays with the seat that drew it until it is played.
    if (top != jailCard) used.push_back(top);
}

// The used pile goes back under the deck, in the order it was played.
void RefillDeck(DeckView& deck, DeckView& used) {
    // There is no new shuffle here. The used pile is cleared after the copy; otherwise its cards
    // would be in both piles.
    deck.Ids().insert(deck.Ids().end(), used.Ids().begin(), used.Ids().end());
    used.clear();
}

// A played jail card goes on its used pile once, whatever asks for it.
void ReturnCard(Card* card, DeckView& deck, DeckView& used) {
    if (!card) return;
    // This check keeps an id from entering the piles twice when both a played card and another
    // path return it.
    if (deck.Contains(card) || used.Contains(card)) return;
    used.push_back(card);
}
} // namespace

void CardManager::UsedFortuneCard() { UseTopCard(mFortuneCards, mUsedFortuneCards, mGetOutOfJailFortuneCard); }
void CardManager::UsedTreasuryCard() { UseTopCard(mTreasuryCards, mUsedTreasuryCards, mGetOutOfJailTreasuryCard); }
void CardManager::RefillFortuneCards() { RefillDeck(mFortuneCards, mUsedFortuneCards); }
void CardManager::RefillTreasuryCards() { RefillDeck(mTreasuryCards, mUsedTreasuryCards); }

// A played jail card belongs to no seat any more.
void CardManager::UsedGetOutOfJailFortuneCard() {
    // Clearing the mark lets the card be won again: the jail card cases in ApplyFortune and
    // ApplyTreasury give it out only while it is unset.
    if (mGetOutOfJailFortuneCard) mGetOutOfJailFortuneCard->mIsPlayerOwned = false;
    ReturnCard(mGetOutOfJailFortuneCard, mFortuneCards, mUsedFortuneCards);
}

void CardManager::UsedGetOutOfJailTreasuryCard() {
    if (mGetOutOfJailTreasuryCard) mGetOutOfJailTreasuryCard->mIsPlayerOwned = false;
    ReturnCard(mGetOutOfJailTreasuryCard, mTreasuryCards, mUsedTreasuryCards);
}

namespace {
// Removes the card from both piles, since it may lie in either, and marks it as held. Calling it
// again changes nothing. It does not set the seat's own flag.
void TakeOutOfDeck(Card* card, DeckView& deck, DeckView& used) {
    if (!card) return;
    deck.Erase(card);
    used.Erase(card);
    card->mIsPlayerOwned = true;
}
} // namespace

void CardManager::HoldGetOutOfJailFortuneCard() { TakeOutOfDeck(mGetOutOfJailFortuneCard, mFortuneCards, mUsedFortuneCards); }

void CardManager::HoldGetOutOfJailTreasuryCard() {
    TakeOutOfDeck(mGetOutOfJailTreasuryCard, mTreasuryCards, mUsedTreasuryCards);
}

// Shows the card that is about to be drawn and starts the draw. The order matters: refill an empty
// pile, deal, then read the top, so that the card on the panel is the one DrawCard later takes.
// The card stays in the deck until then.
void CardManager::OnLanded(Piece& piece, Game::TileTypes deck, JobQueueComplete OnJobComplete) {
    const bool fortune = deck == Game::TileTypes::Fortune;
    const int seat = SeatOf(piece);
    mGame.LogEvent(fortune ? Game::LogType::Fortune : Game::LogType::Treasury, seat, "", 0);
    DeckView& cards = fortune ? mFortuneCards : mTreasuryCards;
    if (cards.empty()) fortune ? RefillFortuneCards() : RefillTreasuryCards();
    DealTop(cards);
    Card* top = cards.empty() ? nullptr : cards.front();
    // The choice card gets its log line at landing, as OnTreasuryDraw handles it apart from
    // ApplyTreasury, where the other cards are logged.
    if (!fortune && top && top->mCardID == kTreasuryChoice) {
        mGame.LogEvent(Game::TreasuryLog(kTreasuryChoice), seat, "", kChoiceFine);
    }
    NotificationPanels* panels = mGame.mBoard->Panels();
    // With both piles empty there is no card to show, but the draw still starts. It then finds
    // nothing, and the move is completed as usual.
    if (top && panels) {
        const Player* drawer = seat >= 0 && seat < mGame.mPlayerCount ? &mGame.GetPlayer(seat) : nullptr;
        panels->ShowDeckCard(*mGame.mBoard, *top, fortune, drawer);
    }
    StartDraw(piece, deck, std::move(OnJobComplete));
}

void CardManager::StartDraw(Piece& piece, Game::TileTypes deck, JobQueueComplete OnJobComplete) {
    StartRoutine("DrawCard", DrawCard(piece, deck, std::move(OnJobComplete)));
}

// The callback is taken by value because the routine outlives the call. The piece is a reference
// and has to exist until the wait is over and the card has been applied.
platform::Routine CardManager::DrawCard(Piece& piece, Game::TileTypes deck, JobQueueComplete OnJobComplete) {
    mGame.mIsDrawingCard = true;
    co_await platform::WaitSeconds{kDrawSeconds};
    // The draw itself is over: whatever the card starts next (a move, jail, a choice) no longer
    // waits for it.
    mGame.mIsDrawingCard = false;
    const int seat = SeatOf(piece);
    // The draw gets a copy of the callback. If the card does not continue, that copy is dropped
    // and the original goes to OnCompletedMove; if it does, an empty one is passed, so the job is
    // not completed twice.
    const bool continues =
        deck == Game::TileTypes::Fortune ? OnFortuneDraw(piece, OnJobComplete) : OnTreasuryDraw(piece, OnJobComplete);
    // When the turn continues elsewhere the callback has gone with it.
    mGame.OnCompletedMove(piece, true, continues, seat, continues ? JobQueueComplete{} : std::move(OnJobComplete));
}

// The flag is set before the move starts, so it is already in place when the movement begins. The
// callback now belongs to the move.
void CardManager::MovePiece(Piece& piece, int destination, bool forward, JobQueueComplete OnJobComplete) {
    mGame.mFastForward = true;
    mGame.mMovement->Move(piece, destination, forward, std::move(OnJobComplete));
}

// Takes the top card and applies it. Returns true when the callback has been passed on and the
// caller must not complete the job; false leaves that to the caller, also when there is no card.
bool CardManager::OnFortuneDraw(Piece& piece, JobQueueComplete OnJobComplete) {
    HidePreviewCard();
    const int seat = SeatOf(piece);
    if (mFortuneCards.empty()) RefillFortuneCards();
    if (mFortuneCards.empty()) {
        mCtx.mDebugger.Log("The Fortune deck has no card to draw", Debugger::SpecialCard);
        return false;
    }
    // The id is read before the next call, which removes the card from the front of the pile.
    const int id = mFortuneCards.front()->mCardID;
    UsedFortuneCard();
    mCtx.mDebugger.Log("Fortune card " + std::to_string(id) + " for seat " + std::to_string(seat), Debugger::SpecialCard);
    bool continues = false;
    ApplyFortune(id, piece, seat, OnJobComplete, continues);
    return continues;
}

bool CardManager::OnTreasuryDraw(Piece& piece, JobQueueComplete OnJobComplete) {
    HidePreviewCard();
    const int seat = SeatOf(piece);
    if (mTreasuryCards.empty()) RefillTreasuryCards();
    if (mTreasuryCards.empty()) {
        mCtx.mDebugger.Log("The Treasury deck has no card to draw", Debugger::SpecialCard);
        return false;
    }
    Card* card = mTreasuryCards.front();
    const int id = card->mCardID;
    UsedTreasuryCard();
    mCtx.mDebugger.Log("Treasury card " + std::to_string(id) + " for seat " + std::to_string(seat), Debugger::SpecialCard);
    bool continues = false;
    // Returns true because the job has already been completed here, not because a move is under
    // way. The caller must then leave the callback alone.
    if (id == kTreasuryChoice) {
        // No movement: the draw completes here and the choice that follows is an action of its own.
        OfferPayOrDrawFortune(card);
        Complete(OnJobComplete);
        return true;
    }
    ApplyTreasury(id, piece, seat, OnJobComplete, continues);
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

// Carries out a Fortune card by id. Money cards leave continues as it is, so the caller completes
// the job; cards that move the piece or send it to jail give the callback away and set continues
// to true.
void CardManager::ApplyFortune(int id, Piece& piece, int seat, JobQueueComplete& OnJobComplete, bool& continues) {
    const Game::LogType log = Game::FortuneLog(id);
    Player& p = mGame.GetPlayer(seat);
    auto pay = [&](int amount) { CardMoney(seat, log, -amount, id); };
    auto receive = [&](int amount) { CardMoney(seat, log, amount, id); };
    auto moveTo = [&](int tile, int logged) {
        mGame.LogEvent(log, seat, "", logged);
        MovePiece(piece, tile, true, std::move(OnJobComplete));
        continues = true;
    };
    // A hotel square counts as one hotel and no houses.
    const int hotels = p.GetHotelCount();
    // A count of 7 with one hotel leaves 7 - 4 = 3 houses. Card 3 then costs 40 x 3 + 115 = 235,
    // and card 4 costs 25 x 3 + 100 = 175.
    const int houses = p.GetHouseCount() - 4 * hotels;
    switch (id) {
    case 0: moveTo(0, 0); break;
    // The 200 is the figure written to the log; this line itself pays nothing.
    case 1: moveTo(15, 200); break;
    case 2: receive(50); break;
    case 3: pay(40 * houses + 115 * hotels); break;
    case 4: pay(25 * houses + 100 * hotels); break;
    case 5: moveTo(24, 0); break;
    case 6: receive(100); break;
    case 7:
        mGame.LogEvent(log, seat, "", 0);
        // Goes three squares back from where the piece stands: from square 22 the destination is
        // 19, with forward set to false.
        MovePiece(piece, piece.GetTileID() - 3, false, std::move(OnJobComplete));
        continues = true;
        break;
    case 8:
        mGame.GoToJail(log, std::move(OnJobComplete));
        continues = true;
        break;
    case 9: pay(15); break;
    case 10:
        // The card itself already left the pile in UseTopCard, without going to the used pile.
        // Here the seat gets its flag, which is set together with the card's own mark.
        if (mGetOutOfJailFortuneCard && !mGetOutOfJailFortuneCard->mIsPlayerOwned) {
            mGetOutOfJailFortuneCard->mIsPlayerOwned = true;
            p.mHasGetOutOfJailFortuneCard = true;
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

// Works like ApplyFortune for the Treasury deck. The choice card has no case because
// OnTreasuryDraw deals with it before coming here.
void CardManager::ApplyTreasury(int id, Piece& piece, int seat, JobQueueComplete& OnJobComplete, bool& continues) {
    const Game::LogType log = Game::TreasuryLog(id);
    Player& p = mGame.GetPlayer(seat);
    // The offset keeps Treasury cards apart from Fortune cards in the bookings, which use the
    // plain id as their ref.
    const int ref = GameManager::kTreasuryCardRef + id;
    auto pay = [&](int amount) { CardMoney(seat, log, -amount, ref); };
    auto receive = [&](int amount) { CardMoney(seat, log, amount, ref); };
    switch (id) {
    case 0: receive(200); break;
    case 1:
        // Other seats pay 10 apiece and bankrupt ones are skipped: with four seats, one of them
        // bankrupt, the drawer gets 20. The single log line gives the 10 per seat, not the total.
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
        if (mGetOutOfJailTreasuryCard && !mGetOutOfJailTreasuryCard->mIsPlayerOwned) {
            mGetOutOfJailTreasuryCard->mIsPlayerOwned = true;
            p.mHasGetOutOfJailTreasuryCard = true;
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
        // Moves backwards to square 1, unlike card 4, which goes forward to square 0.
        MovePiece(piece, 1, false, std::move(OnJobComplete));
        continues = true;
        break;
    case 15: receive(100); break;
    default: break;
    }
}

// Puts the choice to whoever decides it on this device: the buttons for a local player, or the
// policy for a computer seat run from here. In other cases nothing is offered, and the decision
// arrives as a submitted call.
void CardManager::OfferPayOrDrawFortune(Card* card) {
    HideTileOptions();
    if (mGame.IsLocalPlayerTurn()) {
        Options& o = mGame.mOptions;
        Options::ShowUsable(o.mPayFineButton, mGame.GetActivePlayer().mMoney >= kChoiceFine);
        Options::LabelOf(o.mPayFineButton).SetText("PAY " + Game::MoneyText(kChoiceFine));
        o.mDrawFortune.SetActive(true);
        o.mDrawFortune.SetInteractable(true);
        mGame.mBoard->DisplayPayOrDrawFortuneBoard(card);
    } else if (mGame.GetActivePlayer().IsAI() && mGame.mAI && mGame.mIsLocalPlayerMove) {
        // A computer seat's policy makes this choice for it.
        mGame.mAI->DecideOnPayOrDrawFortune();
    }
}

// The tap changes no money; it submits the call that OnPayTreasuryFine carries out. In an online
// room the choice closes at once, without waiting for the call to be executed.
void CardManager::PayTreasuryFine() {
    mCtx.mAudio.PlayButtonTap();
    if (mGame.IsOnlineMultiplayer() && mGame.mRoom) mGame.mBoard->ClosePayOrDrawFortuneBoard();
    mGame.Submit(Calls::OnPayTreasuryFine{mGame.GetActiveID()});
}

void CardManager::DrawFortune() {
    mCtx.mAudio.PlayButtonTap();
    if (mGame.IsOnlineMultiplayer() && mGame.mRoom) mGame.mBoard->ClosePayOrDrawFortuneBoard();
    mGame.Submit(Calls::OnDrawFortune{mGame.GetActiveID()});
}

// Carries out the submitted choice. The 10 leaves the seat and goes into the pot, and the turn is
// ended before the job is completed, so the next job starts with the turn already closed.
void CardManager::OnPayTreasuryFine(int playerID, JobQueueComplete OnJobComplete) {
    mGame.Trace(Calls::OnPayTreasuryFine{playerID}, OnJobComplete);
    // A bad seat number is logged and the job still completed, so the queue does not wait for a
    // callback that would not come.
    if (playerID < 0 || playerID >= mGame.mPlayerCount) {
        mCtx.mDebugger.Log("OnPayTreasuryFine for no seat: " + std::to_string(playerID), Debugger::SpecialCard);
        Complete(OnJobComplete);
        return;
    }
    mGame.mBoard->ClosePayOrDrawFortuneBoard();
    HideTileOptions();
    mGame.LogEvent(Game::LogType::Pay10, playerID, "", 0);
    mGame.DeductMoney(playerID, kChoiceFine, {GameManager::MoneyReason::ChoiceFine});
    mGame.IntoPot(kChoiceFine);
    mGame.mBoard->ShowTip(Board::Tips::None);
    mGame.OnTurnComplete();
    Complete(OnJobComplete);
}

// Carries out the other choice with a full Fortune draw. The turn is not ended here: DrawCard does
// the rest through OnCompletedMove, as after a landing.
void CardManager::OnDrawFortune(int playerID, JobQueueComplete OnJobComplete) {
    mGame.Trace(Calls::OnDrawFortune{playerID}, OnJobComplete);
    Piece* piece = playerID >= 0 && playerID < mGame.mPlayerCount ? mGame.GetPlayer(playerID).mPiece : nullptr;
    if (!piece) {
        mCtx.mDebugger.Log("OnDrawFortune for no seat: " + std::to_string(playerID), Debugger::SpecialCard);
        Complete(OnJobComplete);
        return;
    }
    mGame.mBoard->ClosePayOrDrawFortuneBoard();
    HideTileOptions();
    mGame.LogEvent(Game::LogType::DrewFortune, playerID, "", 0);
    // Same order as in OnLanded: refill, deal, show, then start the draw, so the panel and the
    // draw agree on the card.
    if (mFortuneCards.empty()) RefillFortuneCards();
    DealTop(mFortuneCards);
    NotificationPanels* panels = mGame.mBoard->Panels();
    if (panels && !mFortuneCards.empty()) panels->ShowDeckCard(*mGame.mBoard, *mFortuneCards.front(), true, &mGame.GetPlayer(playerID));
    StartDraw(*piece, Game::TileTypes::Fortune, std::move(OnJobComplete));
}

// Draws and applies the top card at once, without the wait and without OnCompletedMove. It deals
// nothing itself and takes the card as the pile has it.
void CardManager::OnPanelDraw(int playerID, bool fortune, JobQueueComplete OnJobComplete) {
    mGame.Trace(Calls::OnPanelDraw{playerID, fortune}, OnJobComplete);
    Piece* piece = playerID >= 0 && playerID < mGame.mPlayerCount ? mGame.GetPlayer(playerID).mPiece : nullptr;
    if (!piece) {
        mCtx.mDebugger.Log("OnPanelDraw for no seat: " + std::to_string(playerID), Debugger::SpecialCard);
        Complete(OnJobComplete);
        return;
    }
    // A card that moves the piece hands the completion on to the move.
    const bool continues = fortune ? OnFortuneDraw(*piece, OnJobComplete) : OnTreasuryDraw(*piece, OnJobComplete);
    if (!continues) Complete(OnJobComplete);
}

// ---- deck order between devices -------------------------------------------------------------

CardManager::ShuffleLists CardManager::SendShuffleListsSyntax() {
    ShuffleLists lists{Ids(mTreasuryCards), Ids(mFortuneCards)};
    // The master's order is every device's: it goes to the room like any other call.
    if (mGame.IsOnlineMultiplayer() && mGame.IsMasterClient() && mGame.mRoom) {
        Calls::SendShuffleLists call;
        for (int id : lists.mTreasury) call.mTreasuryList.Add(id);
        for (int id : lists.mFortune) call.mFortuneList.Add(id);
        mGame.Submit(call);
    }
    return lists;
}

// Puts the listed cards on top in the given order. With 3, 1, 2, 0 held and the list 2, 3, the
// result is 2, 3, 1, 0. An empty list changes nothing.
void CardManager::Reorder(DeckView& deck, const std::vector<int>& ids, const char* what) {
    // Every listed id must name a different card of this deck; a list that does not would lose or
    // double cards, so it is refused as a whole.
    std::vector<int>& held = deck.Ids();
    std::vector<int> ordered;
    for (int id : ids) {
        auto it = std::find(held.begin(), held.end(), id);
        // The new order is built in a list of its own, so leaving here keeps the pile exactly as
        // it was.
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

// The decks are checked separately: a refused Treasury list does not stop the Fortune list from
// being taken.
void CardManager::SendShuffleLists(const std::vector<int>& treasuryList, const std::vector<int>& fortuneList) {
    if (mRelayDeals) return; // no order is taken once the relay deals (an old trace's lists come first)
    Reorder(mTreasuryCards, treasuryList, "Treasury");
    Reorder(mFortuneCards, fortuneList, "Fortune");
}

} // namespace Quarn::Vexil::Tollaro
