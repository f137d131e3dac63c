#include "sim/OnlineRunner.h"

#include "sim/OnlineDevice.h"
#include "sim/MatchRunner.h"

#include "AsioFrameTransport.h"
#include "sim/CountingRoomService.h"
#include "platform/net/NetRoomService.h"

#include <chrono>
#include <thread>

#include "match/MatchState.h"
#include "online/RoomClient.h"
#include "platform/Json.h"
#include "platform/Random.h"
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
#include <map>
#include <ostream>
#include <optional>

namespace sim {

using platform::json::Value;
using namespace Quarn::Vexil::Tollaro;

bool RecordingPages::Has(const std::string& event) const {
    return std::find(mEvents.begin(), mEvents.end(), event) != mEvents.end();
}

namespace {


// Passes the number in both forms, the integer one cut towards zero: 2.9 goes in as 2 and 2.9.
Value Num(double d) { return Value::MakeNumber(static_cast<std::int64_t>(d), d); }

std::string RandText(std::uint64_t v) {
    static const char hex[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) text[static_cast<std::size_t>(i)] = hex[v & 15];
    return text;
}

bool ParsePort(const std::string& text, int& port) {
    // Five digits at most keep the sum below 100000, so it cannot overflow. "70000" passes this
    // test and fails the range test at the end, with port already overwritten, so callers may use
    // port only on true.
    if (text.empty() || text.size() > 5) return false;
    port = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        port = port * 10 + (c - '0');
    }
    return port > 0 && port < 65536;
}

} // namespace

OnlineResult RunOnlineMatch(const OnlineOptions& options) {
    OnlineResult result;
    if (TollaroConstants::Skin != TollaroConstants::Skins::Tollaro) TollaroConstants::UseSkin(TollaroConstants::Skins::Tollaro);
    const int seats = std::clamp(options.mDevices, 2, 6);
    const int people = std::max(1, seats - std::clamp(options.mComputer, 0, seats - 1));
    // The in-process hub in virtual time, or a real server, whose calls the runner waits for
    // before it lets virtual time move on.
    platform::sim::SimRoomHub hub(0);
    hub.SetServicesDevices(false);
    hub.SetSeed(platform::StreamSeed(options.mSeed, static_cast<std::uint32_t>(RandomPurpose::Dice))); // the relay's values
    auto delays = SeededSource(options.mSeed, RandomPurpose::Autoplayer);
    const int lowMs = static_cast<int>(std::lround(options.mDelayMin * 1000));
    const int highMs = std::max(lowMs, static_cast<int>(std::lround(options.mDelayMax * 1000)));
    // A burst of delay adds its extra to every message sent while it lasts.
    double burstUntil = -1;
    double burstExtra = 0;
    double now = 0;
    hub.SetDelaySource([&] { return delays->Range(lowMs, highMs + 1) / 1000.0 + (now < burstUntil ? burstExtra : 0.0); });
    const bool real = options.mNet != "sim";
    // Several addresses (the nodes of a cluster): the devices take them in turn.
    std::vector<platform::net::Endpoint> endpoints;
    for (std::size_t start = 0; real && start <= options.mNet.size();) {
        const std::size_t comma = std::min(options.mNet.find(',', start), options.mNet.size());
        const std::string address = options.mNet.substr(start, comma - start);
        start = comma + 1;
        const std::string where = address.substr(address.rfind("ws://", 0) == 0 ? 5 : 0);
        const std::size_t colon = where.rfind(':');
        int port = 0;
        if (colon == std::string::npos || colon == 0 || !ParsePort(where.substr(colon + 1), port)) {
            result.mEnded = "error";
            result.mError = "the server address must read ws://HOST:PORT, not " + address;
            return result;
        }
        platform::net::Endpoint endpoint;
        endpoint.mHost = where.substr(0, colon);
        endpoint.mPort = port;
        endpoints.push_back(endpoint);
    }
    CallCounts counts;
    std::vector<std::unique_ptr<platform::RoomService>> services;
    std::vector<std::unique_ptr<OnlineDevice>> devices;
    for (int i = 0; i < people; ++i) {
        platform::RoomService* rooms = nullptr;
        if (real) {
            services.push_back(std::make_unique<CountingRoomService>(
                std::make_unique<platform::net::NetRoomService>(std::make_unique<netclient::AsioFrameTransport>(),
                                                                endpoints[static_cast<std::size_t>(i) % endpoints.size()]),
                counts));
            rooms = services.back().get();
        } else {
            rooms = &hub.AddDevice();
        }
        devices.push_back(std::make_unique<OnlineDevice>(*rooms, i, options.mSeed, options.mResourceDir));
        // Virtual time runs far ahead of a real relay's clock: a turn's time is not judged by it.
        devices.back()->Room().mJudgeTimeOuts = !real;
    }
    double time = 0;
    // A device in the background measures its absence on the match's clock: its own frames stand still.
    for (auto& d : devices) d->SetClock([&time] { return time; });
    if (options.mTrace && !devices.empty()) {
        // The first device's calls as it plays them, each with the state it began from.
        Value begin = Value::MakeObject();
        begin.Set("match", Num(options.mMatch));
        begin.Set("seq", Num(-1));
        begin.Set("call", Value::MakeString("Begin"));
        begin.Set("mode", Value::MakeString("online"));
        begin.Set("seed", Num(options.mSeed));
        begin.Set("seats", Num(seats));
        begin.Set("computer", Num(seats - people));
        begin.Set("delayMin", Value::MakeNumber(0, options.mDelayMin));
        begin.Set("delayMax", Value::MakeNumber(0, options.mDelayMax));
        begin.Set("dt", Value::MakeNumber(0, options.mDt));
        begin.Set("digestVersion", Num(kDigestVersion));
        begin.Set("maxTurns", Num(options.mMaxTurns));
        begin.Set("net", Value::MakeString(options.mNet));
        begin.Set("rules", Value::MakeString(HouseRulesText(options.mRules)));
        // The records carry what the relay added to each call (its value, the match's clock), so
        // a replay plays the calls as they came instead of the whole match again.
        begin.Set("relayed", Value::MakeBool(true));
        begin.Set("judgeTimeOuts", Value::MakeBool(!real));
        *options.mTrace << platform::json::Write(begin) << '\n';
        OnlineDevice& first = *devices.front();
        auto played = std::move(first.Room().mOnPlay);
        first.Room().mOnPlay = [&first, &options, played = std::move(played)](const std::string& call, const CallSender& sender) {
            std::vector<std::string> noLog;
            const int seq = static_cast<int>(first.mCalls.size());
            Value r = TraceRecord(options.mMatch, seq, call, first.Game(), noLog, static_cast<int>(first.mPlatform.mLoop.FrameCount()),
                                  false, options.mTraceFull);
            r.Set("sender", Num(sender.mSeat));
            r.Set("fromMaster", Value::MakeBool(sender.mWasMaster));
            // The head being played: its relayed value and clock.
            const auto& queue = first.Room().mCallQueue;
            if (!queue.empty() && queue.front().mRand) r.Set("rand", Value::MakeString(RandText(*queue.front().mRand)));
            if (!queue.empty() && queue.front().mTime) r.Set("t", Num(static_cast<double>(*queue.front().mTime)));
            *options.mTrace << platform::json::Write(r) << '\n';
            if (played) played(call, sender);
        };
    }
    // With a device away or gone the calls owed to it may never be counted: the runner then gives
    // the network a short real wait each frame instead.
    bool countsTrusted = true;
    std::string membersSeen; // each device's member count, as last looked at
    const auto busy = [&] {
        if (countsTrusted && counts.InFlight()) return true;
        for (auto& d : devices) {
            const platform::ConnectionState st = d->Room().IsInRoom() ? platform::ConnectionState::InRoom
                                                                       : d->mApp->GetScene().Context().mRooms->State();
            if (st == platform::ConnectionState::Connecting || st == platform::ConnectionState::Connected ||
                st == platform::ConnectionState::JoiningLobby || st == platform::ConnectionState::Joining) {
                return true;
            }
        }
        return false;
    };
    const auto wall = [] { return std::chrono::steady_clock::now(); };
    const auto masterDevice = [&]() -> OnlineDevice& {
        for (auto& d : devices) {
            if (d->mCompared && !d->Gone() && d->Room().IsMasterClient()) return *d;
        }
        for (auto& d : devices) {
            if (d->mCompared && !d->Gone()) return *d;
        }
        return *devices.front();
    };
    // The room each device began its match in. With long delays a late searcher's search may end
    // in a room of its own (its computer seats filled in): that device plays another match, which
    // is not compared with this one. The match's room is the one most devices began in.
    bool roomsKnown = false;
    const auto sortRooms = [&] {
        for (auto& d : devices) {
            if (!d->mRoomName.empty() || d->Game().TurnsStarted() == 0) continue;
            platform::RoomService& rooms = *d->mApp->GetScene().Context().mRooms;
            const auto room = rooms.CurrentRoom();
            d->mRoomName = rooms.IsOfflineMode() || !room ? "offline:" + std::to_string(d->mIndex) : room->mName;
        }
        if (std::any_of(devices.begin(), devices.end(), [](const auto& d) { return d->mRoomName.empty(); })) return;
        std::map<std::string, int> count;
        for (auto& d : devices) ++count[d->mRoomName];
        std::string best = devices.front()->mRoomName;
        for (const auto& [name, n] : count) {
            if (n > count[best]) best = name;
        }
        for (auto& d : devices) {
            d->mCompared = d->mRoomName == best;
            if (!d->mCompared) result.mSplitDevices.push_back(d->mIndex);
        }
        roomsKnown = true;
    };

    double lastPlay = 0;
    auto lastPlayWall = wall();
    std::size_t lastCalls = 0;
    std::size_t checked = 0; // calls compared so far (index into every device's record)
    std::map<std::string, int> departureBankruptcies;
    double limitReached = -1;
    const double timeLimit = 600.0 + 120.0 * options.mMaxTurns;
    // Devices meet one after the other, as people press "play" at different moments.
    int started = 0;
    const auto startNext = [&] {
        OnlineDevice& d = *devices[static_cast<std::size_t>(started++)];
        d.mSearchStarted = time;
        d.Game().mSetUpRules = options.mRules;
        d.Game().FindOnlineMatch(seats);
    };
    // The faults of the match, drawn before it starts; their moments count from the match's start.
    struct Fault {
        // Drop: the member leaves; LongLoss: its connection goes and does not come back within
        // the relay's grace; Restart: the app is killed, and started again after mLength seconds.
        enum class Kind { Drop, Pause, Burst, LongLoss, Restart } mKind;
        double mAt = 0;
        bool mMaster = false; // a departure: of the master of the moment, else of another device
        double mLength = 0;   // seconds away, or of the burst
        double mExtra = 0;    // a burst's added delay
    };
    std::vector<Fault> faults;
    if (options.mFaults) {
        platform::MtRandom draw(platform::StreamSeed(options.mSeed, 0xFA17u));
        const int departures = std::min(draw.Range(0, 3), std::max(0, people - 2));
        for (int i = 0; i < departures; ++i) faults.push_back({Fault::Kind::Drop, draw.Range(10, 400) * 1.0, draw.Range(0, 2) == 1, 0, 0});
        const int pauses = draw.Range(0, 3);
        for (int i = 0; i < pauses; ++i) faults.push_back({Fault::Kind::Pause, draw.Range(10, 500) * 1.0, draw.Range(0, 2) == 1, draw.Range(1, 91) * 1.0, 0});
        const int bursts = real ? 0 : draw.Range(0, 3);
        for (int i = 0; i < bursts; ++i) {
            faults.push_back({Fault::Kind::Burst, draw.Range(10, 500) * 1.0, false, draw.Range(2, 21) * 1.0, draw.Range(200, 3001) / 1000.0});
        }
        if (!real) {
            const int longLosses = draw.Range(0, 2);
            for (int i = 0; i < longLosses; ++i) faults.push_back({Fault::Kind::LongLoss, draw.Range(10, 400) * 1.0, draw.Range(0, 2) == 1, 0, 0});
            const int restarts = draw.Range(0, 3);
            for (int i = 0; i < restarts; ++i)
                faults.push_back({Fault::Kind::Restart, draw.Range(10, 450) * 1.0, draw.Range(0, 2) == 1, draw.Range(2, 31) * 1.0, 0});
        }
        std::sort(faults.begin(), faults.end(), [](const Fault& a, const Fault& b) { return a.mAt < b.mAt; });
    }
    std::size_t nextFault = 0;
    // Seats whose device left, and when: every remaining device must put each out, once.
    struct Departed {
        int mSeat;
        double mAt;
    };
    std::vector<Departed> departed;
    double matchStart = -1;
    platform::MtRandom pick(platform::StreamSeed(options.mSeed, 0xFA18u));
    const auto alive = [&] {
        std::vector<OnlineDevice*> in;
        for (auto& d : devices) {
            const GameManager& g = d->Game();
            if (d->mCompared && !d->Gone() && d->mRestartAt < 0 && !d->Room().IsCatchingUp() && g.IsInGame() &&
                !g.GetPlayer(g.GetLocalID()).mIsBankrupt)
                in.push_back(d.get());
        }
        return in;
    };
    const auto applyFault = [&](const Fault& f) {
        if (f.mKind == Fault::Kind::Burst) {
            burstUntil = time + f.mLength;
            burstExtra = f.mExtra;
            ++result.mDelayBursts;
            return;
        }
        std::vector<OnlineDevice*> in = alive();
        std::vector<OnlineDevice*> candidates;
        for (OnlineDevice* d : in) {
            if (!d->Paused() && d->Room().IsMasterClient() == f.mMaster) candidates.push_back(d);
        }
        if (candidates.empty() || ((f.mKind == Fault::Kind::Drop || f.mKind == Fault::Kind::LongLoss) && in.size() <= 2)) return;
        OnlineDevice& d = *candidates[static_cast<std::size_t>(pick.Range(0, static_cast<int>(candidates.size())))];
        if (f.mKind == Fault::Kind::Pause) {
            d.mPausedUntil = time + f.mLength;
            // A spell away lasts in match time only: one past the server's keep-alive in wall-clock
            // time now suspends the device and brings it back to its seat, which these runs do not
            // follow yet.
            d.mPausedUntilWall = wall();
            d.Room().OnApplicationPause(true);
            countsTrusted = false;
            ++result.mPauses;
            return;
        }
        if (f.mKind == Fault::Kind::LongLoss) {
            // The device goes dark (it plays and sends nothing more): the relay holds the seat for
            // its grace, then the seat departs as any other.
            departed.push_back({d.Game().GetLocalID(), time + RoomClient::kRejoinGraceSeconds});
            d.mGoneAt = d.mCalls.size();
            d.mDropped = true;
            countsTrusted = false;
            ++result.mLongLosses;
            hub.Drop(*d.mApp->GetScene().Context().mRooms);
            return;
        }
        if (f.mKind == Fault::Kind::Restart && !(options.mTrace && &d == devices.front().get())) { // the traced device keeps its run
            // Killed: its connection goes with it; the app starts again on a new one later.
            platform::RoomService& fresh = hub.AddDevice();
            hub.Drop(*d.mApp->GetScene().Context().mRooms);
            d.Restart(fresh);
            d.mRestartAt = time + f.mLength;
            d.mResumedAt = time + f.mLength;
            countsTrusted = false;
            ++result.mRestarts;
            return;
        }
        if (f.mKind == Fault::Kind::Restart) return;
        // The connection breaks: the device is told at once, the room a moment later.
        departed.push_back({d.Game().GetLocalID(), time});
        d.mGoneAt = d.mCalls.size();
        d.mDropped = true;
        countsTrusted = false;
        ++result.mDepartures;
        // The device is gone for good (a broken connection would come back to its seat within the
        // relay's grace): it leaves the room, and plays no more.
        d.mApp->GetScene().Context().mRooms->LeaveRoom();
    };
    int lastMaster = -1;
    platform::MtRandom chatDraw(platform::StreamSeed(options.mSeed, 0xC4A7u));
    startNext();
    // Besides the departures: a connection that breaks and comes back within the relay's grace
    // (a device in the background too: it finds out when it comes back).
    auto drops = SeededSource(options.mSeed, RandomPurpose::Autoplayer);
    double nextDrop = -1;
    while (true) {
        now = time;
        if (options.mFaults && !real) {
            const bool underWay = std::all_of(devices.begin(), devices.end(), [](const auto& d) { return d->Game().TurnsStarted() > 0; });
            if (underWay && nextDrop < 0) nextDrop = time + drops->Range(20, 61);
            if (underWay && nextDrop >= 0 && time >= nextDrop) {
                OnlineDevice& d = *devices[static_cast<std::size_t>(drops->Range(0, people))];
                if (!d.Gone() && d.mRestartAt < 0 && d.Room().IsInRoom() && !d.Game().IsMatchOver() && !d.Room().IsReconnecting() &&
                    !d.Room().IsCatchingUp()) {
                    hub.Drop(*d.mApp->GetScene().Context().mRooms);
                    ++result.mDrops;
                }
                nextDrop = time + drops->Range(20, 61);
            }
        }
        if (started < people && devices[static_cast<std::size_t>(started - 1)]->Room().IsInRoom()) startNext();
        if (roomsKnown && matchStart < 0) matchStart = time;
        while (matchStart >= 0 && nextFault < faults.size() && time - matchStart >= faults[nextFault].mAt) applyFault(faults[nextFault++]);
        for (auto& d : devices) {
            if (d->Paused() && time >= d->mPausedUntil && wall() >= d->mPausedUntilWall) {
                d->mPausedUntil = -1;
                d->mResumedAt = time;
                d->Room().OnApplicationPause(false);
            }
        }
        for (auto& d : devices) {
            if (d->mRestartAt < 0 || time < d->mRestartAt) continue;
            // Started again: the person takes the title's way back into the match.
            d->mRestartAt = -1;
            if (d->PressReturn()) {
                ++result.mReturns;
            } else {
                d->mGoneAt = d->mCalls.size();
                ++result.mReturnsRefused;
            }
        }
        const auto running = [](const OnlineDevice& d) { return !d.Gone() && !d.Paused() && d.mRestartAt < 0; };
        for (auto& d : devices) {
            if (!running(*d)) continue;
            MatchmakerTimer(*d, time);
            Autoplay(*d);
            if (options.mChatRate > 0 && d->Game().IsInGame() && chatDraw.Range(0, 1000000) < options.mChatRate * options.mDt * 1e6) {
                static constexpr const char* kLines[] = {"nice roll", "good luck, all", "that square was mine!", "hurry up please",
                                                         "gg", "I need that station", "no deal", "<b>wow</b> & more"};
                d->Game().SendChat(kLines[chatDraw.Range(0, 8)]);
                ++result.mChats;
            }
        }
        if (real) {
            // The network moves in real time: the devices read it, frames of no time, until every
            // call sent has arrived everywhere (or a wait too long for loopback has passed).
            const auto start = wall();
            // With nobody away the count of deliveries owed starts afresh from what has arrived: the
            // ones owed to a device that left will never come.
            // A member the server holds as suspended (its keep-alive ran out while it was away) gets
            // nothing live, and a device on its way back gets what it missed from the room's log:
            // neither is counted, so the count is trusted again only once everyone is back.
            const auto away = [&](OnlineDevice& d) {
                if (d.Paused() || (!d.Gone() && d.Room().IsReconnecting())) return true;
                if (d.Gone() || !d.Room().IsInRoom()) return false;
                const auto members = d.mApp->GetScene().Context().mRooms->GetMembers();
                return std::any_of(members.begin(), members.end(), [](const platform::RoomMember& m) { return m.mSuspended; });
            };
            if (std::any_of(devices.begin(), devices.end(), [&](const auto& d) { return away(*d); })) countsTrusted = false;
            // A departure on its way: until every device has heard of it, a call is counted for a
            // member that will never read it. Each change in who sees whom starts the count afresh.
            std::string seen;
            for (auto& d : devices) {
                if (!d->Gone() && d->Room().IsInRoom()) seen += std::to_string(d->mApp->GetScene().Context().mRooms->GetMembers().size());
                seen += ',';
            }
            if (seen != membersSeen) {
                membersSeen = seen;
                countsTrusted = false;
            }
            if (!countsTrusted && std::none_of(devices.begin(), devices.end(), [&](const auto& d) { return away(*d); })) {
                counts.mExpected = counts.mDelivered;
                countsTrusted = true;
            }
            // While a device is away in wall-clock time too, the match runs at a person's pace, so
            // the spell is the same in both clocks.
            const bool holding = std::any_of(devices.begin(), devices.end(), [&](const auto& d) { return d->Paused() && d->mPausedUntilWall > wall(); });
            const auto wait = countsTrusted ? std::chrono::microseconds(5000000)
                              : holding     ? std::chrono::microseconds(static_cast<long>(options.mDt * 1e6))
                                            : std::chrono::microseconds(200);
            do {
                for (auto& d : devices) {
                    if (running(*d)) d->mPlatform.mLoop.Tick(0);
                    // A device that left the match is still running: its leave goes out (behind
                    // what its pace still held) and the server hears of it as a departure, not as
                    // a keep-alive that ran out.
                    platform::RoomService& rooms = *d->mApp->GetScene().Context().mRooms;
                    if (d->Gone() && rooms.State() == platform::ConnectionState::Leaving) rooms.Service();
                }
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            } while ((busy() || !countsTrusted) && wall() - start < wait);
        } else {
            hub.Tick(options.mDt);
        }
        for (auto& d : devices) {
            if (running(*d)) d->mPlatform.mLoop.Tick(options.mDt);
        }
        time += options.mDt;
        if (roomsKnown) {
            const int m = masterDevice().mIndex;
            if (lastMaster >= 0 && m != lastMaster) ++result.mMasterSwitches;
            lastMaster = m;
        }

        if (!roomsKnown) sortRooms();
        // Every device that is still in the match must have met the same states in the same order.
        std::size_t common = roomsKnown ? SIZE_MAX : checked;
        for (auto& d : devices) {
            if (!roomsKnown || !d->mCompared || d->Gone()) continue;
            if (d->Game().IsMatchOver() && d->mCalls.size() <= checked) continue;
            common = std::min(common, d->mCalls.size());
        }
        if (common == SIZE_MAX) common = checked;
        for (; checked < common; ++checked) {
            const OnlineDevice* reference = nullptr;
            for (auto& d : devices) {
                if (!d->mCompared || d->mCalls.size() <= checked || checked >= d->mGoneAt) continue;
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
                    const auto recent = [&](const OnlineDevice& x) {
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
            if (reference && reference->mCalls[checked].rfind("OnDeclareBankruptcy,", 0) == 0 &&
                reference->mCalls[checked].size() > 5 && reference->mCalls[checked].substr(reference->mCalls[checked].size() - 5) == ",True") {
                if (++departureBankruptcies[reference->mCalls[checked]] > 1) {
                    result.mEnded = "error";
                    result.mError = "match " + std::to_string(options.mMatch) + ", call " + std::to_string(checked) + ": " +
                                    reference->mCalls[checked] + " played twice";
                    break;
                }
            }
            if (options.mOnCall && reference) options.mOnCall(reference->mCalls[checked], reference->mSenders[checked].mWasMaster);
            if (real) {
                const std::string& call = devices.front()->mCalls.size() > checked ? devices.front()->mCalls[checked] : std::string();
                auto& sent = counts.mSent[call.substr(0, call.find(','))];
                if (!sent.empty()) {
                    result.mLatencies.push_back(std::chrono::duration<double>(wall() - sent.front()).count());
                    sent.pop_front();
                }
            }
        }
        if (!result.mEnded.empty()) break;
        for (const Departed& gone : departed) {
            for (auto& d : devices) {
                if (!d->mCompared || d->Gone() || d->mRestartAt >= 0 || d->Game().IsPreGame() || d->Game().IsMatchOver() ||
                    d->Game().GetPlayer(gone.mSeat).mIsBankrupt)
                    continue;
                // A device back from the background gets as long again to catch up.
                if (time - std::max(gone.mAt, d->mResumedAt) > 120 && !d->Paused()) {
                    result.mEnded = "error";
                    result.mError = "match " + std::to_string(options.mMatch) + ": seat " + std::to_string(gone.mSeat) +
                                    " left the match " + std::to_string(static_cast<int>(time - gone.mAt)) + " s ago and is still in it on device " +
                                    std::to_string(d->mIndex) + " (queue " + std::to_string(d->Room().mCallQueue.size()) +
                                    (d->Room().mCallQueue.empty() ? std::string() : ", head " + d->Room().mCallQueue.front().mText) +
                                    ", last played " + (d->mCalls.empty() ? std::string("none") : d->mCalls.back()) + ")";
                }
            }
        }
        if (!result.mEnded.empty()) break;
        for (auto& d : devices) {
            if (d->mRebuildMismatch.empty()) continue;
            result.mEnded = "desync";
            result.mError = "match " + std::to_string(options.mMatch) + ": device " + std::to_string(d->mIndex) +
                            " rebuilt after its restart otherwise: " + d->mRebuildMismatch;
        }
        if (!result.mEnded.empty()) break;
        OnlineDevice& master = masterDevice();
        std::size_t played = 0;
        for (auto& d : devices) played += d->mCalls.size();
        if (played != lastCalls) {
            lastCalls = played;
            lastPlay = time;
            lastPlayWall = wall();
        }
        const bool allOver = roomsKnown && std::all_of(devices.begin(), devices.end(), [](const auto& d) {
            return !d->mCompared || d->Gone() || d->Game().IsMatchOver();
        });
        GameManager& game = master.Game();
        if (allOver) {
            result.mEnded = "won";
            if (!game.mKOOrder.empty()) result.mWinner = game.mKOOrder.back();
            // The places, settled after the last call, must be the same everywhere too.
            const OnlineDevice* first = nullptr;
            for (auto& d : devices) {
                if (!d->mCompared || d->Gone()) continue;
                if (!first) {
                    first = d.get();
                    continue;
                }
                const std::vector<int>& a = first->mApp->GetScene().Game().mKOOrder;
                const std::vector<int>& b = d->Game().mKOOrder;
                if (a != b) {
                    const auto text = [](const std::vector<int>& v) {
                        std::string t;
                        for (int seat : v) t += (t.empty() ? "" : " ") + std::to_string(seat);
                        return t;
                    };
                    result.mEnded = "desync";
                    result.mError = "match " + std::to_string(options.mMatch) + ": devices " + std::to_string(first->mIndex) + " and " +
                                    std::to_string(d->mIndex) + " end with other places: " + text(a) + " / " + text(b);
                    break;
                }
            }
            break;
        }
        if (game.TurnsStarted() > options.mMaxTurns) {
            // The calls the master has played are compared once the others have played them too
            // (a few frames, at most a few seconds of match time).
            if (limitReached < 0) limitReached = time;
            const bool behind = std::any_of(devices.begin(), devices.end(), [&](const auto& d) {
                return d->mCompared && !d->Gone() && !d->Game().IsMatchOver() && d->mCalls.size() < master.mCalls.size();
            });
            if (!behind || time - limitReached > 5) {
                result.mEnded = "turn-limit";
                break;
            }
        }
        const double quietWall = std::chrono::duration<double>(wall() - lastPlayWall).count();
        const bool wallStalled = real && quietWall > options.mWallQuietSeconds;
        if (time > timeLimit || time - lastPlay > 300.0 || wallStalled) {
            result.mEnded = "stalled";
            result.mError = "match " + std::to_string(options.mMatch) + ": no call played for " +
                            (wallStalled ? std::to_string(static_cast<int>(quietWall)) + " s of wall-clock time"
                                         : std::to_string(static_cast<int>(time - lastPlay)) + " s of match time") +
                            " (" + std::to_string(master.mCalls.size()) + " calls; last " +
                            (master.mCalls.empty() ? std::string("none") : master.mCalls.back()) + "; queued on the devices:";
            for (auto& d : devices) {
                result.mError += " " + std::to_string(d->Room().mCallQueue.size());
                if (!d->Room().mCallQueue.empty()) result.mError += " (head " + d->Room().mCallQueue.front().mText + ")";
            }
            result.mError += "; pages:";
            for (const auto& e : master.mPages.mEvents) result.mError += " " + e;
            // Where each device stands: a stall is mostly one waiting for a member or a call.
            result.mError += "; devices:";
            for (auto& d : devices) {
                platform::RoomService& rs = *d->mApp->GetScene().Context().mRooms;
                result.mError += " " + std::to_string(d->mIndex) + " " + platform::ToString(rs.State()) + (rs.IsMasterClient() ? " master" : "") +
                                 (d->Room().IsReconnecting() ? " reconnecting" : "") + (d->Gone() ? " gone" : "") + (d->Paused() ? " away" : "") +
                                 " turn " + std::to_string(d->Game().GetActiveID()) + " members";
                for (const auto& m : rs.GetMembers()) result.mError += " " + std::to_string(m.mActorNumber) + (m.mSuspended ? "(suspended)" : "");
                result.mError += ";";
            }
            break;
        }
    }
    if (roomsKnown && result.mSplitDevices.size() + 1 >= devices.size() && devices.size() > 1 && result.mEnded != "desync") {
        // Nobody met anybody: no two devices played one match.
        result.mEnded = "split";
        result.mError = "match " + std::to_string(options.mMatch) + ": every device began its match in a room of its own";
    }
    for (auto& d : devices) {
        if (d->mCompared) result.mRefused += static_cast<int>(d->mRefused.size());
        if (d->Gone() && !d->mDropped) ++result.mLostConnections;
    }
    OnlineDevice& master = masterDevice();
    if (options.mTrace && !devices.empty()) {
        Value end = Value::MakeObject();
        end.Set("match", Num(options.mMatch));
        end.Set("seq", Num(static_cast<double>(devices.front()->mCalls.size())));
        end.Set("call", Value::MakeString("End"));
        end.Set("ended", Value::MakeString(result.mEnded));
        // The seats the master played for people who never came (the configured computer seats,
        // and those a short room filled): a replay lets the master's calls for them through.
        Value fake = Value::MakeArray();
        for (int seat : devices.front()->Room().mFakePlayerIDs) fake.Push(Num(seat));
        end.Set("fakeSeats", fake);
        *options.mTrace << platform::json::Write(end) << '\n';
    }
    result.mToLastReceiver = counts.mToLastReceiver;
    result.mCalls = static_cast<int>(master.mCalls.size());
    result.mTurns = std::min(master.Game().TurnsStarted(), options.mMaxTurns);
    result.mGameSeconds = time;
    for (auto& d : devices) result.mRejoins += d->Room().Rejoins() + d->mRejoinsBefore;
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
    r.Set("refused", Num(result.mRefused));
    if (options.mChatRate > 0) r.Set("chats", Num(result.mChats));
    if (options.mFaults) {
        Value f = Value::MakeObject();
        f.Set("departures", Num(result.mDepartures));
        f.Set("masterSwitches", Num(result.mMasterSwitches));
        f.Set("pauses", Num(result.mPauses));
        f.Set("delayBursts", Num(result.mDelayBursts));
        f.Set("lostConnections", Num(result.mLostConnections));
        f.Set("drops", Num(result.mDrops));
        f.Set("rejoins", Num(result.mRejoins));
        if (options.mNet == "sim") {
            f.Set("lossesPastGrace", Num(result.mLongLosses));
            f.Set("restarts", Num(result.mRestarts));
            f.Set("returns", Num(result.mReturns));
            f.Set("returnsRefused", Num(result.mReturnsRefused));
        }
        r.Set("faults", f);
    }
    if (!result.mSplitDevices.empty()) {
        // Devices that began in another room: they played a match of their own.
        Value split = Value::MakeArray();
        for (int d : result.mSplitDevices) split.Push(Num(d));
        r.Set("splitDevices", split);
    }
    // Wall-clock, so printed only for a real server, where it is the point.
    const auto percentiles = [&](const char* key, std::vector<double> l) {
        if (l.empty()) return;
        std::sort(l.begin(), l.end());
        const auto at = [&](double q) { return l[std::min(l.size() - 1, static_cast<std::size_t>(q * static_cast<double>(l.size())))]; };
        Value lat = Value::MakeObject();
        lat.Set("p50ms", Value::MakeNumber(0, std::round(at(0.50) * 1e6) / 1e3));
        lat.Set("p99ms", Value::MakeNumber(0, std::round(at(0.99) * 1e6) / 1e3));
        r.Set(key, lat);
    };
    percentiles("pressToLastQueued", result.mToLastReceiver);
    percentiles("pressToLastPlayed", result.mLatencies);
    if (!result.mError.empty()) r.Set("error", Value::MakeString(result.mError));
    return platform::json::Write(r);
}

} // namespace sim
