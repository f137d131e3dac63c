/*
 * Plays one match on virtual time from set-up to its end and boils it down to a MatchResult, with
 * optional trace records and audits on the way. RunMatch hangs callbacks on the GameManager, lets
 * the autoplayer set the match up, then alternates at most one press with a run of the frame loop
 * until something fills mEnded. The callbacks share RunMatch's locals, above all seq, lastCall and
 * result. The action callback runs before its action takes effect, so its checks and records
 * describe what the previous action left behind. ResultLine needs only the options and the
 * finished result.
 */
#include "sim/MatchRunner.h"

#include "sim/Audit.h"
#include "sim/HeadlessPlatform.h"

#include "autoplay/Autoplayer.h"
#include "autoplay/SimHands.h"

#include "match/CallText.h"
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

// The integer half loses the fraction: 2.5 is passed on as 2 and 2.5.
Value Num(double d) { return Value::MakeNumber(static_cast<std::int64_t>(d), d); }

// The visible state fields of a trace record, as they stand now.
void SetStateFields(Value& r, GameManager& game, std::vector<std::string>& log) {
    r.Set("active", Num(game.GetActiveID()));
    std::vector<std::string> names;
    std::vector<int> money, tile, jailTurns;
    std::vector<bool> inJail, bankrupt, inDebt;
    // The seat lists are parallel: entry i belongs to seat i in each of them, so a seat must add
    // to all or to none.
    for (int i = 0; i < game.mPlayerCount; ++i) {
        const Player& p = game.GetPlayer(i);
        names.push_back(p.mName);
        money.push_back(p.mMoney);
        // A seat without a piece is written as standing on square 0, which keeps the list aligned
        // with the others.
        tile.push_back(p.mPiece ? p.mPiece->GetTileID() : 0);
        inJail.push_back(p.mIsInJail);
        jailTurns.push_back(p.mWasInJailTurns);
        bankrupt.push_back(p.mIsBankrupt);
        inDebt.push_back(p.mIsInDebt);
    }
    std::vector<int> owner, houses;
    std::vector<bool> hotel, mortgaged;
    // These four lists run in board order, one entry per square, and the owner is written as the
    // number of its enum value.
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
    r.Set("fortuneDeck", Ints(CardManager::Ids(game.mCardManager->mFortuneCards)));
    r.Set("treasuryDeck", Ints(CardManager::Ids(game.mCardManager->mTreasuryCards)));
    r.Set("log", Strings(log));
    // Emptying the list gives a log line to one record only. A caller that wants the lines kept
    // for a later record passes an empty list of its own.
    log.clear();
}

// Seats still in the match by money (richest first), then those knocked out, last out first.
std::vector<int> Standings(GameManager& game) {
    std::vector<int> in;
    for (int i = 0; i < game.mPlayerCount; ++i) {
        // Both tests are needed: a seat listed in mKOOrder is added further down, and would appear
        // twice if its bankrupt flag alone were asked.
        if (!game.GetPlayer(i).mIsBankrupt && std::find(game.mKOOrder.begin(), game.mKOOrder.end(), i) == game.mKOOrder.end()) {
            in.push_back(i);
        }
    }
    // Stable, so seats with equal money stay in seat order: money of 500, 900 and 500 gives seats
    // 1, 0, 2.
    std::stable_sort(in.begin(), in.end(), [&](int a, int b) { return game.GetPlayer(a).mMoney > game.GetPlayer(b).mMoney; });
    // Read backwards: with seats 3 and then 1 in mKOOrder, 1 is added before 3.
    for (auto it = game.mKOOrder.rbegin(); it != game.mKOOrder.rend(); ++it) in.push_back(*it);
    return in;
}

} // namespace

Value TraceRecord(int match, int seq, const std::string& call, GameManager& game, std::vector<std::string>& log, int frame, bool tick,
                  bool full, int digestVersion) {
    // Calling this empties the log passed in, through SetStateFields. The rest only reads the
    // match: the digest is taken from the same captured state that the full form writes out.
    Value r = Value::MakeObject();
    r.Set("match", Num(match));
    r.Set("seq", Num(seq));
    r.Set("call", Value::MakeString(call));
    SetStateFields(r, game, log);
    const MatchState state = game.CaptureState();
    r.Set("frame", Num(frame));
    r.Set("tick", Value::MakeBool(tick));
    r.Set("digest", Value::MakeString(DigestText(state.Digest(digestVersion))));
    if (full) {
        // Parsed again so that the state is nested in the record as JSON and not as a quoted
        // string. If it does not parse, the record goes out without it.
        auto parsed = platform::json::Parse(state.ToJson());
        if (parsed.Ok()) r.Set("state", std::move(*parsed.mValue));
    }
    return r;
}

// Returns the text of the first breach, or an empty string. Deeds are compared with the seats'
// lists first, then buildings, bankrupt seats and trade marks. It changes nothing, so it can run
// between any two actions.
std::string CheckInvariants(const GameManager& game) {
    const auto& tiles = game.mBoard->Tiles();
    // Checked after every action of every checked match: the text of a breach is made only for one.
    const auto square = [](const Tile& t) { return "square " + std::to_string(t.GetID()); };
    // How often each square's deed is listed in the seats' lists, and the last seat listing it.
    int maxId = -1;
    // Stays at -1 on a board without deeds, which makes the tables below empty and turns away any
    // listed card.
    for (const auto& t : tiles) {
        if (t && t->mCard) maxId = std::max(maxId, t->mCard->GetCardID());
    }
    std::vector<const Card*> deedOf(static_cast<std::size_t>(maxId + 1), nullptr);
    for (const auto& t : tiles) {
        if (t && t->mCard && t->mCard->GetCardID() >= 0) deedOf[static_cast<std::size_t>(t->mCard->GetCardID())] = t->mCard;
    }
    std::vector<int> listings(deedOf.size(), 0), lastHolder(deedOf.size(), -1);
    for (int i = 0; i < game.mPlayerCount; ++i) {
        for (const Card* c : game.GetPlayer(i).mOwnedCards) {
            const int id = c ? c->GetCardID() : -1;
            // A null entry, an unknown ID or a card object other than the board's own is not
            // counted. A deed replaced by such a card in its owner's list therefore shows up later
            // as listed 0 times.
            if (id < 0 || id > maxId || deedOf[static_cast<std::size_t>(id)] != c) continue;
            ++listings[static_cast<std::size_t>(id)];
            lastHolder[static_cast<std::size_t>(id)] = i;
        }
    }
    std::vector<std::pair<decltype(tiles.front()->mGroup), Game::Owner>> wholeGroups;
    for (const auto& t : tiles) {
        if (!t || !t->mCard) continue;
        const Card& c = *t->mCard;
        const auto where = [&] { return square(*t); };
        const auto slot = static_cast<std::size_t>(c.GetCardID());
        // Compares the object and not just the ID: if two squares' deeds share an ID, the slot
        // belongs to the later one, and the earlier counts as unlisted.
        const bool indexed = c.GetCardID() >= 0 && deedOf[slot] == &c;
        const int listed = indexed ? listings[slot] : 0;
        const int holder = indexed ? lastHolder[slot] : -1;
        // A seat's owner value is its seat number, which is why holder can be compared with it. A
        // bank deed must be in no list and a seat's deed in its owner's list exactly once; a deed
        // listed twice by the right seat fails too.
        if (c.GetOwner() == Game::Owner::Banker) {
            if (listed != 0) return where() + ": a bank deed is in seat " + std::to_string(holder) + "'s list";
        } else if (listed != 1 || holder != static_cast<int>(c.GetOwner())) {
            return where() + ": owned by seat " + std::to_string(static_cast<int>(c.GetOwner())) + " but listed " +
                   std::to_string(listed) + " times";
        }
        if (t->mHouses < 0 || t->mHouses > 4) return where() + ": " + std::to_string(t->mHouses) + " houses";
        // A hotel keeps the count of the four houses it stands for, so code that builds or sells
        // one must leave mHouses at 4.
        if (t->mHasHotel && t->mHouses != 4) return where() + ": a hotel without four houses";
        if (t->mHouses > 0 || t->mHasHotel) {
            if (c.IsCardInMortgage()) return where() + ": building on a mortgaged deed";
            if (t->mTileType != Game::TileTypes::City) return where() + ": building on a square that is not a city";
            // A group found whole and free of mortgages for this owner holds for its other squares.
            const auto whole = std::make_pair(t->mGroup, static_cast<Game::Owner>(t->mTileOwner));
            // This leaves the loop body for the square, so a new check on single squares has to go
            // above this block or it would be passed over here.
            if (std::find(wholeGroups.begin(), wholeGroups.end(), whole) != wholeGroups.end()) continue;
            int held = 0;
            for (const auto& u : tiles) {
                if (!u || !u->mCard || u->mTileType != Game::TileTypes::City || u->mGroup != t->mGroup) continue;
                if (u->mTileOwner != t->mTileOwner) return where() + ": building on an incomplete group";
                if (u->mCard->IsCardInMortgage()) return where() + ": building in a group with a mortgaged deed";
                ++held;
            }
            // The loop sees only city squares that have a deed. A group of three with one it
            // cannot see gives held = 2 and fails here, although the squares it saw all agreed.
            if (held != game.mBoard->GetGroupCounts(static_cast<int>(t->mGroup))) return where() + ": building on an incomplete group";
            wholeGroups.push_back(whole);
        }
    }
    for (int i = 0; i < game.mPlayerCount; ++i) {
        const Player& p = game.GetPlayer(i);
        // Bankruptcy has to hand everything on, both the deeds and the two jail cards, before the
        // next action begins.
        if (p.mIsBankrupt && (!p.mOwnedCards.empty() || p.mHasGetOutOfJailFortuneCard || p.mHasGetOutOfJailTreasuryCard)) {
            return "seat " + std::to_string(i) + " is bankrupt but still holds deeds or cards";
        }
    }
    // Trade marks: a deed is out of play only for the offer waiting for its answer or for a
    // settlement still to be made, and a seat is in a trade only while its offer waits.
    const auto offer = game.OpenOffer();
    const auto named = [](const std::vector<Card*>& cards, const Card* c) { return std::find(cards.begin(), cards.end(), c) != cards.end(); };
    for (const auto& t : tiles) {
        if (!t || !t->mCard) continue;
        const Card* c = t->mCard;
        const bool offered = offer && (named(offer->mRequested, c) || named(offer->mOffered, c));
        // A deed may be settling in three places: the settlement under way, asked for only while
        // mTradedMortgageSeat names a seat, and the two that WaitingSettlement returns.
        const bool settling = (game.mTradedMortgageSeat >= 0 && named(game.SettlementDeeds(), c)) || named(game.WaitingSettlement(true), c) ||
                              named(game.WaitingSettlement(false), c);
        // The two tests are not mirror images. An offered deed must be marked, while a settling
        // deed may be marked or not.
        if (c->IsCardInTrade() && !offered && !settling) return square(*t) + ": its deed is still marked in a trade that is over";
        if (offered && !c->IsCardInTrade()) return square(*t) + ": its deed is in the open offer but not marked";
    }
    if (offer) {
        // Deeds do not change hands while an offer waits, so its two sides must still own what
        // they are listed with.
        for (const Card* c : offer->mOffered) {
            if (static_cast<int>(c->GetOwner()) != offer->mInitiator) return "the open offer gives a deed its initiator does not hold";
        }
        for (const Card* c : offer->mRequested) {
            if (static_cast<int>(c->GetOwner()) != offer->mDecider) return "the open offer asks for a deed its decider does not hold";
        }
    }
    for (int i = 0; i < game.mPlayerCount; ++i) {
        const bool party = offer && (offer->mInitiator == i || offer->mDecider == i);
        // Comparing for inequality also catches a party to the open offer that lacks its mark.
        if (game.GetPlayer(i).mIsInTrade != party) return "seat " + std::to_string(i) + " is marked in a trade it is not part of";
    }
    return {};
}

// The result's mEnded stays empty while the match runs. It becomes won, lost, turn-limit, stalled,
// invariant or error, and whatever fills it ends the main loop or the set-up.
MatchResult RunMatch(const MatchOptions& options) {
    MatchResult result;
    // The skin is process-wide: set only when it changes, so matches side by side only read it.
    const auto skin = options.mSkin == "Dravik" ? TollaroConstants::Skins::Dravik : TollaroConstants::Skins::Tollaro;
    if (TollaroConstants::Skin != skin) TollaroConstants::UseSkin(skin);

    // Declared before the application so that it is destroyed after it: the services passed on
    // below are plain pointers into this object.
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
    // The number the next action will get. The latest one already made is therefore seq - 1, which
    // is what the error texts name.
    int seq = 0;
    bool inTick = false; // inside the frame loop's tick
    // Taken after the application has started, so its start-up frames are left out. With 5 here
    // and a count of 8, a call between ticks is in frame 3 and one made inside a tick in frame 2.
    const std::uint64_t firstFrame = loop.FrameCount();
    // The frame a call is made in: frames done so far, the one being ticked not counted.
    const auto frameNow = [&] { return static_cast<int>(loop.FrameCount() - firstFrame) - (inTick ? 1 : 0); };
    // Set only for a trace; without one nobody would empty pendingLog and it would grow for the
    // whole match.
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
    // Stops at the first audit that has something to say, so one breach gives one text.
    const auto checkMoney = [&]() -> std::string {
        if (std::string m = money.Check(); !m.empty()) return m;
        if (std::string t = trades.Check(); !t.empty()) return t;
        return completions.Fault();
    };
    double lastActionTime = 0; // match time of the latest executed action
    // The names passed in end with the comma that follows them in the call text, so a longer name
    // with the same beginning does not match.
    const auto starts = [](const std::string& call, const char* name) { return call.rfind(name, 0) == 0; };
    // Whether the call now made is a computer seat's decision: its policy's delayed step, or its
    // bid in an auction. A replay plays these where the computer made them.
    const auto byComputer = [&] {
        // No owner means the loop is not running a scheduled call, so the action is not put down
        // to a computer.
        const platform::OwnerId owner = loop.RunningCallOwner();
        if (!owner) return false;
        Scene& scene = app.GetScene();
        return owner == static_cast<const platform::Behaviour*>(&scene.Computer()) ||
               (owner == static_cast<const platform::Behaviour*>(&scene.Auction()) && loop.RunningCallName() == "OnAIBidSession");
    };
    // An offer to a computer seat in single play is written as traces have always had it: no
    // action of the match's count and no sequence number of its own (it shares the next action's),
    // marked "unrelayed", only what a replay needs to open the same offer.
    const auto offerToComputer = [&](const std::string& call) {
        // The prefix test comes first because this is asked for each action, and parsing the text
        // is needed only for trade offers.
        if (!game.IsSingleplayer() || !starts(call, "OnLoadTrade,")) return false;
        const Parsed<GameAction> parsed = ParseCallText(call);
        const auto* offer = parsed.Ok() ? std::get_if<Calls::OnLoadTrade>(&*parsed.mValue) : nullptr;
        return offer && offer->mDeciderID != game.GetLocalID();
    };
    game.mOnAction = [&](const std::string& call) {
        // Leaving here keeps mActions, lastActionTime, lastCall and seq as they were and skips the
        // checks and mInspect. The record carries the current seq, and so does the next action's.
        if (offerToComputer(call)) {
            if (options.mTrace) {
                std::vector<std::string> noLog; // the log lines so far stay with the next action's record
                Value r = TraceRecord(options.mMatch, seq, call, game, noLog, frameNow(), inTick, options.mTraceFull);
                r.Set("unrelayed", Value::MakeBool(true));
                if (byComputer()) r.Set("computer", Value::MakeBool(true));
                *options.mTrace << platform::json::Write(r) << '\n';
            }
            return;
        }
        ++result.mActions;
        // Restarts the quiet time that the main loop measures to detect a livelock.
        lastActionTime = loop.Time();
        // Only the auctions the autoplayer opened count toward its own purchase line.
        if (call.rfind("OnAuctionSite,", 0) == 0) personAuction = game.GetActivePlayer().IsPlayer();
        // personAuction still holds the answer from the latest OnAuctionSite; the seat that wins
        // makes no difference to this count.
        if (call.rfind("OnAuctionWon,", 0) == 0 && personAuction) ++result.mAuctionsWon;
        // The state seen now is the one the previous action left.
        if (options.mCheck && result.mEnded.empty()) {
            // The first breach is kept: further actions in the same frame find mEnded filled and
            // are not checked, and the main loop stops before its next press.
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
        // An offer is counted when it is answered, so offered is accepted plus declined: three
        // accepted and two declined make five. One still open at the end is not included.
        if (starts(call, "OnAcceptTrade,")) ++all.mTradesAccepted, ++all.mTradesOffered;
        if (starts(call, "OnDeclineTrade,")) ++all.mTradesOffered;
        if (starts(call, "OnBuildHousesAndHotel,")) ++(call.find(",True,") != std::string::npos ? all.mHotels : all.mHouses);
        if (starts(call, "OnDeclareBankruptcy,")) ++all.mBankruptcies;
        lastCall = call;
        // Must follow checkMoney above. The audit holds a single pending trade, and its Check has
        // to judge the previous one before this call may note another.
        if (options.mCheck) trades.OnAction(call);
        if (options.mInspect) options.mInspect(game, call);
        if (options.mTrace) {
            // Takes the log lines gathered since the previous action's record and empties the
            // list.
            Value r = TraceRecord(options.mMatch, seq, call, game, pendingLog, frameNow(), inTick, options.mTraceFull);
            if (byComputer()) r.Set("computer", Value::MakeBool(true));
            *options.mTrace << platform::json::Write(r) << '\n';
        }
        // Raised last, since the error text, the audits' view of the previous action and the
        // record above all rely on the old value.
        ++seq;
    };


    // Set up as a person does: the mode on the title page, the seat count, Play.
    const bool computers = options.mMode == "computers";
    // A match among computers is set up as single play too; the two are told apart where a
    // person's part matters, as in the main loop.
    const bool single = options.mMode == "single" || computers;
    game.mSetUpRules = options.mRules;
    if (computers) {
        game.mFirstSeatComputer = true;
        // Bounded by both lists: seats without a level in the options keep the one the game
        // already has.
        for (std::size_t i = 0; i < options.mLevels.size() && i < game.mSetUpLevels.size(); ++i) game.mSetUpLevels[i] = options.mLevels[i];
    }
    SimHands hands(kit);
    Autoplayer person(app.GetScene(), hands, AutoplayerSettings{single, options.mSeats, options.mSeed});
    person.SetUp();
    // A refused set-up ends the match before the Begin record is written, so such a match leaves
    // no opening record in the trace.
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
        // Numbered -1 because the first action takes 0.
        Value begin = TraceRecord(options.mMatch, -1, "Begin", game, noLog, frameNow(), false, options.mTraceFull);
        begin.Set("seed", Num(options.mSeed));
        begin.Set("mode", Value::MakeString(options.mMode));
        begin.Set("seats", Num(options.mSeats));
        begin.Set("skin", Value::MakeString(options.mSkin));
        begin.Set("dt", Value::MakeNumber(0, options.mDt));
        begin.Set("maxTurns", Num(options.mMaxTurns));
        begin.Set("digestVersion", Num(kDigestVersion));
        *options.mTrace << platform::json::Write(begin) << '\n';
    }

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
        // Asked before the end of the match, so a breach found during the deciding action is not
        // covered up by a win.
        if (!result.mEnded.empty()) break; // an invariant broke
        // Comes before the turn limit: a match decided in its last allowed turn counts as won.
        if (game.IsPostGame()) {
            const Player* person = game.GetLocalPlayer();
            result.mEnded = single && !computers && person && person->mIsBankrupt ? "lost" : "won";
            // Once the match is over, the last entry of mKOOrder is the winner, which is also why
            // Standings, reading the list backwards, puts that seat first. A lost match leaves
            // mWinner empty.
            if (result.mEnded == "won" && !game.mKOOrder.empty()) result.mWinner = game.mKOOrder.back();
            break;
        }
        // Stops once turn mMaxTurns + 1 has started, so the last allowed turn is played out. With
        // a limit of 100 the count is then 101, and the result is cut back to 100.
        if (game.TurnsStarted() > options.mMaxTurns) {
            result.mEnded = "turn-limit";
            break;
        }
        // Two limits: with 100 turns the whole match may take 600 + 12000 = 12600 s, and a gap of
        // more than kQuietSeconds between actions ends it sooner.
        if (loop.Time() > timeLimit || loop.Time() - lastActionTime > kQuietSeconds) {
            result.mEnded = "stalled";
            result.mError = "livelock: no action for " + std::to_string(static_cast<int>(loop.Time() - lastActionTime)) +
                            " s of match time, " + std::to_string(static_cast<int>(loop.Time())) + " s in all (" + where() + ")";
            break;
        }
        // Having pressed something, look again on the next frame; with nothing to press, nothing
        // can change until the loop has work again, so frames without any are passed over.
        bool pressed = true;
        if (options.mPress) person.Notice(); // it may press or set anything
        // The conditions do the pressing, so their order matters: mPress goes first, the
        // autoplayer steps only if that pressed nothing, and the loop is asked for work only if
        // neither did. In computers mode the autoplayer never steps.
        if (options.mPress && options.mPress(kit)) {
        } else if (!computers && person.Step()) {
        } else if (!loop.HasWork()) {
            // With no press made and no work waiting, ticking on could not change anything.
            result.mEnded = "stalled";
            result.mError = "nothing is scheduled and no control is usable (" + where() + ")";
            break;
        } else {
            pressed = false;
        }
        inTick = true;
        const std::uint64_t framesBefore = loop.FrameCount();
        // Read before the tick, which may pass the turn on: the frames are put down to the seat
        // that was active when they began.
        const bool computerTurn = game.GetActivePlayer().IsAI();
        // After a press exactly one frame is run, so its effect can be seen before the next. mStep
        // asks for the same pace throughout.
        if (pressed || options.mStep) {
            loop.Tick(options.mDt);
        } else {
            // Never past the first frame beyond the time limit, where a stepping run stops too.
            const std::int64_t frameTicks = std::max<std::int64_t>(1, platform::FrameLoop::ToTicks(options.mDt));
            const std::int64_t left = platform::FrameLoop::ToTicks(timeLimit) - loop.Ticks();
            // With 1000 ticks left and 16 to a frame this allows 62 + 1 = 63 frames, the last of
            // them just past the limit. Once the limit is behind, left is negative and one frame
            // remains.
            loop.TickToNextWork(options.mDt, static_cast<std::uint64_t>(std::max<std::int64_t>(0, left / frameTicks)) + 1);
        }
        // Reset so that frameNow stops taking one off for a frame in progress.
        inTick = false;
        if (computerTurn) result.mComputerFrames += loop.FrameCount() - framesBefore;
        if (game.TurnsStarted() != turnsSeen) {
            turnsSeen = game.TurnsStarted();
            if (game.GetActivePlayer().IsAI()) ++result.mComputerTurns;
        }
        if (options.mAfterFrame) options.mAfterFrame();
    }
    // The action callback checks an action only when the next one comes, so the effects of the
    // last one are still unchecked here. Matches that stalled or already broke a rule keep their
    // own error.
    if (options.mCheck && (result.mEnded == "won" || result.mEnded == "lost" || result.mEnded == "turn-limit")) {
        std::string broken = CheckInvariants(game);
        if (broken.empty()) broken = checkMoney();
        if (broken.empty()) broken = completions.FaultAtEnd();
        if (!broken.empty()) {
            result.mEnded = "invariant";
            result.mError = "after action " + std::to_string(seq - 1) + " (" + lastCall + "): " + broken;
        }
    }
    result.mDid = person.Tally();
    if (computers) result.mThinkMs = app.GetScene().Computer().ThinkTimes();
    result.mTurns = std::min(game.TurnsStarted(), options.mMaxTurns);
    result.mStandings = Standings(game);
    result.mGameSeconds = loop.Time();
    result.mFrames = loop.FrameCount() - firstFrame;
    // Carries the log lines written since the last action, and uses the number the next action
    // would have had.
    if (options.mTrace) {
        *options.mTrace << platform::json::Write(TraceRecord(options.mMatch, seq, "End", game, pendingLog, frameNow(), false, options.mTraceFull))
                        << '\n';
    }
    // The callbacks refer to locals that are destroyed before the application is. Clearing them
    // keeps a call during its teardown from touching those locals.
    game.mOnAction = nullptr;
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
    // Without a winner the field is still written, with a default-made Value.
    r.Set("winner", result.mWinner ? Num(*result.mWinner) : Value());
    r.Set("standings", Ints(result.mStandings));
    // Rounded to the millisecond so the line reads the same on every machine.
    r.Set("gameSeconds", Value::MakeNumber(static_cast<std::int64_t>(result.mGameSeconds),
                                           std::round(result.mGameSeconds * 1000.0) / 1000.0));
    r.Set("actions", Num(result.mActions));
    // The auctions left with the bank are the difference: five auctions opened and three won give
    // two. A win by any seat in an auction the autoplayer opened counts as won.
    r.Set("purchases", Value::MakeString(std::to_string(result.mDid.mBought) + " bought; " + std::to_string(result.mDid.mDeclined) +
                                         " not affordable, passed to the auction button: " + std::to_string(result.mAuctionsWon) +
                                         " won at auction, " + std::to_string(result.mDid.mAuctions - result.mAuctionsWon) +
                                         " left with the bank"));
    r.Set("houses", Num(result.mDid.mHousesBuilt));
    r.Set("bids", Num(result.mDid.mBids));
    r.Set("trades", Value::MakeString(std::to_string(result.mDid.mTradesOffered) + " offered; " + std::to_string(result.mDid.mTradesAccepted) +
                                      " accepted; " + std::to_string(result.mDid.mTradesDeclined) + " declined"));
    r.Set("folds", Num(result.mDid.mFolds));
    r.Set("repaid", Num(result.mDid.mRepaid));
    r.Set("bankruptcies", Num(result.mDid.mBankruptcies));
    Value paths = Value::MakeObject();
    paths.Set("partnerChanges", Num(result.mDid.mPartnerChanges));
    paths.Set("backToBackOffers", Num(result.mDid.mBackToBackOffers));
    paths.Set("settlementsLeftOpen", Num(result.mDid.mSettlementsLeftOpen));
    r.Set("tradePaths", paths);
    // Counted from the calls of all seats, unlike the figures above, which come from the
    // autoplayer's own tally.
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
        // Frames times the frame length, rounded to the millisecond: 250 frames of 0.02 s make 5
        // s.
        const auto seconds = [&options](std::uint64_t frames) {
            const double s = static_cast<double>(frames) * options.mDt;
            return Value::MakeNumber(static_cast<std::int64_t>(s), std::round(s * 1000.0) / 1000.0);
        };
        r.Set("speed", Value::MakeString(PlaySettings::Name(*options.mSpeed)));
        r.Set("screenSeconds", seconds(result.mFrames));
        r.Set("computerTurns", Num(result.mComputerTurns));
        r.Set("computerTurnSeconds", seconds(result.mComputerFrames));
    }
    // Written only for rules that differ from the default, so a line without the field means the
    // default rules.
    if (!options.mRules.IsDefault()) r.Set("rules", Value::MakeString(HouseRulesText(options.mRules)));
    if (options.mMode == "computers") {
        std::vector<std::string> levels;
        // Lists a level for each seat played; where the options give none, Normal is written.
        for (int i = 0; i < options.mSeats; ++i) {
            const auto level = static_cast<std::size_t>(i) < options.mLevels.size() ? options.mLevels[static_cast<std::size_t>(i)]
                                                                                      : ComputerLevel::Normal;
            levels.emplace_back(LevelName(level));
        }
        r.Set("levels", Strings(levels));
        r.Set("lookaheads", Num(static_cast<double>(result.mThinkMs.size())));
    }
    if (!result.mError.empty()) r.Set("error", Value::MakeString(result.mError));
    return platform::json::Write(r);
}

} // namespace sim
