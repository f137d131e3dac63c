/*
 * Connects the buttons held in the game's Options to the rules that carry out each decision. The
 * constructor does all the work and the object keeps nothing: the handlers hold a pointer to the
 * game, which must outlive them, and fetch the rules object when the tap comes.
 */
#include "ui/DecisionButtons.h"

#include "rules/AuctionRules.h"
#include "rules/DebtRules.h"
#include "rules/GameManager.h"
#include "rules/JailRules.h"
#include "rules/PurchaseRules.h"
#include "rules/TradeRules.h"

#include <functional>
#include <utility>

namespace Quarn::Vexil::Tollaro {

DecisionButtons::DecisionButtons(GameManager& game) {
    GameManager* g = &game;
    const Options& options = game.mOptions;
    // A tap is dropped while a debt holds the turn, so the turn cannot be ended past it from here.
    options.mTurnComplete.OnClick([g] {
        if (!g->mOptions.mTurnComplete.IsActive() || g->Debts().DebtHoldsTurn()) return;
        g->EndTurn(false);
    });
    options.mTurnComplete.SetActive(false);
    // The handler keeps its own copies of the button and the action, since both parameters are
    // gone once bind returns. The button's state is tested at the tap, not at binding.
    auto bind = [](const platform::ui::Button& b, std::function<void()> fn) {
        b.OnClick([b, fn = std::move(fn)] {
            if (b.IsActiveInHierarchy() && b.IsInteractable()) fn();
        });
    };
    bind(options.mBuySiteButton, [g] { g->Purchases().BuySite(); });
    bind(options.mBuyStationButton, [g] { g->Purchases().BuyStation(); });
    bind(options.mBuyUtilityButton, [g] { g->Purchases().BuyUtility(); });
    bind(options.mAuctionButton, [g] { g->Auctions().AuctionSite(); });
    bind(options.mPay100FineButton, [g] { g->Jail().PayJail100Fine(); });
    bind(options.mUseCardButton, [g] { g->Jail().UseJailFreeCard(); });
    bind(options.mRollForDouble, [g] { g->Jail().RollForDouble(); });
    bind(options.mRepayDebt, [g] { g->Debts().RepayDebt(); });
    bind(options.mRedeemAllMortgagedTiles, [g] { g->Trades().RedeemAllMortgagedSites(); });
    bind(options.mKeepItMortgaged, [g] { g->Trades().KeepSitesMortgaged(); });
    bind(options.mDeclareBankruptcy, [g] { g->Debts().DeclareBankruptcy(); });
}

} // namespace Quarn::Vexil::Tollaro
