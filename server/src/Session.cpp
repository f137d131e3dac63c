// The protocol's operations on one room thread. Every field a client sends is checked against
// the limits before it is used; identity (member number, master flag) comes from the server's
// own records, never from the message.
#include "Shard.h"

#include "ClientMessage.h"
#include "backend/Validation.h"

#include "platform/net/Protocol.h"

#include <iostream>

namespace server {

using nlohmann::json;
namespace code = platform::net::code;

namespace {

const json* Field(const json& j, const char* name) {
    auto it = j.find(name);
    return it == j.end() ? nullptr : &*it;
}

// An integer field within [lo, hi]; nothing for another type or a value outside (a huge unsigned
// value included, which a plain signed read would wrap round).
std::optional<std::int64_t> IntIn(const json* f, std::int64_t lo, std::int64_t hi) {
    if (!f || !f->is_number_integer()) return std::nullopt;
    if (f->is_number_unsigned()) {
        auto v = f->get<std::uint64_t>();
        if (hi < 0 || v > static_cast<std::uint64_t>(hi) || (lo > 0 && v < static_cast<std::uint64_t>(lo))) return std::nullopt;
        return static_cast<std::int64_t>(v);
    }
    auto v = f->get<std::int64_t>();
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

struct Failure {
    std::string_view mCode;
    std::string mMessage;
    Reject mReject;
};

std::optional<Failure> ControlCharacter(const std::string& what) {
    return Failure{code::BadRequest, what + " holds a control, invisible or direction-changing character", Reject::BadRequest};
}

// Reads an optional name field; an error for a wrong type, a length over `max` or a character that
// is not to be shown (a control character, or one that hides or reorders text).
std::optional<Failure> ReadString(const json& j, const char* name, int max, std::string& out, bool required) {
    const json* f = Field(j, name);
    if (!f || f->is_null()) {
        if (required) return Failure{code::BadRequest, std::string("missing \"") + name + "\"", Reject::BadRequest};
        return std::nullopt;
    }
    if (!f->is_string()) return Failure{code::BadRequest, std::string("\"") + name + "\" must be a string", Reject::BadRequest};
    const auto& s = f->get_ref<const std::string&>();
    if (s.size() > static_cast<std::size_t>(max))
        return Failure{code::NameTooLong, std::string("\"") + name + "\" is longer than " + std::to_string(max), Reject::NameTooLong};
    if (backend::Unshowable(s)) return ControlCharacter(std::string("\"") + name + "\"");
    out = s;
    return std::nullopt;
}

// `shown`: a property, which other devices print (a player's name, say), rather than a call
// parameter, which only the game reads.
std::optional<Failure> ReadValue(const json& v, const Config& cfg, Value& out, const std::string& what, bool shown) {
    switch (ParseValue(v, cfg.mMaxStringLength, cfg.mMaxArrayLength, out)) {
    case ValueError::None:
        if (shown && out.index() == 2 && backend::Unshowable(std::get<std::string>(out))) return ControlCharacter(what);
        return std::nullopt;
    case ValueError::TooLong: return Failure{code::ValueTooLong, what + " is too long", Reject::ValueTooLong};
    case ValueError::Type: break;
    }
    return Failure{code::BadRequest, what + " must be a 32-bit int, a bool, a string or an array of ints", Reject::BadRequest};
}

std::optional<Failure> ReadProps(const json* f, const Config& cfg, Props& out) {
    if (!f || f->is_null()) return std::nullopt;
    if (!f->is_object()) return Failure{code::BadRequest, "properties must be an object", Reject::BadRequest};
    if (f->size() > static_cast<std::size_t>(cfg.mMaxProps))
        return Failure{code::TooManyProps, "more than " + std::to_string(cfg.mMaxProps) + " properties", Reject::TooManyProps};
    for (auto it = f->begin(); it != f->end(); ++it) {
        if (it.key().empty() || it.key().size() > static_cast<std::size_t>(cfg.mMaxNameLength))
            return Failure{code::NameTooLong, "property keys are 1 to " + std::to_string(cfg.mMaxNameLength) + " bytes", Reject::NameTooLong};
        if (backend::Unshowable(it.key())) return ControlCharacter("a property key");
        Value v;
        if (auto e = ReadValue(*it, cfg, v, "property \"" + it.key() + "\"", true)) return e;
        out.emplace_back(it.key(), std::move(v));
    }
    return std::nullopt;
}

} // namespace

void Shard::OnMessage(Conn& c, std::string_view text) {
    const std::int64_t t0 = NowNs();
    ParsedMessage parsed = ParseClientMessage(text, Cfg().mMaxJsonDepth);
    if (!parsed.mJson) {
        SendError(c, code::BadJson, parsed.mError, "", Reject::BadJson);
        return;
    }
    // Every conversion below is checked first, so nothing should throw; should something still,
    // it costs the sender one refusal, not every room of the process.
    try {
        Dispatch(c, *parsed.mJson, t0);
    } catch (const std::exception& e) {
        if (!Cfg().mQuiet && t0 - mLastFaultLogNs > 10'000'000'000) {
            mLastFaultLogNs = t0;
            std::cerr << "tollaro-server: a message failed unexpectedly: " << e.what() << "\n";
        }
        SendError(c, code::BadRequest, "the request could not be handled", "", Reject::BadRequest);
    }
}

void Shard::Dispatch(Conn& c, const json& j, std::int64_t t0) {
    const json* opField = Field(j, "op");
    if (!opField || !opField->is_string()) {
        SendError(c, code::BadRequest, "missing \"op\"", "", Reject::BadRequest);
        return;
    }
    const std::string& op = opField->get_ref<const std::string&>();
    if (op == "call") {
        if (!c.mS.mHello) return SendError(c, code::NotConnected, "send \"connect\" first", op, Reject::NotConnected);
        return OpCall(c, j, t0);
    }
    if (op == "ping") {
        std::string out = "{\"ev\":\"pong\"";
        if (const json* t = Field(j, "t"); t && t->is_number_integer()) {
            out += ",\"t\":";
            if (t->is_number_unsigned()) out += std::to_string(t->get<std::uint64_t>());
            else WriteInt(out, t->get<std::int64_t>());
        }
        out += '}';
        c.SendText(out);
        return;
    }
    if (op == "connect") return OpConnect(c, j);
    static const char* known[] = {"joinLobby", "createRoom", "joinRoom", "joinRandom", "joinOrCreateRoom", "leaveRoom", "setRoom",
                                  "setNickname", "setProp", "setMaster"};
    bool isKnown = false;
    for (const char* k : known) isKnown = isKnown || op == k;
    if (!isKnown) {
        // Cut at a character boundary: half a UTF-8 character would make the error frame invalid text.
        std::size_t cut = std::min<std::size_t>(op.size(), 32);
        while (cut > 0 && cut < op.size() && (static_cast<unsigned char>(op[cut]) & 0xC0) == 0x80) --cut;
        std::string shown = cut < op.size() ? op.substr(0, cut) + "..." : op;
        return SendError(c, code::UnknownOp, "unknown op \"" + shown + "\"", "", Reject::UnknownOp);
    }
    if (!c.mS.mHello) return SendError(c, code::NotConnected, "send \"connect\" first", op, Reject::NotConnected);
    if (op == "joinLobby") return c.SendText("{\"ev\":\"joinedLobby\"}");
    if (op == "createRoom") return OpCreateRoom(c, j);
    if (op == "joinRoom") return OpJoinRoom(c, j);
    if (op == "joinRandom") return OpJoinRandom(c, j);
    if (op == "joinOrCreateRoom") return OpJoinOrCreate(c, j);
    if (op == "leaveRoom") return OpLeaveRoom(c);
    if (op == "setRoom") return OpSetRoom(c, j);
    if (op == "setNickname") return OpSetNickname(c, j);
    if (op == "setProp") return OpSetProp(c, j);
    if (op == "setMaster") return OpSetMaster(c, j);
}

void Shard::OpConnect(Conn& c, const json& j) {
    if (c.mS.mHello) return SendError(c, code::AlreadyConnected, "already connected", "connect", Reject::BadRequest);
    const json* protocol = Field(j, "protocol");
    if (!IntIn(protocol, platform::net::kProtocolVersion, platform::net::kProtocolVersion)) {
        SendError(c, code::UnsupportedProtocol, "this server speaks protocol " + std::to_string(platform::net::kProtocolVersion), "connect",
                  Reject::UnsupportedProtocol);
        CloseAfterFlush(c, Departure::ProtocolError, 1002, "unsupported protocol");
        return;
    }
    std::string version, nickname;
    auto e = ReadString(j, "gameVersion", Cfg().mMaxNameLength, version, true);
    if (!e && version.empty()) e = Failure{code::BadRequest, "\"gameVersion\" is empty", Reject::BadRequest};
    if (!e) e = ReadString(j, "nickname", Cfg().mMaxNameLength, nickname, false);
    if (e) return SendError(c, e->mCode, e->mMessage, "connect", e->mReject);
    c.mS.mHello = true;
    c.mS.mVersion = std::move(version);
    c.mS.mNickname = std::move(nickname);
    std::string out = "{\"ev\":\"connected\",\"protocol\":";
    WriteInt(out, platform::net::kProtocolVersion);
    out += '}';
    c.SendText(out);
}

void Shard::WriteMember(std::string& out, const Conn& c) {
    out += "{\"actor\":";
    WriteInt(out, c.mActor);
    out += ",\"nickname\":";
    WriteString(out, c.mS.mNickname);
    out += ",\"props\":";
    WriteProps(out, c.mS.mProps);
    out += '}';
}

void Shard::WriteJoined(std::string& out, const Room& room, const Conn& c) {
    out = "{\"ev\":\"joinedRoom\",\"seq\":";
    WriteInt(out, static_cast<std::int64_t>(room.mSeq));
    out += ",\"room\":{\"name\":";
    WriteString(out, room.mName);
    out += ",\"maxPlayers\":";
    WriteInt(out, room.mMaxMembers);
    out += room.mOpen ? ",\"isOpen\":true" : ",\"isOpen\":false";
    out += room.mVisible ? ",\"isVisible\":true" : ",\"isVisible\":false";
    out += ",\"props\":";
    WriteProps(out, room.mProps);
    out += ",\"lobbyProps\":[";
    for (std::size_t i = 0; i < room.mLobbyKeys.size(); ++i) {
        if (i) out += ',';
        WriteString(out, room.mLobbyKeys[i]);
    }
    out += "]},\"actor\":";
    WriteInt(out, c.mActor);
    out += ",\"master\":";
    WriteInt(out, room.mMaster);
    out += ",\"members\":[";
    for (std::size_t i = 0; i < room.mMembers.size(); ++i) {
        if (i) out += ',';
        WriteMember(out, *room.mMembers[i].mConn);
    }
    out += "]}";
}

// The opening every failure frame shares; the caller adds what else it carries and the closing brace.
void Shard::BeginFailure(std::string& out, std::string_view event, std::string_view errorCode, std::string_view message) {
    out = "{\"ev\":";
    WriteString(out, event);
    out += ",\"code\":";
    WriteString(out, errorCode);
    out += ",\"msg\":";
    WriteString(out, message);
}

void Shard::SendError(Conn& c, std::string_view errorCode, std::string_view message, std::string_view op,
                      std::optional<Reject> counted) {
    if (counted) mMetrics.Rejected(*counted);
    if (!c.MayAnswerRefusal(NowNs())) return;
    std::string out;
    BeginFailure(out, "error", errorCode, message);
    if (!op.empty()) {
        out += ",\"op\":";
        WriteString(out, op);
    }
    out += '}';
    c.SendText(out);
}

// A room request that could not be granted: its own failure event, counted when it was a rejection.
void Shard::SendFailure(Conn& c, std::string_view event, std::string_view errorCode, const std::string& message,
                        std::optional<Reject> reject) {
    if (reject) mMetrics.Rejected(*reject);
    std::string out;
    BeginFailure(out, event, errorCode, message);
    out += '}';
    c.SendText(out);
}

// Opens the frame of an event that changes the room, under the room's next sequence number.
std::string& Shard::BeginRoomEvent(Room& room, std::string_view event) {
    ++room.mSeq;
    std::string& out = mOutText;
    out = "{\"ev\":";
    WriteString(out, event);
    out += ",\"seq\":";
    WriteInt(out, static_cast<std::int64_t>(room.mSeq));
    return out;
}

void Shard::BroadcastMasterChanged(Room& room) {
    std::string& out = BeginRoomEvent(room, "masterChanged");
    out += ",\"actor\":";
    WriteInt(out, room.mMaster);
    out += '}';
    Broadcast(room, MakeTextFrame(out));
}

namespace {

// The fields "createRoom" and "joinOrCreateRoom" share.
std::optional<Failure> ReadRoomRequest(const json& j, const Config& cfg, RoomRequest& request) {
    auto max = IntIn(Field(j, "maxPlayers"), 2, cfg.mMaxMembers);
    if (!max) return Failure{code::BadRequest, "\"maxPlayers\" must be 2.." + std::to_string(cfg.mMaxMembers), Reject::BadRequest};
    request.mMaxMembers = static_cast<int>(*max);
    if (auto e = ReadProps(Field(j, "props"), cfg, request.mProps)) return e;
    if (const json* lobby = Field(j, "lobbyProps"); lobby && !lobby->is_null()) {
        Failure notKeys{code::BadRequest, "\"lobbyProps\" must be an array of keys", Reject::BadRequest};
        if (!lobby->is_array()) return notKeys;
        if (lobby->size() > static_cast<std::size_t>(cfg.mMaxProps))
            return Failure{code::TooManyProps, "too many lobby properties", Reject::TooManyProps};
        for (const json& k : *lobby) {
            if (!k.is_string()) return notKeys;
            const auto& key = k.get_ref<const std::string&>();
            if (key.size() > static_cast<std::size_t>(cfg.mMaxNameLength))
                return Failure{code::NameTooLong, "lobby property key too long", Reject::NameTooLong};
            if (backend::Unshowable(key)) return ControlCharacter("a lobby property key");
            request.mLobbyKeys.push_back(key);
        }
    }
    for (const char* flag : {"isOpen", "isVisible"}) {
        const json* f = Field(j, flag);
        if (f && !f->is_null() && !f->is_boolean())
            return Failure{code::BadRequest, std::string("\"") + flag + "\" must be a bool", Reject::BadRequest};
        bool value = !f || f->is_null() || f->get<bool>();
        (flag[2] == 'O' ? request.mOpen : request.mVisible) = value;
    }
    return std::nullopt;
}

} // namespace

Props RoomRequest::LobbyProps() const {
    Props out;
    for (const auto& key : mLobbyKeys)
        if (const Value* v = FindProp(mProps, key)) out.emplace_back(key, *v);
    return out;
}

void Shard::OpCreateRoom(Conn& c, const json& j) {
    const Config& cfg = Cfg();
    auto fail = [&](std::string_view errorCode, const std::string& message, std::optional<Reject> reject) {
        SendFailure(c, "createRoomFailed", errorCode, message, reject);
    };
    if (c.mRoom) return fail(code::AlreadyInRoom, "leave the room first", Reject::AlreadyInRoom);
    if (c.mS.mRoomsCreated >= cfg.mMaxRoomsPerConnection)
        return fail(code::TooManyRooms, "this connection created " + std::to_string(cfg.mMaxRoomsPerConnection) + " rooms", Reject::TooManyRooms);
    std::string name;
    if (auto e = ReadString(j, "name", cfg.mMaxNameLength, name, false)) return fail(e->mCode, e->mMessage, e->mReject);
    RoomRequest request;
    if (auto e = ReadRoomRequest(j, cfg, request)) return fail(e->mCode, e->mMessage, e->mReject);
    const bool generated = name.empty();
    if (name.empty()) name = mCore.mDirectory.UniqueName(c.mS.mVersion);
    if (mCore.mCluster) return ClusterCreateRoom(c, std::move(request), std::move(name), generated, 0);

    DirectoryEntry entry;
    entry.mRoomId = mCore.mNextId.fetch_add(1, std::memory_order_relaxed);
    entry.mShard = mIndex;
    entry.mVersion = c.mS.mVersion;
    entry.mName = name;
    entry.mMaxMembers = request.mMaxMembers;
    entry.mCount = 1;
    entry.mOpen = request.mOpen;
    entry.mVisible = request.mVisible;
    entry.mLobbyProps = request.LobbyProps();
    if (!mCore.mDirectory.Create(entry)) return fail(code::NameTaken, "a room of that name exists", std::nullopt);
    OpenRoom(c, request, entry.mRoomId, std::move(name));
}

// A room the directory already lists, with `c` as its creator, member 1 and master.
void Shard::OpenRoom(Conn& c, const RoomRequest& request, std::uint64_t id, std::string name) {
    auto room = std::make_unique<Room>();
    room->mId = id;
    room->mVersion = c.mS.mVersion;
    room->mName = std::move(name);
    room->mMaxMembers = request.mMaxMembers;
    room->mProps = request.mProps;
    room->mLobbyKeys = request.mLobbyKeys;
    room->mOpen = request.mOpen;
    room->mVisible = request.mVisible;
    ++c.mS.mRoomsCreated;
    Room& r = *room;
    mRooms.emplace(r.mId, std::move(room));
    mMetrics.mRooms.Add();
    c.SendText("{\"ev\":\"createdRoom\"}");
    r.mMaster = c.mActor = r.mNextActor++;
    r.mMembers.push_back({&c, c.mActor});
    c.mRoom = &r;
    mMetrics.mMembers.Add();
    WriteJoined(mOutText, r, c);
    c.SendText(mOutText);
}

// Join the fullest open room of the kind the request describes, or open one: done by the
// directory under one lock, so joiners that ask at the same time end in the same room.
void Shard::OpJoinOrCreate(Conn& c, const json& j) {
    auto fail = [&](std::string_view errorCode, const std::string& message, std::optional<Reject> reject) {
        SendFailure(c, "joinOrCreateRoomFailed", errorCode, message, reject);
    };
    if (c.mRoom) return fail(code::AlreadyInRoom, "leave the room first", Reject::AlreadyInRoom);
    RoomRequest request;
    if (auto e = ReadRoomRequest(j, Cfg(), request)) return fail(e->mCode, e->mMessage, e->mReject);
    request.mOpen = request.mVisible = true; // a room others could not find would defeat the request
    c.mS.mJoinOrCreate = std::make_unique<RoomRequest>(std::move(request));
    c.mS.mJoinAttempts = 0;
    JoinOrCreateNow(c);
}

void Shard::JoinOrCreateNow(Conn& c) {
    if (mCore.mCluster) return ClusterJoinOrCreate(c);
    const Config& cfg = Cfg();
    const RoomRequest& request = *c.mS.mJoinOrCreate;
    ++c.mS.mJoinAttempts;
    DirectoryEntry entry;
    entry.mRoomId = mCore.mNextId.fetch_add(1, std::memory_order_relaxed);
    entry.mShard = mIndex;
    entry.mVersion = c.mS.mVersion;
    entry.mMaxMembers = request.mMaxMembers;
    entry.mLobbyProps = request.LobbyProps();
    Reservation r;
    switch (mCore.mDirectory.ReserveOrCreate(entry, c.mS.mRoomsCreated < cfg.mMaxRoomsPerConnection, r)) {
    case JoinOrCreate::Joined: return JoinOrMove(c, r, JoinMode::OrCreate);
    case JoinOrCreate::Created: {
        RoomRequest made = std::move(*c.mS.mJoinOrCreate);
        c.mS.mJoinOrCreate.reset();
        return OpenRoom(c, made, entry.mRoomId, std::move(entry.mName));
    }
    case JoinOrCreate::NoRoom: break;
    }
    c.mS.mJoinOrCreate.reset();
    SendFailure(c, "joinOrCreateRoomFailed", code::TooManyRooms,
                "no open room of this kind, and this connection created " + std::to_string(cfg.mMaxRoomsPerConnection) + " rooms",
                Reject::TooManyRooms);
}

void Shard::OpJoinRoom(Conn& c, const json& j) {
    auto fail = [&](std::string_view errorCode, const std::string& message, std::optional<Reject> reject) {
        SendFailure(c, "joinRoomFailed", errorCode, message, reject);
    };
    if (c.mRoom) return fail(code::AlreadyInRoom, "leave the room first", Reject::AlreadyInRoom);
    std::string name;
    if (auto e = ReadString(j, "name", Cfg().mMaxNameLength, name, true)) return fail(e->mCode, e->mMessage, e->mReject);
    if (mCore.mCluster) {
        // A redirected client's ticket: the seat another node reserved for it here.
        std::string ticket;
        if (auto e = ReadString(j, "ticket", 64, ticket, false)) return fail(e->mCode, e->mMessage, e->mReject);
        return ClusterJoinByName(c, name, ticket);
    }
    Reservation r;
    switch (mCore.mDirectory.ReserveByName(c.mS.mVersion, name, r)) {
    case ReserveError::None: return JoinOrMove(c, r, JoinMode::ByName);
    case ReserveError::Full: return fail(code::RoomFull, "the room is full", std::nullopt);
    case ReserveError::Closed: return fail(code::RoomClosed, "the room is closed", std::nullopt);
    default: return fail(code::NotFound, "no room of that name", std::nullopt);
    }
}

void Shard::OpJoinRandom(Conn& c, const json& j) {
    auto fail = [&](std::string_view errorCode, const std::string& message, std::optional<Reject> reject) {
        SendFailure(c, "joinRandomFailed", errorCode, message, reject);
    };
    if (c.mRoom) return fail(code::AlreadyInRoom, "leave the room first", Reject::AlreadyInRoom);
    Props expected;
    if (auto e = ReadProps(Field(j, "expected"), Cfg(), expected)) return fail(e->mCode, e->mMessage, e->mReject);
    int max = 0;
    if (const json* m = Field(j, "maxPlayers"); m && !m->is_null()) {
        auto v = IntIn(m, 0, Cfg().mMaxMembers);
        if (!v) return fail(code::BadRequest, "\"maxPlayers\" must be 0.." + std::to_string(Cfg().mMaxMembers), Reject::BadRequest);
        max = static_cast<int>(*v);
    }
    if (mCore.mCluster) return ClusterJoinRandom(c, max, expected);
    Reservation r;
    if (mCore.mDirectory.ReserveRandom(c.mS.mVersion, max, expected, r) != ReserveError::None)
        return fail(code::NoMatch, "no open room matches", std::nullopt);
    JoinOrMove(c, r, JoinMode::Random);
}

void Shard::JoinOrMove(Conn& c, const Reservation& r, JoinMode mode) {
    if (r.mShard == mIndex) return CompleteJoin(c, r.mRoomId, mode);
    c.mMoveTo = std::make_pair(r.mShard, r.mRoomId);
    c.mMoveMode = mode;
}

void Shard::CompleteJoin(Conn& c, std::uint64_t roomId, JoinMode mode) {
    auto it = mRooms.find(roomId);
    Room* room = it == mRooms.end() ? nullptr : it->second.get();
    const bool byName = mode == JoinMode::ByName;
    std::string_view failure;
    if (!room) failure = byName ? code::NotFound : code::NoMatch;
    else if (!room->mOpen) failure = byName ? code::RoomClosed : code::NoMatch;
    else if (static_cast<int>(room->mMembers.size()) >= room->mMaxMembers) failure = byName ? code::RoomFull : code::NoMatch;
    else if (c.mRoom) failure = code::AlreadyInRoom;
    if (!failure.empty()) {
        DirectoryRelease(roomId);
        // The room went or closed while the seat was on its way: a join-or-create looks again
        // (from here, where the connection now lives), a few times before it gives up.
        if (mode == JoinMode::OrCreate && c.mS.mJoinOrCreate && !c.mRoom && c.mS.mJoinAttempts < kJoinAttempts)
            return JoinOrCreateNow(c);
        c.mS.mJoinOrCreate.reset();
        const char* event = byName ? "joinRoomFailed" : mode == JoinMode::Random ? "joinRandomFailed" : "joinOrCreateRoomFailed";
        SendFailure(c, event, failure, "the room changed before the join reached it", std::nullopt);
        return;
    }
    c.mS.mJoinOrCreate.reset();
    c.mActor = room->mNextActor++;
    c.mRoom = room;
    room->mMembers.push_back({&c, c.mActor});
    mMetrics.mMembers.Add();
    std::string& out = BeginRoomEvent(*room, "playerEntered");
    out += ",\"member\":";
    WriteMember(out, c);
    out += '}';
    Broadcast(*room, MakeTextFrame(out), &c);
    WriteJoined(out, *room, c);
    c.SendText(out);
}

void Shard::RemoveMember(Conn& c, Departure why) {
    Room* room = c.mRoom;
    if (!room) return;
    auto& members = room->mMembers;
    std::size_t index = 0;
    while (index < members.size() && members[index].mConn != &c) ++index;
    int actor = c.mActor;
    if (index < members.size()) members.erase(members.begin() + static_cast<std::ptrdiff_t>(index));
    c.mRoom = nullptr;
    c.mActor = 0;
    mMetrics.mMembers.Sub();
    ChangeDirectory(Directory::Change::Kind::Release, room->mId);
    if (members.empty()) {
        ChangeDirectory(Directory::Change::Kind::Remove, room->mId);
        mRooms.erase(room->mId);
        mMetrics.mRooms.Sub();
        return;
    }
    if (mShuttingDown) return;
    std::string& out = BeginRoomEvent(*room, "playerLeft");
    out += ",\"actor\":";
    WriteInt(out, actor);
    out += ",\"cause\":\"";
    out += DepartureLabel(why);
    out += "\"}";
    Broadcast(*room, MakeTextFrame(out));
    mDepartureFrames += members.size();
    if (room->mMaster == actor) {
        // The next member in join order after the one that left, wrapping round.
        room->mMaster = members[index % members.size()].mActor;
        BroadcastMasterChanged(*room);
        mDepartureFrames += members.size();
    }
}

void Shard::OpLeaveRoom(Conn& c) {
    if (!c.mRoom) return SendError(c, code::NotInRoom, "not in a room", "leaveRoom", Reject::NotInRoom);
    RemoveMember(c, Departure::Left);
    mMetrics.Departed(Departure::Left);
    c.SendText("{\"ev\":\"leftRoom\"}");
}

void Shard::OpSetRoom(Conn& c, const json& j) {
    Room* room = c.mRoom;
    if (!room) return SendError(c, code::NotInRoom, "not in a room", "setRoom", Reject::NotInRoom);
    const json* open = Field(j, "isOpen");
    const json* visible = Field(j, "isVisible");
    if ((open && !open->is_boolean()) || (visible && !visible->is_boolean()))
        return SendError(c, code::BadRequest, "\"isOpen\" and \"isVisible\" are bools", "setRoom", Reject::BadRequest);
    if (open) room->mOpen = open->get<bool>();
    if (visible) room->mVisible = visible->get<bool>();
    DirectoryFlags(room->mId, room->mOpen, room->mVisible);
    std::string& out = BeginRoomEvent(*room, "roomChanged");
    out += room->mOpen ? ",\"isOpen\":true" : ",\"isOpen\":false";
    out += room->mVisible ? ",\"isVisible\":true}" : ",\"isVisible\":false}";
    Broadcast(*room, MakeTextFrame(out));
}

void Shard::OpSetNickname(Conn& c, const json& j) {
    std::string nickname;
    if (auto e = ReadString(j, "nickname", Cfg().mMaxNameLength, nickname, true))
        return SendError(c, e->mCode, e->mMessage, "setNickname", e->mReject);
    c.mS.mNickname = std::move(nickname);
    std::string& out = mOutText;
    out = "{\"ev\":\"nicknameChanged\",\"seq\":";
    WriteInt(out, c.mRoom ? static_cast<std::int64_t>(++c.mRoom->mSeq) : 0);
    out += ",\"actor\":";
    WriteInt(out, c.mActor);
    out += ",\"nickname\":";
    WriteString(out, c.mS.mNickname);
    out += '}';
    if (c.mRoom) Broadcast(*c.mRoom, MakeTextFrame(out));
    else c.SendText(out);
}

void Shard::OpSetProp(Conn& c, const json& j) {
    std::string key;
    if (auto e = ReadString(j, "key", Cfg().mMaxNameLength, key, true)) return SendError(c, e->mCode, e->mMessage, "setProp", e->mReject);
    if (key.empty()) return SendError(c, code::BadRequest, "\"key\" is empty", "setProp", Reject::BadRequest);
    const json* v = Field(j, "value");
    if (!v) return SendError(c, code::BadRequest, "missing \"value\"", "setProp", Reject::BadRequest);
    Value value;
    if (auto e = ReadValue(*v, Cfg(), value, "\"value\"", true)) return SendError(c, e->mCode, e->mMessage, "setProp", e->mReject);
    if (!SetProp(c.mS.mProps, key, value, Cfg().mMaxProps))
        return SendError(c, code::TooManyProps, "more than " + std::to_string(Cfg().mMaxProps) + " properties", "setProp", Reject::TooManyProps);
    std::string& out = mOutText;
    out = "{\"ev\":\"propChanged\",\"seq\":";
    WriteInt(out, c.mRoom ? static_cast<std::int64_t>(++c.mRoom->mSeq) : 0);
    out += ",\"actor\":";
    WriteInt(out, c.mActor);
    out += ",\"key\":";
    WriteString(out, key);
    out += ",\"value\":";
    WriteValue(out, value);
    out += '}';
    if (c.mRoom) Broadcast(*c.mRoom, MakeTextFrame(out));
    else c.SendText(out);
}

void Shard::OpSetMaster(Conn& c, const json& j) {
    Room* room = c.mRoom;
    if (!room) return SendError(c, code::NotInRoom, "not in a room", "setMaster", Reject::NotInRoom);
    if (room->mMaster != c.mActor) return SendError(c, code::NotMaster, "only the master hands the role over", "setMaster", Reject::NotMaster);
    const json* a = Field(j, "actor");
    if (!a || !a->is_number_integer()) return SendError(c, code::BadRequest, "\"actor\" must be a member number", "setMaster", Reject::BadRequest);
    auto actor = IntIn(a, 1, room->mNextActor);
    if (!actor || !room->Find(static_cast<int>(*actor)))
        return SendError(c, code::NoSuchMember, "no such member", "setMaster", Reject::NoSuchMember);
    room->mMaster = static_cast<int>(*actor);
    BroadcastMasterChanged(*room);
}

void Shard::OpCall(Conn& c, const json& j, std::int64_t t0) {
    const Config& cfg = Cfg();
    Room* room = c.mRoom;
    if (!room) return SendError(c, code::NotInRoom, "not in a room", "call", Reject::NotInRoom);
    const json* name = Field(j, "name");
    if (!name || !name->is_string() || name->get_ref<const std::string&>().empty())
        return SendError(c, code::BadRequest, "\"name\" must be a non-empty string", "call", Reject::BadRequest);
    const std::string& callName = name->get_ref<const std::string&>();
    if (callName.size() > static_cast<std::size_t>(cfg.mMaxNameLength))
        return SendError(c, code::NameTooLong, "call name longer than " + std::to_string(cfg.mMaxNameLength), "call", Reject::NameTooLong);
    if (backend::HasControl(callName))
        return SendError(c, code::BadRequest, "the call name holds a control character", "call", Reject::BadRequest);
    const json* params = Field(j, "params");
    if (params && !params->is_null() && !params->is_array())
        return SendError(c, code::BadRequest, "\"params\" must be an array", "call", Reject::BadRequest);
    if (params && params->is_array() && params->size() > static_cast<std::size_t>(cfg.mMaxParams))
        return SendError(c, code::TooManyParams, "more than " + std::to_string(cfg.mMaxParams) + " parameters", "call", Reject::TooManyParams);
    Member* only = nullptr;
    bool others = false;
    const json* target = Field(j, "target");
    if (target && target->is_string() && target->get_ref<const std::string&>() == "others") {
        others = true;
    } else if (target && target->is_number_integer()) {
        auto actor = IntIn(target, 1, room->mNextActor);
        only = actor ? room->Find(static_cast<int>(*actor)) : nullptr;
        if (!only) return SendError(c, code::NoSuchMember, "no such member", "call", Reject::NoSuchMember);
    } else if (target && !target->is_null() && !(target->is_string() && target->get_ref<const std::string&>() == "all")) {
        return SendError(c, code::BadRequest, "\"target\" is \"all\", \"others\" or a member number", "call", Reject::BadRequest);
    }
    // The frame is written from the checked values, so what every member receives is well formed
    // and carries the sender as the server knows it.
    std::string& out = mOutText;
    out = "{\"ev\":\"call\",\"seq\":";
    WriteInt(out, static_cast<std::int64_t>(room->mSeq + 1));
    out += ",\"from\":";
    WriteInt(out, c.mActor);
    out += room->mMaster == c.mActor ? ",\"fromMaster\":true" : ",\"fromMaster\":false";
    out += ",\"name\":";
    WriteString(out, callName);
    out += ",\"params\":[";
    if (params && params->is_array()) {
        Value v;
        bool first = true;
        for (const json& p : *params) {
            if (auto e = ReadValue(p, cfg, v, "a parameter", false)) return SendError(c, e->mCode, e->mMessage, "call", e->mReject);
            if (!first) out += ',';
            first = false;
            WriteValue(out, v);
        }
    }
    out += "]}";
    ++room->mSeq;
    FramePtr frame = MakeTextFrame(out, t0);
    mMetrics.mCallsRelayed.Add();
    if (only) {
        only->mConn->Send(frame);
        mMetrics.mCallDeliveries.Add();
        return;
    }
    for (Member& m : room->mMembers) {
        if (others && m.mConn == &c) continue;
        m.mConn->Send(frame);
        mMetrics.mCallDeliveries.Add();
    }
}

void Shard::Broadcast(Room& room, const FramePtr& frame, const Conn* except) {
    for (Member& m : room.mMembers)
        if (m.mConn != except) m.mConn->Send(frame);
}

} // namespace server
