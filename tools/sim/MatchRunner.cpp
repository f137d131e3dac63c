#include "sim/MatchRunner.h"

#include "sim/Audit.h"
#include "sim/HeadlessPlatform.h"

#include "platform/Audio.h"
#include "platform/FrameLoop.h"
#include "platform/Json.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/sim/SimToolkit.h"
#include "ai/AI.h"
#include "rules/AuctionHouse.h"
#include "rules/Card.h"
#include "rules/TradeController.h"
#include "rules/Board.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Piece.h"
#include "rules/Tile.h"
#include "rules/TollaroConstants.h"
#include "scene/Application.h"
#include "scene/Scene.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace sim {

using platform::json::Value;
using namespace Quarn::Vexil::Tollaro;

namespace {

Value Ints(const std::vector<int>& v) {
    Value a = Value::MakeArray();
    for (int x : v) a.Push(Value::MakeNumber(x, x));
    return a;
}

Value Bools(const std::vector<bool>& v) {
    Value a = Value::MakeArray();
    for (bool x : v) a.Push(Value::MakeBool(x));
    return a;
}

Value Strings(const std::vector<std::string>& v) {
    Value a = Value::MakeArray();
    for (const auto& x : v) a.Push(Value::MakeString(x));
    return a;
}

Value Num(double d) { return Value::MakeNumber(static_cast<std::int64_t>(d), d); }

// The visible state fields of a trace record, as they stand now.
void SetStateFields(Value& r, GameManager& game, std::vector<std::string>& log) {
    r.Set("active", Num(game.GetActiveID()));
    std::vector<std::string> names;
    std::vector<int> money, tile, jailTurns;
    std::vector<bool> inJail, bankrupt, inDebt;
    for (int i = 0; i < game.mPlayerCount; ++i) {
        const Player& p = game.GetPlayer(i);
        names.push_back(p.mName);
        money.push_back(p.mMoney);
        tile.push_back(p.mPiece ? p.mPiece->GetTileID() : 0);
        inJail.push_back(p.mIsInJail);
        jailTurns.push_back(p.mWasInJailTurns);
        bankrupt.push_back(p.mIsBankrupt);
        inDebt.push_back(p.mIsInDebt);
    }
    std::vector<int> owner, houses;
    std::vector<bool> hotel, mortgaged;
    for (const auto& t : game.mBoard->Tiles()) {
        owner.push_back(static_cast<int>(t->mTileOwner));
        houses.push_back(t->mHouses);
        hotel.push_back(t->mHasHotel);
        mortgaged.push_back(t->IsMortgaged());
    }
    r.Set("names", Strings(names));
    r.Set("money", Ints(money));
    r.Set("tile", Ints(tile));
    r.Set("inJail", Bools(inJail));
    r.Set("jailTurns", Ints(jailTurns));
    r.Set("bankrupt", Bools(bankrupt));
    r.Set("inDebt", Bools(inDebt));
    r.Set("owner", Ints(owner));
    r.Set("houses", Ints(houses));
    r.Set("hotel", Bools(hotel));
    r.Set("mortgaged", Bools(mortgaged));
    r.Set("chanceDeck", Ints(CardManager::Ids(game.mCardManager->mChanceCards)));
    r.Set("chestDeck", Ints(CardManager::Ids(game.mCardManager->mCommunityChestCards)));
    r.Set("log", Strings(log));
    log.clear();
}

// Seats still in the match by money (richest first), then those knocked out, last out first.
std::vector<int> Standings(GameManager& game) {
    std::vector<int> in;
    for (int i = 0; i < game.mPlayerCount; ++i) {
        if (!game.GetPlayer(i).mIsBankrupt && std::find(game.mKOOrder.begin(), game.mKOOrder.end(), i) == game.mKOOrder.end()) {
            in.push_back(i);
        }
    }
    std::stable_sort(in.begin(), in.end(), [&](int a, int b) { return game.GetPlayer(a).mMoney > game.GetPlayer(b).mMoney; });
    for (auto it = game.mKOOrder.rbegin(); it != game.mKOOrder.rend(); ++it) in.push_back(*it);
    return in;
}

} // namespace

Value TraceRecord(int match, int seq, const std::string& call, GameManager& game, std::vector<std::string>& log, int frame, bool tick,
                  bool full) {
    Value r = Value::MakeObject();
    r.Set("match", Num(match));
    r.Set("seq", Num(seq));
    r.Set("call", Value::MakeString(call));
    SetStateFields(r, game, log);
    const MatchState state = game.CaptureState();
    r.Set("frame", Num(frame));
    r.Set("tick", Value::MakeBool(tick));
    r.Set("digest", Value::MakeString(DigestText(state.Digest())));
    if (full) {
        auto parsed = platform::json::Parse(state.ToJson());
        if (parsed.Ok()) r.Set("state", std::move(*parsed.mValue));
    }
    return r;
}

std::string CheckInvariants(const GameManager& game) {
    const auto& tiles = game.mBoard->Tiles();
    for (const auto& t : tiles) {
        if (!t || !t->mCard) continue;
        const Card& c = *t->mCard;
        const std::string where = "square " + std::to_string(t->GetID());
        int listed = 0;
        int holder = -1;
        for (int i = 0; i < game.mPlayerCount; ++i) {
            const auto& owned = game.GetPlayer(i).mOwnedCards;
            const auto n = std::count(owned.begin(), owned.end(), &c);
            listed += static_cast<int>(n);
            if (n) holder = i;
        }
        if (c.GetOwner() == Game::Owner::Banker) {
            if (listed != 0) return where + ": a bank deed is in seat " + std::to_string(holder) + "'s list";
        } else if (listed != 1 || holder != static_cast<int>(c.GetOwner())) {
            return where + ": owned by seat " + std::to_string(static_cast<int>(c.GetOwner())) + " but listed " +
                   std::to_string(listed) + " times";
        }
        if (t->mHouses < 0 || t->mHouses > 4) return where + ": " + std::to_string(t->mHouses) + " houses";
        if (t->mHasHotel && t->mHouses != 4) return where + ": a hotel without four houses";
        if (t->mHouses > 0 || t->mHasHotel) {
            if (c.IsCardInMortgage()) return where + ": building on a mortgaged deed";
            if (t->mTileType != Game::TileTypes::City) return where + ": building on a square that is not a city";
            int held = 0;
            for (const auto& u : tiles) {
                if (!u || !u->mCard || u->mTileType != Game::TileTypes::City || u->mGroup != t->mGroup) continue;
                if (u->mTileOwner != t->mTileOwner) return where + ": building on an incomplete group";
                if (u->mCard->IsCardInMortgage()) return where + ": building in a group with a mortgaged deed";
                ++held;
            }
            if (held != game.mBoard->GetGroupCounts(static_cast<int>(t->mGroup))) return where + ": building on an incomplete group";
        }
    }
    for (int i = 0; i < game.mPlayerCount; ++i) {
        const Player& p = game.GetPlayer(i);
        if (p.mIsBankrupt && (!p.mOwnedCards.empty() || p.mHasGetOutOfJailChanceCard || p.mHasGetOutOfJailCommunityChestCard)) {
            return "seat " + std::to_string(i) + " is bankrupt but still holds deeds or cards";
        }
    }
    // Trade marks: a deed is out of play only for the offer waiting for its answer or for a
    // settlement still to be made, and a seat is in a trade only while its offer waits.
    const auto& offer = game.OpenOffer();
    const auto named = [](const std::vector<Card*>& cards, const Card* c) { return std::find(cards.begin(), cards.end(), c) != cards.end(); };
    for (const auto& t : tiles) {
        if (!t || !t->mCard) continue;
        const Card* c = t->mCard;
        const bool offered = offer && (named(offer->mRequested, c) || named(offer->mOffered, c));
        const bool settling = (game.mTradedMortgageSeat >= 0 && named(game.mTradedMortgagedTile, c)) || named(game.cardListA, c) ||
                              named(game.cardListB, c);
        const std::string where = "square " + std::to_string(t->GetID());
        if (c->IsCardInTrade() && !offered && !settling) return where + ": its deed is still marked in a trade that is over";
        if (offered && !c->IsCardInTrade()) return where + ": its deed is in the open offer but not marked";
    }
    if (offer) {
        for (const Card* c : offer->mOffered) {
            if (static_cast<int>(c->GetOwner()) != offer->mInitiator) return "the open offer gives a deed its initiator does not hold";
        }
        for (const Card* c : offer->mRequested) {
            if (static_cast<int>(c->GetOwner()) != offer->mDecider) return "the open offer asks for a deed its decider does not hold";
        }
    }
    for (int i = 0; i < game.mPlayerCount; ++i) {
        const bool party = offer && (offer->mInitiator == i || offer->mDecider == i);
        if (game.GetPlayer(i).mIsInTrade != party) return "seat " + std::to_string(i) + " is marked in a trade it is not part of";
    }
    return {};
}

MatchResult RunMatch(const MatchOptions& options) {
    MatchResult result;
    // The skin is process-wide: set only when it changes, so matches side by side only read it.
    const auto skin = options.mSkin == "Dravik" ? TollaroConstants::Skins::Dravik : TollaroConstants::Skins::Tollaro;
    if (TollaroConstants::Skin != skin) TollaroConstants::UseSkin(skin);

    HeadlessPlatform headless(options.mResourceDir);
    platform::FrameLoop& loop = headless.mLoop;
    platform::sim::SimToolkit& kit = headless.mKit;
    kit.SetRecordsPaths(false);
    headless.mPrefs.SetKeepsMatchSaves(false); // nothing continues a simulated match
    if (options.mSpeed) PlaySettings(headless.mPrefs).SetSpeed(*options.mSpeed);
    PlatformServices services = headless.Services(options.mSeed);

    Application app(services);
    app.Start();
    GameManager& game = app.GetScene().Game();

    std::vector<std::string> pendingLog;
    int seq = 0;
    bool inTick = false; // inside the frame loop's tick
    const std::uint64_t firstFrame = loop.FrameCount();
    // The frame a call is made in: frames done so far, the one being ticked not counted.
    const auto frameNow = [&] { return static_cast<int>(loop.FrameCount() - firstFrame) - (inTick ? 1 : 0); };
    if (options.mTrace) game.mOnLogLine = [&](const std::string& line) { pendingLog.push_back(line); };
    std::string lastCall = "start";
    bool personAuction = false;
    // Every booking checked against the rules' amount, and every seat's money against its
    // bookings: anything else moving money shows at the next action.
    MoneyAudit money(game);
    money.Reset();
    TradeAudit trades(game);
    CompletionAudit completions([&loop] { return loop.Time(); });
    if (options.mCheck) {
        game.mOnMoneyMoved = [&](int id, int delta, const GameManager::Booking& why) { money.OnBooking(id, delta, why); };
        game.mOnCompletion = [&](const std::string& call, JobQueueComplete inner) {
            return completions.Wrap(call, seq, std::move(inner));
        };
    }
    const auto checkMoney = [&]() -> std::string {
        if (std::string m = money.Check(); !m.empty()) return m;
        if (std::string t = trades.Check(); !t.empty()) return t;
        return completions.Fault();
    };
    double lastActionTime = 0; // match time of the latest executed action
    const auto starts = [](const std::string& call, const char* name) { return call.rfind(name, 0) == 0; };
    // Whether the call now made is a computer seat's decision: its policy's delayed step, or its
    // bid in an auction. A replay plays these where the computer made them.
    const auto byComputer = [&] {
        const platform::OwnerId owner = loop.RunningCallOwner();
        if (!owner) return false;
        Scene& scene = app.GetScene();
        return owner == static_cast<const platform::Behaviour*>(&scene.Computer()) ||
               (owner == static_cast<const platform::Behaviour*>(&scene.Auction()) && loop.RunningCallName() == "OnAIBidSession");
    };
    game.mOnAction = [&](const std::string& call) {
        ++result.mActions;
        lastActionTime = loop.Time();
        // Only the auctions the autoplayer opened count toward its own purchase line.
        if (call.rfind("OnAuctionSite,", 0) == 0) personAuction = game.GetActivePlayer().IsPlayer();
        if (call.rfind("OnAuctionWon,", 0) == 0 && personAuction) ++result.mAuctionsWon;
        // The state seen now is the one the previous action left.
        if (options.mCheck && result.mEnded.empty()) {
            std::string broken = CheckInvariants(game);
            if (broken.empty()) broken = checkMoney();
            if (!broken.empty()) {
                result.mEnded = "invariant";
                result.mError = "after action " + std::to_string(seq - 1) + " (" + lastCall + "): " + broken;
            }
        }
        MatchCounts& all = result.mAll;
        if (starts(call, "OnBuySite,") || starts(call, "OnBuyStation,") || starts(call, "OnBuyUtility,")) ++all.mPurchases;
        if (starts(call, "OnAuctionSite,")) ++all.mAuctions;
        if (starts(call, "OnAcceptTrade,")) ++all.mTradesAccepted, ++all.mTradesOffered;
        if (starts(call, "OnDeclineTrade,")) ++all.mTradesOffered;
        if (starts(call, "OnBuildHousesAndHotel,")) ++(call.find(",True,") != std::string::npos ? all.mHotels : all.mHouses);
        if (starts(call, "OnDeclareBankruptcy,")) ++all.mBankruptcies;
        lastCall = call;
        if (options.mCheck) trades.OnAction(call);
        if (options.mInspect) options.mInspect(game, call);
        if (options.mTrace) {
            Value r = TraceRecord(options.mMatch, seq, call, game, pendingLog, frameNow(), inTick, options.mTraceFull);
            if (byComputer()) r.Set("computer", Value::MakeBool(true));
            *options.mTrace << platform::json::Write(r) << '\n';
        }
        ++seq;
    };

    if (options.mTrace) {
        // Not an executed action: no count and no sequence number of its own (it shares the next
        // action's), only what a replay needs to open the same offer.
        game.mOnUnrelayedCall = [&](const std::string& call) {
            std::vector<std::string> noLog; // the log lines so far stay with the next action's record
            Value r = TraceRecord(options.mMatch, seq, call, game, noLog, frameNow(), inTick, options.mTraceFull);
            r.Set("unrelayed", Value::MakeBool(true));
            if (byComputer()) r.Set("computer", Value::MakeBool(true));
            *options.mTrace << platform::json::Write(r) << '\n';
        };
    }

    // Set up as a person does: the mode on the title page, the seat count, Play.
    const bool single = options.mMode == "single";
    kit.Click(single ? "Title/SinglePlayerButton" : "Title/PassAndPlayButton");
    kit.Drag(kit.Find("SelectPlayer/Slider"), static_cast<float>(options.mSeats));
    kit.Click("SelectPlayer/PlayButton");
    if (!game.SetUpError().empty()) {
        result.mEnded = "error";
        result.mError = game.SetUpError();
        return result;
    }
    // The set-up deals the opening money; the ledger starts from it.
    money.Reset();
    if (options.mTrace) {
        // What a replay rebuilds the match from, and the state it must find after the set-up.
        // The set-up's log lines stay with the first action's record, where they have always been.
        std::vector<std::string> noLog;
        Value begin = TraceRecord(options.mMatch, -1, "Begin", game, noLog, frameNow(), false, options.mTraceFull);
        begin.Set("seed", Num(options.mSeed));
        begin.Set("mode", Value::MakeString(options.mMode));
        begin.Set("seats", Num(options.mSeats));
        begin.Set("skin", Value::MakeString(options.mSkin));
        begin.Set("dt", Value::MakeNumber(0, options.mDt));
        begin.Set("maxTurns", Num(options.mMaxTurns));
        *options.mTrace << platform::json::Write(begin) << '\n';
    }

    const auto roll = kit.Find("BoardPage/RollGroup/RollButton");
    const auto done = kit.Find("BoardPage/DoneButton");
    const Options& o = game.mOptions;
    const std::array<platform::ui::ElementId, 3> buy = {o.mBuySiteButton.Id(), o.mBuyStationButton.Id(), o.mBuyUtilityButton.Id()};
    // The autoplayer's coin (pay or take a chance, partner changes, settlements left open): its
    // own stream of the match seed, so a seed still fixes the whole match.
    const std::unique_ptr<platform::Random> coinSource = SeededSource(options.mSeed, RandomPurpose::Autoplayer);
    platform::Random& coin = *coinSource;
    const auto optionButton = [&](const char* name) { return kit.Find(std::string("BoardPage/Options/") + name); };
    const auto buildButton = optionButton("Build");
    const auto sellButton = optionButton("Sell");
    const auto mortgageButton = optionButton("Mortgage");
    const auto buildClose = kit.Find("BoardPage/Windows/Build/CloseButton");
    // The first square the running mode highlights (optionally one whose house the seat can pay
    // for and still keep a reserve).
    constexpr int kBuildReserve = 200;
    auto highlighted = [&](bool affordable) -> Tile* {
        for (const auto& t : game.mBoard->Tiles()) {
            if (!t || !Game::IsPropertyType(t->mTileType) || t->IsDimmed() || !kit.CanClick(t->mButton.Id())) continue;
            if (affordable && game.GetActivePlayer().mMoney - game.GetProperty(t->GetID()).mConstruction < kBuildReserve) continue;
            return t.get();
        }
        return nullptr;
    };
    const auto auctionBid = kit.Find("BoardPage/Windows/Auction/BidButton");
    const auto auctionFold = kit.Find("BoardPage/Windows/Auction/FoldButton");
    const auto auctionField = kit.Find("BoardPage/Windows/Auction/BidInput");
    const auto tradeButton = optionButton("Trade");
    const auto bankruptcyConfirm = kit.Find("BoardPage/BankruptcyConfirm/ConfirmButton");
    const auto passScreen = kit.Find("BoardPage/PassScreen/ContinueButton");
    const auto tradeOffer = kit.Find("BoardPage/Windows/TradeOffer/OfferButton");
    const auto tradeCancel = kit.Find("BoardPage/Windows/TradeOffer/CancelButton");
    const auto tradeNext = kit.Find("BoardPage/Windows/TradeOffer/RightArrow");
    const auto tradeSendField = kit.Find("BoardPage/Windows/TradeOffer/SendField");
    const auto tradeAccept = kit.Find("BoardPage/Windows/TradeDecision/AcceptButton");
    const auto tradeDecline = kit.Find("BoardPage/Windows/TradeDecision/DeclineButton");
    const auto tradeInvalidClose = kit.Find("BoardPage/Windows/InvalidTrade/CloseButton");
    int tradedOnTurn = -1; // the turn whose trade offer was tried
    int wantedTile = -1;
    int partnerSteps = 0;
    bool secondOffer = false;  // an offer to a computer seat was just sent: try another at once
    int settlementSeen = -1;   // the turn a settlement window was first seen, or -1
    bool leaveOpen = false;    // that window is left open into a later turn
    const auto deciderPane = kit.Find("BoardPage/Windows/TradeOffer/Decider/Cards/Content");
    // The first deed of the partner's pane that is not picked, if any.
    auto partnerDeed = [&]() -> Card* {
        for (Card* c : game.mCardManager->mCards) {
            if (c && c->tileObject.Parent().Id() == deciderPane && !c->inComingTrade.IsActive()) return c;
        }
        return nullptr;
    };
    // A city deed another seat holds that would complete one of the seat's groups, other than `not`.
    auto wantedDeed = [&](const Player& me, int notTile) -> int {
        for (const Card* c : me.GetCardsNeededFromOtherPlayers()) {
            if (c && c->mTile && c->mTile->mTileType == Game::TileTypes::City && c->IsTradable() && !c->IsCardInTrade() &&
                c->GetCardID() != notTile) {
                return c->GetCardID();
            }
        }
        return -1;
    };
    bool raising = false;      // chose to repay a debt and is selling and mortgaging
    int builtOnTurn = -1;      // the turn whose building is over
    // What a person does when a window asks: repay a debt that can be repaid (selling, then
    // mortgaging) or else declare bankruptcy; build before rolling while a reserve is left; buy
    // what can be paid for and let the rest go to auction; leave jail with a card, else with the
    // fine, else roll for a double; flip a coin between the 10 fine and a Chance card.
    auto decide = [&]() -> bool {
        Player& me = game.GetActivePlayer();
        if (kit.CanClick(o.mRepayDebt.Id())) {
            raising = true;
            ++result.mRepaid;
            return kit.Click(o.mRepayDebt.Id());
        }
        if (kit.CanClick(o.mDeclareBankruptcy.Id())) {
            raising = false;
            ++result.mBankruptcies;
            // and confirms it at once, as a person who has made up their mind
            return kit.Click(o.mDeclareBankruptcy.Id()) && kit.Click(bankruptcyConfirm);
        }
        if (raising && me.mMoney >= 0) raising = false;
        if (raising) {
            const Game::IngameMode mode = game.GetIngameMode();
            if (mode == Game::IngameMode::Sell || mode == Game::IngameMode::Mortgage) {
                if (Tile* t = highlighted(false)) return kit.Click(t->mButton.Id());
                if (mode == Game::IngameMode::Sell) return kit.Click(mortgageButton);
                return false;
            }
            return kit.Click(sellButton);
        }
        // Auctions: bid on in steps of a tenth of the price up to the price, keeping a reserve.
        if (kit.CanClick(auctionFold)) {
            AuctionHouse& house = app.GetScene().Auction();
            const Player& bidder = game.GetPlayer(game.GetLocalID());
            const int price = game.GetProperty(game.GetCurrentTileID()).mBuyout;
            const int ask = house.mCurrentBidAmount;
            const int limit = std::min(price, bidder.mMoney - kBuildReserve / 2);
            if (ask <= limit && kit.CanClick(auctionBid)) {
                const int bid = std::min(limit, std::max(ask, house.GetHighestAmount() + std::max(1, price / 10)));
                kit.Type(auctionField, std::to_string(bid));
                ++result.mBids;
                return kit.Click(auctionBid);
            }
            ++result.mFolds;
            return kit.Click(auctionFold);
        }
        // Trades: take an offer worth a quarter more than what it costs.
        if (kit.CanClick(tradeAccept)) {
            TradeController& d = app.GetScene().TradeDecision();
            auto worth = [&](const std::vector<Card*>& cards) {
                int sum = 0;
                for (const Card* c : cards) sum += game.GetProperty(c->GetCardID()).mBuyout;
                return sum;
            };
            const int in = d.mInitiatorAmount + worth(d.mInitiatorCardsTraded);
            const int out = d.mDeciderAmount + worth(d.mDeciderCardsTraded);
            const bool take = 4 * in >= 5 * out && game.GetPlayer(game.GetLocalID()).mMoney - d.mDeciderAmount >= 0;
            ++(take ? result.mTradesAccepted : result.mTradesDeclined);
            return kit.Click(take ? tradeAccept : tradeDecline);
        }
        if (kit.CanClick(tradeOffer)) {
            // The composer is open: pick the wanted deed of the partner and offer money for it.
            TradeController& t = app.GetScene().Trade();
            Card* wanted = game.mCardManager->GetCard(wantedTile);
            if (wanted && static_cast<int>(wanted->GetOwner()) != t.mDeciderPlayerID && kit.CanClick(tradeNext) && partnerSteps++ < 6) {
                // Now and then a deed of the partner it is about to pass over is picked first:
                // changing the partner must leave it out of the offer.
                if (Card* other = partnerDeed(); other && coin.Range(0, 2) == 0) {
                    ++result.mPartnerChanges;
                    kit.Click(other->tileObject.Id());
                }
                return kit.Click(tradeNext);
            }
            if (!wanted || wanted->tileObject.Parent().Id() != deciderPane || static_cast<int>(wanted->GetOwner()) != t.mDeciderPlayerID) {
                return kit.Click(tradeCancel);
            }
            if (!wanted->inComingTrade.IsActive()) kit.Click(wanted->tileObject.Id());
            const int offer = std::min(game.GetProperty(wantedTile).mBuyout * 3 / 2, game.GetActivePlayer().mMoney - 300);
            kit.Type(tradeSendField, std::to_string(offer));
            ++result.mTradesOffered;
            // A computer seat answers two seconds later; a person answers at once.
            secondOffer = game.GetPlayer(t.mDeciderPlayerID).IsAI();
            return kit.Click(tradeOffer);
        }
        if (kit.CanClick(tradeInvalidClose)) return kit.Click(tradeInvalidClose);
        // Mortgaged deeds received in a trade: settled at once, or, half the time, only after the
        // turn has moved on with the window still open.
        if (kit.CanClick(o.mRedeemAllMortgagedTiles.Id())) {
            if (settlementSeen < 0) {
                settlementSeen = game.TurnsStarted();
                leaveOpen = coin.Range(0, 2) == 0;
                if (leaveOpen) ++result.mSettlementsLeftOpen;
            }
            if (!leaveOpen || game.TurnsStarted() > settlementSeen) {
                settlementSeen = -1;
                const int receiver = game.mTradedMortgageSeat >= 0 ? game.mTradedMortgageSeat : game.GetLocalID();
                const bool redeem = game.GetPlayer(receiver).mMoney - game.mRedeemAllCost >= kBuildReserve;
                return kit.Click(redeem ? o.mRedeemAllMortgagedTiles.Id() : o.mKeepItMortgaged.Id());
            }
        } else {
            settlementSeen = -1;
        }
        if (kit.CanClick(o.mTakeAChance.Id())) {
            const bool pay = kit.CanClick(o.mPayFineButton.Id()) && coin.Range(0, 2) == 0;
            return kit.Click(pay ? o.mPayFineButton.Id() : o.mTakeAChance.Id());
        }
        if (kit.CanClick(o.mRollForDouble.Id())) {
            if (kit.CanClick(o.mUseCardButton.Id())) return kit.Click(o.mUseCardButton.Id());
            if (kit.CanClick(o.mPay100FineButton.Id())) return kit.Click(o.mPay100FineButton.Id());
            return kit.Click(o.mRollForDouble.Id());
        }
        for (auto b : buy) {
            if (kit.CanClick(b)) {
                ++result.mBought;
                return kit.Click(b);
            }
        }
        if (kit.CanClick(o.mAuctionButton.Id())) {
            ++result.mDeclined;
            ++result.mAuctions;
            return kit.Click(o.mAuctionButton.Id());
        }
        // Straight after an offer to a computer seat, while it still thinks: another offer, for
        // another deed. Only one offer may wait at a time, so the trade button should not let it.
        if (secondOffer) {
            secondOffer = false;
            ++result.mBackToBackOffers;
            if (const int next = wantedDeed(me, wantedTile); next >= 0 && kit.CanClick(tradeButton) && me.mMoney > 300) {
                wantedTile = next;
                partnerSteps = 0;
                return kit.Click(tradeButton);
            }
        }
        // Now and then, before rolling, ask another seat for a deed that would complete a group.
        if (kit.CanClick(roll) && tradedOnTurn != game.TurnsStarted() && game.TurnsStarted() % 5 == 0 &&
            kit.CanClick(tradeButton) && me.mMoney > 500) {
            tradedOnTurn = game.TurnsStarted();
            if (const int next = wantedDeed(me, -1); next >= 0) {
                wantedTile = next;
                partnerSteps = 0;
                return kit.Click(tradeButton);
            }
        }
        if (kit.CanClick(roll) && builtOnTurn != game.TurnsStarted() && me.IsBuildingHousesFeasible()) {
            if (game.GetIngameMode() != Game::IngameMode::Build) return kit.Click(buildButton);
            if (Tile* t = highlighted(true)) {
                ++result.mHousesBuilt;
                return kit.Click(t->mButton.Id());
            }
            builtOnTurn = game.TurnsStarted();
            return kit.Click(buildClose);
        }
        return false;
    };
    // Far more virtual time than any match of this length can take, and far longer than any wait
    // between two actions: running past either is a livelock, whatever is being pressed meanwhile.
    const double timeLimit = 600.0 + 120.0 * options.mMaxTurns;
    const auto where = [&] {
        return "seat " + std::to_string(game.GetActiveID()) + ", money " + std::to_string(game.GetActivePlayer().mMoney) + ", mode " +
               std::to_string(static_cast<int>(game.GetIngameMode())) + ", windows open " +
               std::to_string(game.mBoard->OpenWindows().size()) + ", last action " + lastCall;
    };
    int turnsSeen = game.TurnsStarted();
    while (true) {
        if (!result.mEnded.empty()) break; // an invariant broke
        if (game.IsPostGame()) {
            const Player* person = game.GetLocalPlayer();
            result.mEnded = single && person && person->mIsBankrupt ? "lost" : "won";
            if (result.mEnded == "won" && !game.mKOOrder.empty()) result.mWinner = game.mKOOrder.back();
            break;
        }
        if (game.TurnsStarted() > options.mMaxTurns) {
            result.mEnded = "turn-limit";
            break;
        }
        if (loop.Time() > timeLimit || loop.Time() - lastActionTime > kQuietSeconds) {
            result.mEnded = "stalled";
            result.mError = "livelock: no action for " + std::to_string(static_cast<int>(loop.Time() - lastActionTime)) +
                            " s of match time, " + std::to_string(static_cast<int>(loop.Time())) + " s in all (" + where() + ")";
            break;
        }
        // Having pressed something, look again on the next frame; with nothing to press, nothing
        // can change until the loop has work again, so frames without any are passed over.
        bool pressed = true;
        // The next person takes the device at once: the hand-over costs no time.
        kit.Click(passScreen);
        if (options.mPress && options.mPress(kit)) {
        } else if (decide()) {
        } else if (kit.CanClick(roll)) {
            kit.Click(roll);
        } else if (kit.CanClick(done)) {
            kit.Click(done);
        } else if (!loop.HasWork()) {
            result.mEnded = "stalled";
            result.mError = "nothing is scheduled and no control is usable (" + where() + ")";
            break;
        } else {
            pressed = false;
        }
        inTick = true;
        const std::uint64_t framesBefore = loop.FrameCount();
        const bool computerTurn = game.GetActivePlayer().IsAI();
        if (pressed || options.mStep) {
            loop.Tick(options.mDt);
        } else {
            // Never past the first frame beyond the time limit, where a stepping run stops too.
            const std::int64_t frameTicks = std::max<std::int64_t>(1, platform::FrameLoop::ToTicks(options.mDt));
            const std::int64_t left = platform::FrameLoop::ToTicks(timeLimit) - loop.Ticks();
            loop.TickToNextWork(options.mDt, static_cast<std::uint64_t>(std::max<std::int64_t>(0, left / frameTicks)) + 1);
        }
        inTick = false;
        if (computerTurn) result.mComputerFrames += loop.FrameCount() - framesBefore;
        if (game.TurnsStarted() != turnsSeen) {
            turnsSeen = game.TurnsStarted();
            if (game.GetActivePlayer().IsAI()) ++result.mComputerTurns;
        }
        if (options.mAfterFrame) options.mAfterFrame();
    }
    if (options.mCheck && (result.mEnded == "won" || result.mEnded == "lost" || result.mEnded == "turn-limit")) {
        std::string broken = CheckInvariants(game);
        if (broken.empty()) broken = checkMoney();
        if (broken.empty()) broken = completions.FaultAtEnd();
        if (!broken.empty()) {
            result.mEnded = "invariant";
            result.mError = "after action " + std::to_string(seq - 1) + " (" + lastCall + "): " + broken;
        }
    }
    result.mTurns = std::min(game.TurnsStarted(), options.mMaxTurns);
    result.mStandings = Standings(game);
    result.mGameSeconds = loop.Time();
    result.mFrames = loop.FrameCount() - firstFrame;
    if (options.mTrace) {
        *options.mTrace << platform::json::Write(TraceRecord(options.mMatch, seq, "End", game, pendingLog, frameNow(), false, options.mTraceFull))
                        << '\n';
    }
    game.mOnAction = nullptr;
    game.mOnUnrelayedCall = nullptr;
    game.mOnLogLine = nullptr;
    game.mOnMoneyMoved = nullptr;
    game.mOnCompletion = nullptr;
    return result;
}

std::string ResultLine(const MatchOptions& options, const MatchResult& result) {
    Value r = Value::MakeObject();
    r.Set("match", Num(options.mMatch));
    r.Set("seed", Num(options.mSeed));
    r.Set("mode", Value::MakeString(options.mMode));
    r.Set("seats", Num(options.mSeats));
    r.Set("turns", Num(result.mTurns));
    r.Set("ended", Value::MakeString(result.mEnded));
    r.Set("winner", result.mWinner ? Num(*result.mWinner) : Value());
    r.Set("standings", Ints(result.mStandings));
    // Rounded to the millisecond so the line reads the same on every machine.
    r.Set("gameSeconds", Value::MakeNumber(static_cast<std::int64_t>(result.mGameSeconds),
                                           std::round(result.mGameSeconds * 1000.0) / 1000.0));
    r.Set("actions", Num(result.mActions));
    r.Set("purchases", Value::MakeString(std::to_string(result.mBought) + " bought; " + std::to_string(result.mDeclined) +
                                         " not affordable, passed to the auction button: " + std::to_string(result.mAuctionsWon) +
                                         " won at auction, " + std::to_string(result.mAuctions - result.mAuctionsWon) +
                                         " left with the bank"));
    r.Set("houses", Num(result.mHousesBuilt));
    r.Set("bids", Num(result.mBids));
    r.Set("trades", Value::MakeString(std::to_string(result.mTradesOffered) + " offered; " + std::to_string(result.mTradesAccepted) +
                                      " accepted; " + std::to_string(result.mTradesDeclined) + " declined"));
    r.Set("folds", Num(result.mFolds));
    r.Set("repaid", Num(result.mRepaid));
    r.Set("bankruptcies", Num(result.mBankruptcies));
    Value paths = Value::MakeObject();
    paths.Set("partnerChanges", Num(result.mPartnerChanges));
    paths.Set("backToBackOffers", Num(result.mBackToBackOffers));
    paths.Set("settlementsLeftOpen", Num(result.mSettlementsLeftOpen));
    r.Set("tradePaths", paths);
    Value all = Value::MakeObject();
    all.Set("purchases", Num(result.mAll.mPurchases));
    all.Set("auctions", Num(result.mAll.mAuctions));
    all.Set("tradesOffered", Num(result.mAll.mTradesOffered));
    all.Set("tradesAccepted", Num(result.mAll.mTradesAccepted));
    all.Set("houses", Num(result.mAll.mHouses));
    all.Set("hotels", Num(result.mAll.mHotels));
    all.Set("bankruptcies", Num(result.mAll.mBankruptcies));
    r.Set("allSeats", all);
    if (options.mSpeed) {
        const auto seconds = [&options](std::uint64_t frames) {
            const double s = static_cast<double>(frames) * options.mDt;
            return Value::MakeNumber(static_cast<std::int64_t>(s), std::round(s * 1000.0) / 1000.0);
        };
        r.Set("speed", Value::MakeString(PlaySettings::Name(*options.mSpeed)));
        r.Set("screenSeconds", seconds(result.mFrames));
        r.Set("computerTurns", Num(result.mComputerTurns));
        r.Set("computerTurnSeconds", seconds(result.mComputerFrames));
    }
    if (!result.mError.empty()) r.Set("error", Value::MakeString(result.mError));
    return platform::json::Write(r);
}

} // namespace sim
