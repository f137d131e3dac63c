#include "sim/OnlineRunner.h"

#include "sim/HeadlessPlatform.h"

#include "match/MatchState.h"
#include "online/PhotonManager.h"
#include "platform/Json.h"
#include "platform/sim/FakeHttp.h"
#include "platform/sim/SimRoomHub.h"
#include "rules/AuctionHouse.h"
#include "rules/Board.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/GuestPictures.h"
#include "rules/TollaroConstants.h"
#include "scene/Application.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace sim {

using platform::json::Value;
using namespace Quarn::Vexil::Tollaro;

bool RecordingPages::Has(const std::string& event) const {
    return std::find(mEvents.begin(), mEvents.end(), event) != mEvents.end();
}

namespace {

// The matchmaking page's search timer: after this long without a started match a device asks
// for the fake-player fallback. The pages own that timer in the app; headless, the runner
// stands in for it here.
constexpr double kFakePlayersThreshold = 20.0;

Value Num(double d) { return Value::MakeNumber(static_cast<std::int64_t>(d), d); }

struct Device {
    explicit Device(const std::string& resourceDir) : mPlatform(resourceDir) {}
    int mIndex = 0;
    HeadlessPlatform mPlatform;
    platform::sim::FakeHttp mHttp;
    std::unique_ptr<Application> mApp;
    RecordingPages mPages;
    std::unique_ptr<platform::Random> mCoin;
    double mSearchStarted = -1;
    bool mCalledFake = false;
    // The calls this device played and its digest as each began.
    std::vector<std::string> mCalls;
    std::vector<MatchState> mStates;

    GameManager& Game() { return mApp->GetScene().Game(); }
    PhotonManager& Photon() { return mApp->GetScene().Photon(); }
    platform::sim::SimToolkit& Kit() { return mPlatform.mKit; }
};

// A person at the device: presses what its own seat's windows offer. Buys what it can pay for
// and keeps a reserve, bids up to the price, declines every trade offer, leaves jail with a card
// or the fine when it can, repays a debt it can repay and otherwise goes bankrupt.
bool Autoplay(Device& d) {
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

} // namespace

OnlineResult RunOnlineMatch(const OnlineOptions& options) {
    OnlineResult result;
    if (TollaroConstants::Skin != TollaroConstants::Skins::Tollaro) TollaroConstants::UseSkin(TollaroConstants::Skins::Tollaro);
    const int seats = std::clamp(options.mDevices, 2, 6);
    const int people = std::max(1, seats - std::clamp(options.mComputer, 0, seats - 1));
    if (options.mNet != "sim") {
        result.mEnded = "error";
        result.mError = "this build's simulator meets online devices on the in-process hub only (--net sim)";
        return result;
    }
    platform::sim::SimRoomHub hub(0);
    hub.SetServicesDevices(false);
    auto delays = SeededSource(options.mSeed, RandomPurpose::Autoplayer);
    const int lowMs = static_cast<int>(std::lround(options.mDelayMin * 1000));
    const int highMs = std::max(lowMs, static_cast<int>(std::lround(options.mDelayMax * 1000)));
    hub.SetDelaySource([&] { return delays->Range(lowMs, highMs + 1) / 1000.0; });

    std::vector<std::unique_ptr<Device>> devices;
    for (int i = 0; i < people; ++i) {
        auto d = std::make_unique<Device>(options.mResourceDir);
        d->mIndex = i;
        d->mPlatform.mKit.SetRecordsPaths(false);
        d->mPlatform.mPrefs.SetKeepsMatchSaves(false);
        // Each device its own streams: its dice and its person's choices are its own.
        PlatformServices services = d->mPlatform.Services(platform::StreamSeed(options.mSeed, 100 + static_cast<std::uint32_t>(i)));
        services.mHttp = &d->mHttp;
        services.mRooms = &hub.AddDevice();
        d->mApp = std::make_unique<Application>(services);
        d->mApp->Start();
        d->mCoin = SeededSource(platform::StreamSeed(options.mSeed, 200 + static_cast<std::uint32_t>(i)), RandomPurpose::Autoplayer);
        GameManager& game = d->Game();
        game.mOnlinePages = &d->mPages;
        game.mPlayerProfile = {"Device" + std::to_string(i + 1), "Guest", std::to_string(i), GuestPictures::Picture(i)};
        Device* dev = d.get();
        dev->Photon().mOnPlay = [dev](const std::string& call) {
            dev->mCalls.push_back(call);
            dev->mStates.push_back(dev->Game().CaptureState());
        };
        devices.push_back(std::move(d));
    }
    const auto masterDevice = [&]() -> Device& {
        for (auto& d : devices) {
            if (d->Photon().IsMasterClient()) return *d;
        }
        return *devices.front();
    };

    double time = 0;
    double lastPlay = 0;
    std::size_t lastCalls = 0;
    std::size_t checked = 0; // calls compared so far (index into every device's record)
    const double timeLimit = 600.0 + 120.0 * options.mMaxTurns;
    // Devices meet one after the other, as people press "play" at different moments.
    int started = 0;
    const auto startNext = [&] {
        Device& d = *devices[static_cast<std::size_t>(started++)];
        d.mSearchStarted = time;
        d.Game().FindOnlineMatch(seats);
    };
    startNext();
    while (true) {
        if (started < people && devices[static_cast<std::size_t>(started - 1)]->Photon().IsInRoom()) startNext();
        for (auto& d : devices) {
            if (d->mSearchStarted >= 0 && !d->mCalledFake && d->Game().IsPreGame() && time - d->mSearchStarted > kFakePlayersThreshold) {
                d->mCalledFake = true;
                d->Game().OnExceededTimeToFindPlayers();
            }
            Autoplay(*d);
        }
        hub.Tick(options.mDt);
        for (auto& d : devices) d->mPlatform.mLoop.Tick(options.mDt);
        time += options.mDt;

        // Every device that is still in the match must have met the same states in the same order.
        std::size_t common = SIZE_MAX;
        for (auto& d : devices) {
            if (d->Game().IsMatchOver() && d->mCalls.size() <= checked) continue;
            common = std::min(common, d->mCalls.size());
        }
        if (common == SIZE_MAX) common = checked;
        for (; checked < common; ++checked) {
            const Device* reference = nullptr;
            for (auto& d : devices) {
                if (d->mCalls.size() <= checked) continue;
                if (!reference) {
                    reference = d.get();
                    continue;
                }
                ++result.mDigestsChecked;
                const MatchState& a = reference->mStates[checked];
                const MatchState& b = d->mStates[checked];
                if (reference->mCalls[checked] != d->mCalls[checked] || a.Digest() != b.Digest()) {
                    result.mEnded = "desync";
                    result.mError = "match " + std::to_string(options.mMatch) + ", call " + std::to_string(checked) + " (" +
                                    reference->mCalls[checked] + " / " + d->mCalls[checked] + "): devices " +
                                    std::to_string(reference->mIndex) + " and " + std::to_string(d->mIndex) + " differ: " +
                                    FirstDifference(a, b);
                    const auto recent = [&](const Device& x) {
                        std::string t;
                        for (std::size_t k = checked >= 4 ? checked - 4 : 0; k <= checked && k < x.mCalls.size(); ++k) t += " " + x.mCalls[k] + ";";
                        return t;
                    };
                    result.mError += "; device " + std::to_string(reference->mIndex) + " played" + recent(*reference) + " device " +
                                     std::to_string(d->mIndex) + " played" + recent(*d);
                    break;
                }
            }
            if (!result.mEnded.empty()) break;
        }
        if (!result.mEnded.empty()) break;
        Device& master = masterDevice();
        std::size_t played = 0;
        for (auto& d : devices) played += d->mCalls.size();
        if (played != lastCalls) {
            lastCalls = played;
            lastPlay = time;
        }
        const bool allOver = std::all_of(devices.begin(), devices.end(), [](const auto& d) { return d->Game().IsMatchOver(); });
        GameManager& game = master.Game();
        if (allOver) {
            result.mEnded = "won";
            if (!game.mKOOrder.empty()) result.mWinner = game.mKOOrder.back();
            break;
        }
        if (game.TurnsStarted() > options.mMaxTurns) {
            result.mEnded = "turn-limit";
            break;
        }
        if (time > timeLimit || time - lastPlay > 300.0) {
            result.mEnded = "stalled";
            result.mError = "no call played for " + std::to_string(static_cast<int>(time - lastPlay)) + " s of match time (" +
                            std::to_string(master.mCalls.size()) + " calls; last " +
                            (master.mCalls.empty() ? std::string("none") : master.mCalls.back()) + "; pages:";
            for (const auto& e : master.mPages.mEvents) result.mError += " " + e;
            break;
        }
    }
    Device& master = masterDevice();
    result.mCalls = static_cast<int>(master.mCalls.size());
    result.mTurns = std::min(master.Game().TurnsStarted(), options.mMaxTurns);
    result.mGameSeconds = time;
    for (auto& d : devices) {
        d->Photon().mOnPlay = nullptr;
        d->Game().mOnlinePages = nullptr;
    }
    return result;
}

std::string OnlineResultLine(const OnlineOptions& options, const OnlineResult& result) {
    Value r = Value::MakeObject();
    r.Set("match", Num(options.mMatch));
    r.Set("seed", Num(options.mSeed));
    r.Set("mode", Value::MakeString("online"));
    r.Set("seats", Num(options.mDevices));
    r.Set("devices", Num(options.mDevices - options.mComputer));
    r.Set("computer", Num(options.mComputer));
    r.Set("net", Value::MakeString(options.mNet));
    r.Set("turns", Num(result.mTurns));
    r.Set("ended", Value::MakeString(result.mEnded));
    r.Set("winner", result.mWinner >= 0 ? Num(result.mWinner) : Value());
    r.Set("gameSeconds", Value::MakeNumber(static_cast<std::int64_t>(result.mGameSeconds), std::round(result.mGameSeconds * 1000.0) / 1000.0));
    r.Set("calls", Num(result.mCalls));
    r.Set("digestsChecked", Num(result.mDigestsChecked));
    if (!result.mError.empty()) r.Set("error", Value::MakeString(result.mError));
    return platform::json::Write(r);
}

} // namespace sim
