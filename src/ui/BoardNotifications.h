/*
 * Builds a NotificationController for each panel and offers them through the NotificationPanels
 * interface. The constructor ties each controller to an object path and to a Layout that states
 * which parts differ from the default; after that, Show and ShowDeckCard only choose among the
 * finished controllers.
 */
#pragma once
// The board's notification panels, one controller per kind, and the full-screen clips.
#include "platform/ui/Elements.h"
#include "services/SceneContext.h"
#include "rules/NotificationPanels.h"
#include "ui/NotificationController.h"

#include <string>

namespace Quarn::Vexil::Tollaro {

// A new kind of notification needs a member, its entry in the constructor and a case in Show.
// Without the case, Show returns false for it.
struct BoardNotifications : NotificationPanels {
    using Layout = NotificationController::Layout;

    // Designated initialisers have to follow the order in which Layout declares its fields.
    // SaveFailed switches the first seat off because its message belongs to no player.
    explicit BoardNotifications(SceneContext& ctx)
        : mBoughtSite(ctx, Path("BoughtSite"), Layout{.mCost = true, .mCard = true, .mTitle = true}),
          mPaidRent(ctx, Path("PaidRent"), Layout{.mSecondSeat = true, .mCost = true, .mArrows = kArrows}),
          mFortune(ctx, "BoardPage/CardPanels/Fortune", Layout{.mCard = true}),
          mTreasury(ctx, "BoardPage/CardPanels/Treasury", Layout{.mCard = true}),
          mPaidOffDebt(ctx, Path("PaidOffDebt"), Layout{}),
          mOverspeeding(ctx, Path("Overspeeding"), Layout{}),
          mGoToJail(ctx, Path("GoToJail"), Layout{}),
          mJustVisiting(ctx, Path("JustVisiting"), Layout{}),
          mPaidTax(ctx, Path("PaidTax"), Layout{.mCost = true}),
          mPaid100Fine(ctx, Path("Paid100Fine"), Layout{.mCost = true}),
          mUseCard(ctx, Path("UseCard"), Layout{.mCost = true}),
          mBankruptcy(ctx, Path("Bankruptcy"), Layout{}),
          mDisconnected(ctx, Path("Disconnected"), Layout{}),
          mTimedOut(ctx, Path("TimedOut"), Layout{}),
          mKickedOut(ctx, Path("KickedOut"), Layout{}),
          mLeftGame(ctx, Path("LeftGame"), Layout{}),
          mTraded(ctx, Path("Traded"), Layout{.mSecondSeat = true, .mArrows = kArrows, .mTradeParams = true}),
          mSaveFailed(ctx, Path("SaveFailed"), Layout{.mFirstSeat = false, .mCost = true}) {}

    // Only PaidRent and Traded use second; SaveFailed uses neither player.
    bool Show(Board& board, const Board::NotificationDetails& n, const Player* first, const Player* second,
              NotificationComplete done) override;
    // True for fortune picks the Fortune panel, false the Treasury panel.
    void ShowDeckCard(Board& board, Card& card, bool fortune, const Player* drawer) override;

    // Shared by the two panels that show two seats, PaidRent and Traded.
    static constexpr int kArrows = 3;
    // Path("PaidRent") gives "BoardPage/Notifications/PaidRent". It is static, so the constructor
    // can call it before any member exists. The two deck panels sit under another parent and spell
    // out their whole path.
    static std::string Path(const char* name) { return std::string("BoardPage/Notifications/") + name; }

    NotificationController mBoughtSite;
    NotificationController mPaidRent;
    NotificationController mFortune;
    NotificationController mTreasury;
    NotificationController mPaidOffDebt;
    NotificationController mOverspeeding;
    NotificationController mGoToJail;
    NotificationController mJustVisiting;
    NotificationController mPaidTax;
    NotificationController mPaid100Fine;
    NotificationController mUseCard;
    NotificationController mBankruptcy;
    NotificationController mDisconnected;
    NotificationController mTimedOut;
    NotificationController mKickedOut;
    NotificationController mLeftGame;
    NotificationController mTraded;
    NotificationController mSaveFailed;
};

} // namespace Quarn::Vexil::Tollaro
