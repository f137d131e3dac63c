#include "sim/OnlineRunner.h"

#include "sim/OnlineDevice.h"

#include "AsioFrameTransport.h"
#include "sim/CountingRoomService.h"
#include "platform/net/NetRoomService.h"

#include <chrono>
#include <thread>

#include "match/MatchState.h"
#include "online/RoomClient.h"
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


Value Num(double d) { return Value::MakeNumber(static_cast<std::int64_t>(d), d); }

bool ParsePort(const std::string& text, int& port) {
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
    hub.SetDelaySource([&] { return delays->Range(lowMs, highMs + 1) / 1000.0; });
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
    }
    const auto busy = [&] {
        if (counts.InFlight()) return true;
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
            if (d->Room().IsMasterClient()) return *d;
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
        OnlineDevice& d = *devices[static_cast<std::size_t>(started++)];
        d.mSearchStarted = time;
        d.Game().mSetUpRules = options.mRules;
        d.Game().FindOnlineMatch(seats);
    };
    startNext();
    auto faults = SeededSource(options.mSeed, RandomPurpose::Autoplayer);
    double nextFault = -1;
    while (true) {
        if (options.mFaults && !real) {
            const bool underWay = std::all_of(devices.begin(), devices.end(), [](const auto& d) { return d->Game().TurnsStarted() > 0; });
            if (underWay && nextFault < 0) nextFault = time + faults->Range(20, 61);
            if (underWay && nextFault >= 0 && time >= nextFault) {
                OnlineDevice& d = *devices[static_cast<std::size_t>(faults->Range(0, people))];
                if (d.Room().IsInRoom() && !d.Game().IsMatchOver() && !d.Room().IsReconnecting()) {
                    hub.Drop(*d.mApp->GetScene().Context().mRooms);
                    ++result.mDrops;
                }
                nextFault = time + faults->Range(20, 61);
            }
        }
        if (started < people && devices[static_cast<std::size_t>(started - 1)]->Room().IsInRoom()) startNext();
        for (auto& d : devices) {
            MatchmakerTimer(*d, time);
            Autoplay(*d);
        }
        if (real) {
            // The network moves in real time: the devices read it, frames of no time, until every
            // call sent has arrived everywhere (or a wait too long for loopback has passed).
            const auto start = wall();
            while (busy() && wall() - start < std::chrono::seconds(5)) {
                for (auto& d : devices) d->mPlatform.mLoop.Tick(0);
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
        } else {
            hub.Tick(options.mDt);
        }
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
            const OnlineDevice* reference = nullptr;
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
        OnlineDevice& master = masterDevice();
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
    OnlineDevice& master = masterDevice();
    result.mToLastReceiver = counts.mToLastReceiver;
    result.mCalls = static_cast<int>(master.mCalls.size());
    result.mTurns = std::min(master.Game().TurnsStarted(), options.mMaxTurns);
    result.mGameSeconds = time;
    for (auto& d : devices) result.mRejoins += d->Room().Rejoins();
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
    if (options.mFaults) {
        r.Set("drops", Num(result.mDrops));
        r.Set("rejoins", Num(result.mRejoins));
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
