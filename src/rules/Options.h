#pragma once
// The decision buttons the rules switch on and off. They sit in the windows over the board (the
// done button sits on the board itself); a window's buttons are hidden only while it is closed.
#include "platform/ui/Elements.h"

namespace Quarn::Vexil::Tollaro {

struct Options {
    Options() = default;
    explicit Options(platform::ui::Toolkit& kit)
        : mBuySiteButton(Find(kit, "BoardPage/Windows/ForSale/BuySiteButton")),
          mBuyStationButton(Find(kit, "BoardPage/Windows/ForSale/BuyStationButton")),
          mBuyUtilityButton(Find(kit, "BoardPage/Windows/ForSale/BuyUtilityButton")),
          mAuctionButton(Find(kit, "BoardPage/Windows/ForSale/AuctionButton")),
          mPayFineButton(Find(kit, "BoardPage/Windows/PayOrFortune/PayFineButton")),
          mDrawFortune(Find(kit, "BoardPage/Windows/PayOrFortune/DrawFortuneButton")),
          mPay100FineButton(Find(kit, "BoardPage/Windows/InJail/PayFineButton")),
          mUseCardButton(Find(kit, "BoardPage/Windows/InJail/UseCardButton")),
          mRollForDouble(Find(kit, "BoardPage/Windows/InJail/RollForDoubleButton")),
          mRedeemAllMortgagedTiles(Find(kit, "BoardPage/Windows/TradedMortgages/RedeemAllButton")),
          mKeepItMortgaged(Find(kit, "BoardPage/Windows/TradedMortgages/KeepMortgagedButton")),
          mDeclareBankruptcy(Find(kit, "BoardPage/Windows/BankruptcyOrRepay/DeclareBankruptcyButton")),
          mRepayDebt(Find(kit, "BoardPage/Windows/BankruptcyOrRepay/RepayDebtButton")),
          mTurnComplete(Find(kit, "BoardPage/DoneButton")) {
        // Buttons that can be shown unusable dim their label, and the settlement buttons print their
        // prices on theirs: the labels are part of the scene too.
        for (const platform::ui::Button* b : {&mBuySiteButton, &mBuyStationButton, &mBuyUtilityButton, &mPayFineButton,
                                              &mPay100FineButton, &mUseCardButton, &mRepayDebt, &mRedeemAllMortgagedTiles,
                                              &mKeepItMortgaged}) {
            LabelOf(*b);
        }
    }

    // The label of a button that may be shown unusable.
    static platform::ui::Label LabelOf(const platform::ui::Button& b) { return b.FindChild("Label"); }
    // Shows a button, usable or not; an unusable one shows its label at half opacity.
    static void ShowUsable(const platform::ui::Button& b, bool usable) {
        b.SetActive(true);
        b.SetInteractable(usable);
        LabelOf(b).SetAlpha(usable ? 1.0f : 0.5f);
    }

    platform::ui::Button mBuySiteButton;
    platform::ui::Button mBuyStationButton;
    platform::ui::Button mBuyUtilityButton;
    platform::ui::Button mAuctionButton;
    platform::ui::Button mPayFineButton; // the 10 fine of the pay-or-draw-a-fortune card
    platform::ui::Button mDrawFortune;
    platform::ui::Button mPay100FineButton; // the jail fine
    platform::ui::Button mUseCardButton;    // a Jail Pass
    platform::ui::Button mRollForDouble;
    platform::ui::Button mRedeemAllMortgagedTiles;
    platform::ui::Button mKeepItMortgaged;
    platform::ui::Button mDeclareBankruptcy;
    platform::ui::Button mRepayDebt;
    platform::ui::Button mTurnComplete; // "done": ends the turn

private:
    static platform::ui::Object Find(platform::ui::Toolkit& kit, const char* path) {
        return platform::ui::Object::Find(kit, path);
    }
};

} // namespace Quarn::Vexil::Tollaro
