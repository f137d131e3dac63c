#include "Autoplayer.h"

#include <QQuickItem>

#include <cstdlib>

namespace {
constexpr const char* kPassAndPlay = "Title/PassAndPlayButton";
constexpr const char* kSinglePlayer = "Title/SinglePlayerButton";
constexpr const char* kNewGame = "NewOrContinue/NewGameButton";
constexpr const char* kSlider = "SelectPlayer/Slider";
constexpr const char* kPlay = "SelectPlayer/PlayButton";
constexpr const char* kRoll = "BoardPage/RollGroup/RollButton";
constexpr const char* kDone = "BoardPage/DoneButton";
constexpr const char* kBuild = "BoardPage/Options/Build";
constexpr const char* kBuildWindow = "BoardPage/Windows/Build";
constexpr const char* kBuildClose = "BoardPage/Windows/Build/CloseButton";
constexpr const char* kRepay = "BoardPage/Windows/BankruptcyOrRepay/RepayDebtButton";
constexpr const char* kSell = "BoardPage/Options/Sell";
constexpr const char* kSellWindow = "BoardPage/Windows/Sell";
constexpr const char* kSellClose = "BoardPage/Windows/Sell/CloseButton";
constexpr const char* kMortgage = "BoardPage/Options/Mortgage";
constexpr const char* kMortgageWindow = "BoardPage/Windows/Mortgage";
constexpr const char* kMortgageClose = "BoardPage/Windows/Mortgage/CloseButton";
constexpr const char* kLog = "BoardPage/Options/Log";
constexpr const char* kDeedsClose = "BoardPage/Windows/Deeds/CloseButton";
constexpr const char* kLogClose = "BoardPage/Windows/Log/CloseButton";
// Decisions a turn can stop for, in the order a cautious person takes them.
constexpr const char* kDecisions[] = {
    "BoardPage/Preview/CloseButton",
    "BoardPage/Windows/ForSale/BuySiteButton",
    "BoardPage/Windows/ForSale/BuyStationButton",
    "BoardPage/Windows/ForSale/BuyUtilityButton",
    "BoardPage/Windows/ForSale/AuctionButton",
    "BoardPage/Windows/PayOrChance/PayFineButton",
    "BoardPage/Windows/InJail/RollForDoubleButton",
    "BoardPage/Windows/InJail/PayFineButton",
    "BoardPage/Windows/BankruptcyOrRepay/RepayDebtButton",
    "BoardPage/Windows/BankruptcyOrRepay/DeclareBankruptcyButton",
    "BoardPage/BankruptcyConfirm/ConfirmButton",
    "BoardPage/Windows/InsufficientFunds/CloseButton",
    "BoardPage/Windows/InvalidTrade/CloseButton",
};
constexpr const char* kTrade = "BoardPage/Options/Trade";
constexpr const char* kOffer = "BoardPage/Windows/TradeOffer";
constexpr const char* kOfferPartner = "BoardPage/Windows/TradeOffer/Decider/Cards/Content";
constexpr const char* kOfferNext = "BoardPage/Windows/TradeOffer/RightArrow";
constexpr const char* kOfferSend = "BoardPage/Windows/TradeOffer/SendField";
constexpr const char* kOfferButton = "BoardPage/Windows/TradeOffer/OfferButton";
constexpr const char* kOfferCancel = "BoardPage/Windows/TradeOffer/CancelButton";
constexpr const char* kAccept = "BoardPage/Windows/TradeDecision/AcceptButton";
constexpr const char* kDecline = "BoardPage/Windows/TradeDecision/DeclineButton";
constexpr const char* kKeep = "BoardPage/Windows/TradedMortgages/KeepMortgagedButton";
constexpr const char* kRedeemAll = "BoardPage/Windows/TradedMortgages/RedeemAllButton";
constexpr const char* kBid = "BoardPage/Windows/Auction/BidButton";
constexpr const char* kFold = "BoardPage/Windows/Auction/FoldButton";
constexpr const char* kAsk = "BoardPage/Windows/Auction/BidAmountLabel";
// A person at an auction bids a little while it is cheap and then lets it go.
constexpr int kAuctionLimit = 24;
} // namespace

bool Autoplayer::Shown(const char* path) {
    platform::ui::ElementId e = mKit.Find(path);
    return e != platform::ui::kNoElement && mKit.IsActiveInHierarchy(e);
}

Autoplayer::Step Autoplayer::Poll() {
    switch (mStage) {
    case Stage::Title:
        // A first start: make a guest profile as it comes.
        if (mKit.Click("ProfileCreate/SetupButton") || mKit.Click("Profile/DoneButton")) return Step::Acted;
        if (mSingle) {
            // A saved match may be waiting: start a new one.
            if (mKit.Click(kNewGame)) {
                mStage = Stage::SeatCount;
                return Step::Acted;
            }
            if (Shown(kSlider)) {
                mStage = Stage::SeatCount;
                return Step::Waiting;
            }
            return mKit.Click(kSinglePlayer) ? Step::Acted : Step::Waiting;
        }
        if (mKit.Click(kPassAndPlay)) {
            mStage = Stage::SeatCount;
            return Step::Acted;
        }
        return Step::Waiting;
    case Stage::SeatCount:
        if (!Shown(kSlider)) return Step::Waiting;
        mKit.SetValue(mKit.Find(kSlider), static_cast<float>(mSeats));
        if (mKit.Click(kPlay)) {
            mStage = Stage::Match;
            return Step::Acted;
        }
        return Step::Waiting;
    case Stage::Match:
        if (mTurnsEnded >= mTurns) {
            mStage = Stage::Finished;
            return Step::Done;
        }
        if (Shown("WonPage") || Shown("LostPage")) {
            mMatchOver = true;
            mStage = Stage::Finished;
            return Step::Done;
        }
        if (mKit.Click(kLogClose)) return Step::Acted;
        // Pass and play: the next person takes the device before anything else.
        if (mKit.Click("BoardPage/PassScreen/ContinueButton")) return Step::Acted;
        if (mKit.CanClick(mKit.Find(kBid))) {
            const std::string ask = mKit.Text(mKit.Find(kAsk));
            const int amount = ask.size() > 1 ? std::atoi(ask.c_str() + 1) : 0;
            if (amount < kAuctionLimit && mKit.Click(kBid)) return Step::Acted;
            if (mKit.Click(kFold)) return Step::Acted;
        }
        if (mKit.Click(kFold)) return Step::Acted;
        if (mRaising) {
            Step step = RaiseMoney();
            if (step != Step::Waiting) return step;
        }
        if (Shown(kOffer)) return ComposeTrade();
        // Offers it gets: every other one taken.
        if (mKit.CanClick(mKit.Find(kAccept))) return mKit.Click((mAnswers++ % 2 == 0) ? kAccept : kDecline) ? Step::Acted : Step::Waiting;
        // Received mortgaged deeds: every other settlement waits for a later turn with the window open.
        if (mKit.CanClick(mKit.Find(kKeep))) {
            if (mSettlementSeen < 0) {
                mSettlementSeen = mTurnsEnded;
                mLeaveOpen = mSettlements++ % 2 == 0;
                if (mLeaveOpen) ++mLeftOpen;
            }
            if (!mLeaveOpen || mTurnsEnded > mSettlementSeen) {
                mSettlementSeen = -1;
                if (mKit.Click(mSettlements % 4 < 2 ? kKeep : kRedeemAll)) return Step::Acted;
            }
        } else {
            mSettlementSeen = -1;
        }
        // Against the computer, straight after an offer: a second one while the first is thought over.
        if (mSecondOffer) {
            mSecondOffer = false;
            ++mBackToBack;
            if (mKit.Click(kTrade)) {
                mTradeStage = 0;
                return Step::Acted;
            }
        }
        for (const char* path : kDecisions) {
            const bool repay = std::string(path) == kRepay;
            if (mKit.Click(path)) {
                // Repaying means raising the money now: buildings first, then mortgages.
                if (repay) {
                    mRaising = true;
                    mRaiseSteps = 0;
                }
                return Step::Acted;
            }
        }
        // Every few turns, before rolling, a trade.
        if (!mTradedThisTurn && mTurnsEnded % 4 == 1 && mKit.CanClick(mKit.Find(kRoll)) && mKit.Click(kTrade)) {
            mTradedThisTurn = true;
            mTradeStage = 0;
            return Step::Acted;
        }
        if (mKit.Click(kRoll)) {
            ++mRolls;
            return Step::Acted;
        }
        if (Shown(kBuildWindow)) {
            // One house a turn, on the first square that offers one; then out of the mode.
            if (!mBuiltThisTurn) {
                mBuiltThisTurn = true;
                for (int id = 1; id < 40; ++id) {
                    if (id % 10 == 0) continue; // the corners take no buildings
                    const std::string square = SquarePath(id);
                    if (Shown((square + "/BuildBadge").c_str()) && mKit.Click(square + "/Button")) {
                        ++mHousesBuilt;
                        return Step::Acted;
                    }
                }
            }
            if (mKit.Click(kBuildClose)) return Step::Acted;
            return Step::Waiting;
        }
        if (mKit.Click(kDeedsClose)) return Step::Acted;
        // Now and then a person looks at the log and at a seat's deeds before ending the turn.
        if (!mLookedThisTurn && mTurnsEnded % 9 == 4 && mKit.CanClick(mKit.Find(kDone))) {
            mLookedThisTurn = true;
            if (mKit.Click(kLog)) return Step::Acted;
        }
        if (mLookedThisTurn && !mLookedAtDeeds && mKit.CanClick(mKit.Find(kDone))) {
            mLookedAtDeeds = true;
            if (mKit.Click("BoardPage/SeatTabs/Seat" + std::to_string(mTurnsEnded % mSeats) + "/Button")) return Step::Acted;
        }
        if (!mTriedBuildThisTurn && mKit.CanClick(mKit.Find(kDone)) && mKit.Click(kBuild)) {
            mTriedBuildThisTurn = true;
            return Step::Acted;
        }
        if (mKit.Click(kDone)) {
            ++mTurnsEnded;
            mTriedBuildThisTurn = mBuiltThisTurn = mLookedThisTurn = mLookedAtDeeds = mSellDone = mTradedThisTurn = false;
            return Step::Acted;
        }
        return Step::Waiting;
    case Stage::Finished:
        return Step::Done;
    }
    return Step::Done;
}

std::string Autoplayer::SquarePath(int id) { return "BoardPage/Board/Side" + std::to_string(id / 10) + "/" + std::to_string(id); }

// One step of raising money after choosing to repay: sell a building while one can be sold,
// else mortgage a square; done once the seat may roll again.
Autoplayer::Step Autoplayer::RaiseMoney() {
    // A person gives up on a plan that gets nowhere.
    if (++mRaiseSteps > 40) mRaising = false;
    if (!mRaising || mKit.CanClick(mKit.Find(kRoll)) || mKit.CanClick(mKit.Find(kDone))) {
        mRaising = false;
        if (mKit.Click(kSellClose) || mKit.Click(kMortgageClose)) return Step::Acted;
        return Step::Waiting;
    }
    auto tapFirst = [this](const char* marker, bool undimmed) {
        for (int id = 1; id < 40; ++id) {
            if (id % 10 == 0) continue; // corners are nobody's
            const std::string square = SquarePath(id);
            const bool eligible = undimmed ? Shown((square + "/OwnerMarker").c_str()) && !Shown((square + "/Dim").c_str())
                                           : Shown((square + "/" + marker).c_str());
            if (eligible && mKit.Click(square + "/Button")) return true;
        }
        return false;
    };
    if (Shown(kSellWindow)) {
        if (tapFirst("SellBadge", false)) return Step::Acted;
        mSellDone = true;
        return mKit.Click(kSellClose) ? Step::Acted : Step::Waiting;
    }
    if (Shown(kMortgageWindow)) {
        if (tapFirst("", true)) return Step::Acted;
        mRaising = false; // nothing left to mortgage: the next turn offers the choice again
        return mKit.Click(kMortgageClose) ? Step::Acted : Step::Waiting;
    }
    if (!mSellDone && mKit.Click(kSell)) return Step::Acted;
    if (mKit.Click(kMortgage)) return Step::Acted;
    return Step::Waiting;
}

platform::ui::ElementId Autoplayer::UnpickedDeed(const char* pane, const char* mark) {
    const platform::ui::ElementId content = mKit.Find(pane);
    for (int i = 0; i < mKit.ChildCount(content); ++i) {
        const platform::ui::ElementId deed = mKit.Child(content, i);
        if (!mKit.IsActiveInHierarchy(mKit.FindChild(deed, mark))) return deed;
    }
    return platform::ui::kNoElement;
}

// The composer, one press a step: a deed of the first partner, the arrow to the next partner, a
// deed of that one, money, the offer (or cancel when nothing can be asked for).
Autoplayer::Step Autoplayer::ComposeTrade() {
    const int stage = mTradeStage++;
    if (stage == 0) {
        const platform::ui::ElementId deed = UnpickedDeed(kOfferPartner, "IncomingTrade");
        if (deed != platform::ui::kNoElement && mKit.Click(deed)) return Step::Acted;
        return Step::Waiting;
    }
    if (stage == 1) {
        // Moving on to another partner leaves what was asked of this one behind.
        if (mKit.Click(kOfferNext)) {
            ++mPartnerChanges;
            return Step::Acted;
        }
        return Step::Waiting;
    }
    if (stage == 2) {
        const platform::ui::ElementId deed = UnpickedDeed(kOfferPartner, "IncomingTrade");
        if (deed != platform::ui::kNoElement && mKit.Click(deed)) return Step::Acted;
        mTradeStage = 5; // nothing to ask for
        return Step::Waiting;
    }
    if (stage == 3) {
        if (QQuickItem* field = mKit.Item(mKit.Find(kOfferSend))) field->setProperty("text", QStringLiteral("10")); // as typed
        return Step::Acted;
    }
    if (stage == 4) {
        // Against the computer the answer comes two seconds later: time for a second offer.
        if (mKit.Click(kOfferButton)) {
            ++mOffers;
            mSecondOffer = mSingle;
            return Step::Acted;
        }
        return Step::Waiting;
    }
    return mKit.Click(kOfferCancel) ? Step::Acted : Step::Waiting;
}

std::string Autoplayer::Describe() const {
    static constexpr const char* names[] = {"title", "seat count", "match", "finished"};
    return std::string(names[static_cast<int>(mStage)]) + ", " + std::to_string(mRolls) + " rolls, " +
           std::to_string(mTurnsEnded) + " turns ended, " + std::to_string(mHousesBuilt) + " buildings, " + std::to_string(mOffers) +
           " offers, " + std::to_string(mPartnerChanges) + " partner changes, " + std::to_string(mBackToBack) +
           " second offers tried at once, " + std::to_string(mSettlements) + " settlements (" + std::to_string(mLeftOpen) +
           " left open)" + (mMatchOver ? ", the match was decided" : "");
}
