#pragma once
// The board: the square list and its queries, laying out the squares and pieces, tips, the seat
// option buttons and the notices the rules raise.
#include "platform/FrameLoop.h"
#include "platform/ui/Elements.h"
#include "rules/ConfirmDialog.h"
#include "rules/Delegates.h"
#include "rules/Game.h"
#include "services/SceneContext.h"

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quarn::Vexil::Tollaro {

class Card;
class GameManager;
class NotificationPanels;
class Piece;
class Player;
class Tile;

struct VFXComponents {
    explicit VFXComponents(platform::ui::Toolkit& kit)
        : mSalary(platform::ui::Object::Find(kit, "BoardPage/VFX/Salary")),
          mTradeAccepted(platform::ui::Object::Find(kit, "BoardPage/VFX/TradeAccepted")),
          mTradeDeclined(platform::ui::Object::Find(kit, "BoardPage/VFX/TradeDeclined")),
          // Kept for the reached-jail effect, which shows nothing for now.
          mPoliceLights1(platform::ui::Object::Find(kit, "BoardPage/VFX/PoliceLights1")),
          mPoliceLights2(platform::ui::Object::Find(kit, "BoardPage/VFX/PoliceLights2")) {
        for (const auto* c : {&mSalary, &mTradeAccepted, &mTradeDeclined, &mPoliceLights1, &mPoliceLights2}) c->SetActive(false);
    }

    platform::ui::Clip mSalary;
    platform::ui::Clip mTradeAccepted;
    platform::ui::Clip mTradeDeclined;
    platform::ui::Clip mPoliceLights1;
    platform::ui::Clip mPoliceLights2;
};

class Board : public platform::Behaviour {
public:
    enum class Tips : std::int32_t { None = 0, RollDice = 1, MakeADecision = 2, TurnComplete = 3, InDebt = 4 };
    static std::string_view TipText(Tips tip);

    enum class NotificationType : std::int32_t {
        BoughtSite = 0, PaidRent, PaidOffDebt, Overspeeding, GoToJail, JustVisiting, PaidTax, Salary,
        TradeAccepted, TradeDeclined, ReachedJail, Paid100Fine, UseCard, DeclaredBankruptcy, Disconnected,
        TimedOut, KickedOut, LeftGame, Traded, SaveFailed,
    };
    static std::string_view NotificationName(NotificationType t);

    struct NotificationDetails {
        NotificationType mType = NotificationType::BoughtSite;
        int mPlayer1 = -1;
        int mPlayer2 = -1;
        Card* mCard = nullptr;
        int mCost = 0;
        std::string mText;
        platform::ui::Clip mClip;
        std::vector<int> mExtraParams;
    };

    Board(SceneContext& ctx, GameManager& game);
    ~Board() override;

    int mNumberOfTilesInEachRow = 9;
    int NumberOfTiles() const { return 4 * mNumberOfTilesInEachRow + 4; }

    // Board set-up: squares, the board resource, pieces. False (with LastError()) when the board
    // resource cannot be used; then no match may start.
    bool InitBoard(int count);
    bool LoadTiles();
    const std::string& LastError() const { return mLastError; }

    void SpawnTiles();
    void SpawnPieces(int count);
    void AnimateSpawn(int tileDataCount, AnimateComplete animateComplete);
    // The first match on this device tells, once, that a square shows its deed when tapped; the
    // preference remembers that it was told.
    void ShowSquareTapHintOnce();
    static constexpr const char* kSquareTapHintKey = "SquareTapHintShown";
    static constexpr double kSquareTapHintSeconds = 6;

    int GetGroupCounts(int group) const;
    // A colour group's letter, A to H in board order, for those who do not tell the colours apart.
    static const char* GroupLetter(Game::Group group);
    std::string GetCityName(int tileID) const;
    std::string GetTileName(int tileID) const;
    bool IsAPropertyTile(int tileID) const;
    bool IsBankOwned(int tileID) const;
    void LinkCardToTile(int tileID, Card* card);

    Tile* GetTile(int id) const;
    const std::vector<std::unique_ptr<Tile>>& Tiles() const { return mTiles; }
    // Where a piece stands on a square: the jail's just-visiting area or the square's contents.
    platform::ui::Transform PieceArea(int tileID, bool justVisiting) const;
    // Puts a piece into a square's area at rest.
    void PlacePiece(Piece& piece, int tileID, bool justVisiting);
    platform::ui::Transform PieceLayer() const { return mPieceLayer; }

    // Rebuilds the layout after a landing so the pieces on the square rearrange.
    void RefreshBoard(int tileID);

    void ShowTip(Tips tip);
    void HandlePlayerOptions();
    void TogglePlayerOptionButtons(bool flag);
    // The trade button: usable with the other options, but not while a trade is open, when its
    // label says what the trade waits for.
    void RefreshTradeButton();

    // The notification queue: first in, first out, one shown at a time; each one, when it has
    // ended, starts the next.
    void AddNotification(NotificationType type, int player1 = -1, int player2 = -1, Card* card = nullptr, int cost = 0,
                         std::string text = {}, platform::ui::Clip clip = {}, std::vector<int> extraParams = {});
    void PlayNotification();
    void OnNotificationComplete();
    void OnVFXComplete(const platform::ui::Clip& clip);
    void ClearPlayingFlag() { mIsPlayingNotification = false; }
    bool IsPlayingNotification() const { return mIsPlayingNotification; }
    const std::deque<NotificationDetails>& NotificationQueue() const { return mNotificationQueue; }
    // Told of every notification as it is raised (tests watch here; the board keeps no record).
    std::function<void(const NotificationDetails&)> mOnNotificationRaised;
    // The panels the queue shows its notifications on (the scene's); unset, each ends at once.
    void SetPanels(NotificationPanels* panels) { mPanels = panels; }
    NotificationPanels* Panels() const { return mPanels; }
    VFXComponents& VFX() { return mVFX; }

    // Windows over the board. Some are entered in the open-windows list the back key works on.
    void AddOpenWindows(const platform::ui::Object& window);
    void RemoveOpenWindow(const platform::ui::Object& window);
    const std::vector<platform::ui::Object>& OpenWindows() const { return mOpenWindows; }
    void DisplayForSaleBoard(int tileID);
    void CloseForSaleBoard();
    // message: the choices as they stand (why paying is greyed out, when it is).
    void DisplayInJailBoard(platform::ui::Color seatColor, const std::string& message);
    void CloseInJailBoard();
    // The pay-the-fine-or-draw-a-fortune card, with the drawn card in it.
    void DisplayPayOrDrawFortuneBoard(Card* card);
    void ClosePayOrDrawFortuneBoard();
    bool IsForSaleShowing() const { return mForSaleWindow.IsActive(); }
    // Told of every window of the board page as it opens (the first-match tutorial listens).
    std::function<void(const platform::ui::Object& window)> mOnWindowOpened;
    bool IsInJailShowing() const { return mInJailWindow.IsActive(); }
    bool IsPayOrDrawFortuneShowing() const { return mPayOrFortuneWindow.IsActive(); }
    bool IsTradedMortgagesShowing() const { return mTradedMortgagesWindow.IsActive(); }
    bool IsBankruptcyOrRepayShowing() const { return mBankruptcyWindow.IsActive(); }
    bool IsListed(const platform::ui::Object& window) const;

    void DisplayLogBoard();
    // The chat window: opened from the chat button; closing it puts the new-message marker away.
    void DisplayChatBoard();
    void CloseChatBoard();
    void CloseLogBoard();
    void DisplayBuildBoard();
    void CloseBuildBoard();
    void DisplaySellBoard();
    void CloseSellBoard();
    void DisplayMortgageBoard();
    void CloseMortgageBoard();
    void DisplayRedeemBoard();
    void CloseRedeemBoard();
    void OpenInsufficientFundBoard();
    void CloseInsufficientFundBoard();
    void OpenBankruptcyOrRepayBoard();
    void CloseBankruptcyOrRepayBoard();
    void DisplayPlayerCardBoard();
    void ClosePlayerCardBoard();
    void DisplayTradedMortgagesBoard();
    void CloseTradeMortgagesBoard();
    void DisplayInvalidTradeBoard();
    void CloseInvalidTradeBoard();
    void OnOfferTrade();
    void OnCloseTrade();
    void OnLoadTradeDecision();
    void OnCloseTradeDecision();
    void OnOpenAuctionHouse();
    void OnCloseAuctionHouse();
    void HideInJailBoard() { mInJailWindow.SetActive(false); }
    // The back key on the board with windows open: closes the newest of the first `count`.
    void OnCloseBoardWindow(int openWindowsCount);
    // The board's share of the back key; false when it leaves the key to the pause page.
    bool BackButtonHandler();

    platform::ui::Object mLogWindow, mBuildWindow, mSellWindow, mMortgageWindow, mRedeemWindow, mInsufficientFundWindow,
        mDeedsWindow, mInvalidTradeWindow, mTradeOfferWindow, mTradeDecisionWindow, mAuctionWindow, mChatWindow;
    platform::ui::Image mTradedMortgagePiece, mTradedMortgageNameTab;
    platform::ui::Label mTradedMortgageNameLabel, mTradedMortgageCostLabel;
    platform::ui::ScrollView mLogScroll;
    platform::ui::Object mAuctionShowBoardButton, mChatNewMessage;
    platform::ui::Image mBankruptcyPiece;
    platform::ui::Label mBankruptcyDebt;
    // Asked before a seat in debt declares bankruptcy; closes with the debt window.
    ConfirmDialog mBankruptcyConfirm;
    // Set when an offer arrived while the auction window hid the decision window.
    bool mHasTradeOfferOpen = false;
    // true dims every square so that taps are ignored; false lifts the dimming.
    void ToggleTilesEligibility(bool flag);
    // After the seat's squares of a mode were marked: the mode's strip says how to use it, or why
    // no square is marked.
    void RefreshModeHint(Game::IngameMode mode, const Player& seat);
    platform::ui::Label ForSalePriceLabel() const { return mForSalePriceLabel; }

    // Holders of deed and deck cards: out of sight, the deed preview, the bank's own cards.
    platform::ui::Object HiddenHolder() const { return mHiddenHolder; }
    platform::ui::Object PreviewHolder() const { return mPreviewHolder; }
    platform::ui::Object BankCardList() const { return mBankCardList; }

    // Scene values.
    std::array<std::string, 11> mSpecialTileSprites;
    std::array<platform::ui::Color, 10> mGroupColors;

private:
    platform::Routine AnimateTip(std::string text);
    platform::Routine AnimateSpawnRoutine(int count, AnimateComplete done);
    platform::Routine AnimatePlayerOptions();
    platform::Routine RefreshRoutine(int tileID);
    void OnTileResize(Tile& tile, float widthEachTile, float height) const;
    void ArrangeBoard();

    SceneContext& mCtx;
    GameManager& mGame;
    std::string mLastError;
    std::vector<std::unique_ptr<Tile>> mTiles;
    std::vector<std::unique_ptr<Piece>> mPieces;
    std::array<int, 8> mTileGroupCounts{};
    std::deque<NotificationDetails> mNotificationQueue;
    bool mIsPlayingNotification = false;
    bool mSpawned = false;
    bool mOptionsEnabled = false;
    NotificationPanels* mPanels = nullptr;
    VFXComponents mVFX;
    std::vector<platform::ui::Object> mOpenWindows;

    platform::ui::Object mBoardPage;
    platform::ui::Transform mBoardRoot;
    std::array<platform::ui::Transform, 4> mCorners;
    std::array<platform::ui::Transform, 4> mSides;
    platform::ui::Transform mPieceLayer;
    platform::ui::Transform mFortunePile, mTreasuryPile;
    platform::ui::Label mTipLabel;
    platform::ui::Image mLocalSeatIndicator;
    platform::ui::Object mOpeningPage;
    platform::ui::Label mLoadingLabel;
    platform::ui::Object mSquareTapHint;
    platform::RoutineHandle mTipRoutine;
    std::array<platform::ui::Button, 8> mOptionButtons; // Menu, Build, Sell, Mortgage, Redeem, Trade, Log, Chat
    std::array<platform::ui::Label, 5> mOptionLabels;   // Build, Sell, Mortgage, Redeem, Trade
    platform::ui::Transform mRollGroup;
    platform::ui::Object mForSaleWindow, mInJailWindow, mPayOrFortuneWindow, mTradedMortgagesWindow, mBankruptcyWindow;
    platform::ui::Object mForSaleHolder, mPayOrFortuneHolder, mHiddenHolder, mPreviewHolder, mBankCardList;
    platform::ui::Label mForSalePriceLabel;
    platform::ui::Object mForSaleOverlay, mBoardOverlay;
    platform::ui::Image mInJailPiece;
    platform::ui::Label mInJailMessage;
    std::array<platform::ui::Label, 4> mModeHints; // Build, Sell, Mortgage, Redeem
};

} // namespace Quarn::Vexil::Tollaro
