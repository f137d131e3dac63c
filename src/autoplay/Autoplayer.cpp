#include "autoplay/Autoplayer.h"

#include "rules/AuctionHouse.h"
#include "rules/Board.h"
#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Options.h"
#include "rules/Tile.h"
#include "rules/TradeController.h"
#include "scene/Scene.h"
#include "services/SceneContext.h"

#include <algorithm>

using namespace Quarn::Vexil::Tollaro;

namespace {
// Money a seat keeps back when it builds, bids or settles.
constexpr int kBuildReserve = 200;
} // namespace

Autoplayer::Autoplayer(Scene& scene, Hands& hands, const AutoplayerSettings& settings)
    : mScene(scene), mGame(scene.Game()), mHands(hands), mSettings(settings),
      mCoin(SeededSource(settings.mSeed, RandomPurpose::Autoplayer)) {}

bool Autoplayer::SetUp() {
    if (mStage != Stage::Match && mGame.IsInGame()) {
        // Handed a match already under way.
        mStage = Stage::Match;
        FindControls();
        return true;
    }
    // Online the room starts the match; the pages before it are the room's.
    if (mSettings.mOnline) return false;
    if (mStage == Stage::Title) {
        // A first start: a guest profile as it comes.
        if (mSettings.mLooksAround && (Click(mHands.Find("ProfileCreate/SetupButton")) || Click(mHands.Find("Profile/DoneButton")))) {
            return false;
        }
        // A saved match may be waiting: a new one.
        if (mSettings.mSingle && mSettings.mLooksAround && Click(mHands.Find("NewOrContinue/NewGameButton"))) {
            mStage = Stage::SeatCount;
        } else if (Click(mHands.Find(mSettings.mSingle ? "Title/SinglePlayerButton" : "Title/PassAndPlayButton"))) {
            mStage = Stage::SeatCount;
            // A match saved since the last start (every turn saves) waits behind the button: a
            // new one is what was asked for.
            if (mSettings.mSingle) Click(mHands.Find("NewOrContinue/NewGameButton"));
        } else if (!mHands.IsShown(mHands.Find("SelectPlayer/Slider"))) {
            return false;
        }
        mStage = Stage::SeatCount;
    }
    if (mStage == Stage::SeatCount) {
        const Id slider = mHands.Find("SelectPlayer/Slider");
        if (!mHands.IsShown(slider)) return false;
        mHands.Slide(slider, static_cast<float>(mSettings.mSeats));
        if (!Click(mHands.Find("SelectPlayer/PlayButton"))) return false;
        mStage = Stage::Match;
        FindControls();
        return true;
    }
    return mStage == Stage::Match;
}

void Autoplayer::FindControls() {
    const Options& o = mGame.mOptions;
    const auto option = [&](const char* name) { return mHands.Find(std::string("BoardPage/Options/") + name); };
    mPassScreen = mHands.Find("BoardPage/PassScreen/ContinueButton");
    mBankruptcyConfirm = mHands.Find("BoardPage/BankruptcyConfirm/ConfirmButton");
    mRoll = mHands.Find("BoardPage/RollGroup/RollButton");
    mDone = mHands.Find("BoardPage/DoneButton");
    mBuy = {o.mBuySiteButton.Id(), o.mBuyStationButton.Id(), o.mBuyUtilityButton.Id()};
    mBuild = option("Build");
    mSell = option("Sell");
    mMortgage = option("Mortgage");
    mBuildClose = mHands.Find("BoardPage/Windows/Build/CloseButton");
    mRedeem = option("Redeem");
    mRedeemClose = mHands.Find("BoardPage/Windows/Redeem/CloseButton");
    mBid = mHands.Find("BoardPage/Windows/Auction/BidButton");
    mFold = mHands.Find("BoardPage/Windows/Auction/FoldButton");
    mBidField = mHands.Find("BoardPage/Windows/Auction/BidInput");
    mTrade = option("Trade");
    mOffer = mHands.Find("BoardPage/Windows/TradeOffer/OfferButton");
    mCancel = mHands.Find("BoardPage/Windows/TradeOffer/CancelButton");
    mNext = mHands.Find("BoardPage/Windows/TradeOffer/RightArrow");
    mSendField = mHands.Find("BoardPage/Windows/TradeOffer/SendField");
    mAccept = mHands.Find("BoardPage/Windows/TradeDecision/AcceptButton");
    mDecline = mHands.Find("BoardPage/Windows/TradeDecision/DeclineButton");
    mInvalidClose = mHands.Find("BoardPage/Windows/InvalidTrade/CloseButton");
    mDeciderPane = mHands.Find("BoardPage/Windows/TradeOffer/Decider/Cards/Content");
    if (mSettings.mLooksAround) {
        mLog = option("Log");
        mLogClose = mHands.Find("BoardPage/Windows/Log/CloseButton");
        mDeedsClose = mHands.Find("BoardPage/Windows/Deeds/CloseButton");
        mPreviewClose = mHands.Find("BoardPage/Preview/CloseButton");
        mFundsClose = mHands.Find("BoardPage/Windows/InsufficientFunds/CloseButton");
    }
}

Autoplayer::Seen Autoplayer::Look() {
    const Player& active = mGame.GetActivePlayer();
    const Player* own = mSettings.mOnline ? mGame.GetLocalPlayer() : nullptr;
    return {mHands.Changes(), mGame.GetActiveID(), active.mMoney, static_cast<int>(mGame.GetIngameMode()), mGame.TurnsStarted(),
            own ? own->mMoney : 0};
}

bool Autoplayer::Step() {
    if (mStage != Stage::Match) return SetUp();
    const Seen now = Look();
    if (mIdle && now == mSeen) return false;
    // Pass and play: the next person takes the device at once, before anything else.
    if (CanClick(mPassScreen)) Click(mPassScreen);
    bool pressed = mSettings.mLooksAround && LookAround();
    if (!pressed) pressed = Decide();
    if (!pressed && CanClick(mRoll)) {
        ++mTally.mRolls;
        pressed = Click(mRoll);
    } else if (!pressed && CanClick(mDone)) {
        ++mTally.mTurnsEnded;
        pressed = Click(mDone);
    }
    mIdle = !pressed;
    mSeen = now;
    return pressed;
}

// The first square the running mode highlights (optionally one whose house the seat can pay
// for and still keep a reserve).
Tile* Autoplayer::Highlighted(bool affordable) {
    for (const auto& t : mGame.mBoard->Tiles()) {
        if (!t || !Game::IsPropertyType(t->mTileType) || t->IsDimmed() || !CanClick(t->mButton.Id())) continue;
        if (affordable && mGame.GetActivePlayer().mMoney - mGame.GetProperty(t->GetID()).mConstruction < kBuildReserve) continue;
        return t.get();
    }
    return nullptr;
}

// The first deed of the partner's pane that is not picked, if any.
Card* Autoplayer::PartnerDeed() {
    for (Card* c : mGame.mCardManager->mCards) {
        if (c && c->tileObject.Parent().Id() == mDeciderPane && !c->inComingTrade.IsActive()) return c;
    }
    return nullptr;
}

// A city deed another seat holds that would complete one of the seat's groups, other than `notTile`.
int Autoplayer::WantedDeed(const Player& me, int notTile) {
    for (const Card* c : me.GetCardsNeededFromOtherPlayers()) {
        if (c && c->mTile && c->mTile->mTileType == Game::TileTypes::City && c->IsTradable() && !c->IsCardInTrade() &&
            c->GetCardID() != notTile) {
            return c->GetCardID();
        }
    }
    return -1;
}

bool Autoplayer::Decide() {
    GameManager& game = mGame;
    const Options& o = game.mOptions;
    // Online the person is this device's seat, whoever is acting; otherwise whoever holds the device.
    if (mSettings.mOnline && !game.GetLocalPlayer()) return false;
    Player& me = mSettings.mOnline ? game.GetPlayer(game.GetLocalID()) : game.GetActivePlayer();
    if (CanClick(o.mRepayDebt.Id())) {
        mRaising = true;
        ++mTally.mRepaid;
        return Click(o.mRepayDebt.Id());
    }
    if (CanClick(o.mDeclareBankruptcy.Id())) {
        mRaising = false;
        ++mTally.mBankruptcies;
        // and confirms it at once, as a person who has made up their mind
        return Click(o.mDeclareBankruptcy.Id()) && Click(mBankruptcyConfirm);
    }
    if (mRaising && me.mMoney >= 0) mRaising = false;
    if (mRaising && (!mSettings.mOnline || game.IsLocalPlayerTurn())) {
        const Game::IngameMode mode = game.GetIngameMode();
        if (mode == Game::IngameMode::Sell || mode == Game::IngameMode::Mortgage) {
            if (Tile* t = Highlighted(false)) return Click(t->mButton.Id());
            if (mode == Game::IngameMode::Sell) return Click(mMortgage);
            return false;
        }
        return Click(mSell);
    }
    // Auctions: bid on in steps of a tenth of the price up to the price, keeping a reserve.
    if (CanClick(mFold)) {
        AuctionHouse& house = mScene.Auction();
        const Player& bidder = game.GetPlayer(game.GetLocalID());
        const int price = game.GetProperty(game.GetCurrentTileID()).mBuyout;
        const int ask = house.mCurrentBidAmount;
        const int limit = std::min(price, bidder.mMoney - kBuildReserve / 2);
        if (ask <= limit && CanClick(mBid)) {
            const int bid = std::min(limit, std::max(ask, house.GetHighestAmount() + std::max(1, price / 10)));
            mHands.Type(mBidField, std::to_string(bid));
            ++mTally.mBids;
            return Click(mBid);
        }
        ++mTally.mFolds;
        return Click(mFold);
    }
    // Trades: take an offer worth a quarter more than what it costs.
    if (CanClick(mAccept)) {
        TradeController& d = mScene.TradeDecision();
        auto worth = [&](const std::vector<Card*>& cards) {
            int sum = 0;
            for (const Card* c : cards) sum += game.GetProperty(c->GetCardID()).mBuyout;
            return sum;
        };
        const int in = d.mInitiatorAmount + worth(d.mInitiatorCardsTraded);
        const int out = d.mDeciderAmount + worth(d.mDeciderCardsTraded);
        const bool take = 4 * in >= 5 * out && game.GetPlayer(game.GetLocalID()).mMoney - d.mDeciderAmount >= 0;
        ++(take ? mTally.mTradesAccepted : mTally.mTradesDeclined);
        return Click(take ? mAccept : mDecline);
    }
    if (CanClick(mOffer)) {
        // The composer is open: pick the wanted deed of the partner and offer money for it.
        TradeController& t = mScene.Trade();
        Card* wanted = game.mCardManager->GetCard(mWantedTile);
        if (wanted && static_cast<int>(wanted->GetOwner()) != t.mDeciderPlayerID && CanClick(mNext) && mPartnerSteps++ < 6) {
            // Now and then a deed of the partner it is about to pass over is picked first:
            // changing the partner must leave it out of the offer.
            if (Card* other = PartnerDeed(); other && mCoin->Range(0, 2) == 0) {
                ++mTally.mPartnerChanges;
                Click(other->tileObject.Id());
            }
            return Click(mNext);
        }
        if (!wanted || wanted->tileObject.Parent().Id() != mDeciderPane || static_cast<int>(wanted->GetOwner()) != t.mDeciderPlayerID) {
            return Click(mCancel);
        }
        if (!wanted->inComingTrade.IsActive()) Click(wanted->tileObject.Id());
        const int offer = std::min(game.GetProperty(mWantedTile).mBuyout * 3 / 2, game.GetActivePlayer().mMoney - 300);
        mHands.Type(mSendField, std::to_string(offer));
        ++mTally.mTradesOffered;
        // A computer seat answers two seconds later; a person answers at once.
        mSecondOffer = game.GetPlayer(t.mDeciderPlayerID).IsAI();
        return Click(mOffer);
    }
    if (CanClick(mInvalidClose)) return Click(mInvalidClose);
    // Mortgaged deeds received in a trade: settled at once, or, half the time, only after the
    // turn has moved on with the window still open.
    if (CanClick(o.mRedeemAllMortgagedTiles.Id())) {
        if (mSettlementSeen < 0) {
            mSettlementSeen = game.TurnsStarted();
            mLeaveOpen = mCoin->Range(0, 2) == 0;
            if (mLeaveOpen) ++mTally.mSettlementsLeftOpen;
        }
        if (!mLeaveOpen || game.TurnsStarted() > mSettlementSeen) {
            mSettlementSeen = -1;
            const int receiver = game.mTradedMortgageSeat >= 0 ? game.mTradedMortgageSeat : game.GetLocalID();
            const bool redeem = game.GetPlayer(receiver).mMoney - game.mRedeemAllCost >= kBuildReserve;
            return Click(redeem ? o.mRedeemAllMortgagedTiles.Id() : o.mKeepItMortgaged.Id());
        }
    } else {
        mSettlementSeen = -1;
    }
    if (CanClick(o.mDrawFortune.Id())) {
        const bool pay = CanClick(o.mPayFineButton.Id()) && mCoin->Range(0, 2) == 0;
        return Click(pay ? o.mPayFineButton.Id() : o.mDrawFortune.Id());
    }
    if (CanClick(o.mRollForDouble.Id())) {
        if (CanClick(o.mUseCardButton.Id())) return Click(o.mUseCardButton.Id());
        if (CanClick(o.mPay100FineButton.Id())) return Click(o.mPay100FineButton.Id());
        return Click(o.mRollForDouble.Id());
    }
    for (auto b : mBuy) {
        if (CanClick(b)) {
            ++mTally.mBought;
            return Click(b);
        }
    }
    if (CanClick(o.mAuctionButton.Id())) {
        ++mTally.mDeclined;
        ++mTally.mAuctions;
        return Click(o.mAuctionButton.Id());
    }
    // Straight after an offer to a computer seat, while it still thinks: another offer, for
    // another deed. Only one offer may wait at a time, so the trade button should not let it.
    if (mSecondOffer) {
        mSecondOffer = false;
        ++mTally.mBackToBackOffers;
        if (const int next = WantedDeed(me, mWantedTile); next >= 0 && CanClick(mTrade) && me.mMoney > 300) {
            mWantedTile = next;
            mPartnerSteps = 0;
            return Click(mTrade);
        }
    }
    // Now and then, before rolling, ask another seat for a deed that would complete a group.
    if (CanClick(mRoll) && mTradedOnTurn != game.TurnsStarted() && game.TurnsStarted() % 5 == 0 && CanClick(mTrade) && me.mMoney > 500) {
        mTradedOnTurn = game.TurnsStarted();
        if (const int next = WantedDeed(me, -1); next >= 0) {
            mWantedTile = next;
            mPartnerSteps = 0;
            return Click(mTrade);
        }
    }
    if (CanClick(mRoll) && mBuiltOnTurn != game.TurnsStarted() && me.IsBuildingHousesFeasible()) {
        if (game.GetIngameMode() != Game::IngameMode::Build) return Click(mBuild);
        if (Tile* t = Highlighted(true)) {
            ++mTally.mHousesBuilt;
            return Click(t->mButton.Id());
        }
        mBuiltOnTurn = game.TurnsStarted();
        return Click(mBuildClose);
    }
    return mSettings.mOnline && CanClick(mRoll) && Redeem(me);
}

// Rich again, before rolling: one mortgaged deed taken back a turn, keeping a reserve.
bool Autoplayer::Redeem(const Player& me) {
    if (mRedeemedOnTurn == mGame.TurnsStarted() || me.mMoney <= 900 || !me.HasRedeemableProperties()) return false;
    if (mGame.GetIngameMode() != Game::IngameMode::Redeem) return Click(mRedeem);
    mRedeemedOnTurn = mGame.TurnsStarted();
    for (const auto& t : mGame.mBoard->Tiles()) {
        if (!t || !Game::IsPropertyType(t->mTileType) || t->IsDimmed() || !CanClick(t->mButton.Id())) continue;
        if (me.mMoney - mGame.GetProperty(t->GetID()).mRedeemValue < 3 * kBuildReserve) continue;
        Click(t->mButton.Id());
        break;
    }
    return Click(mRedeemClose);
}

// The screens besides the match's own: whatever they show is closed again at once, and every
// ninth turn, before ending it, the log and then a seat's deeds are looked at.
bool Autoplayer::LookAround() {
    for (Id close : {mLogClose, mDeedsClose, mPreviewClose, mFundsClose}) {
        if (Click(close)) return true;
    }
    if (!CanClick(mDone) || mTally.mTurnsEnded % 9 != 4) return false;
    const int turn = mGame.TurnsStarted();
    if (mLookedOnTurn != turn) {
        mLookedOnTurn = turn;
        mLookedAtDeeds = false;
        if (Click(mLog)) return true;
    }
    if (!mLookedAtDeeds) {
        mLookedAtDeeds = true;
        return Click(mHands.Find("BoardPage/SeatTabs/Seat" + std::to_string(mTally.mTurnsEnded % mSettings.mSeats) + "/Button"));
    }
    return false;
}

std::string Autoplayer::Describe() const {
    static constexpr const char* kStages[] = {"title", "seat count", "match"};
    const AutoplayTally& t = mTally;
    return std::string(kStages[static_cast<int>(mStage)]) + ", " + std::to_string(t.mRolls) + " rolls, " + std::to_string(t.mTurnsEnded) +
           " turns ended, " + std::to_string(t.mBought) + " bought, " + std::to_string(t.mHousesBuilt) + " buildings, " +
           std::to_string(t.mBids) + " bids, " + std::to_string(t.mTradesOffered) + " offers, " + std::to_string(t.mPartnerChanges) +
           " partner changes, " + std::to_string(t.mBackToBackOffers) + " second offers tried at once, " +
           std::to_string(t.mSettlementsLeftOpen) + " settlements left open" +
           (mStage == Stage::Match && mGame.IsPostGame() ? ", the match was decided" : "");
}
