/*
 * Translates between the room service's structures and the JSON text on the wire, keeping no state
 * between calls. Each request builder returns one complete frame as a string; those with arguments
 * build a JSON object and serialize it through Dump. In the other direction DecodeServerEvent
 * parses the text, finds the event's kind, then reads the fields that kind needs through the small
 * typed readers. Optional fields fall back to a default, while a missing or malformed essential
 * one turns the whole frame into an error text. Error and disconnect codes stay strings in the
 * event until a caller maps them with the two functions at the end.
 */
#include "platform/net/RoomCodec.h"

#include "platform/net/Protocol.h"

#include <nlohmann/json.hpp>

#include "platform/Random.h"

#include <algorithm>
#include <climits>

namespace platform::net {

using nlohmann::json;

namespace {

// The case numbers follow the order of the alternatives in RoomValue: int, bool, string, list of
// ints. Reordering them there makes std::get throw here, and so does a new alternative, which
// would land in the default branch.
json ToJson(const RoomValue& v) {
    switch (v.index()) {
    case 0: return std::get<int>(v);
    case 1: return std::get<bool>(v);
    case 2: return std::get<std::string>(v);
    default: return std::get<std::vector<int>>(v);
    }
}

json ToJson(const RoomProps& props) {
    json o = json::object();
    for (const auto& [k, v] : props) o[k] = ToJson(v);
    return o;
}

// With the library's default handler, dump throws on a string that is not valid UTF-8, which a
// nickname or property may hold. The replace handler writes U+FFFD for the bad bytes instead. The
// -1 keeps the frame on one line.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// Accepts only whole numbers that fit an int, and leaves `out` untouched otherwise. 2147483647
// passes, 2147483648 is refused instead of wrapping to a negative number, and 1.0 is refused
// because JSON holds it as a float.
bool ToInt(const json& j, int& out) {
    if (!j.is_number_integer()) return false;
    // The parser stores non-negative integers as unsigned, so these are compared as such. Read as
    // signed, a value above the int64 range would turn negative before the range check.
    if (j.is_number_unsigned()) {
        auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(INT_MAX)) return false;
        out = static_cast<int>(v);
        return true;
    }
    auto v = j.get<std::int64_t>();
    if (v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

// The reverse of ToJson for a single value. Null, fractions, objects and lists holding anything
// but ints are refused, and `out` is assigned only once the whole value has been read. An empty
// array becomes an empty list.
bool FromJson(const json& j, RoomValue& out) {
    int i = 0;
    if (j.is_boolean()) out = j.get<bool>();
    else if (j.is_number_integer()) {
        if (!ToInt(j, i)) return false;
        out = i;
    } else if (j.is_string()) out = j.get<std::string>();
    else if (j.is_array()) {
        std::vector<int> v;
        for (const auto& e : j) {
            if (!ToInt(e, i)) return false;
            v.push_back(i);
        }
        out = std::move(v);
    } else return false;
    return true;
}

// Adds to `out` rather than replacing it, and takes null as no properties. On failure the entries
// read before the bad one stay in `out`, so a caller that cares must check the result.
bool FromJson(const json& j, RoomProps& out) {
    if (j.is_null()) return true;
    if (!j.is_object()) return false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        RoomValue v;
        if (!FromJson(*it, v)) return false;
        out[it.key()] = std::move(v);
    }
    return true;
}

// Zero stands for missing, of the wrong type or out of int range alike; callers that need a real
// value must treat 0 as absent, as ReadMember does with the actor number.
int IntField(const json& j, const char* name) {
    auto it = j.find(name);
    int v = 0;
    if (it != j.end()) ToInt(*it, v);
    return v;
}

std::string StringField(const json& j, const char* name) {
    auto it = j.find(name);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool BoolField(const json& j, const char* name, bool fallback) {
    auto it = j.find(name);
    return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

bool ReadMember(const json& j, RoomMember& m) {
    if (!j.is_object()) return false;
    m.mActorNumber = IntField(j, "actor");
    m.mNickname = StringField(j, "nickname");
    m.mSuspended = BoolField(j, "suspended", false);
    auto p = j.find("props");
    // Actor numbers start at 1, so an unreadable number, which IntField gives as 0, rejects the
    // member. Absent props are fine, but one bad property rejects the member too.
    return m.mActorNumber > 0 && (p == j.end() || FromJson(*p, m.mProps));
}

} // namespace

std::string EncodeConnect(const std::string& gameVersion, const std::string& nickname) {
    json j = {{"op", "connect"}, {"protocol", kProtocolVersion}, {"gameVersion", gameVersion}};
    if (!nickname.empty()) j["nickname"] = nickname;
    return Dump(j);
}
std::string EncodeJoinLobby() { return R"({"op":"joinLobby"})"; }
std::string EncodeJoinRandom(const RoomProps& expected, int maxPlayers) {
    // Every inner pair begins with a string, and that is what makes the library build an object
    // from these braces rather than an array of arrays.
    return Dump({{"op", "joinRandom"}, {"expected", ToJson(expected)}, {"maxPlayers", maxPlayers}});
}
std::string EncodeCreateRoom(const std::string& name, const RoomOptions& o) {
    return Dump({{"op", "createRoom"}, {"name", name}, {"maxPlayers", o.mMaxPlayers}, {"props", ToJson(o.mCustomProps)},
                 {"lobbyProps", o.mLobbyProps}, {"isOpen", o.mIsOpen}, {"isVisible", o.mIsVisible}});
}
std::string EncodeJoinOrCreateRoom(const RoomOptions& o) {
    // The open and visible flags of the options are not part of this request, unlike in
    // createRoom.
    return Dump({{"op", "joinOrCreateRoom"}, {"maxPlayers", o.mMaxPlayers}, {"props", ToJson(o.mCustomProps)}, {"lobbyProps", o.mLobbyProps}});
}
std::string EncodeJoinRoom(const std::string& name, const std::string& ticket) {
    json j = {{"op", "joinRoom"}, {"name", name}};
    if (!ticket.empty()) j["ticket"] = ticket;
    return Dump(j);
}
std::string EncodeLeaveRoom() { return R"({"op":"leaveRoom"})"; }
std::string EncodeSetRoom(std::optional<bool> open, std::optional<bool> visible) {
    json j = {{"op", "setRoom"}};
    // Tests whether a value was given, not the value itself: passing false for open and nothing
    // for visible sends isOpen as false and leaves isVisible out.
    if (open) j["isOpen"] = *open;
    if (visible) j["isVisible"] = *visible;
    return Dump(j);
}
std::string EncodeSetNickname(const std::string& nickname) { return Dump({{"op", "setNickname"}, {"nickname", nickname}}); }
std::string EncodeSetProp(const std::string& key, const RoomValue& value) {
    return Dump({{"op", "setProp"}, {"key", key}, {"value", ToJson(value)}});
}
std::string EncodeSetMaster(int actor) { return Dump({{"op", "setMaster"}, {"actor", actor}}); }
std::string EncodeVoteMaster(int master) { return Dump({{"op", "voteMaster"}, {"master", master}}); }
std::string EncodeRejoin(const RejoinTicket& t) {
    return Dump({{"op", "rejoin"}, {"room", t.mRoom}, {"actor", t.mActor}, {"token", t.mToken}, {"seq", t.mLastSeq}});
}
std::string EncodeCall(const std::string& name, const CallParams& params, CallTarget target, const CallOptions& options) {
    json p = json::array();
    for (const auto& v : params) p.push_back(ToJson(v));
    json j = {{"op", "call"}, {"name", name}, {"params", std::move(p)}};
    switch (target.mKind) {
    case CallTarget::Kind::All: j["target"] = "all"; break;
    case CallTarget::Kind::Others: j["target"] = "others"; break;
    // A single member is addressed by a JSON number, a group by a string, so a call to actor 3
    // carries "target":3 and cannot be confused with "all" or "others".
    case CallTarget::Kind::Member: j["target"] = target.mActor; break;
    }
    if (options.mDraw) j["draw"] = true;
    if (options.mStart) j["start"] = true;
    return Dump(j);
}

// Exactly one side of the result is filled: mEvent on success, mError otherwise. Bad input is
// reported this way rather than by an exception.
DecodeResult DecodeServerEvent(std::string_view text) {
    DecodeResult r;
    // The last argument turns parse exceptions off; broken text comes back as a discarded value,
    // which the next check catches together with valid JSON that is not an object.
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        r.mError = "not a JSON object";
        return r;
    }
    std::string ev = StringField(j, "ev");
    ServerEvent e;
    using K = ServerEvent::Kind;
    if (auto s = j.find("seq"); s != j.end() && s->is_number_unsigned()) e.mSeq = s->get<std::uint64_t>();
    // These fields are read for every kind, whether or not the kind uses them, so failures and
    // errors need no case of their own in the switch below.
    e.mCode = StringField(j, "code");
    e.mMessage = StringField(j, "msg");
    e.mOp = StringField(j, "op");
    e.mCause = StringField(j, "cause");
    e.mActor = IntField(j, "actor");
    // A new Kind needs a row here as well as in the enum, or its frames are reported as unknown
    // events.
    static const std::pair<const char*, K> kinds[] = {
        {"connected", K::Connected}, {"joinedLobby", K::JoinedLobby}, {"createdRoom", K::CreatedRoom},
        {"joinedRoom", K::JoinedRoom}, {"leftRoom", K::LeftRoom}, {"createRoomFailed", K::CreateRoomFailed},
        {"joinRoomFailed", K::JoinRoomFailed}, {"joinRandomFailed", K::JoinRandomFailed}, {"playerEntered", K::PlayerEntered},
        {"playerLeft", K::PlayerLeft}, {"masterChanged", K::MasterChanged}, {"propChanged", K::PropChanged},
        {"nicknameChanged", K::NicknameChanged}, {"roomChanged", K::RoomChanged}, {"call", K::Call}, {"pong", K::Pong},
        {"error", K::Error}, {"disconnected", K::Disconnected}, {"joinOrCreateRoomFailed", K::JoinOrCreateRoomFailed},
        {"redirect", K::Redirect},
        {"memberSuspended", K::MemberSuspended}, {"memberResumed", K::MemberResumed}, {"masterVote", K::MasterVote},
        {"rejoined", K::Rejoined}, {"rejoinFailed", K::RejoinFailed}};
    bool known = false;
    for (const auto& [name, kind] : kinds) {
        if (ev == name) {
            e.mKind = kind;
            known = true;
        }
    }
    if (!known) {
        // A frame without "ev" ends here too, with an empty name. The cut at 40 characters bounds
        // what a long name can add to the log.
        r.mError = "unknown event \"" + ev.substr(0, 40) + "\"";
        return r;
    }
    switch (e.mKind) {
    case K::Connected: {
        e.mProtocol = IntField(j, "protocol");
        // An older server announces no limits; a client then sends as it always did.
        auto limits = j.find("limits");
        if (limits != j.end() && limits->is_object()) {
            // A negative rate or burst counts as 0, the same as not announced.
            e.mRateLimit = std::max(0, IntField(*limits, "rate"));
            e.mRateBurst = std::max(0, IntField(*limits, "burst"));
        }
        break;
    }
    case K::JoinedRoom:
    // A rejoin brings the same room snapshot as a join, so both share this code and its error
    // texts, which say joinedRoom for either.
    case K::Rejoined: {
        auto room = j.find("room");
        auto members = j.find("members");
        if (room == j.end() || !room->is_object() || members == j.end() || !members->is_array()) {
            r.mError = "joinedRoom without room or members";
            return r;
        }
        e.mRoom.mName = StringField(*room, "name");
        e.mRoom.mMaxPlayers = IntField(*room, "maxPlayers");
        e.mRoom.mIsOpen = BoolField(*room, "isOpen", true);
        e.mRoom.mIsVisible = BoolField(*room, "isVisible", true);
        // The result is not checked: a bad room property ends the copying but does not reject the
        // event, whereas a bad member property does.
        if (auto p = room->find("props"); p != room->end()) FromJson(*p, e.mRoom.mCustomProps);
        if (auto l = room->find("lobbyProps"); l != room->end() && l->is_array())
            for (const auto& k : *l)
                if (k.is_string()) e.mRoom.mLobbyProps.push_back(k.get<std::string>());
        for (const auto& m : *members) {
            RoomMember member;
            // One unreadable member rejects the whole event, so the listener's side does not get a
            // member list with gaps.
            if (!ReadMember(m, member)) {
                r.mError = "bad member in joinedRoom";
                return r;
            }
            e.mMembers.push_back(std::move(member));
        }
        // Counted from the list just read, suspended members included, so the count and the list
        // agree.
        e.mRoom.mMemberCount = static_cast<int>(e.mMembers.size());
        e.mMaster = IntField(j, "master");
        e.mToken = StringField(j, "rejoinToken");
        e.mStarted = BoolField(j, "started", false);
        if (auto s = j.find("startSeq"); s != j.end() && s->is_number_unsigned()) e.mStartSeq = s->get<std::uint64_t>();
        if (auto n = j.find("replayCalls"); n != j.end() && n->is_number_unsigned()) e.mReplayCalls = n->get<std::uint64_t>();
        break;
    }
    case K::MasterVote:
        e.mMaster = IntField(j, "master");
        e.mVotes = IntField(j, "votes");
        e.mNeeded = IntField(j, "needed");
        break;
    case K::PlayerEntered: {
        auto m = j.find("member");
        if (m == j.end() || !ReadMember(*m, e.mMember)) {
            r.mError = "playerEntered without a member";
            return r;
        }
        // The number sits inside the member object here; copying it lets mActor name the member
        // concerned as it does for other kinds.
        e.mActor = e.mMember.mActorNumber;
        break;
    }
    case K::PropChanged: {
        e.mKey = StringField(j, "key");
        auto v = j.find("value");
        // A null value is refused here, although null is accepted for a whole set of properties.
        if (v == j.end() || !FromJson(*v, e.mValue)) {
            r.mError = "propChanged with a bad value";
            return r;
        }
        break;
    }
    case K::NicknameChanged: e.mNickname = StringField(j, "nickname"); break;
    case K::RoomChanged:
        e.mIsOpen = BoolField(j, "isOpen", true);
        e.mIsVisible = BoolField(j, "isVisible", true);
        break;
    case K::Call: {
        // Replaces the value read from "actor" above, since a call names its sender under "from".
        e.mActor = IntField(j, "from");
        e.mFromMaster = BoolField(j, "fromMaster", false);
        e.mName = StringField(j, "name");
        e.mStart = BoolField(j, "start", false);
        if (auto rv = j.find("rand"); rv != j.end()) {
            // No "rand" at all leaves mRand empty, but one that is not a readable string rejects
            // the call, so it is not passed on as if nothing had been drawn.
            auto value = rv->is_string() ? ParseRelayedValue(rv->get_ref<const std::string&>()) : std::nullopt;
            if (!value) {
                r.mError = "call with a malformed rand";
                return r;
            }
            e.mRand = value;
        }
        if (auto tv = j.find("t"); tv != j.end()) {
            // A number too large for int64 turns negative in the conversion and is refused by the
            // same test. Zero is valid and differs from an absent t, which leaves mTime empty.
            if (!tv->is_number_integer() || tv->get<std::int64_t>() < 0) {
                r.mError = "call with a malformed t";
                return r;
            }
            e.mTime = tv->get<std::int64_t>();
        }
        auto p = j.find("params");
        if (p != j.end() && p->is_array()) {
            for (const auto& v : *p) {
                RoomValue value;
                // Parameters are matched by position, so skipping a bad one would shift those
                // after it; the call is dropped instead.
                if (!FromJson(v, value)) {
                    r.mError = "call with a bad parameter";
                    return r;
                }
                e.mParams.push_back(std::move(value));
            }
        }
        break;
    }
    case K::Pong:
        if (auto t = j.find("t"); t != j.end() && t->is_number_integer()) e.mT = t->get<std::int64_t>();
        break;
    case K::Redirect:
        e.mUrl = StringField(j, "url");
        e.mTicket = StringField(j, "ticket");
        e.mRoom.mName = StringField(j, "room");
        // Without an address or a room name there is nowhere to go. The ticket may be empty, in
        // which case EncodeJoinRoom leaves it out.
        if (e.mUrl.empty() || e.mRoom.mName.empty()) {
            r.mError = "redirect without a url or room";
            return r;
        }
        break;
    // The remaining kinds need only the common fields. For masterChanged that means mActor is the
    // number to read; mMaster stays 0.
    default: break;
    }
    r.mEvent = std::move(e);
    return r;
}

// Several codes share one RoomError, and a code without a line here, such as "unavailable" or one
// a newer server adds, becomes ServiceError. The exact code remains in the event's mCode.
RoomError ErrorFromCode(std::string_view c) {
    if (c == code::NoMatch) return RoomError::NoMatch;
    if (c == code::NotFound) return RoomError::NotFound;
    if (c == code::RoomFull) return RoomError::RoomFull;
    if (c == code::RoomClosed) return RoomError::RoomClosed;
    if (c == code::NameTaken) return RoomError::NameTaken;
    if (c == code::RateLimited) return RoomError::RateLimited;
    if (c == code::NotMaster) return RoomError::NotMaster;
    if (c == code::SeatFixed || c == code::Started) return RoomError::Forbidden;
    if (c == code::BadToken || c == code::LogOverflow || c == code::NotStarted) return RoomError::RejoinRefused;
    if (c == code::NotConnected || c == code::NotInRoom) return RoomError::NotConnected;
    if (c == code::TooManyRooms || c == code::TooManyProps || c == code::TooManyConnections || c == code::ServerFull)
        return RoomError::LimitReached;
    if (c == code::BadRequest || c == code::NameTooLong || c == code::ValueTooLong || c == code::TooManyParams ||
        c == code::NoSuchMember || c == code::AlreadyInRoom || c == code::FrameTooLarge)
        return RoomError::InvalidArgument;
    return RoomError::ServiceError;
}

// An empty or unknown cause counts as a lost connection, the same as a timeout; "replaced" has no
// line of its own and ends there too.
DisconnectCause CauseFromText(std::string_view c) {
    if (c == cause::ServerShutdown) return DisconnectCause::ServerShutdown;
    if (c == cause::SlowConsumer) return DisconnectCause::SlowConsumer;
    if (c == cause::Timeout) return DisconnectCause::ConnectionLost;
    if (c == cause::ProtocolError) return DisconnectCause::ProtocolError;
    if (c == cause::Rejected) return DisconnectCause::ConnectFailed;
    return DisconnectCause::ConnectionLost;
}

} // namespace platform::net
