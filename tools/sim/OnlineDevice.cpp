#include "sim/OnlineDevice.h"

#include "rules/AuctionHouse.h"
#include "rules/GuestPictures.h"

#include <algorithm>

namespace sim {

using namespace Quarn::Vexil::Tollaro;

OnlineDevice::OnlineDevice(platform::RoomService& rooms, int index, std::uint32_t seed, const std::string& resourceDir)
    : mIndex(index), mPlatform(resourceDir) {
    mPlatform.mKit.SetRecordsPaths(false);
    mPlatform.mPrefs.SetKeepsMatchSaves(false);
    // Each device its own streams: its dice and its person's choices are its own.
    PlatformServices services = mPlatform.Services(platform::StreamSeed(seed, 100 + static_cast<std::uint32_t>(index)));
    services.mHttp = &mHttp;
    services.mRooms = &rooms;
    services.mLogSink = [this](std::string_view line) { mLog.emplace_back(line); };
    mApp = std::make_unique<Application>(services);
    mApp->Start();
    mCoin = SeededSource(platform::StreamSeed(seed, 200 + static_cast<std::uint32_t>(index)), RandomPurpose::Autoplayer);
    GameManager& game = Game();
    game.mOnlinePages = &mPages;
    game.mPlayerProfile = {"Device" + std::to_string(index + 1), "Guest", std::to_string(index), GuestPictures::Picture(index)};
    Photon().mOnPlay = [this](const std::string& call) {
        mCalls.push_back(call);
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
    if (click(o.mRepayDebt.Id())) return true;
    if (click(o.mDeclareBankruptcy.Id())) return true;
    const Player* me = game.GetLocalPlayer();
    if (!me) return false;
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
    if (click(kit.Find("BoardPage/Windows/TradeDecision/DeclineButton"))) return true;
    if (kit.CanClick(o.mRedeemAllMortgagedTiles.Id())) {
        const bool redeem = me->mMoney - game.mRedeemAllCost >= 200;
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
    if (click(kit.Find("BoardPage/RollGroup/RollButton"))) return true;
    return click(kit.Find("BoardPage/DoneButton"));
}


} // namespace sim
