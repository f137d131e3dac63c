/*
 * Runs rooms for several in-process devices on virtual time, each device being a real
 * NetRoomService over an in-memory transport. What a device sends is queued by arrival time; Tick
 * moves the clock on and passes the requests that are due to Handle, which changes the room and
 * queues JSON frames in the inboxes of the devices concerned. Frames that are due move on to the
 * transport, where the service's Poll picks them up. Two things tie it together: each link's
 * generation number, which tells old connections from the current one, and each room's sequence
 * number, which orders its events. Once a match has started its calls are logged, so a device that
 * lost its link can rejoin and have the missed ones replayed.
 */
#include "platform/sim/SimRoomHub.h"

#include "platform/Random.h"
#include "platform/net/Protocol.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace platform::sim {

using nlohmann::json;

// One simulated client with the hub's view of its link. The service owns the transport; mTransport
// is a borrowed pointer that is good for as long as mService lives.
struct SimRoomHub::Device {
    int mIndex = 0;
    std::unique_ptr<net::NetRoomService> mService;
    HubTransport* mTransport = nullptr;
    double mDelay = 0;
    double mLastUp = 0;   // keeps each link first-in first-out when delays change
    double mLastDown = 0;
    // Goes up on every open and every close. Each request is stamped with it, so Tick can tell
    // that a request belongs to a link that has since ended.
    std::uint64_t mGeneration = 0;
    bool mOpen = false;   // as the hub sees it
    bool mHello = false;
    std::string mVersion;
    std::string mNickname;
    json mProps = json::object();
    Room* mRoom = nullptr;
    int mActor = 0;
    // The connection that holds the seat. A device that reconnects before the hub has heard its
    // old link close is, until it rejoins, a new connection outside the room: the room's frames
    // go to the old link (lost), and that link's close, when it arrives, is the old one's.
    std::uint64_t mRoomLink = 0;
    bool InRoomOnThisLink() const { return mRoom && mRoomLink == mGeneration; }
    // Frames on their way down, each with its due time. The times never decrease, because
    // mLastDown holds later frames back, so Tick need look only at the front.
    std::deque<std::pair<double, net::TransportEvent>> mInbox;
};

// A seat in a room: its device, or none while the device is away (suspended).
struct SimRoomHub::Member {
    Device* mDevice = nullptr;
    int mActor = 0;
    std::string mToken; // the hub is a test double: it keeps the token itself, the server only its hash
    // Nickname and properties are kept here for the time the seat has no device. While a device
    // holds the seat its own values are the live ones, so these must be copied from it before
    // mDevice is cleared or replaced.
    std::string mNickname;
    json mProps = json::object();
    // Has a meaning only while the seat is suspended: the hub time from which ExpireSuspensions
    // may remove it.
    double mSuspendedUntil = 0;
    std::string mCause;
    bool mVotesAgainstMaster = false;
    bool Suspended() const { return mDevice == nullptr; }
};

// A room and the match played in it. It is owned by mRooms and goes when no seat in it has a
// device left at the moment a seat is erased, so a Room reference may be dead after Erase or
// Leave.
struct SimRoomHub::Room {
    std::string mVersion;
    std::string mName;
    int mMaxMembers = 4;
    json mProps = json::object();
    std::vector<std::string> mLobbyKeys;
    bool mOpen = true;
    bool mVisible = true;
    std::vector<Member> mMembers;
    // Actor numbers start at 1 and are not given out twice in a room, which leaves 0 free to mean
    // "nobody" in mMaster, mOnly and mExcept.
    int mNextActor = 1;
    int mMaster = 0;
    // The number of the room's latest event. It is raised before an event is sent, so the first
    // event carries 1.
    std::uint64_t mSeq = 0;
    bool mStarted = false;
    // The sequence number of the start call itself, not of the roomChanged event that may come
    // just before it.
    std::uint64_t mStartSeq = 0;
    double mStartTime = 0; // the hub's time of the start call: the match's clock counts from it
    struct Logged {
        std::uint64_t mSeq;
        std::string mFrame;
        // The one actor the call was meant for, or 0 when it went to more than one.
        int mOnly;
        // The actor left out, which is the sender of a call to "others", or 0.
        int mExcept;
    };
    std::vector<Logged> mLog;
    std::size_t mLogBytes = 0;
    // Once set it stays set for the room's life: calls are no longer logged, rejoins are refused,
    // and a lost link costs the seat at once.
    bool mLogOverflowed = false;
    // The pointer leads into mMembers, so it is stale after a member is added or erased. Code that
    // may erase keeps the actor number and looks the member up again.
    Member* Find(int actor) {
        for (Member& m : mMembers)
            if (m.mActor == actor) return &m;
        return nullptr;
    }
};

// The client's end of a link. Frames still travelling wait in the device's mInbox; mReady holds
// those that have arrived and wait for the service to poll. The device is looked up by its index
// at each call.
class SimRoomHub::HubTransport : public net::FrameTransport {
public:
    HubTransport(SimRoomHub& hub, int device) : mHub(hub), mDevice(device) {}
    void Open(const std::string&, int, const std::string&) override { mHub.OnOpen(*mHub.mDevices[mDevice]); }
    void Send(std::string text) override { mHub.OnSend(*mHub.mDevices[mDevice], std::move(text), false); }
    // Arrived but unread events are thrown away too, so the service reads nothing more from a link
    // it has closed itself. It gets no Closed event for its own close.
    void Close() override {
        mReady.clear();
        mHub.CloseLink(*mHub.mDevices[mDevice]);
    }
    // Appends to what the caller already has in `out`, and hands each event over once.
    void Poll(std::vector<net::TransportEvent>& out) override {
        for (auto& e : mReady) out.push_back(std::move(e));
        mReady.clear();
    }
    std::vector<net::TransportEvent> mReady;

private:
    SimRoomHub& mHub;
    int mDevice;
};

SimRoomHub::SimRoomHub(double delaySeconds) : mDelay(delaySeconds) {}
SimRoomHub::~SimRoomHub() = default;

// The raw transport pointer is taken before ownership passes to the service. The index equals the
// device's later place in mDevices, so devices must not be removed or reordered.
net::NetRoomService& SimRoomHub::AddDevice() {
    auto d = std::make_unique<Device>();
    d->mIndex = static_cast<int>(mDevices.size());
    d->mDelay = mDelay;
    auto transport = std::make_unique<HubTransport>(*this, d->mIndex);
    d->mTransport = transport.get();
    d->mService = std::make_unique<net::NetRoomService>(std::move(transport), net::Endpoint{"sim", 0, std::string(net::kWebSocketPath)});
    mDevices.push_back(std::move(d));
    return *mDevices.back()->mService;
}

// Matches by the service's address. A service that did not come from this hub gives null, and the
// callers then do nothing.
SimRoomHub::Device* SimRoomHub::Find(const RoomService& device) {
    for (auto& d : mDevices)
        if (d->mService.get() == &device) return d.get();
    return nullptr;
}

// Sets the delay for devices added later as well, and replaces the ones set for single devices.
// Messages already under way keep their due time.
void SimRoomHub::SetDelay(double seconds) {
    mDelay = std::max(0.0, seconds);
    for (auto& d : mDevices) d->mDelay = mDelay;
}

void SimRoomHub::SetDeviceDelay(const RoomService& device, double seconds) {
    if (Device* d = Find(device)) d->mDelay = std::max(0.0, seconds);
}

// When a delay source is set it wins over the device's own delay. It is asked anew for each
// message, so the delay can change from one frame to the next.
double SimRoomHub::LinkDelay(const Device& d) const { return mDelaySource ? std::max(0.0, mDelaySource()) : d.mDelay; }

// The new generation makes requests left over from the previous link stale. mRoom is left alone:
// the device may still own a seat through mRoomLink, which now differs from mGeneration until it
// joins or rejoins.
void SimRoomHub::OnOpen(Device& d) {
    ++d.mGeneration;
    d.mOpen = true;
    d.mHello = false;
    d.mInbox.clear();
    d.mTransport->mReady.clear();
    d.mLastDown = std::max(d.mLastDown, mTime + LinkDelay(d));
    d.mInbox.push_back({d.mLastDown, {net::TransportEvent::Kind::Opened, {}}});
}

// The maximum keeps a later message from overtaking an earlier one. Sent at 1.0 with delay 0.3 a
// message is due at 1.3; one sent at 1.1 with delay 0.1 would be due at 1.2 and is held to 1.3.
// mOrder, the second part of the key, then keeps the two in the order sent.
void SimRoomHub::OnSend(Device& d, std::string text, bool isClose) {
    d.mLastUp = std::max(d.mLastUp, mTime + LinkDelay(d));
    mRequests.emplace(std::make_pair(d.mLastUp, mOrder++), Request{d.mIndex, d.mGeneration, std::move(text), isClose});
}

void SimRoomHub::Deliver(Device& d, std::string frame) {
    if (!d.mOpen) return;
    d.mLastDown = std::max(d.mLastDown, mTime + LinkDelay(d));
    d.mInbox.push_back({d.mLastDown, {net::TransportEvent::Kind::Text, std::move(frame)}});
}

void SimRoomHub::DeliverClosed(Device& d, const std::string& why) {
    d.mLastDown = std::max(d.mLastDown, mTime + LinkDelay(d));
    d.mInbox.push_back({d.mLastDown, {net::TransportEvent::Kind::Closed, why}});
}

// The close must be queued before the generation goes up, because Tick compares the number it
// carries with mRoomLink to find the seat it ends. Other requests still under way become stale
// with the new number. A second close carries a number that no seat holds and so changes nothing.
void SimRoomHub::CloseLink(Device& d) {
    // The room hears of it after the link's delay, after everything the device had sent.
    OnSend(d, "", true);
    ++d.mGeneration; // nothing more is sent or delivered on this link
    d.mOpen = false;
    d.mHello = false;
    d.mInbox.clear();
}

// Goes past the service, so a test can send text the client would not produce. Without an open
// link it does nothing.
void SimRoomHub::SendRaw(const RoomService& device, std::string text) {
    if (Device* d = Find(device); d && d->mOpen) OnSend(*d, std::move(text), false);
}

// The two ends hear of the loss at different times. The device finds the Closed event in mReady
// and is serviced right here, while the room learns of it when the queued close arrives after the
// link's delay.
void SimRoomHub::Drop(const RoomService& device) {
    Device* d = Find(device);
    if (!d || !d->mOpen) return;
    CloseLink(*d);
    d->mTransport->mReady.clear();
    d->mTransport->mReady.push_back({net::TransportEvent::Kind::Closed, "connection lost"});
    d->mService->Service();
}

// The order matters: requests are handled first, then expired seats are removed, then frames that
// are due move to the transports, and the services run last. With no delay an answer therefore
// reaches its device in the same Tick, while a request sent from a service waits for the next one.
void SimRoomHub::Tick(double dt) {
    mTime += dt;
    while (!mRequests.empty() && mRequests.begin()->first.first <= mTime) {
        // Taken out of the queue before it is handled, because handling can add to the queue: a
        // rejoin that replaces another device closes that device's link. The loop looks at the
        // front afresh each time, so such a close is handled in this Tick if it is due.
        Request r = std::move(mRequests.begin()->second);
        mRequests.erase(mRequests.begin());
        Device& d = *mDevices[static_cast<std::size_t>(r.mDevice)];
        if (r.mIsClose) {
            // A close ends the seat only if the seat still belongs to the link that closed. After
            // a rejoin mRoomLink holds a newer number, and the late close passes without effect.
            if (d.mRoom && d.mRoomLink == r.mGeneration) Leave(d, "closed");
            continue;
        }
        if (r.mGeneration != d.mGeneration || !d.mOpen) continue;
        Handle(d, r.mText);
    }
    ExpireSuspensions();
    for (auto& d : mDevices) {
        while (!d->mInbox.empty() && d->mInbox.front().first <= mTime) {
            d->mTransport->mReady.push_back(std::move(d->mInbox.front().second));
            d->mInbox.pop_front();
        }
    }
    if (mServicesDevices) {
        // Counts by index so that the loop stays good if a callback adds a device and mDevices
        // reallocates.
        for (std::size_t i = 0; i < mDevices.size(); ++i) mDevices[i]->mService->Service();
    }
}

// Takes whole steps, so the time run can exceed what was asked: 1.0 seconds in steps of 0.3 makes
// four ticks and moves the clock by 1.2.
void SimRoomHub::RunFor(double seconds, double dt) {
    for (double t = 0; t < seconds; t += dt) Tick(dt);
}

std::string SimRoomHub::Fail(const char* ev, std::string_view code, const char* msg) const {
    return json{{"ev", ev}, {"code", std::string(code)}, {"msg", msg}}.dump();
}

// Suspended seats are passed over; what they miss can be made up only from the call log. A null
// `except` leaves nobody out.
void SimRoomHub::Broadcast(Room& room, const std::string& frame, const Device* except) {
    for (Member& m : room.mMembers)
        if (m.mDevice && m.mDevice != except) DeliverToMember(*m.mDevice, frame);
}

// Room events go through here and direct answers through Deliver. A device that has reconnected
// but not rejoined thus gets answers to its requests, but none of the room's events.
void SimRoomHub::DeliverToMember(Device& d, const std::string& frame) {
    if (d.InRoomOnThisLink()) Deliver(d, frame);
}

// Each 64-bit draw gives up to 16 digits, lowest first, and the rest of a draw is dropped: 20
// digits take 16 from one draw and 4 from the next. The same state of mRandom gives the same text.
std::string SimRoomHub::Hex(std::size_t digits) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    while (out.size() < digits) {
        std::uint64_t v = SplitMix64(mRandom);
        for (int i = 0; i < 16 && out.size() < digits; ++i, v >>= 4) out += hex[v & 15];
    }
    return out;
}

// Gives 0 for a room that does not exist, for one whose match has not started, and for one whose
// log has overflowed.
std::size_t SimRoomHub::LogSize(const std::string& version, const std::string& room) const {
    auto it = mRooms.find({version, room});
    return it == mRooms.end() ? 0 : it->second->mLog.size();
}

// The snapshot a device gets on entering or rejoining. d.mActor must be set before the call.
// Nicknames and properties come from the device while there is one, since the copy in the seat is
// brought up to date only when a device lets go of it.
json SimRoomHub::Joined(const Room& room, const Device& d, const char* event, const std::string& token) const {
    json members = json::array();
    for (const Member& m : room.mMembers) {
        json member = {{"actor", m.mActor},
                       {"nickname", m.mDevice ? m.mDevice->mNickname : m.mNickname},
                       {"props", m.mDevice ? m.mDevice->mProps : m.mProps}};
        if (m.Suspended()) member["suspended"] = true;
        members.push_back(std::move(member));
    }
    json joined = {{"ev", event},
                   {"seq", room.mSeq},
                   {"room",
                    {{"name", room.mName},
                     {"maxPlayers", room.mMaxMembers},
                     {"isOpen", room.mOpen},
                     {"isVisible", room.mVisible},
                     {"props", room.mProps},
                     {"lobbyProps", room.mLobbyKeys}}},
                   {"actor", d.mActor},
                   {"master", room.mMaster},
                   {"members", members}};
    // Sent on a first join. Rejoin passes an empty token and the field is left out, as the device
    // has just proved that it knows it.
    if (!token.empty()) joined["rejoinToken"] = token;
    if (room.mStarted) {
        joined["started"] = true;
        joined["startSeq"] = room.mStartSeq;
    }
    return joined;
}

void SimRoomHub::Join(Device& d, Room& room) {
    if (d.mRoom) Leave(d, "closed"); // the seat its old link held: that link is gone
    d.mRoom = &room;
    d.mRoomLink = d.mGeneration;
    d.mActor = room.mNextActor++;
    Member m;
    m.mDevice = &d;
    m.mActor = d.mActor;
    m.mToken = Hex(net::kTokenHexDigits);
    room.mMembers.push_back(m);
    // The first to enter becomes master.
    if (!room.mMaster) room.mMaster = d.mActor;
    // The others are told before the snapshot is made, so the snapshot's seq already counts the
    // newcomer's own entry. In a fresh room the creator is entry 1 and sees seq 1; with nothing
    // else in between, the second player sees seq 2, and gets no playerEntered for itself.
    json entered = {{"ev", "playerEntered"},
                    {"seq", ++room.mSeq},
                    {"member", {{"actor", d.mActor}, {"nickname", d.mNickname}, {"props", d.mProps}}}};
    Broadcast(room, entered.dump(), &d);
    Deliver(d, Joined(room, d, "joinedRoom", m.mToken).dump());
}

// Clears the device's side first, so that the events sent below no longer reach it. The room may
// be gone when this returns.
void SimRoomHub::Leave(Device& d, const char* cause) {
    Room* room = d.mRoom;
    if (!room) return;
    d.mRoom = nullptr;
    d.mActor = 0;
    auto& members = room->mMembers;
    std::size_t index = 0;
    while (index < members.size() && members[index].mDevice != &d) ++index;
    if (index == members.size()) return;
    // A lost link keeps the seat only where a return is possible: the match has started, its log
    // is whole and there is a grace period. A player who leaves on purpose, or loses the link
    // before the start, gives the seat up at once.
    if (std::string_view(cause) == "closed" && room->mStarted && !room->mLogOverflowed && mGraceSeconds > 0) {
        Member& m = members[index];
        m.mNickname = d.mNickname;
        m.mProps = d.mProps;
        return Suspend(*room, m, cause);
    }
    Erase(*room, index, cause);
}

// The seat stays in mMembers, so it still counts towards the room's size and keeps its actor
// number and token. With mDevice cleared first, the broadcast passes it over.
void SimRoomHub::Suspend(Room& room, Member& m, const char* cause) {
    m.mDevice = nullptr;
    m.mCause = cause;
    m.mVotesAgainstMaster = false;
    m.mSuspendedUntil = mTime + mGraceSeconds;
    const int actor = m.mActor;
    // The grace period is told in whole seconds, cut off and not rounded: 2.5 is announced as 2,
    // though the seat is held for the full 2.5.
    Broadcast(room, json{{"ev", "memberSuspended"}, {"seq", ++room.mSeq}, {"actor", actor}, {"cause", cause},
                         {"graceSeconds", static_cast<int>(mGraceSeconds)}}.dump());
    // A suspended player cannot act as master, so the role moves on at once. If nobody else is
    // there, mMaster keeps naming this seat.
    if (room.mMaster == actor) {
        std::size_t index = 0;
        while (room.mMembers[index].mActor != actor) ++index;
        MoveMasterFrom(room, index);
    }
}

// Goes round the members starting after `index`: with four members and index 1 it tries 2, 3, 0
// and then 1. Suspended seats and the present master are passed over. If no one is left to take
// the role, nothing changes and nothing is sent.
void SimRoomHub::MoveMasterFrom(Room& room, std::size_t index) {
    const auto& members = room.mMembers;
    for (std::size_t k = 1; k <= members.size(); ++k) {
        const Member& next = members[(index + k) % members.size()];
        if (next.Suspended() || next.mActor == room.mMaster) continue;
        room.mMaster = next.mActor;
        // The votes were cast against the previous master and must not count against the new one.
        for (Member& m : room.mMembers) m.mVotesAgainstMaster = false;
        Broadcast(room, json{{"ev", "masterChanged"}, {"seq", ++room.mSeq}, {"actor", room.mMaster}}.dump());
        return;
    }
}

void SimRoomHub::Erase(Room& room, std::size_t index, const std::string& cause) {
    auto& m = room.mMembers;
    const int actor = m[index].mActor;
    m.erase(m.begin() + static_cast<std::ptrdiff_t>(index));
    // A room in which no seat has a device is removed along with its suspended seats, even if
    // their grace has not run out. The caller must not touch `room` afterwards.
    if (std::none_of(m.begin(), m.end(), [](const Member& x) { return !x.Suspended(); })) {
        mRooms.erase({room.mVersion, room.mName});
        return;
    }
    Broadcast(room, json{{"ev", "playerLeft"}, {"seq", ++room.mSeq}, {"actor", actor}, {"cause", cause}}.dump());
    // The member that followed the erased one now sits at `index`, and MoveMasterFrom starts one
    // past what it is given, so it is given the place before. With the master at 2 of four erased,
    // (2 + 3 - 1) % 3 = 1 and the search starts at 2; at 0, (0 + 3 - 1) % 3 = 2 and it starts at
    // 0.
    if (room.mMaster == actor) MoveMasterFrom(room, (index + m.size() - 1) % m.size());
}

// Collects first and erases after, because Erase changes the containers being walked. Seats are
// noted by actor number, since members shift when one is erased.
void SimRoomHub::ExpireSuspensions() {
    std::vector<std::pair<Room*, int>> due;
    for (auto& [key, room] : mRooms)
        for (const Member& m : room->mMembers)
            if (m.Suspended() && m.mSuspendedUntil <= mTime) due.emplace_back(room.get(), m.mActor);
    for (auto [room, actor] : due) {
        // An earlier entry may have removed the whole room, as when its last two seats are both
        // suspended and fall due together. The pointer is only compared, not followed, until the
        // room is found in mRooms.
        bool alive = false;
        for (auto& [key, r] : mRooms) alive = alive || r.get() == room;
        if (!alive) continue;
        Member* m = room->Find(actor);
        if (m) Erase(*room, static_cast<std::size_t>(m - room->mMembers.data()), m->mCause);
    }
}

// Keeps a call for replay to devices that rejoin. The bounds are tested before adding: with room
// for three calls the third still fits and the fourth overflows the log.
void SimRoomHub::Log(Room& room, std::uint64_t seq, const std::string& frame, int only, int except) {
    if (room.mLogOverflowed) return;
    if (room.mLog.size() + 1 > mLogCalls || room.mLogBytes + frame.size() > mLogBytes) {
        room.mLogOverflowed = true;
        // Swapping with an empty vector gives the memory back, which clear() need not do.
        std::vector<Room::Logged>().swap(room.mLog);
        room.mLogBytes = 0;
        // Without a log the suspended seats can no longer be rejoined, so they are given up now.
        // The room itself survives this, because the caller of the call being logged still holds
        // an active seat, and Call goes on using the room.
        std::vector<int> waiting;
        for (const Member& m : room.mMembers)
            if (m.Suspended()) waiting.push_back(m.mActor);
        for (int actor : waiting)
            if (Member* m = room.Find(actor)) Erase(room, static_cast<std::size_t>(m - room.mMembers.data()), m->mCause);
        return;
    }
    room.mLog.push_back({seq, frame, only, except});
    room.mLogBytes += frame.size();
}

// All refusals come before the first change, so a refused call leaves the room, its sequence and
// its log as they were.
void SimRoomHub::Call(Device& d, Room& room, const json& j) {
    const json target = j.contains("target") ? j["target"] : json("all");
    if (j.contains("rand")) return Deliver(d, Fail("error", net::code::BadRequest, "\"rand\" is drawn by the relay"));
    const bool draw = j.value("draw", false);
    const bool start = j.value("start", false);
    // A narrower target would leave some members without the number drawn or the start.
    if ((draw || start) && target != "all") return Deliver(d, Fail("error", net::code::BadRequest, "a call that draws or starts goes to all"));
    if (start && room.mMaster != d.mActor) return Deliver(d, Fail("error", net::code::NotMaster, "only the master starts the match"));
    if (start && room.mStarted) return Deliver(d, Fail("error", net::code::Started, "the match has started"));
    Member* only = nullptr;
    if (target.is_number_integer()) {
        only = room.Find(target.get<int>());
        if (!only) return Deliver(d, Fail("error", net::code::NoSuchMember, "no such member"));
    }
    if (start) {
        // Starting closes and hides the room, so matchmaking no longer finds it. The event is
        // skipped if it was both closed and hidden already.
        if (room.mOpen || room.mVisible) {
            room.mOpen = room.mVisible = false;
            Broadcast(room, json{{"ev", "roomChanged"}, {"seq", ++room.mSeq}, {"isOpen", false}, {"isVisible", false}}.dump());
        }
        room.mStarted = true;
        // Must come after the roomChanged event, which uses up a number. From seq 7 an open room
        // sends roomChanged as 8 and the start call as 9; a closed, hidden one starts with 8.
        room.mStartSeq = room.mSeq + 1;
        room.mStartTime = mTime;
    }
    json ev = {{"ev", "call"},
               {"seq", ++room.mSeq},
               {"from", d.mActor},
               {"fromMaster", room.mMaster == d.mActor},
               {"name", j.value("name", "")},
               {"params", j.contains("params") ? j["params"] : json::array()}};
    // A number queued by the test replaces a random draw. It is written highest digit first and
    // padded with zeros, so 0x2a becomes 000000000000002a.
    if (draw && !mQueuedRand.empty()) {
        static const char hex[] = "0123456789abcdef";
        std::string text(16, '0');
        for (int i = 15, v = 0; i >= 0; --i, ++v) text[static_cast<std::size_t>(i)] = hex[(mQueuedRand.front() >> (4 * v)) & 15];
        mQueuedRand.pop_front();
        ev["rand"] = text;
    } else if (draw) {
        ev["rand"] = Hex(net::kRandHexDigits);
    }
    if (start) ev["start"] = true;
    // Whole milliseconds since the start call, which itself gets 0. The small addition makes up
    // for rounding in the summed clock: 299.9999999 should count as 300, where floor alone would
    // give 299.
    if (room.mStarted) ev["t"] = static_cast<std::int64_t>(std::floor((mTime - room.mStartTime) * 1000.0 + 1e-6));
    std::string frame = ev.dump();
    // Copied out because Log may erase suspended members, after which `only` could point at the
    // wrong seat or at none. That is also why the target is looked up again below.
    const int onlyActor = only ? only->mActor : 0;
    const bool others = target == "others";
    // mStarted was set above, so the start call is the first entry in the log. Calls made before
    // the start are not kept.
    if (room.mStarted) Log(room, room.mSeq, frame, onlyActor, others ? d.mActor : 0);
    if (onlyActor) {
        // A suspended target gets nothing now; the logged copy waits for its rejoin.
        Member* m = room.Find(onlyActor);
        if (m && m->mDevice) DeliverToMember(*m->mDevice, frame);
        return;
    }
    // Any target that is neither a number nor "others" ends up here with nobody left out, so the
    // sender hears its own call back in sequence with everyone else's.
    Broadcast(room, frame, others ? &d : nullptr);
}

// Puts a device back in its seat and replays what it missed. `seq` is the last number the client
// has seen. The checks run before the seat is touched, though a seat held in a different room is
// given up even if the rejoin then fails.
void SimRoomHub::Rejoin(Device& d, const json& j) {
    auto fail = [&](std::string_view code, const char* msg) { Deliver(d, Fail("rejoinFailed", code, msg)); };
    if (d.InRoomOnThisLink()) return fail(net::code::AlreadyInRoom, "leave the room first");
    if (d.mRoom && d.mRoom->mName != j.value("room", "")) Leave(d, "closed"); // the seat its old link held elsewhere
    auto it = mRooms.find({d.mVersion, j.value("room", "")});
    if (it == mRooms.end()) return fail(net::code::NotFound, "no room of that name");
    Room& room = *it->second;
    Member* m = room.Find(j.value("actor", 0));
    if (!m || m->mToken != j.value("token", "")) return fail(net::code::BadToken, "that token does not hold that seat");
    if (!room.mStarted) return fail(net::code::NotStarted, "the match has not started; join the room instead");
    if (room.mLogOverflowed) return fail(net::code::LogOverflow, "the room's log is past its bound");
    const std::uint64_t seq = j.value("seq", std::uint64_t{0});
    if (seq > room.mSeq) return fail(net::code::BadRequest, "\"seq\" is beyond the room's");
    const bool wasSuspended = m->Suspended();
    if (!wasSuspended && m->mDevice != &d) {
        Device& old = *m->mDevice;
        m->mNickname = old.mNickname;
        m->mProps = old.mProps;
        // The old device's mRoom is cleared before its link is closed, so the close that arrives
        // later finds no seat to end and leaves the new holder alone.
        old.mRoom = nullptr;
        old.mActor = 0;
        CloseLink(old);
        old.mTransport->mReady.clear();
        old.mTransport->mReady.push_back({net::TransportEvent::Kind::Closed, "replaced by a rejoin"});
    } else if (!wasSuspended) {
        // The same device on a new connection before its old one's close arrived: the old link
        // is gone already; its close, still on the way, is ignored (see mRoomLink).
        m->mNickname = d.mNickname;
        m->mProps = d.mProps;
    }
    m->mDevice = &d;
    d.mRoom = &room;
    d.mRoomLink = d.mGeneration;
    d.mActor = m->mActor;
    // The seat's nickname and properties win over those the device brought along, so the other
    // members see the player they knew.
    d.mNickname = m->mNickname;
    d.mProps = m->mProps;
    // Picks what this actor should have received after `seq`. For actor 2 at seq 12, call 13 to
    // all is replayed, while 14 meant for actor 3 alone and 15 sent by actor 2 to "others" are
    // not.
    const auto missed = [&](const auto& call) { return call.mSeq > seq && (!call.mOnly || call.mOnly == d.mActor) && call.mExcept != d.mActor; };
    json rejoined = Joined(room, d, "rejoined", "");
    // Counted with the same test as the loop below, so the client is told exactly how many
    // replayed calls follow the snapshot.
    rejoined["replayCalls"] = std::count_if(room.mLog.begin(), room.mLog.end(), missed);
    Deliver(d, rejoined.dump());
    for (const auto& call : room.mLog) {
        if (missed(call)) Deliver(d, call.mFrame);
    }
    // Sent after the replay, and to the returning device too. A seat that was taken over without
    // being suspended needs none, because the others were not told it was away.
    if (wasSuspended) Broadcast(room, json{{"ev", "memberResumed"}, {"seq", ++room.mSeq}, {"actor", d.mActor}}.dump());
}

// The hub trusts its devices (they are our own client), so it checks only what the game could
// get wrong; the limits of the real service are tollaro-server's.
void SimRoomHub::Handle(Device& d, const std::string& text) {
    // The last argument turns exceptions off: broken text gives a discarded value, which is
    // answered with an error.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("op")) {
        Deliver(d, Fail("error", net::code::BadJson, "malformed request"));
        return;
    }
    std::string op = j.value("op", "");
    if (op == "connect") {
        d.mHello = true;
        d.mVersion = j.value("gameVersion", "");
        d.mNickname = j.value("nickname", "");
        Deliver(d, json{{"ev", "connected"}, {"protocol", net::kProtocolVersion}}.dump());
        return;
    }
    if (!d.mHello) return Deliver(d, Fail("error", net::code::NotConnected, "send \"connect\" first"));
    // Null for a device whose seat belongs to an earlier link. Such a device may still join or
    // create a room, and Join then gives up the old seat.
    Room* room = d.InRoomOnThisLink() ? d.mRoom : nullptr;
    if (op == "rejoin") return Rejoin(d, j);
    if (op == "joinLobby") return Deliver(d, R"({"ev":"joinedLobby"})");
    if (op == "joinOrCreateRoom") {
        if (room) return Deliver(d, Fail("joinOrCreateRoomFailed", net::code::AlreadyInRoom, "leave the room first"));
        int max = j.value("maxPlayers", 0);
        if (max < 2 || max > mMaxMembers) return Deliver(d, Fail("joinOrCreateRoomFailed", net::code::BadRequest, "maxPlayers must be 2..6"));
        // The kind: seat count and the lobby properties with their values.
        auto lobbyOf = [](const json& props, const json& keys) {
            std::map<std::string, json> out;
            if (keys.is_array())
                for (const auto& k : keys)
                    if (k.is_string() && props.is_object() && props.contains(k.get<std::string>())) out[k] = props[k.get<std::string>()];
            return out;
        };
        const json props = j.contains("props") && j["props"].is_object() ? j["props"] : json::object();
        const json keys = j.contains("lobbyProps") ? j["lobbyProps"] : json::array();
        auto kind = lobbyOf(props, keys);
        // Among rooms of the same kind the one with the most members wins. The strict comparison
        // keeps the first in map order on a tie: with 2, 3 and 3 members, the first of the threes
        // is taken.
        Room* fullest = nullptr;
        for (auto& [key, r] : mRooms) {
            if (key.first != d.mVersion || !r->mOpen || !r->mVisible || r->mMaxMembers != max) continue;
            if (static_cast<int>(r->mMembers.size()) >= r->mMaxMembers || lobbyOf(r->mProps, r->mLobbyKeys) != kind) continue;
            if (!fullest || r->mMembers.size() > fullest->mMembers.size()) fullest = r.get();
        }
        if (fullest) return Join(d, *fullest);
        // Nothing fits, so the request is rewritten and falls into the branch below. It carries no
        // name, so the hub makes one up.
        j = {{"op", "createRoom"}, {"maxPlayers", max}, {"props", props}, {"lobbyProps", keys}};
        op = "createRoom";
    }
    if (op == "createRoom") {
        if (room) return Deliver(d, Fail("createRoomFailed", net::code::AlreadyInRoom, "leave the room first"));
        int max = j.value("maxPlayers", 0);
        if (max < 2 || max > mMaxMembers) return Deliver(d, Fail("createRoomFailed", net::code::BadRequest, "maxPlayers must be 2..6"));
        std::string name = j.value("name", "");
        if (name.empty()) name = "sim-" + std::to_string(mNextRoomName++);
        // Rooms are kept apart by game version, so two versions can use the same name without
        // meeting.
        auto key = std::make_pair(d.mVersion, name);
        if (mRooms.count(key)) return Deliver(d, Fail("createRoomFailed", net::code::NameTaken, "a room of that name exists"));
        auto r = std::make_unique<Room>();
        r->mVersion = d.mVersion;
        r->mName = name;
        r->mMaxMembers = max;
        if (j.contains("props") && j["props"].is_object()) r->mProps = j["props"];
        if (j.contains("lobbyProps") && j["lobbyProps"].is_array())
            for (const auto& k : j["lobbyProps"])
                if (k.is_string()) r->mLobbyKeys.push_back(k.get<std::string>());
        r->mOpen = j.value("isOpen", true);
        r->mVisible = j.value("isVisible", true);
        // The reference stays good after the move below, because the map takes over the pointer
        // and the Room itself stays where it is.
        Room& created = *r;
        mRooms.emplace(key, std::move(r));
        Deliver(d, R"({"ev":"createdRoom"})");
        return Join(d, created);
    }
    if (op == "joinRoom") {
        if (room) return Deliver(d, Fail("joinRoomFailed", net::code::AlreadyInRoom, "leave the room first"));
        auto it = mRooms.find({d.mVersion, j.value("name", "")});
        if (it == mRooms.end()) return Deliver(d, Fail("joinRoomFailed", net::code::NotFound, "no room of that name"));
        Room& r = *it->second;
        // Visibility is not asked: a hidden room that is open can still be joined by whoever knows
        // its name.
        if (!r.mOpen) return Deliver(d, Fail("joinRoomFailed", net::code::RoomClosed, "the room is closed"));
        if (static_cast<int>(r.mMembers.size()) >= r.mMaxMembers) return Deliver(d, Fail("joinRoomFailed", net::code::RoomFull, "the room is full"));
        return Join(d, r);
    }
    if (op == "joinRandom") {
        if (room) return Deliver(d, Fail("joinRandomFailed", net::code::AlreadyInRoom, "leave the room first"));
        int max = j.value("maxPlayers", 0);
        json expected = j.contains("expected") && j["expected"].is_object() ? j["expected"] : json::object();
        // Takes the first match in map order, not the fullest. A maxPlayers of 0, or none given,
        // accepts rooms of any size.
        for (auto& [key, r] : mRooms) {
            if (key.first != d.mVersion || !r->mOpen || !r->mVisible || static_cast<int>(r->mMembers.size()) >= r->mMaxMembers) continue;
            if (max && r->mMaxMembers != max) continue;
            bool match = true;
            for (auto e = expected.begin(); e != expected.end() && match; ++e) {
                // A property counts only if the room lists it for the lobby. An equal value under
                // an unlisted key is no match.
                bool listed = std::find(r->mLobbyKeys.begin(), r->mLobbyKeys.end(), e.key()) != r->mLobbyKeys.end();
                match = listed && r->mProps.contains(e.key()) && r->mProps[e.key()] == e.value();
            }
            if (match) return Join(d, *r);
        }
        return Deliver(d, Fail("joinRandomFailed", net::code::NoMatch, "no open room matches"));
    }
    if (op == "setNickname") {
        d.mNickname = j.value("nickname", "");
        // In a room the change is a numbered event and the sender hears it through the broadcast;
        // outside one the device alone is answered, with seq 0. setProp works the same way.
        json ev = {{"ev", "nicknameChanged"}, {"seq", room ? ++room->mSeq : 0}, {"actor", d.mActor}, {"nickname", d.mNickname}};
        if (room) Broadcast(*room, ev.dump());
        else Deliver(d, ev.dump());
        return;
    }
    if (op == "setProp") {
        std::string key = j.value("key", "");
        if (key.empty() || !j.contains("value")) return Deliver(d, Fail("error", net::code::BadRequest, "setProp needs key and value"));
        if (room && room->mStarted && key == net::kSeatProperty)
            return Deliver(d, Fail("error", net::code::SeatFixed, "the seats are fixed once the match has started"));
        d.mProps[key] = j["value"];
        json ev = {{"ev", "propChanged"}, {"seq", room ? ++room->mSeq : 0}, {"actor", d.mActor}, {"key", key}, {"value", j["value"]}};
        if (room) Broadcast(*room, ev.dump());
        else Deliver(d, ev.dump());
        return;
    }
    if (!room) return Deliver(d, Fail("error", net::code::NotInRoom, "not in a room"));
    if (op == "leaveRoom") {
        Leave(d, "left");
        return Deliver(d, R"({"ev":"leftRoom"})");
    }
    if (op == "setRoom") {
        // Values that are not booleans are ignored, and the event goes out with the present state
        // even if nothing changed.
        if (j.contains("isOpen") && j["isOpen"].is_boolean()) room->mOpen = j["isOpen"].get<bool>();
        if (j.contains("isVisible") && j["isVisible"].is_boolean()) room->mVisible = j["isVisible"].get<bool>();
        return Broadcast(*room, json{{"ev", "roomChanged"}, {"seq", ++room->mSeq}, {"isOpen", room->mOpen}, {"isVisible", room->mVisible}}.dump());
    }
    if (op == "setMaster") {
        if (room->mMaster != d.mActor) return Deliver(d, Fail("error", net::code::NotMaster, "only the master hands the role over"));
        int actor = j.value("actor", 0);
        Member* to = room->Find(actor);
        if (!to || to->Suspended()) return Deliver(d, Fail("error", net::code::NoSuchMember, "no such member"));
        room->mMaster = actor;
        for (Member& m : room->mMembers) m.mVotesAgainstMaster = false;
        return Broadcast(*room, json{{"ev", "masterChanged"}, {"seq", ++room->mSeq}, {"actor", actor}}.dump());
    }
    if (op == "voteMaster") {
        // The vote names the master it is meant for, so one that arrives after the role has moved
        // is refused and does not count against the successor.
        if (j.value("master", 0) != room->mMaster) return Deliver(d, Fail("error", net::code::NotMaster, "that member is not the master"));
        if (d.mActor == room->mMaster) return Deliver(d, Fail("error", net::code::BadRequest, "the master cannot vote against itself"));
        // A flag and not a count, so voting twice adds nothing.
        room->Find(d.mActor)->mVotesAgainstMaster = true;
        int votes = 0, voters = 0;
        std::size_t masterIndex = 0;
        for (std::size_t i = 0; i < room->mMembers.size(); ++i) {
            const Member& m = room->mMembers[i];
            if (m.mActor == room->mMaster) masterIndex = i;
            else if (!m.Suspended()) {
                ++voters;
                votes += m.mVotesAgainstMaster;
            }
        }
        // More than half of the active members other than the master: 1 of 1, 2 of 2 or 3, 3 of 4.
        // Suspended members neither vote nor raise the number needed.
        const int needed = voters / 2 + 1;
        // Sent before the role moves, so members see the deciding vote ahead of masterChanged.
        Broadcast(*room, json{{"ev", "masterVote"}, {"seq", ++room->mSeq}, {"actor", d.mActor}, {"master", room->mMaster},
                              {"votes", votes}, {"needed", needed}}.dump());
        if (votes >= needed) MoveMasterFrom(*room, masterIndex);
        return;
    }
    if (op == "call") return Call(d, *room, j);
    Deliver(d, Fail("error", net::code::UnknownOp, "unknown op"));
}

} // namespace platform::sim
