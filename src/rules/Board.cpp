/*
 * Builds and runs the board screen of a match: it lays out the squares, fills them from a board
 * resource, sets the pieces on the first square, plays the opening animation, and then shows tips,
 * notifications and windows. InitBoard depends on its order, because the squares must exist before
 * the definition is written into them and before pieces are placed on one. The constructor looks
 * the scene objects up by path, and the destructor takes back what the match added to that scene.
 * Notifications pass one at a time through a queue whose head stays in place until it has
 * finished. Windows share a list of open ones, which decides what the back key closes.
 */
#include "rules/Board.h"
#include "rules/ChatHandler.h"

#include "platform/ui/Tween.h"
#include "rules/BoardDefinition.h"
#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/NotificationPanels.h"
#include "rules/Piece.h"
#include "rules/Player.h"
#include "rules/Tile.h"
#include "rules/TollaroConstants.h"
#include "services/AudioManager.h"
#include "services/Debugger.h"
#include "rules/ModeHint.h"

#include <algorithm>
#include <cmath>

namespace Quarn::Vexil::Tollaro {

using platform::ui::Color;
using platform::ui::Object;
using platform::ui::Vec2;
using platform::ui::Vec3;

namespace {

constexpr const char* kTileTemplate = "TileTemplate";
constexpr const char* kPieceTemplate = "PieceTemplate";

} // namespace

// The returned view points at a string literal, so it stays valid after the call. None, and a
// value outside the enumeration, give an empty view.
std::string_view Board::TipText(Tips tip) {
    switch (tip) {
    case Tips::RollDice: return "Roll the dice";
    case Tips::MakeADecision: return "Make a decision";
    case Tips::TurnComplete: return "Tap Done to end your turn";
    case Tips::InDebt: return "Repay the bank before you go on. (Sell/Mortgage)";
    case Tips::None: break;
    }
    return {};
}

std::string_view Board::NotificationName(NotificationType t) {
    // The position in this table is the enumerator's numeric value, so the order here has to match
    // NotificationType. A value past the last name, or a negative one that turns huge in the cast
    // to size_t, yields an empty view instead of reading outside the table.
    static constexpr std::array<std::string_view, 20> names = {
        "BoughtSite", "PaidRent", "PaidOffDebt", "Overspeeding", "GoToJail", "JustVisiting", "PaidTax",
        "Salary", "TradeAccepted", "TradeDeclined", "ReachedJail", "Paid100Fine", "UseCard",
        "DeclaredBankruptcy", "Disconnected", "TimedOut", "KickedOut", "LeftGame", "Traded", "SaveFailed",
    };
    auto i = static_cast<std::size_t>(t);
    return i < names.size() ? names[i] : std::string_view{};
}

Board::Board(SceneContext& ctx, GameManager& game)
    : Behaviour(ctx.mLoop), mBankruptcyConfirm(ctx, "BoardPage/BankruptcyConfirm"), mCtx(ctx), mGame(game), mVFX(ctx.mKit) {
    auto& kit = ctx.mKit;
    mBoardPage = Object::Find(kit, "BoardPage");
    mBoardRoot = Object::Find(kit, "BoardPage/Board");
    for (int i = 0; i < 4; ++i) {
        mCorners[i] = Object::Find(kit, "BoardPage/Board/Corner" + std::to_string(i));
        mSides[i] = Object::Find(kit, "BoardPage/Board/Side" + std::to_string(i));
    }
    mPieceLayer = Object::Find(kit, "BoardPage/Board/PieceLayer");
    mFortunePile = Object::Find(kit, "BoardPage/Board/FortunePile");
    mTreasuryPile = Object::Find(kit, "BoardPage/Board/TreasuryPile");
    mTipLabel = Object::Find(kit, "BoardPage/TipLabel");
    mTipLabel.SetText(""); // the scene outlives the match: no tip of the last one
    mLocalSeatIndicator = Object::Find(kit, "BoardPage/LocalSeatIndicator");
    mOpeningPage = Object::Find(kit, "BoardPage/Opening");
    mLoadingLabel = Object::Find(kit, "BoardPage/Opening/LoadingLabel");
    mSquareTapHint = Object::Find(kit, "BoardPage/SquareTapHint");
    mSquareTapHint.SetActive(false);
    mRollGroup = Object::Find(kit, "BoardPage/RollGroup");
    // The order of these names fixes the button indexes used elsewhere: TogglePlayerOptionButtons
    // switches 1 to 4 (Build to Mortgage and Redeem), and RefreshTradeButton uses 5 (Trade).
    // Inserting a name in the middle would make those methods act on the wrong buttons.
    static constexpr std::array<const char*, 8> options = {"Menu", "Build", "Sell", "Mortgage", "Redeem", "Trade", "Log", "Chat"};
    for (std::size_t i = 0; i < options.size(); ++i) {
        mOptionButtons[i] = Object::Find(kit, std::string("BoardPage/Options/") + options[i]);
        // Only Build to Trade have a label that gets dimmed, and the label index is one below the
        // button's: Build is button 1 and label 0, Trade is button 5 and label 4.
        if (i >= 1 && i <= 5) mOptionLabels[i - 1] = mOptionButtons[i].FindChild("Label");
    }

    mForSaleWindow = Object::Find(kit, "BoardPage/Windows/ForSale");
    mForSaleHolder = Object::Find(kit, "BoardPage/Windows/ForSale/CardHolder");
    mForSalePriceLabel = Object::Find(kit, "BoardPage/Windows/ForSale/PriceLabel");
    mInJailWindow = Object::Find(kit, "BoardPage/Windows/InJail");
    mInJailPiece = Object::Find(kit, "BoardPage/Windows/InJail/Piece");
    mInJailMessage = Object::Find(kit, "BoardPage/Windows/InJail/MessageLabel");
    mPayOrFortuneWindow = Object::Find(kit, "BoardPage/Windows/PayOrFortune");
    mPayOrFortuneHolder = Object::Find(kit, "BoardPage/Windows/PayOrFortune/CardHolder");
    mTradedMortgagesWindow = Object::Find(kit, "BoardPage/Windows/TradedMortgages");
    mBankruptcyWindow = Object::Find(kit, "BoardPage/Windows/BankruptcyOrRepay");
    mHiddenHolder = Object::Find(kit, "BoardPage/Cards/Hidden");
    mBankCardList = Object::Find(kit, "BoardPage/Cards/Bank");
    mPreviewHolder = Object::Find(kit, "BoardPage/Preview/Holder");
    mForSaleOverlay = Object::Find(kit, "BoardPage/ForSaleOverlay");
    mBoardOverlay = Object::Find(kit, "BoardPage/Board/Overlay");
    mLogWindow = Object::Find(kit, "BoardPage/Windows/Log");
    mBuildWindow = Object::Find(kit, "BoardPage/Windows/Build");
    mSellWindow = Object::Find(kit, "BoardPage/Windows/Sell");
    mMortgageWindow = Object::Find(kit, "BoardPage/Windows/Mortgage");
    mRedeemWindow = Object::Find(kit, "BoardPage/Windows/Redeem");
    mInsufficientFundWindow = Object::Find(kit, "BoardPage/Windows/InsufficientFunds");
    mDeedsWindow = Object::Find(kit, "BoardPage/Windows/Deeds");
    mInvalidTradeWindow = Object::Find(kit, "BoardPage/Windows/InvalidTrade");
    mTradeOfferWindow = Object::Find(kit, "BoardPage/Windows/TradeOffer");
    mTradeDecisionWindow = Object::Find(kit, "BoardPage/Windows/TradeDecision");
    mAuctionWindow = Object::Find(kit, "BoardPage/Windows/Auction");
    mChatWindow = Object::Find(kit, "BoardPage/Windows/Chat");
    mLogScroll = Object::Find(kit, "BoardPage/Windows/Log/Scroll");
    mAuctionShowBoardButton = Object::Find(kit, "BoardPage/Windows/Auction/ShowBoardButton");
    mChatNewMessage = Object::Find(kit, "BoardPage/Options/Chat/NewMessage");
    mTradedMortgagePiece = Object::Find(kit, "BoardPage/Windows/TradedMortgages/Piece");
    mTradedMortgageNameTab = Object::Find(kit, "BoardPage/Windows/TradedMortgages/NameTab");
    mTradedMortgageNameLabel = Object::Find(kit, "BoardPage/Windows/TradedMortgages/NameTab/NameLabel");
    mTradedMortgageCostLabel = Object::Find(kit, "BoardPage/Windows/TradedMortgages/CostLabel");
    mBankruptcyPiece = Object::Find(kit, "BoardPage/Windows/BankruptcyOrRepay/Piece");
    mBankruptcyDebt = Object::Find(kit, "BoardPage/Windows/BankruptcyOrRepay/DebtLabel");
    // The order is Build, Sell, Mortgage, Redeem, the same as the strip numbers RefreshModeHint
    // chooses.
    mModeHints = {mBuildWindow.FindChild("HintLabel"), mSellWindow.FindChild("HintLabel"), mMortgageWindow.FindChild("HintLabel"),
                  mRedeemWindow.FindChild("HintLabel")};
    // The scene may still show what an earlier match left open, so each of these starts hidden.
    // Two of them, the hidden holder and the bank's card list, are places where cards are parked
    // out of sight by the for-sale and fortune windows.
    for (const Object* o : {&mForSaleWindow, &mInJailWindow, &mPayOrFortuneWindow, &mTradedMortgagesWindow, &mBankruptcyWindow,
                            &mHiddenHolder, &mBankCardList, &mForSaleOverlay, &mBoardOverlay, &mLogWindow, &mBuildWindow,
                            &mSellWindow, &mMortgageWindow, &mRedeemWindow, &mInsufficientFundWindow, &mDeedsWindow,
                            &mInvalidTradeWindow, &mTradeOfferWindow, &mTradeDecisionWindow, &mAuctionWindow, &mChatWindow}) {
        o->SetActive(false);
    }
    // The seat options and the close buttons of the windows; each acts only while a person can use it.
    auto bind = [&kit](const std::string& path, std::function<void()> fn) {
        platform::ui::Button b = Object::Find(kit, path);
        // The handler keeps its own copy of the button handle and takes over fn, since both locals
        // are gone by the time of a press. State is tested at the press and not at binding, so
        // switching a button off later needs no unbinding.
        b.OnClick([b, fn = std::move(fn)] {
            if (b.IsActiveInHierarchy() && b.IsInteractable()) fn();
        });
    };
    bind("BoardPage/Options/Build", [this] { mGame.BuildMode(); });
    bind("BoardPage/Options/Sell", [this] { mGame.SellMode(); });
    bind("BoardPage/Options/Mortgage", [this] { mGame.MortgageMode(); });
    bind("BoardPage/Options/Redeem", [this] { mGame.RedeemMode(); });
    bind("BoardPage/Options/Log", [this] { DisplayLogBoard(); });
    bind("BoardPage/Options/Chat", [this] { DisplayChatBoard(); });
    bind("BoardPage/Windows/Chat/CloseButton", [this] { CloseChatBoard(); });
    bind("BoardPage/Options/Trade", [this] { mGame.OnOfferTrade(); });
    bind("BoardPage/Windows/Log/CloseButton", [this] { CloseLogBoard(); });
    bind("BoardPage/Windows/Build/CloseButton", [this] { mGame.CloseBuildMode(); });
    bind("BoardPage/Windows/Sell/CloseButton", [this] { mGame.CloseSellMode(); });
    bind("BoardPage/Windows/Mortgage/CloseButton", [this] { mGame.CloseMortgageMode(); });
    bind("BoardPage/Windows/Redeem/CloseButton", [this] { mGame.CloseRedeemMode(); });
    bind("BoardPage/Windows/InsufficientFunds/CloseButton", [this] { CloseInsufficientFundBoard(); });
    bind("BoardPage/Windows/InvalidTrade/CloseButton", [this] { CloseInvalidTradeBoard(); });

    // LoadTiles picks these by position through its special() helper: 0 fortune, 1 station, 2
    // treasury, 3 wage levy, 4 electric, 5 wealth levy, 6 water, 7 go, 8 jail, 9 restroom, 10 go
    // to jail. Reordering the list changes the pictures without any error.
    mSpecialTileSprites = {"tiles/fortune", "tiles/station", "tiles/treasury", "tiles/wagelevy", "tiles/electric",
                           "tiles/wealthlevy", "tiles/water", "tiles/go", "tiles/jail", "tiles/restroom",
                           "tiles/gotojail"};
    // Brown, Cyan, Pink, Orange, Red, Yellow, Green, Blue, Utility, None.
    mGroupColors = {Color{0.55f, 0.34f, 0.22f, 1}, Color{0.45f, 0.80f, 0.93f, 1}, Color{0.87f, 0.36f, 0.66f, 1},
                    Color{0.96f, 0.56f, 0.18f, 1}, Color{0.86f, 0.19f, 0.21f, 1}, Color{0.97f, 0.84f, 0.20f, 1},
                    Color{0.16f, 0.62f, 0.34f, 1}, Color{0.17f, 0.31f, 0.70f, 1}, Color{0.6f, 0.6f, 0.6f, 1},
                    Color{1, 1, 1, 1}};
}

Board::~Board() {
    // The scene outlives the match: what this match created in it goes with it.
    for (auto& piece : mPieces) piece->pieceObject.Destroy();
    for (std::size_t i = 0; i < mTiles.size(); ++i) {
        // Corners sit at multiples of n + 1 and are scene objects, so they are not destroyed. With
        // 9 squares in a row these are 0, 10, 20 and 30; the others were instantiated by
        // SpawnTiles and go. An entry can be null if set-up did not get that far.
        if (mTiles[i] && i % static_cast<std::size_t>(mNumberOfTilesInEachRow + 1) != 0) mTiles[i]->mRoot.Destroy();
    }
    // The corners belong to the scene and took their square's number as a name: the next match
    // finds them by their own names again.
    for (int s = 0; s < 4; ++s) mCorners[static_cast<std::size_t>(s)].SetName("Corner" + std::to_string(s));
}

// Returns false when the board definition cannot be loaded, with the reason in mLastError and no
// pieces placed. The squares stay, and a second call does not lay them again because SpawnTiles
// runs once per Board; it only tries the definition and the pieces anew.
bool Board::InitBoard(int count) {
    SpawnTiles();
    if (!LoadTiles()) return false;
    SpawnPieces(count);
    int local = mGame.GetLocalID();
    // The local seat number is checked before it indexes the colours, so with no valid local seat
    // the indicator just keeps the colour it has.
    if (local >= 0 && local < Game::kSeats) mLocalSeatIndicator.SetColor(mGame.mPlayerColor[local]);
    return true;
}

// Centres each side between its two corners: sides 0 and 2 take a corner's y, sides 1 and 3 a
// corner's x, and the other axis is 0. SpawnTiles can then place squares with an offset along the
// row only, which is why it calls this first.
void Board::ArrangeBoard() {
    mSides[0].SetLocalPosition({0, mCorners[0].LocalPosition().y, 0});
    mSides[1].SetLocalPosition({mCorners[1].LocalPosition().x, 0, 0});
    mSides[2].SetLocalPosition({0, mCorners[2].LocalPosition().y, 0});
    mSides[3].SetLocalPosition({mCorners[3].LocalPosition().x, 0, 0});
}

// Fits the parts of a square to its new size. The background is a little smaller than the border
// around it: at a width of 100 it becomes 96.6, which leaves 3.4 for the border to show. Colour
// bands change only in width and keep the height they had.
void Board::OnTileResize(Tile& tile, float w, float h) const {
    const float f = 0.966f;
    platform::ui::Transform(tile.mRoot).SetSize({w, h});
    tile.mBackground.SetSize({f * w, f * h});
    tile.mBorder.SetSize({w, h});
    tile.mRect.SetSize({w, h});
    tile.mColorBand.SetSize({f * w, tile.mColorBand.Size().y});
    tile.mColorBandBorder.SetSize({f * w, tile.mColorBandBorder.Size().y});
    tile.mDim.SetSize({f * w + 2, h});
    tile.mButtonPicture.SetSize({w, h});
    // Picture and labels are measured from the background, so this has to come after the
    // background was resized above. The labels swap the axes: their x comes from the background's
    // height and their y from its width.
    float b = tile.mBackground.Size().x;
    tile.mPicture.SetSize({b / 2, b / 2});
    Vec2 labelSize{tile.mBackground.Size().y / 1.5f, tile.mBackground.Size().x / 2};
    Vec2 cityLabel = labelSize;
    if (TollaroConstants::Skin == TollaroConstants::Skins::Tollaro) cityLabel.x += 14;
    tile.mCityNameLabel.SetSize(cityLabel);
    tile.mNameLabel.SetSize(labelSize);
    tile.mPriceLabel.SetSize(labelSize);
}

void Board::SpawnTiles() {
    // Laying the squares twice would instantiate every side square again and wipe the match
    // state's squares, so a repeated call does nothing.
    if (mSpawned) return;
    mSpawned = true;
    const int n = mNumberOfTilesInEachRow;
    const int count = NumberOfTiles();
    mTiles.clear();
    mTiles.resize(static_cast<std::size_t>(count));
    // Replaces whatever the match state held with one blank record per square, so the state and
    // mTiles have the same length and the same numbering.
    mGame.mMatch.mSquares.assign(static_cast<std::size_t>(count), {});
    ArrangeBoard();

    // A corner may carry a child named Rect that gives its real extent; without one the corner's
    // own size counts. The next line also falls back to the corner's own width when the measured
    // width is zero.
    Vec2 cornerSize = mCorners[0].FindChild("Rect") ? platform::ui::Transform(mCorners[0].FindChild("Rect")).Size()
                                                     : mCorners[0].Size();
    const float c = cornerSize.x > 0 ? cornerSize.x : mCorners[0].Size().x;
    // The room between two corner squares, shared out among n squares. The corner centre lies at
    // distance |x| from the middle, so the centres are 2|x| apart and half a corner is lost at
    // each end. With |x| = 500, c = 100 and n = 9 this gives (1000 - 100) / 9 = 100. It assumes
    // corners placed symmetrically around the board's origin.
    const float w = (2 * std::fabs(mCorners[0].LocalPosition().x) - c) / static_cast<float>(n);

    for (int s = 0; s < 4; ++s) {
        const int cornerId = (n + 1) * s;
        auto corner = std::make_unique<Tile>(&mGame, mCorners[s], cornerId);
        // Corner 1 has a second area for pieces, used by PieceArea for those just visiting. On
        // other squares the field is left unset, and PieceArea falls back to the normal area.
        if (s == 1) corner->mTileContentsOther = mCorners[s].FindChild("ContentsOther");
        mTiles[static_cast<std::size_t>(cornerId)] = std::move(corner);

        Vec3 pos;
        Vec3 step;
        // The first square's centre is half a corner plus half a square away from the corner's
        // centre, and the rest follow one width apart. On side 0 with the corner at x = 500 and c
        // = w = 100, the centres run 400, 300 and so on to -400 for nine squares. Numbers grow
        // towards -x, +y, +x and -y on sides 0 to 3, so they go round the board.
        switch (s) {
        case 0: pos = {mCorners[0].LocalPosition().x - c / 2 - w / 2, 0, 0}; step = {-w, 0, 0}; break;
        case 1: pos = {0, mCorners[1].LocalPosition().y + c / 2 + w / 2, 0}; step = {0, w, 0}; break;
        case 2: pos = {mCorners[2].LocalPosition().x + c / 2 + w / 2, 0, 0}; step = {w, 0, 0}; break;
        default: pos = {0, mCorners[3].LocalPosition().y - c / 2 - w / 2, 0}; step = {0, -w, 0}; break;
        }
        for (int k = 1; k <= n; ++k) {
            const int id = cornerId + k;
            Object root = mSides[s].Instantiate(kTileTemplate, std::to_string(id));
            auto tile = std::make_unique<Tile>(&mGame, root, id);
            // A side square is w wide along its row and as deep as the corners, so that the edge
            // of the board is level.
            OnTileResize(*tile, w, c);
            platform::ui::Transform t(root);
            t.SetLocalPosition(pos);
            pos = pos + step;
            // Each side's squares are turned to face their edge, and the house row and the piece
            // area are turned back by the same amount: -90 with 90, 180 with 180 (a full turn), 90
            // with -90. Houses and pieces therefore stay upright. Side 0 is not turned and needs
            // no correction.
            switch (s) {
            case 1:
                t.SetRotation(-90);
                tile->mHouseRow.SetRotation(90);
                tile->mTileContents.SetLocalPosition({4, -19.6f, 0});
                tile->mTileContents.SetRotation(90);
                break;
            case 2:
                t.SetRotation(180);
                tile->mHouseRow.SetRotation(180);
                tile->mHouseRow.SetLocalPosition({0, 55.5f, 0});
                tile->mTileContents.SetRotation(180);
                break;
            case 3:
                t.SetRotation(90);
                tile->mHouseRow.SetRotation(-90);
                tile->mTileContents.SetLocalPosition({-4, -19.6f, 0});
                tile->mTileContents.SetRotation(-90);
                tile->mBuildEffect.SetRotation(180);
                tile->mDestroyEffect.SetRotation(180);
                break;
            default: break;
            }
            tile->mMortgaged.SetRotation(0);
            mTiles[static_cast<std::size_t>(id)] = std::move(tile);
        }
        // The side squares are drawn below the corners so a turned square never covers one.
        if (s != 2) mSides[s].SetAsFirstSibling();
    }

    for (int i = 0; i < count; ++i) {
        Tile& tile = *mTiles[static_cast<std::size_t>(i)];
        // This pass runs after all squares are in place, because world rotations depend on the
        // final turn of the parent. The rename also hits the corners, which lose their scene names
        // until the destructor restores them.
        tile.SetID(i);
        tile.mRoot.SetName(std::to_string(i));
        if (i % (n + 1) == 0) continue;
        // Pictures, houses and effects stay upright on screen whichever way the square faces.
        tile.mPicture.SetWorldRotation(0);
        for (auto& h : tile.mHouses_) h.SetWorldRotation(0);
        tile.mHouseEffect.SetWorldRotation(0);
        tile.mHotelEffect.SetWorldRotation(0);
        tile.mHotel.SetWorldRotation(0);
        // Picks the squares of side 1, and the branch below those of side 3, to shift their
        // effects along the turned square's own axes. With n = 9 these are 11 to 19 and 31 to 39;
        // the corners were skipped above.
        if (i > n + 1 && i < 2 * (n + 1)) {
            tile.mHouseEffect.SetLocalPosition({-12, -12, 0});
            tile.mHotelEffect.SetLocalPosition({-12, -12, 0});
        } else if (i > 3 * (n + 1)) {
            tile.mHouseEffect.SetLocalPosition({12, -12, 0});
            tile.mHotelEffect.SetLocalPosition({12, -12, 0});
        }
    }
}

// Loads the definition and dresses each square from it. The properties are handed to the game only
// when the whole definition has parsed, so a missing or faulty resource adds none of them. Any
// failure ends up in mLastError, which is cleared first so that an earlier failure does not decide
// this attempt.
bool Board::LoadTiles() {
    const std::string name = BoardResourceName(mNumberOfTilesInEachRow);
    mLastError.clear();
    if (name.empty()) {
        mLastError = "no board has " + std::to_string(mNumberOfTilesInEachRow) + " squares in each row";
    } else if (auto text = mCtx.mResources.LoadText(name); !text) {
        mLastError = "board resource \"" + name + "\" is missing or unreadable";
    } else {
        BoardDefinition def = ParseBoardDefinition(*text, name, NumberOfTiles());
        if (!def.Ok()) {
            mLastError = def.mError;
        } else {
            for (auto& p : def.mProperties) mGame.OnAddProperty(p);
        }
    }
    if (!mLastError.empty()) {
        mCtx.mDebugger.Log(mLastError, Debugger::GameEvent);
        return false;
    }

    // The counts are added up square by square below, so they must start from zero or a second
    // load would double them.
    mTileGroupCounts.fill(0);
    const std::string& cur = TollaroConstants::Currency;
    for (int k = 0; k < NumberOfTiles(); ++k) {
        Tile& tile = *mTiles[static_cast<std::size_t>(k)];
        // Squares are matched to properties by number alone: property k describes square k. This
        // reads back what was handed to the game above, so it cannot move before that step.
        const Property& p = mGame.GetProperty(k);
        tile.SetID(k);
        tile.mGame = &mGame;
        tile.mTileOwner = Game::Owner::Banker;
        // The argument is an index into mSpecialTileSprites, in the order the constructor lists
        // them.
        auto special = [&](int picture) { tile.mPicture.SetPicture(mSpecialTileSprites[static_cast<std::size_t>(picture)]); };
        switch (p.mType) {
        case Game::TileTypes::City: {
            tile.mCityNameLabel.SetText(p.mName);
            tile.mPriceLabel.SetText(cur + std::to_string(p.mBuyout));
            tile.mBuildBadgeLabel.SetText(cur + std::to_string(p.mConstruction));
            tile.mSellBadgeLabel.SetText(cur + std::to_string(p.mDemolition));
            tile.mGroup = p.mGroup;
            tile.mNameLabel.SetActive(false);
            tile.mPicture.SetActive(false);
            tile.mColorBand.SetColor(mGroupColors[static_cast<std::size_t>(p.mGroup)]);
            tile.mGroupMark.SetText(GroupLetter(p.mGroup));
            // Only the eight colour groups with index 0 to 7 are counted. The palette has further
            // entries for squares without a colour group, and those must not index the counters.
            if (static_cast<int>(p.mGroup) < 8) ++mTileGroupCounts[static_cast<std::size_t>(p.mGroup)];
            break;
        }
        case Game::TileTypes::Fortune:
        case Game::TileTypes::Treasury:
            special(p.mType == Game::TileTypes::Fortune ? 0 : 2);
            tile.mPriceLabel.SetActive(false);
            tile.mColorBand.SetActive(false);
            tile.mCityNameLabel.SetActive(false);
            tile.mNameLabel.SetText(p.mType == Game::TileTypes::Fortune ? "FORTUNE" : "TREASURY");
            tile.mGroup = Game::Group::None;
            break;
        case Game::TileTypes::WageLevy:
        case Game::TileTypes::WealthLevy:
            special(p.mType == Game::TileTypes::WageLevy ? 3 : 5);
            tile.mColorBand.SetActive(false);
            tile.mNameLabel.SetActive(false);
            tile.mCityNameLabel.SetText(p.mType == Game::TileTypes::WageLevy ? "WAGE LEVY" : "WEALTH LEVY");
            tile.mPriceLabel.SetText("PAY " + cur + std::to_string(p.mCost));
            tile.mGroup = Game::Group::None;
            break;
        case Game::TileTypes::Station:
        case Game::TileTypes::ElectricCompany:
        case Game::TileTypes::Waterworks: {
            int pic = p.mType == Game::TileTypes::Station ? 1 : p.mType == Game::TileTypes::ElectricCompany ? 4 : 6;
            const char* title = p.mType == Game::TileTypes::Station ? "STATION"
                                : p.mType == Game::TileTypes::ElectricCompany ? "ELECTRIC" : "WATER";
            special(pic);
            tile.mNameLabel.SetActive(false);
            tile.mColorBand.SetActive(false);
            // The printed title is generic and replaces the property's own name, so GetCityName
            // returns STATION for each station. The property's mName keeps the individual one.
            tile.mCityNameLabel.SetText(title);
            tile.mPriceLabel.SetText(cur + std::to_string(p.mBuyout));
            tile.mGroup = Game::Group::None;
            break;
        }
        case Game::TileTypes::Go: special(7); tile.mGroup = Game::Group::None; break;
        case Game::TileTypes::Jail: special(8); tile.mGroup = Game::Group::None; break;
        case Game::TileTypes::Restroom: special(9); tile.mGroup = Game::Group::None; break;
        case Game::TileTypes::GotoJail: special(10); tile.mGroup = Game::Group::None; break;
        }
        tile.mTileType = p.mType;
    }
    return true;
}

void Board::SpawnPieces(int count) {
    // A set-up that failed after placing them leaves pieces behind: a second one starts afresh.
    for (auto& piece : mPieces) piece->pieceObject.Destroy();
    mPieces.clear();
    // The pieces are created inside square 0, so without it there is nowhere to put them and the
    // match gets none.
    if (mTiles.empty() || !mTiles[0]) return;
    for (int seat = 0; seat < count; ++seat) {
        Object root = mTiles[0]->mTileContents.Instantiate(kPieceTemplate, "Player" + std::to_string(seat + 1));
        auto piece = std::make_unique<Piece>(&mGame, root, seat);
        piece->pieceColor.SetColor(mGame.mPlayerColor[static_cast<std::size_t>(seat)]);
        platform::ui::Label(root.FindChild("Symbol")).SetText(mGame.PieceSymbol(seat));
        piece->SetSkin("pieces/shape", "pieces/shade");
        // Relies on the owner values for players being equal to the seat numbers, starting at 0.
        piece->PieceOwner = static_cast<Game::Owner>(seat);
        piece->SetTileID(0);
        piece->pieceTrans.SetLocalPosition({0, 0, 0});
        piece->pieceTrans.SetRotation(0);
        // The player record only borrows the piece; mPieces owns it. The pointer has to be taken
        // before the move on the next line, which leaves the local empty but does not relocate the
        // piece itself.
        mGame.mPlayers[static_cast<std::size_t>(seat)].mPiece = piece.get();
        mPieces.push_back(std::move(piece));
    }
}

// Starts two routines that run side by side: one for the option buttons, one for the squares and
// the loading texts. Only the second calls animateComplete, after the countdown is over and the
// opening page is hidden.
void Board::AnimateSpawn(int tileDataCount, AnimateComplete animateComplete) {
    mOpeningPage.SetActive(true);
    // The seat options pop up from nothing, one after the other, as the squares are laid.
    for (auto& b : mOptionButtons) platform::ui::Transform(b).SetLocalScale({0, 0, 0});
    StartRoutine("AnimatePlayerOptions", AnimatePlayerOptions());
    StartRoutine("AnimateSpawn", AnimateSpawnRoutine(tileDataCount, std::move(animateComplete)));
}

platform::Routine Board::AnimateSpawnRoutine(int count, AnimateComplete done) {
    const bool tollaro = TollaroConstants::Skin == TollaroConstants::Skins::Tollaro;
    const std::array<const char*, 8> texts = {
        "Setting Up Economy", tollaro ? "Planning Structure" : "Planning Construction Architecture",
        "Manufacturing Materials", "Laying Roads", "Electrifying Streets", "Funding Banks", "Electing Mayor",
        "Establishing Economy"};
    std::size_t next = 0;
    // One square every 0.1 seconds, with a new loading text at every fifth. For 40 squares that
    // takes about 4 seconds and shows the texts at 0, 5 and so on to 35, exactly the eight there
    // are. A longer board keeps the last text, and a count above the number of squares is cut to
    // it.
    for (int i = 0; i < count && i < static_cast<int>(mTiles.size()); ++i) {
        platform::ui::TweenScale(Loop(), this, mTiles[static_cast<std::size_t>(i)]->mRoot, {1, 1, 1}, 0.1);
        if (i % 5 == 0 && next < texts.size()) mLoadingLabel.SetText(texts[next++]);
        co_await platform::WaitSeconds{0.1};
    }
    platform::ui::TweenScale(Loop(), this, mFortunePile, {1, 1, 1}, 0.1);
    platform::ui::TweenScale(Loop(), this, mTreasuryPile, {1, 1, 1}, 0.1);
    mLoadingLabel.SetText("Waking Up Players");
    co_await platform::WaitSeconds{0.4};
    // Counts 3, 2, 1 at 0.4 seconds a step, so the numbers are not real seconds. Together with the
    // pause before it, this end part lasts 1.6 seconds.
    for (int n = 3; n >= 1; --n) {
        mLoadingLabel.SetText("Game Starting in \n" + std::to_string(n));
        co_await platform::WaitSeconds{0.4};
    }
    mOpeningPage.SetActive(false);
    ShowSquareTapHintOnce();
    if (done) done();
}

// The mark is stored before the hint appears, so a match left while the hint is still up does not
// show it again. A failed save is only logged, since a repeated hint does no harm to the match.
void Board::ShowSquareTapHintOnce() {
    if (mCtx.mPrefs.GetInt(kSquareTapHintKey, 0) == 1) return;
    mCtx.mPrefs.SetInt(kSquareTapHintKey, 1);
    if (!mCtx.mPrefs.Save()) mCtx.mDebugger.LogPlain("the board hint could not be stored; it may show again");
    mSquareTapHint.SetActive(true);
    Invoke("HideSquareTapHint", kSquareTapHintSeconds, [this] { mSquareTapHint.SetActive(false); });
}

// Each button shoots up to 1.3 of its height and settles back, 0.2 seconds in all, so eight
// buttons need 1.6 seconds before the roll group follows. The waits are as long as the tweens or
// longer, which keeps two tweens from working on the same object at once.
platform::Routine Board::AnimatePlayerOptions() {
    for (auto& b : mOptionButtons) {
        platform::ui::TweenScale(Loop(), this, b, {1, 1.3f, 1}, 0.1);
        co_await platform::WaitSeconds{0.1};
        platform::ui::TweenScale(Loop(), this, b, {1, 1, 1}, 0.1);
        co_await platform::WaitSeconds{0.1};
    }
    platform::ui::TweenScale(Loop(), this, mRollGroup, {1.3f, 1.3f, 1}, 0.1);
    co_await platform::WaitSeconds{0.3};
    platform::ui::TweenScale(Loop(), this, mRollGroup, {1, 1, 1}, 0.2);
}

// Group 0 is A and group 7 is H. Everything else gives an empty string and not a null pointer, so
// the result can go straight into a label.
const char* Board::GroupLetter(Game::Group group) {
    static constexpr const char* kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
    const int g = static_cast<int>(group);
    return g >= 0 && g < 8 ? kLetters[g] : "";
}

int Board::GetGroupCounts(int group) const {
    return group >= 0 && group < 8 ? mTileGroupCounts[static_cast<std::size_t>(group)] : 0;
}

// The one place where a square number is checked. The lookups below go through it and treat a null
// result as a square that does not exist, so callers may pass a number that is out of range.
Tile* Board::GetTile(int id) const {
    return id >= 0 && id < static_cast<int>(mTiles.size()) ? mTiles[static_cast<std::size_t>(id)].get() : nullptr;
}

// Reads the label on the square, not the property. For a city that is its name, for a station or a
// levy the title LoadTiles wrote, and for an unknown number an empty string.
std::string Board::GetCityName(int tileID) const {
    Tile* t = GetTile(tileID);
    return t ? t->mCityNameLabel.Text() : std::string();
}

// The name label is written by LoadTiles only for fortune and treasury squares. For a city the
// name is in the other label, which GetCityName reads.
std::string Board::GetTileName(int tileID) const {
    Tile* t = GetTile(tileID);
    return t ? t->mNameLabel.Text() : std::string();
}

bool Board::IsAPropertyTile(int tileID) const {
    Tile* t = GetTile(tileID);
    return t && Game::IsPropertyType(t->mTileType);
}

bool Board::IsBankOwned(int tileID) const {
    Tile* t = GetTile(tileID);
    return t && t->mTileOwner == Game::Owner::Banker;
}

// Ties both ends together so the square finds its card and the card its square. A null card clears
// the square's end only; the card that was there is not told.
void Board::LinkCardToTile(int tileID, Card* card) {
    Tile* t = GetTile(tileID);
    if (!t) return;
    t->mCard = card;
    if (card) card->SetTile(t);
}

// An unknown square gives an empty handle. justVisiting makes a difference only on the corner that
// has a second area; elsewhere the normal one is returned, so callers need not know which square
// that is.
platform::ui::Transform Board::PieceArea(int tileID, bool justVisiting) const {
    Tile* t = GetTile(tileID);
    if (!t) return {};
    if (justVisiting && t->mTileContentsOther) return t->mTileContentsOther;
    return t->mTileContents;
}

void Board::PlacePiece(Piece& piece, int tileID, bool justVisiting) {
    platform::ui::Transform area = PieceArea(tileID, justVisiting);
    // The new parent comes first, because the position, scale and rotation set next are local and
    // only have their meaning inside the new area. Resetting all three removes what a move or the
    // former square left on the piece.
    piece.pieceTrans.SetParent(area, false);
    piece.pieceTrans.SetLocalPosition({0, 0, 0});
    piece.pieceTrans.SetLocalScale({1, 1, 1});
    piece.pieceTrans.SetRotation(0);
}

void Board::RefreshBoard(int tileID) {
    StopRoutine("RefreshBoard");
    StartRoutine("RefreshBoard", RefreshRoutine(tileID));
}

platform::Routine Board::RefreshRoutine(int tileID) {
    co_await platform::WaitEndOfFrame{};
    mBoardRoot.ForceLayout();
    platform::ui::Transform area = PieceArea(tileID, false);
    area.SetActive(false);
    co_await platform::WaitFrame{};
    area.SetActive(true);
}

void Board::ShowTip(Tips tip) {
    // Clearing works on any device and at any time, while a real tip is shown only to the seat
    // whose turn it is. Stopping the routine first matters in both cases: a typing still under way
    // would write its next letters over the cleared or new text.
    if (tip == Tips::None) {
        StopRoutine("AnimateTip");
        mTipLabel.SetText("");
        return;
    }
    if (!mGame.IsLocalPlayerTurn()) return;
    StopRoutine("AnimateTip");
    // The text is passed as a string of its own, because the routine goes on running after this
    // call has returned.
    StartRoutine("AnimateTip", AnimateTip(std::string(TipText(tip))));
}

platform::Routine Board::AnimateTip(std::string text) {
    // A letter a nominal frame of game time since the typing began, so late wake-ups catch up
    // instead of slowing it down.
    mTipLabel.SetText("");
    const double start = Loop().Time();
    std::size_t shown = 0;
    while (shown < text.size()) {
        // After k nominal frames k + 1 letters are due, so the first appears at once. If one
        // letter is shown and the routine wakes 3 frames after the start, 4 are due and it jumps
        // to 4. The tiny addition keeps a quotient just under a whole number from losing a letter,
        // and shown + 1 guarantees progress on each pass.
        const auto due = static_cast<std::size_t>((Loop().Time() - start) / platform::FrameLoop::kNominalFrame + 1e-6) + 1;
        shown = std::min(text.size(), std::max(shown + 1, due));
        mTipLabel.SetText(text.substr(0, shown));
        if (shown < text.size()) co_await platform::WaitSeconds{platform::FrameLoop::kNominalFrame};
    }
}

void Board::HandlePlayerOptions() { TogglePlayerOptionButtons(mGame.IsLocalPlayerTurn()); }

// Switches the options that belong to a turn; Menu, Log and Chat stay usable throughout. All five
// labels are dimmed here, Trade's included, but the closing call sets Trade again by its own
// conditions. The flag must be stored before that call, which reads it.
void Board::TogglePlayerOptionButtons(bool flag) {
    mCtx.mDebugger.Log("HandlePlayerOptions : " + std::string(flag ? "True" : "False") + " because mActiveID : " +
                           std::to_string(mGame.GetActiveID()) + "; mLocalID : " + std::to_string(mGame.GetLocalID()),
                       Debugger::UI);
    for (int i = 1; i <= 4; ++i) mOptionButtons[static_cast<std::size_t>(i)].SetInteractable(flag);
    for (auto& label : mOptionLabels) label.SetAlpha(flag ? 1.0f : 0.5f);
    mOptionsEnabled = flag;
    RefreshTradeButton();
}

// Trading needs enabled options, a local player who is not in debt, and no reason to wait. A
// reason to wait replaces the caption, so the player can read why; with debt alone the button
// keeps the word TRADE and is only dimmed.
void Board::RefreshTradeButton() {
    const Player* local = mGame.GetLocalPlayer();
    const std::string wait = mGame.TradeWaitReason();
    const bool usable = mOptionsEnabled && !(local && local->mIsInDebt) && wait.empty();
    mOptionButtons[5].SetInteractable(usable);
    mOptionLabels[4].SetText(wait.empty() ? "TRADE" : wait);
    mOptionLabels[4].SetAlpha(usable ? 1.0f : 0.5f);
}

// ---- the notification queue ----------------------------------------------------------------

void Board::AddNotification(NotificationType type, int player1, int player2, Card* card, int cost, std::string text,
                            platform::ui::Clip clip, std::vector<int> extraParams) {
    mCtx.mDebugger.Log("AddNotification", Debugger::Room);
    NotificationDetails details{type, player1, player2, card, cost, std::move(text), clip, std::move(extraParams)};
    // The observer is told before the record is moved into the queue, since afterwards the local
    // one is left without its text and parameters. It hears of a notification when it is raised,
    // which can be well before it is shown.
    if (mOnNotificationRaised) mOnNotificationRaised(details);
    mNotificationQueue.push_back(std::move(details));
    // A record starts by itself only when it is alone: anything queued behind waits its turn.
    if (!mIsPlayingNotification && mNotificationQueue.size() == 1) PlayNotification();
}

// Shows the record at the head of the queue, which stays there while it plays and is removed by
// OnNotificationComplete. That is why AddNotification sees at least two entries when something is
// already showing.
void Board::PlayNotification() {
    mCtx.mDebugger.Log("PlayNotification", Debugger::Room);
    if (mNotificationQueue.empty()) {
        mIsPlayingNotification = false;
        return;
    }
    mIsPlayingNotification = true;
    // A copy: a notification that cannot show ends at once and takes the head with it.
    const NotificationDetails n = mNotificationQueue.front();
    if (mGame.mCardManager) mGame.mCardManager->ClosePreview();
    // A record may name fewer than two players; a number outside the seats becomes a null pointer,
    // so the panels have to expect one.
    auto seat = [this](int id) -> const Player* {
        return id >= 0 && id < Game::kSeats ? &mGame.GetPlayer(id) : nullptr;
    };
    // Each call of this removes one record and starts the next, so a panel must call it once when
    // it has finished. A panel that reports it cannot show must not call it as well, because the
    // default branch below already moves the queue on.
    auto done = [this] { OnNotificationComplete(); };
    using T = NotificationType;
    switch (n.mType) {
    case T::Salary:
    case T::TradeAccepted:
    case T::TradeDeclined: {
        // A clip supplied with the notification wins; the standard effect for the kind fills in
        // when it has none. The sound depends on the kind alone.
        platform::ui::Clip clip = n.mClip;
        if (n.mType == T::Salary) {
            mCtx.mAudio.PlaySuccess();
            if (!clip) clip = mVFX.mSalary;
        } else if (n.mType == T::TradeAccepted) {
            mCtx.mAudio.PlayTradeAccepted();
            if (!clip) clip = mVFX.mTradeAccepted;
        } else {
            mCtx.mAudio.PlayTradeDeclined();
            if (!clip) clip = mVFX.mTradeDeclined;
        }
        clip.SetActive(true);
        clip.Play(Loop(), this, [this, clip] { OnVFXComplete(clip); });
        break;
    }
    default:
        // Kinds without a panel (and every kind without panels) end at once: the queue moves on.
        if (!mPanels || !mPanels->Show(*this, n, seat(n.mPlayer1), seat(n.mPlayer2), done)) OnNotificationComplete();
        break;
    }
}

void Board::OnVFXComplete(const platform::ui::Clip& clip) {
    clip.SetActive(false);
    OnNotificationComplete();
}

// Removes the finished record and starts the next. The flag is lowered in between, so an emptied
// queue is left ready for AddNotification to start by itself. When records cannot be shown, this
// and PlayNotification call each other in turn until one can or the queue is empty.
void Board::OnNotificationComplete() {
    if (!mNotificationQueue.empty()) {
        mCtx.mDebugger.Log("OnNotificationComplete: " + std::string(NotificationName(mNotificationQueue.front().mType)),
                           Debugger::Room);
        mNotificationQueue.pop_front();
    }
    mIsPlayingNotification = false;
    if (!mNotificationQueue.empty()) PlayNotification();
}

// ---- windows ----------------------------------------------------------------------------------

void Board::AddOpenWindows(const Object& window) {
    // The list keeps the order of opening, and the back key closes its last entry. A window
    // already listed is not added again and keeps its place.
    if (std::find(mOpenWindows.begin(), mOpenWindows.end(), window) == mOpenWindows.end()) mOpenWindows.push_back(window);
}

void Board::RemoveOpenWindow(const Object& window) { std::erase(mOpenWindows, window); }

bool Board::IsListed(const Object& window) const {
    return std::find(mOpenWindows.begin(), mOpenWindows.end(), window) != mOpenWindows.end();
}

namespace {

// The window opened last is drawn above the others.
void Show(const Object& window) {
    window.SetAsLastSibling();
    window.SetActive(true);
}

// The listed flag decides whether the back key can close the window. The auction, the trade
// decision and the traded mortgages are opened unlisted, so they stay until the game closes them.
void Open(Board& b, const Object& window, bool listed) {
    if (listed) b.AddOpenWindows(window);
    Show(window);
    if (b.mOnWindowOpened) b.mOnWindowOpened(window);
}

void Close(Board& b, const Object& window) {
    // Removing a window that was not listed changes nothing, so Close serves both kinds.
    b.RemoveOpenWindow(window);
    window.SetActive(false);
}

} // namespace

void Board::DisplayLogBoard() {
    mCtx.mDebugger.Log("Display Log Board", Debugger::UI);
    mCtx.mAudio.PlayButtonTap();
    mGame.ResetMode();
    Open(*this, mLogWindow, true);
    mLogScroll.SetVerticalPosition(1);
}

void Board::DisplayChatBoard() {
    mCtx.mDebugger.Log("Display Chat Board", Debugger::UI);
    mCtx.mAudio.PlayButtonTap();
    Open(*this, mChatWindow, true);
    // The window is opened first, so the chat is told only once it is really on screen. The chat
    // may be absent.
    if (mGame.mChat) mGame.mChat->OnWindowShown();
}

void Board::CloseChatBoard() {
    Close(*this, mChatWindow);
    mChatNewMessage.SetActive(false);
}

void Board::CloseLogBoard() {
    mCtx.mDebugger.Log("Close Log Board", Debugger::UI);
    Close(*this, mLogWindow);
}

void Board::DisplayBuildBoard() {
    mCtx.mDebugger.Log("Display Build Board", Debugger::UI);
    Open(*this, mBuildWindow, true);
}

void Board::CloseBuildBoard() {
    mCtx.mDebugger.Log("Close Build Board", Debugger::UI);
    Close(*this, mBuildWindow);
}

void Board::DisplaySellBoard() {
    mCtx.mDebugger.Log("Display Sell Board", Debugger::UI);
    Open(*this, mSellWindow, true);
}

void Board::CloseSellBoard() {
    mCtx.mDebugger.Log("Close Sell Board", Debugger::UI);
    Close(*this, mSellWindow);
}

void Board::DisplayMortgageBoard() {
    mCtx.mDebugger.Log("Display Mortgage Board", Debugger::UI);
    Open(*this, mMortgageWindow, true);
}

void Board::CloseMortgageBoard() {
    mCtx.mDebugger.Log("Close Mortgage Board", Debugger::UI);
    Close(*this, mMortgageWindow);
}

void Board::DisplayRedeemBoard() {
    mCtx.mDebugger.Log("Display Redeem Board", Debugger::UI);
    Open(*this, mRedeemWindow, true);
}

void Board::CloseRedeemBoard() {
    mCtx.mDebugger.Log("Close Redeem Board", Debugger::UI);
    Close(*this, mRedeemWindow);
}

void Board::OpenInsufficientFundBoard() {
    mCtx.mDebugger.Log("Display Insufficient Fund Board", Debugger::UI);
    Open(*this, mInsufficientFundWindow, true);
    ToggleTilesEligibility(true);
}

void Board::CloseInsufficientFundBoard() {
    mCtx.mDebugger.Log("Close Insufficient Fund Board", Debugger::UI);
    Close(*this, mInsufficientFundWindow);
    ToggleTilesEligibility(true);
}

void Board::OpenBankruptcyOrRepayBoard() {
    mCtx.mDebugger.Log("Display Bankruptcy Or Repay Board", Debugger::UI);
    Open(*this, mBankruptcyWindow, true);
}

void Board::CloseBankruptcyOrRepayBoard() {
    mCtx.mDebugger.Log("Close Bankruptcy Or Repay Board", Debugger::UI);
    // The confirmation belongs to this window, so it is taken down first; left open it would still
    // ask about a decision that has passed, and BackButtonHandler would keep answering it.
    mBankruptcyConfirm.Close();
    Close(*this, mBankruptcyWindow);
}

void Board::DisplayPlayerCardBoard() {
    mCtx.mDebugger.Log("Display Player Card Board", Debugger::UI);
    Open(*this, mDeedsWindow, true);
}

void Board::ClosePlayerCardBoard() {
    mCtx.mDebugger.Log("Close Player Card Board", Debugger::UI);
    Close(*this, mDeedsWindow);
}

void Board::DisplayTradedMortgagesBoard() {
    mCtx.mDebugger.Log("Display Traded Mortgages Board", Debugger::UI);
    Open(*this, mTradedMortgagesWindow, false);
}

void Board::CloseTradeMortgagesBoard() {
    mCtx.mDebugger.Log("Close Traded Mortgages Board", Debugger::UI);
    Close(*this, mTradedMortgagesWindow);
}

void Board::DisplayInvalidTradeBoard() {
    mCtx.mDebugger.Log("Display Invalid Trade Board", Debugger::UI);
    Open(*this, mInvalidTradeWindow, true);
}

void Board::CloseInvalidTradeBoard() {
    mCtx.mDebugger.Log("Close Invalid Trade Board", Debugger::UI);
    Close(*this, mInvalidTradeWindow);
}

void Board::OnOfferTrade() {
    mCtx.mDebugger.Log("Display Trade Offer", Debugger::UI);
    if (mGame.mCardManager) mGame.mCardManager->ClosePreview();
    Open(*this, mTradeOfferWindow, true);
}

void Board::OnCloseTrade() {
    mCtx.mDebugger.Log("Close Trade Offer", Debugger::UI);
    Close(*this, mTradeOfferWindow);
}

void Board::OnLoadTradeDecision() {
    mCtx.mDebugger.Log("Display Trade Decision", Debugger::UI);
    Open(*this, mTradeDecisionWindow, false);
}

void Board::OnCloseTradeDecision() {
    mCtx.mDebugger.Log("Close Trade Decision", Debugger::UI);
    Close(*this, mTradeDecisionWindow);
}

void Board::OnOpenAuctionHouse() {
    mCtx.mDebugger.Log("Display Auction House", Debugger::UI);
    Open(*this, mAuctionWindow, false);
}

void Board::OnCloseAuctionHouse() {
    mCtx.mDebugger.Log("Close Auction House", Debugger::UI);
    Close(*this, mAuctionWindow);
    mAuctionShowBoardButton.SetActive(false);
    // Opening an auction may have hidden a trade decision that was still pending, and the auction
    // rules set this flag then. The window comes back now. It uses Show and not Open, so the
    // observer does not get a second opening reported for the same decision.
    if (mHasTradeOfferOpen) {
        mHasTradeOfferOpen = false;
        Show(mTradeDecisionWindow);
    }
}

// The argument is a position counted from 1, so passing the size of the list closes the window
// opened last. With three windows open, 3 closes entry 2. Zero or a number above the size is
// ignored.
void Board::OnCloseBoardWindow(int openWindowsCount) {
    mCtx.mDebugger.Log("OnCloseBoardWindow", Debugger::UI);
    if (openWindowsCount <= 0 || openWindowsCount > static_cast<int>(mOpenWindows.size())) return;
    // A copy, because RemoveOpenWindow below erases this very entry and a reference into the list
    // would then no longer mean this window.
    const Object window = mOpenWindows[static_cast<std::size_t>(openWindowsCount - 1)];
    mGame.ShowPawns();
    // The chat can lie over a running build or sale, so closing it leaves the mode and the marks
    // on the squares alone.
    if (window == mChatWindow) {
        CloseChatBoard();
        return;
    }
    window.SetActive(false);
    mGame.SetIngameMode(Game::IngameMode::None);
    RemoveOpenWindow(window);
    // While a square is on offer the marks belong to that offer, and CloseForSaleBoard will clear
    // them.
    if (!IsForSaleShowing()) ToggleTilesEligibility(false);
}

// Returns true when the key was used up here, and false when nothing was open and the caller may
// act on it. The order goes from the top down: the confirmation, then the last listed window, then
// the mode.
bool Board::BackButtonHandler() {
    if (mBankruptcyConfirm.IsShowing()) {
        mBankruptcyConfirm.Cancel();
        return true;
    }
    if (!mOpenWindows.empty()) {
        // The debt decision cannot be put aside with the back key.
        if (!IsListed(mBankruptcyWindow)) OnCloseBoardWindow(static_cast<int>(mOpenWindows.size()));
        return true;
    }
    const Game::IngameMode mode = mGame.GetIngameMode();
    if (mode != Game::IngameMode::None) {
        // An auction cannot be left with the back key. The press still counts as handled, so it
        // does not fall through to whatever the caller does with an unused one.
        if (mode != Game::IngameMode::Auction) {
            mGame.SetIngameMode(Game::IngameMode::None);
            ToggleTilesEligibility(false);
        }
        return true;
    }
    return false;
}

// Squares and the overlay change together, so that the overlay is not left lying over a board
// whose marks are gone.
void Board::ToggleTilesEligibility(bool flag) {
    for (auto& t : mTiles) {
        if (t) t->ToggleEligibility(flag);
    }
    mBoardOverlay.SetActive(flag);
}

void Board::RefreshModeHint(Game::IngameMode mode, const Player& seat) {
    // The strip number indexes mModeHints in the order the constructor filled it. Modes without a
    // hint strip return early and leave the texts as they are.
    std::size_t strip = 0;
    switch (mode) {
    case Game::IngameMode::Build: strip = 0; break;
    case Game::IngameMode::Sell: strip = 1; break;
    case Game::IngameMode::Mortgage: strip = 2; break;
    case Game::IngameMode::Redeem: strip = 3; break;
    default: return;
    }
    // Tells the hint whether the mode left at least one square undimmed, so the marks on the
    // squares have to be up to date before this is called.
    const bool anyMarked = std::any_of(mTiles.begin(), mTiles.end(), [](const std::unique_ptr<Tile>& t) { return t && !t->IsDimmed(); });
    mModeHints[strip].SetText(ModeHint::Text(mode, anyMarked, seat, *this));
}

// Shows the offer and locks the board around it: no square can be pressed, and the one for sale
// gets the opposite mark from all the others. An unknown square still opens the window, but
// without a deed and with every square marked alike. The window is not listed, so the back key
// does not close it.
void Board::DisplayForSaleBoard(int tileID) {
    mCtx.mDebugger.Log("Display For Sale Board", Debugger::UI);
    Show(mForSaleWindow);
    if (mOnWindowOpened) mOnWindowOpened(mForSaleWindow);
    const bool tollaro = TollaroConstants::Skin == TollaroConstants::Skins::Tollaro;
    Tile* forSale = GetTile(tileID);
    // A deed left from an earlier offer (its purchase panel still waiting its turn) makes room.
    while (mForSaleHolder.ChildCount() > 0) mForSaleHolder.ChildAt(0).SetParent(mHiddenHolder, false);
    if (forSale && forSale->mCard) {
        forSale->mCard->SetParent(mForSaleHolder, tollaro ? Vec3{2.4f, 2.4f, 1} : Vec3{1.8f, 1.8f, 1});
    }
    mForSaleOverlay.SetActive(true);
    mBoardOverlay.SetActive(true);
    for (auto& t : mTiles) {
        if (!t) continue;
        t->mButton.SetInteractable(false);
        t->ToggleEligibility(t.get() != forSale);
    }
}

// Undoes all that DisplayForSaleBoard set on the board, except that the deed stays in its holder
// until the next offer moves it out. It sets fixed states, so it may run twice, as in an online
// auction: once at the press and once when the call is played.
void Board::CloseForSaleBoard() {
    mCtx.mDebugger.Log("Close For Sale Board", Debugger::UI);
    mForSaleWindow.SetActive(false);
    mForSaleOverlay.SetActive(false);
    mBoardOverlay.SetActive(false);
    for (auto& t : mTiles) {
        if (!t) continue;
        t->mButton.SetInteractable(true);
        t->ToggleEligibility(false);
    }
}

// The piece and the message are filled in before the window appears, so it does not come up with
// those of the previous visit.
void Board::DisplayInJailBoard(Color seatColor, const std::string& message) {
    mCtx.mDebugger.Log("Display In Jail Board", Debugger::UI);
    mInJailPiece.SetColor(seatColor);
    mInJailMessage.SetText(message);
    Show(mInJailWindow);
}

void Board::CloseInJailBoard() {
    mCtx.mDebugger.Log("Close In Jail Board", Debugger::UI);
    mCtx.mAudio.PlayButtonTap();
    mInJailWindow.SetActive(false);
}

// Without a card the window opens with whatever its holder contains. With one, earlier cards first
// go back to the bank's list, so that only the new card is in the holder; each pass moves the
// first child out, which is why the loop ends.
void Board::DisplayPayOrDrawFortuneBoard(Card* card) {
    mCtx.mDebugger.Log("Display Pay Or Take Fortune Board", Debugger::UI);
    Show(mPayOrFortuneWindow);
    if (card) {
        while (mPayOrFortuneHolder.ChildCount() > 0) mPayOrFortuneHolder.ChildAt(0).SetParent(mBankCardList, false);
        card->SetParent(mPayOrFortuneHolder, {2, 2, 2});
    }
}

void Board::ClosePayOrDrawFortuneBoard() {
    mCtx.mDebugger.Log("Close Pay Or Take Fortune Board", Debugger::UI);
    RemoveOpenWindow(mPayOrFortuneWindow);
    mPayOrFortuneWindow.SetActive(false);
}

} // namespace Quarn::Vexil::Tollaro
