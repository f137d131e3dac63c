/*
 * Routes each notification to the panel that presents it. Show picks one controller by the type in
 * the details, passes on just the fields that panel takes and hands it the completion callback.
 * ShowDeckCard chooses between the two card panels by deck and has no callback to hand over.
 */
#include "ui/BoardNotifications.h"

namespace Quarn::Vexil::Tollaro {

bool BoardNotifications::Show(Board& board, const Board::NotificationDetails& n, const Player* first, const Player* second,
                              NotificationComplete done) {
    using T = Board::NotificationType;
    // The result says whether a panel took the notification. A handled case moves done into its
    // controller; the default case neither moves nor calls it, so on false nothing will signal
    // completion.
    switch (n.mType) {
    case T::BoughtSite: mBoughtSite.ShowBoughtSite(board, first, n.mCard, n.mCost, n.mText, std::move(done)); return true;
    case T::PaidRent: mPaidRent.ShowPaidRent(board, first, second, n.mCost, std::move(done)); return true;
    case T::PaidOffDebt: mPaidOffDebt.ShowPaidOffDebt(board, first, std::move(done)); return true;
    case T::Overspeeding: mOverspeeding.ShowOverspeeding(board, first, std::move(done)); return true;
    case T::GoToJail: mGoToJail.ShowGoToJail(board, first, std::move(done)); return true;
    case T::JustVisiting: mJustVisiting.ShowJustVisiting(board, first, std::move(done)); return true;
    case T::PaidTax: mPaidTax.ShowTaxPaid(board, first, n.mCost, std::move(done)); return true;
    case T::Paid100Fine: mPaid100Fine.ShowPaidFine(board, first, std::move(done)); return true;
    case T::UseCard: mUseCard.ShowUsedCard(board, first, std::move(done)); return true;
    case T::DeclaredBankruptcy: mBankruptcy.ShowBankruptcy(board, first, std::move(done)); return true;
    // The four ways of dropping out use the same call as a declared bankruptcy; they differ only
    // in the controller, and so in the panel's path.
    case T::Disconnected: mDisconnected.ShowBankruptcy(board, first, std::move(done)); return true;
    case T::TimedOut: mTimedOut.ShowBankruptcy(board, first, std::move(done)); return true;
    case T::KickedOut: mKickedOut.ShowBankruptcy(board, first, std::move(done)); return true;
    case T::LeftGame: mLeftGame.ShowBankruptcy(board, first, std::move(done)); return true;
    case T::Traded: mTraded.ShowTraded(board, first, second, n.mExtraParams, std::move(done)); return true;
    // This panel takes no player, only the text.
    case T::SaveFailed: mSaveFailed.ShowMessage(board, n.mText, std::move(done)); return true;
    default: return false;
    }
}

void BoardNotifications::ShowDeckCard(Board& board, Card& card, bool fortune, const Player* drawer) {
    if (fortune) {
        mFortune.ShowFortune(board, card, drawer, {});
    } else {
        mTreasury.ShowTreasury(board, card, drawer, {});
    }
}

} // namespace Quarn::Vexil::Tollaro
