#include "sim/OnlineDevice.h"

#include "rules/AuctionHouse.h"
#include "rules/Board.h"
#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/TradeController.h"
#include "rules/Tile.h"
#include "rules/GuestPictures.h"

#include <algorithm>

namespace sim {

using namespace Quarn::Vexil::Tollaro;

OnlineDevice::OnlineDevice(platform::RoomService& rooms, int index, std::uint32_t seed, const std::string& resourceDir,
                           const std::function<void(PlatformServices&)>& configure)
    : mIndex(index), mPlatform(resourceDir), mHttp(&mPlatform.mLoop, 0.1) {
    mPlatform.mKit.SetRecordsPaths(false);
    mPlatform.mPrefs.SetKeepsMatchSaves(false);
    // Each device its own streams: its dice and its person's choices are its own.
    PlatformServices services = mPlatform.Services(platform::StreamSeed(seed, 100 + static_cast<std::uint32_t>(index)));
    services.mHttp = &mHttp;
    services.mRooms = &rooms;
    services.mLogSink = [this](std::string_view line) { mLog.emplace_back(line); };
    if (configure) configure(services);
    mApp = std::make_unique<Application>(services);
    mApp->Start();
    mCoin = SeededSource(platform::StreamSeed(seed, 200 + static_cast<std::uint32_t>(index)), RandomPurpose::Autoplayer);
    GameManager& game = Game();
    game.mOnlinePages = &mPages;
    game.mPlayerProfile = {"Device" + std::to_string(index + 1), "Guest", std::to_string(index), GuestPictures::Picture(index)};
    Photon().mOnPlay = [this](const std::string& call, const CallSender& sender) {
        mCalls.push_back(call);
        mSenders.push_back(sender);
        mStates.push_back(Game().CaptureState());
    };
}

OnlineDevice::~OnlineDevice() {
    Photon().mOnPlay = nullptr;
    Game().mOnlinePages = nullptr;
}

bool OnlineDevice::Logged(const std::string& part) const {
    return std::any_of(mLog.begin(), mLog.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

void MatchmakerTimer(OnlineDevice& d, double now) {
    if (d.mSearchStarted < 0 || d.mCalledFake || !d.Game().IsPreGame() || now - d.mSearchStarted <= kFakePlayersThreshold) return;
    d.mCalledFake = true;
    d.Game().OnExceededTimeToFindPlayers();
}

// A person at the device: presses what its own seat's windows offer. Buys what it can pay for
// and keeps a reserve, bids up to the price, declines every trade offer, leaves jail with a card
// or the fine when it can, repays a debt it can repay and otherwise goes bankrupt.
bool Autoplay(OnlineDevice& d) {
    GameManager& game = d.Game();
    if (!game.IsInGame()) return false;
    platform::sim::SimToolkit& kit = d.Kit();
    const Options& o = game.mOptions;
    const auto click = [&](platform::ui::ElementId id) { return kit.CanClick(id) && kit.Click(id); };
    if (click(o.mRepayDebt.Id())) {
        d.mRaising = true;
        return true;
    }
    if (click(o.mDeclareBankruptcy.Id())) return true;
    const Player* me = game.GetLocalPlayer();
    if (!me) return false;
    // The first square the running mode offers (optionally one it can pay for keeping `reserve`).
    const auto highlighted = [&](int reserve) -> Tile* {
        for (const auto& t : game.mBoard->Tiles()) {
            if (!t || !Game::IsPropertyType(t->mTileType) || t->IsDimmed() || !kit.CanClick(t->mButton.Id())) continue;
            if (reserve > 0 && me->mMoney - game.GetProperty(t->GetID()).mRedeemValue < reserve) continue;
            return t.get();
        }
        return nullptr;
    };
    // A debt it chose to repay: sell, then mortgage, until it is paid.
    if (d.mRaising && me->mMoney >= 0) d.mRaising = false;
    if (d.mRaising && game.IsLocalPlayerTurn()) {
        const Game::IngameMode mode = game.GetIngameMode();
        if (mode == Game::IngameMode::Sell || mode == Game::IngameMode::Mortgage) {
            if (Tile* t = highlighted(0)) return kit.Click(t->mButton.Id());
            if (mode == Game::IngameMode::Sell) return click(kit.Find("BoardPage/Options/Mortgage"));
            d.mRaising = false;
            return false;
        }
        return click(kit.Find("BoardPage/Options/Sell"));
    }
    const auto fold = kit.Find("BoardPage/Windows/Auction/FoldButton");
    if (kit.CanClick(fold)) {
        AuctionHouse& house = d.mApp->GetScene().Auction();
        const int price = game.GetProperty(game.GetCurrentTileID()).mBuyout;
        const int ask = house.mCurrentBidAmount;
        const int limit = std::min(price, me->mMoney - 100);
        const auto bid = kit.Find("BoardPage/Windows/Auction/BidButton");
        if (ask <= limit && kit.CanClick(bid) && d.mCoin->Range(0, 3) != 0) {
            kit.Type(kit.Find("BoardPage/Windows/Auction/BidInput"), std::to_string(ask));
            return kit.Click(bid);
        }
        return kit.Click(fold);
    }
    // Trades: take an offer worth a quarter more than it costs; offer for a deed that completes
    // a group now and then before rolling.
    const auto accept = kit.Find("BoardPage/Windows/TradeDecision/AcceptButton");
    if (kit.CanClick(accept)) {
        TradeController& t = d.mApp->GetScene().TradeDecision();
        const auto worth = [&](const std::vector<Card*>& cards) {
            int sum = 0;
            for (const Card* c : cards) sum += game.GetProperty(c->GetCardID()).mBuyout;
            return sum;
        };
        const int in = t.mInitiatorAmount + worth(t.mInitiatorCardsTraded);
        const int out = t.mDeciderAmount + worth(t.mDeciderCardsTraded);
        const bool take = 4 * in >= 5 * out && me->mMoney - t.mDeciderAmount >= 0;
        return click(take ? accept : kit.Find("BoardPage/Windows/TradeDecision/DeclineButton"));
    }
    const auto offer = kit.Find("BoardPage/Windows/TradeOffer/OfferButton");
    if (kit.CanClick(offer)) {
        TradeController& t = d.mApp->GetScene().Trade();
        Card* wanted = d.mWantedTile >= 0 ? game.mCardManager->GetCard(d.mWantedTile) : nullptr;
        const auto next = kit.Find("BoardPage/Windows/TradeOffer/RightArrow");
        if (wanted && static_cast<int>(wanted->GetOwner()) != t.mDeciderPlayerID && kit.CanClick(next) && d.mPartnerSteps++ < 6) {
            return kit.Click(next);
        }
        if (!wanted || static_cast<int>(wanted->GetOwner()) != t.mDeciderPlayerID || !kit.CanClick(wanted->tileObject.Id())) {
            return click(kit.Find("BoardPage/Windows/TradeOffer/CancelButton"));
        }
        if (!wanted->inComingTrade.IsActive()) kit.Click(wanted->tileObject.Id());
        const int money = std::min(game.GetProperty(d.mWantedTile).mBuyout * 3 / 2, me->mMoney - 300);
        kit.Type(kit.Find("BoardPage/Windows/TradeOffer/SendField"), std::to_string(std::max(0, money)));
        return kit.Click(offer);
    }
    if (click(kit.Find("BoardPage/Windows/InvalidTrade/CloseButton"))) return true;
    const auto tradeButton = kit.Find("BoardPage/Options/Trade");
    if (kit.CanClick(kit.Find("BoardPage/RollGroup/RollButton")) && d.mTradedOnTurn != game.TurnsStarted() &&
        game.TurnsStarted() % 5 == 0 && kit.CanClick(tradeButton) && me->mMoney > 500) {
        d.mTradedOnTurn = game.TurnsStarted();
        for (const Card* c : me->GetCardsNeededFromOtherPlayers()) {
            if (c && c->mTile && c->mTile->mTileType == Game::TileTypes::City && c->IsTradable() && !c->IsCardInTrade()) {
                d.mWantedTile = c->GetCardID();
                d.mPartnerSteps = 0;
                return kit.Click(tradeButton);
            }
        }
    }
    if (kit.CanClick(o.mRedeemAllMortgagedTiles.Id())) {
        const bool redeem = me->mMoney - game.mRedeemAllCost >= 200 && d.mCoin->Range(0, 2) == 0;
        return click(redeem ? o.mRedeemAllMortgagedTiles.Id() : o.mKeepItMortgaged.Id());
    }
    if (kit.CanClick(o.mTakeAChance.Id())) {
        const bool pay = kit.CanClick(o.mPayFineButton.Id()) && d.mCoin->Range(0, 2) == 0;
        return click(pay ? o.mPayFineButton.Id() : o.mTakeAChance.Id());
    }
    if (kit.CanClick(o.mRollForDouble.Id())) {
        if (click(o.mUseCardButton.Id())) return true;
        if (click(o.mPay100FineButton.Id())) return true;
        return click(o.mRollForDouble.Id());
    }
    for (auto b : {o.mBuySiteButton.Id(), o.mBuyStationButton.Id(), o.mBuyUtilityButton.Id()}) {
        if (kit.CanClick(b)) {
            if (me->mMoney - game.GetProperty(game.GetCurrentTileID()).mBuyout >= 100) return kit.Click(b);
            return click(o.mAuctionButton.Id());
        }
    }
    if (click(o.mAuctionButton.Id())) return true;
    // Before rolling, a house a turn on a complete group while a reserve is left.
    const auto roll = kit.Find("BoardPage/RollGroup/RollButton");
    if (kit.CanClick(roll) && d.mBuiltOnTurn != game.TurnsStarted() && me->IsBuildingHousesFeasible()) {
        if (game.GetIngameMode() != Game::IngameMode::Build) return click(kit.Find("BoardPage/Options/Build"));
        d.mBuiltOnTurn = game.TurnsStarted();
        for (const auto& t : game.mBoard->Tiles()) {
            if (!t || !Game::IsPropertyType(t->mTileType) || t->IsDimmed() || !kit.CanClick(t->mButton.Id())) continue;
            if (me->mMoney - game.GetProperty(t->GetID()).mConstruction < 300) continue;
            kit.Click(t->mButton.Id());
            break;
        }
        return click(kit.Find("BoardPage/Windows/Build/CloseButton"));
    }
    // Rich again: a mortgaged deed redeemed before rolling.
    if (kit.CanClick(roll) && d.mRedeemedOnTurn != game.TurnsStarted() && me->mMoney > 900 && me->HasRedeemableProperties()) {
        if (game.GetIngameMode() != Game::IngameMode::Redeem) return click(kit.Find("BoardPage/Options/Redeem"));
        d.mRedeemedOnTurn = game.TurnsStarted();
        if (Tile* t = highlighted(600)) kit.Click(t->mButton.Id());
        return click(kit.Find("BoardPage/Windows/Redeem/CloseButton"));
    }
    if (click(roll)) return true;
    return click(kit.Find("BoardPage/DoneButton"));
}


} // namespace sim
