#include "sim/Replay.h"

#include "sim/HeadlessPlatform.h"
#include "sim/MatchRunner.h"
#include "sim/OnlineDevice.h"
#include "sim/OnlineRunner.h"

#include "match/CallText.h"
#include "platform/Audio.h"
#include "platform/FrameLoop.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/sim/SimRoomHub.h"
#include "platform/sim/SimToolkit.h"
#include "online/RoomClient.h"
#include "rules/CardManager.h"
#include "rules/ComputerPolicy.h"
#include "rules/GameManager.h"
#include "rules/TollaroConstants.h"
#include "scene/Application.h"
#include "scene/Scene.h"

#include <sstream>

namespace sim {

using platform::json::Value;
using namespace Quarn::Vexil::Tollaro;

namespace {

// The computer seats' choices arrive as calls from the trace: the policy is told everything and
// does nothing, and the seats' bids are not made here.
class TracePolicy : public ComputerPolicy {
public:
    void OnCurrentTurn(Player&) override {}
    void OnPerformMove(Tile&) override {}
    void DecideOnPayOrDrawFortune() override {}
    void OnTurnComplete() override {}
    void OnTradeStatusComplete() override {}
    void DecideOnTrade(int, const std::vector<Card*>&, int, int, const std::vector<Card*>&, int) override {}
    void OnTradedMortgagedProperty(int) override {}
    bool BidsHere() const override { return false; }
};

// The record's fields a replayed match must show too, in the order they are compared: the
// visible ones first, so a difference is named by the field a reader of the trace sees.
constexpr const char* kComparedFields[] = {"active", "money",  "tile",      "inJail",    "jailTurns",  "bankrupt", "inDebt", "owner",
                                           "houses", "hotel", "mortgaged", "fortuneDeck", "treasuryDeck", "state",    "digest"};

// A field under the name traces recorded before the decks had their own names gave it: such a
// trace replays against today's names.
std::string_view CurrentName(std::string_view key) {
    static constexpr std::pair<std::string_view, std::string_view> kEarlier[] = {
        {"chanceDeck", "fortuneDeck"},         {"chestDeck", "treasuryDeck"}, {"chance", "fortune"},
        {"chest", "treasury"},                 {"chanceJailCard", "fortuneJailCard"},
        {"chestJailCard", "treasuryJailCard"}};
    for (const auto& [earlier, now] : kEarlier) {
        if (key == earlier) return now;
    }
    return key;
}

const Value* FindField(const Value& record, std::string_view key) {
    if (const Value* v = record.Find(key)) return v;
    for (const auto& [name, value] : record.Members()) {
        if (CurrentName(name) == key) return &value;
    }
    return nullptr;
}

// Where two JSON values first differ: the path below `path` and both values there.
struct Difference {
    // Doubles as the found flag, so a search must start from a path that is not empty; Compare
    // starts from the field's name.
    std::string mPath;
    std::string mTraced;
    std::string mReplayed;
    bool Found() const { return !mPath.empty(); }
};

Difference FirstDifference(const Value& traced, const Value& replayed, const std::string& path) {
    if (traced.GetKind() == replayed.GetKind() && traced.IsArray() && traced.Items().size() == replayed.Items().size()) {
        for (std::size_t i = 0; i < traced.Items().size(); ++i) {
            Difference d = FirstDifference(traced.Items()[i], replayed.Items()[i], path + "[" + std::to_string(i) + "]");
            if (d.Found()) return d;
        }
        return {};
    }
    if (traced.GetKind() == replayed.GetKind() && traced.IsObject()) {
        for (const auto& [key, value] : traced.Members()) {
            const Value* other = replayed.Find(CurrentName(key));
            if (!other) return {path + "." + key, platform::json::Write(value), "nothing"};
            Difference d = FirstDifference(value, *other, path + "." + key);
            if (d.Found()) return d;
        }
        return {};
    }
    std::string a = platform::json::Write(traced);
    std::string b = platform::json::Write(replayed);
    if (a == b) return {};
    return {path, std::move(a), std::move(b)};
}

// The first field in which the replayed match differs from the record, as "field: traced, replayed".
std::string Compare(const Value& traced, const Value& replayed) {
    for (const char* key : kComparedFields) {
        const Value* a = FindField(traced, key);
        if (!a) continue;
        const Value* b = replayed.Find(key);
        if (!b) return std::string(key) + ": missing in the replay";
        const Difference d = FirstDifference(*a, *b, key);
        if (!d.Found()) continue;
        std::string what = d.mPath + ": the trace has " + d.mTraced + ", the replay " + d.mReplayed;
        if (std::string(key) == "digest") what += " (a field the record does not show; --trace-full records show it)";
        return what;
    }
    return {};
}

// The fallback also stands in for a value that is not a number. A call record without a frame
// reads as -1, which is behind every frame, so the replay loop refuses it.
int IntField(const Value& r, const char* key, int fallback = -1) {
    const Value* v = r.Find(key);
    return v && v->IsNumber() ? static_cast<int>(v->AsInt()) : fallback;
}

// An absent field reads as empty text, which matches neither "Begin" nor "End" nor a known mode or
// skin.
std::string StringField(const Value& r, const char* key) {
    const Value* v = r.Find(key);
    return v ? v->AsString() : std::string();
}

// A record's call as this build writes it (a trace of an earlier build may name a call as it was
// named then).
std::string TracedCall(const Value& record) {
    std::string call = StringField(record, "call");
    const auto parsed = ParseCallText(call);
    return parsed.Ok() ? ToCallText(*parsed.mValue) : call;
}

// An online match whose records carry what the relay added to each call plays again on one
// device, offline: the trace's calls reach its queue as the relay delivered them (sender, master
// flag, relayed value, the match's clock), nothing is drawn, and each call must begin from the
// state its record shows. A roll's dice must follow from its value.
ReplayResult ReplayRelayed(const std::vector<Value>& records) {
    ReplayResult result;
    const Value& begin = records.front();
    result.mMatch = IntField(begin, "match", 0);
    const int seats = IntField(begin, "seats", 0);
    const int computer = IntField(begin, "computer", 0);
    const Value* dtField = begin.Find("dt");
    const double dt = dtField ? dtField->AsDouble() : 0;
    const Value* seedField = begin.Find("seed");
    const auto seed = seedField ? static_cast<std::uint32_t>(seedField->AsInt()) : 0u;
    const Value* judge = begin.Find("judgeTimeOuts");
    // Online traces came with the digest's second encoding; later ones name theirs.
    const int digestVersion = IntField(begin, "digestVersion", 2);
    if (seats < 2 || seats > 6 || computer < 0 || computer >= seats || !(dt > 0 && dt <= 1)) {
        result.mMismatch = "the Begin record has no usable settings";
        return result;
    }
    HouseRules rules;
    if (const Value* text = begin.Find("rules")) {
        const auto read = ReadHouseRules(text->AsString());
        if (!read) {
            result.mMismatch = "the Begin record's house rules do not read";
            return result;
        }
        rules = *read;
    }
    const std::size_t end = records.size() - 1;
    // Every record's relayed fields, read before anything is played.
    for (std::size_t i = 1; i < end; ++i) {
        const Value* rand = records[i].Find("rand");
        if ((rand && !platform::ParseRelayedValue(rand->AsString())) || !ParseCallText(StringField(records[i], "call")).Ok()) {
            result.mMismatch = "match " + std::to_string(result.mMatch) + ", record " + std::to_string(i) + " does not read as a relayed call";
            return result;
        }
    }
    const auto where = [&](std::size_t i) {
        return "match " + std::to_string(result.mMatch) + ", record " + std::to_string(i) + " (" + StringField(records[i], "call") + ")";
    };

    if (TollaroConstants::Skin != TollaroConstants::Skins::Tollaro) TollaroConstants::UseSkin(TollaroConstants::Skins::Tollaro);
    // A room service that never connects: whatever the device sends goes nowhere; its calls come
    // from the trace.
    platform::sim::SimRoomHub nowhere(0);
    OnlineDevice device(nowhere.AddDevice(), 0, seed);
    GameManager& game = device.Game();
    RoomClient& room = device.Room();
    room.mJudgeTimeOuts = !judge || judge->AsBool();
    game.mPlayerCount = seats;
    game.SetPlayerID(0);
    game.mRoomRules = rules;
    if (!game.OnlineMatchFound(std::vector<GameManager::PlayerProfile>(static_cast<std::size_t>(seats)))) {
        result.mMismatch = "match " + std::to_string(result.mMatch) + " cannot be set up: " + game.SetUpError();
        return result;
    }
    if (game.mCardManager) game.mCardManager->DealByTheRoom();
    game.SetMasterClient(false);
    if (const Value* fake = records.back().Find("fakeSeats"); fake && fake->IsArray()) {
        for (const Value& seat : fake->Items()) room.mFakePlayerIDs.push_back(static_cast<int>(seat.AsInt()));
    } else {
        for (int seat = seats - computer; seat < seats; ++seat) room.mFakePlayerIDs.push_back(seat);
    }

    std::size_t next = 1;
    std::vector<std::string> noLog;
    room.mOnPlay = [&](const std::string& call, const CallSender&) {
        if (!result.mMismatch.empty()) return;
        if (next >= end) {
            result.mMismatch = "match " + std::to_string(result.mMatch) + ": the replay plays " + call + " after the trace's last call";
            return;
        }
        if (StringField(records[next], "call") != call) {
            result.mMismatch = where(next) + ": the replay plays " + call + " here";
            return;
        }
        const Value* rand = records[next].Find("rand");
        const auto parsed = ParseCallText(call);
        if (const auto* roll = parsed.Ok() ? std::get_if<Calls::OnRollDice>(&*parsed.mValue) : nullptr; roll && rand) {
            const auto dice = RoomClient::DiceOf(*platform::ParseRelayedValue(rand->AsString()));
            if (dice != std::pair<int, int>{roll->mRoll1, roll->mRoll2}) {
                result.mMismatch = where(next) + ": its dice do not follow from its relayed value (" + std::to_string(dice.first) + "," +
                                   std::to_string(dice.second) + ")";
                return;
            }
        }
        noLog.clear();
        const Value replayed = TraceRecord(result.mMatch, IntField(records[next], "seq"), call, game, noLog,
                                           static_cast<int>(device.mPlatform.mLoop.FrameCount()), false, true, digestVersion);
        if (std::string d = Compare(records[next], replayed); !d.empty()) {
            result.mMismatch = where(next) + ": " + d;
            return;
        }
        ++next;
        ++result.mCalls;
    };
    room.mOnRefused = [&](const std::string& call, const std::string& why) {
        if (result.mMismatch.empty()) result.mMismatch = where(next) + ": the replayed match refuses " + call + ": " + why;
    };
    for (std::size_t i = 1; i < end; ++i) {
        const Value& r = records[i];
        CallSender sender;
        sender.mSeat = IntField(r, "sender");
        const Value* master = r.Find("fromMaster");
        sender.mWasMaster = master && master->AsBool();
        sender.mIsOwn = sender.mSeat == 0;
        const Value* rand = r.Find("rand");
        const Value* t = r.Find("t");
        room.EnqueueCall(StringField(r, "call"), sender, rand ? platform::ParseRelayedValue(rand->AsString()) : std::nullopt,
                         t && t->IsNumber() ? std::optional<std::int64_t>(t->AsInt()) : std::nullopt);
    }
    // The device plays its queue at its own pace; no match waits longer than its livelock limit
    // between two calls.
    double quiet = 0;
    std::size_t seen = next;
    while (result.mMismatch.empty() && next < end && quiet < kQuietSeconds) {
        room.PlayQueue();
        device.mPlatform.mLoop.Tick(dt);
        quiet = next == seen ? quiet + dt : 0;
        seen = next;
    }
    if (result.mMismatch.empty() && next < end) result.mMismatch = where(next) + ": the replay stopped before it";
    room.mOnPlay = nullptr;
    room.mOnRefused = nullptr;
    return result;
}

// An online match on the in-process hub recorded before its records carried the relay's values
// is a function of its settings: it is played again from the Begin record and its first
// device's calls must be the trace's, each from the same state.
ReplayResult ReplayOnline(const std::vector<Value>& records) {
    ReplayResult result;
    const Value& begin = records.front();
    result.mMatch = IntField(begin, "match", 0);
    OnlineOptions o;
    o.mMatch = result.mMatch;
    o.mDevices = IntField(begin, "seats", 0);
    o.mComputer = IntField(begin, "computer", 0);
    o.mMaxTurns = IntField(begin, "maxTurns", 0);
    const Value* seed = begin.Find("seed");
    o.mSeed = seed ? static_cast<std::uint32_t>(seed->AsInt()) : 0;
    const Value* dt = begin.Find("dt");
    o.mDt = dt ? dt->AsDouble() : 0;
    const Value* low = begin.Find("delayMin");
    const Value* high = begin.Find("delayMax");
    o.mDelayMin = low ? low->AsDouble() : -1;
    o.mDelayMax = high ? high->AsDouble() : -1;
    if (StringField(begin, "net") != "sim") {
        result.mMismatch = "match " + std::to_string(result.mMatch) + " was played over a real server, whose timing no replay repeats";
        return result;
    }
    if (o.mDevices < 2 || o.mDevices > 6 || o.mComputer < 0 || o.mComputer >= o.mDevices || o.mMaxTurns < 1 || o.mMaxTurns > 100000 ||
        !(o.mDt > 0 && o.mDt <= 1) || o.mDelayMin < 0 || o.mDelayMax < o.mDelayMin || o.mDelayMax > 60) {
        result.mMismatch = "the Begin record has no usable settings";
        return result;
    }
    if (const Value* rules = begin.Find("rules")) {
        const auto read = ReadHouseRules(rules->AsString());
        if (!read) {
            result.mMismatch = "the Begin record's house rules do not read";
            return result;
        }
        o.mRules = *read;
    }
    std::ostringstream again;
    o.mTrace = &again;
    o.mTraceFull = begin.Find("state") != nullptr;
    RunOnlineMatch(o);
    std::istringstream lines(again.str());
    std::string line;
    std::size_t i = 0;
    while (std::getline(lines, line) && i < records.size()) {
        auto parsed = platform::json::Parse(line);
        if (!parsed.Ok()) break;
        const Value& replayed = *parsed.mValue;
        const std::string call = StringField(records[i], "call");
        const std::string where = "match " + std::to_string(result.mMatch) + ", record " + std::to_string(i) + " (" + call + ")";
        if (StringField(replayed, "call") != call) {
            result.mMismatch = where + ": the replay plays " + StringField(replayed, "call") + " here";
            return result;
        }
        if (call != "Begin" && call != "End") {
            if (std::string d = Compare(records[i], replayed); !d.empty()) {
                result.mMismatch = where + ": " + d;
                return result;
            }
            ++result.mCalls;
        }
        ++i;
    }
    if (i != records.size()) result.mMismatch = "match " + std::to_string(result.mMatch) + ": the replay ended before record " + std::to_string(i);
    return result;
}

} // namespace

ReplayResult ReplayMatch(const std::vector<Value>& records) {
    ReplayResult result;
    if (records.empty()) {
        result.mMismatch = "no records";
        return result;
    }
    const Value& begin = records.front();
    result.mMatch = IntField(begin, "match", 0);
    if (StringField(begin, "call") != "Begin" || records.size() < 2 || StringField(records.back(), "call") != "End") {
        result.mMismatch = "the match's records do not run from a Begin record to an End record";
        return result;
    }
    if (StringField(begin, "mode") == "online") {
        const Value* relayed = begin.Find("relayed");
        return relayed && relayed->AsBool() ? ReplayRelayed(records) : ReplayOnline(records);
    }
    MatchOptions options;
    options.mMode = StringField(begin, "mode");
    options.mSeats = IntField(begin, "seats", 0);
    options.mSkin = StringField(begin, "skin");
    const Value* dt = begin.Find("dt");
    options.mDt = dt ? dt->AsDouble() : 0;
    const Value* seed = begin.Find("seed");
    options.mSeed = seed ? static_cast<std::uint32_t>(seed->AsInt()) : 0;
    if ((options.mMode != "single" && options.mMode != "pass-and-play") || options.mSeats < 2 || options.mSeats > 6 ||
        (options.mSkin != "Tollaro" && options.mSkin != "Dravik") || !(options.mDt > 0 && options.mDt <= 1)) {
        result.mMismatch = "the Begin record has no usable settings";
        return result;
    }
    const auto where = [&](std::size_t i) {
        const Value& r = records[i];
        return "match " + std::to_string(result.mMatch) + ", record " + std::to_string(i) + " (seq " + std::to_string(IntField(r, "seq")) +
               ", " + StringField(r, "call") + ")";
    };

    TollaroConstants::UseSkin(options.mSkin == "Dravik" ? TollaroConstants::Skins::Dravik : TollaroConstants::Skins::Tollaro);
    HeadlessPlatform headless;
    platform::FrameLoop& loop = headless.mLoop;
    platform::sim::SimToolkit& kit = headless.mKit;
    // The decks are shuffled at the set-up from the match seed; the Begin record's state checks it.
    PlatformServices services = headless.Services(options.mSeed);
    Application app(services);
    app.Start();
    GameManager& game = app.GetScene().Game();
    TracePolicy policy;
    game.mAI = &policy;

    kit.Click(options.mMode == "single" ? "Title/SinglePlayerButton" : "Title/PassAndPlayButton");
    kit.Drag(kit.Find("SelectPlayer/Slider"), static_cast<float>(options.mSeats));
    kit.Click("SelectPlayer/PlayButton");
    if (!game.SetUpError().empty()) {
        result.mMismatch = "match " + std::to_string(result.mMatch) + " cannot be set up: " + game.SetUpError();
        return result;
    }

    const bool full = begin.Find("state") != nullptr;
    // Traces from before the digest's second encoding say nothing of it.
    const int digestVersion = IntField(begin, "digestVersion", 1);
    std::vector<std::string> noLog;
    int frame = 0;
    bool inTick = false;
    const auto check = [&](std::size_t i, const std::string& call) {
        const Value replayed = TraceRecord(result.mMatch, IntField(records[i], "seq"), call, game, noLog, frame, inTick, full, digestVersion);
        noLog.clear();
        if (std::string d = Compare(records[i], replayed); !d.empty()) result.mMismatch = where(i) + ": " + d;
    };
    check(0, "Begin");

    const std::size_t end = records.size() - 1;
    std::size_t next = 1;
    game.mOnAction = [&](const std::string& call) {
        if (!result.mMismatch.empty()) return;
        if (next >= end) {
            result.mMismatch = "match " + std::to_string(result.mMatch) + ": the replay plays " + call + " after the trace's last call";
            return;
        }
        if (TracedCall(records[next]) != call) {
            result.mMismatch = where(next) + ": the replay plays " + call + " here";
            return;
        }
        check(next, call);
        ++next;
        ++result.mCalls;
    };
    // The calls made before the frame's tick (presses) are played before it. The computer seats'
    // decisions inside it are played first among the tick's delayed calls, ahead of its routines
    // and tweens, as the computer's own delayed steps ran; any other call of the tick that the
    // replayed match has not made itself by the tick's end (one made as a move ended, say) right
    // then.
    const auto byComputer = [&](std::size_t i) {
        const Value* c = records[i].Find("computer");
        return c && c->AsBool();
    };
    const auto playDue = [&](bool tick, bool computerOnly) {
        while (result.mMismatch.empty() && next < end && IntField(records[next], "frame") == frame) {
            const Value* t = records[next].Find("tick");
            if ((t && t->AsBool()) != tick) break;
            if (computerOnly && !byComputer(next)) break;
            const std::size_t at = next;
            Parsed<GameAction> action = ParseCallText(StringField(records[at], "call"));
            if (!action.Ok()) {
                result.mMismatch = where(at) + ": " + action.mError;
                break;
            }
            game.Dispatch(*action.mValue, {});
            if (result.mMismatch.empty() && next == at) result.mMismatch = where(at) + ": the replayed match refuses the call";
        }
    };
    const int lastFrame = IntField(records[end], "frame", 0);
    // No match waits longer than its livelock limit between two calls (or after its last): a
    // trace whose frames say otherwise is refused at that record, never played for hours.
    const int longestWait = static_cast<int>(kQuietSeconds / options.mDt) + 2;
    platform::Behaviour replayer(loop);
    while (result.mMismatch.empty() && frame <= lastFrame) {
        const std::size_t waiting = next < end ? next : end;
        if (IntField(records[waiting], "frame") - frame > longestWait) {
            result.mMismatch = where(waiting) + ": its frame is further on than any match waits";
            break;
        }
        if (next < end && IntField(records[next], "frame") < frame) {
            result.mMismatch = where(next) + ": the replayed match did not play it in its frame " + std::to_string(IntField(records[next], "frame"));
            break;
        }
        playDue(false, false);
        if (frame == lastFrame) break;
        inTick = true;
        replayer.Invoke("PlayComputerCalls", 0, [&] { playDue(true, true); });
        loop.Tick(options.mDt);
        inTick = false;
        playDue(true, false);
        ++frame;
    }
    if (result.mMismatch.empty() && next < end) result.mMismatch = where(next) + ": the replay ended before it";
    if (result.mMismatch.empty()) check(end, "End");
    game.mOnAction = nullptr;
    game.mAI = nullptr;
    return result;
}

// A match that differs does not stop the ones after it, but an unreadable line does: the results
// so far are returned with that line's error last.
std::vector<ReplayResult> ReplayTrace(const std::string& text) {
    std::vector<ReplayResult> results;
    std::vector<Value> match;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Blank lines are passed over but still counted, so the number in an error is that of the
        // line in the text.
        if (line.empty()) continue;
        auto parsed = platform::json::Parse(line);
        if (!parsed.Ok() || !parsed.mValue->IsObject()) {
            ReplayResult bad;
            bad.mMatch = match.empty() ? 0 : IntField(match.front(), "match", 0);
            bad.mMismatch = "line " + std::to_string(number) + " is no trace record" + (parsed.Ok() ? "" : ": " + parsed.mError.mMessage);
            results.push_back(bad);
            return results;
        }
        // Read before the record is moved into the match, which leaves the parsed value unusable.
        const bool ends = StringField(*parsed.mValue, "call") == "End";
        match.push_back(std::move(*parsed.mValue));
        if (ends) {
            results.push_back(ReplayMatch(match));
            match.clear();
        }
    }
    // Records left over here were never closed by an End, so they are reported instead of
    // replayed.
    if (!match.empty()) {
        ReplayResult cut;
        cut.mMatch = IntField(match.front(), "match", 0);
        cut.mMismatch = "match " + std::to_string(cut.mMatch) + " has no End record";
        results.push_back(cut);
    }
    return results;
}

// The "error" member is written only for a mismatch; a matched line has just the number, the calls
// and the verdict.
std::string ReplayLine(const ReplayResult& result) {
    Value r = Value::MakeObject();
    r.Set("match", Value::MakeNumber(result.mMatch, result.mMatch));
    r.Set("calls", Value::MakeNumber(result.mCalls, result.mCalls));
    r.Set("replay", Value::MakeString(result.mMismatch.empty() ? "matched" : "mismatch"));
    if (!result.mMismatch.empty()) r.Set("error", Value::MakeString(result.mMismatch));
    return platform::json::Write(r);
}

} // namespace sim
