// The protocol's operations on one room thread. Every field a client sends is checked against
// the limits before it is used; identity (member number, master flag) comes from the server's
// own records, never from the message.
#include "Shard.h"

#include "ClientMessage.h"
#include "backend/Validation.h"

#include "platform/net/Protocol.h"

#include <nettle/memops.h>
#include <nettle/sha2.h>

#include <algorithm>

#include <iostream>

#include <sys/random.h>

namespace server {

using nlohmann::json;
namespace code = platform::net::code;

namespace {

// The pointer leads into `j` and lives only as long as it does. A field that holds JSON null gives
// a pointer, not nullptr, so callers that treat null as absent test for it themselves. For a
// message that is not an object, find returns end() and the field counts as absent.
const json* Field(const json& j, const char* name) {
    auto it = j.find(name);
    return it == j.end() ? nullptr : &*it;
}

// An integer field within [lo, hi]; nothing for another type or a value outside (a huge unsigned
// value included, which a plain signed read would wrap round).
std::optional<std::int64_t> IntIn(const json* f, std::int64_t lo, std::int64_t hi) {
    // A missing field arrives as nullptr and gives nothing, just as a wrong type does. A number
    // written as 2.0 is a float to the parser and is refused too.
    if (!f || !f->is_number_integer()) return std::nullopt;
    if (f->is_number_unsigned()) {
        auto v = f->get<std::uint64_t>();
        // Compares as unsigned before any cast. The tests on the signs of hi and lo come first
        // because a negative bound cast to unsigned would turn huge: lo = -1 would then refuse
        // every value. With a range of 2 to 8, 18446744073709551615 is refused here, where a
        // signed read would have made it -1.
        if (hi < 0 || v > static_cast<std::uint64_t>(hi) || (lo > 0 && v < static_cast<std::uint64_t>(lo))) return std::nullopt;
        return static_cast<std::int64_t>(v);
    }
    auto v = f->get<std::int64_t>();
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

// One refusal in its three uses: the code and the text go to the client, and the Reject picks the
// metric to raise. mCode is a view and owns nothing, so it must point at text that outlives the
// Failure, as the code constants do.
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

// Bytes from the kernel's random source (getrandom blocks only before the pool is first seeded).
void KernelRandom(unsigned char* out, std::size_t n) {
    while (n > 0) {
        ssize_t got = ::getrandom(out, n, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("getrandom failed");
        }
        out += got;
        n -= static_cast<std::size_t>(got);
    }
}

void AppendHex(std::string& out, const unsigned char* bytes, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
}

// A token as sent (hex digits, either case) back into its bytes; false when it is not one.
bool ParseToken(const std::string& text, std::array<unsigned char, 16>& out) {
    if (text.size() != platform::net::kTokenHexDigits) return false;
    auto nibble = [](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < out.size(); ++i) {
        int hi = nibble(text[2 * i]), lo = nibble(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<unsigned char>(hi << 4 | lo);
    }
    return true;
}

TokenHash HashToken(const std::array<unsigned char, 16>& token) {
    TokenHash h{};
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, token.size(), token.data());
    sha256_digest(&ctx, h.size(), h.data());
    return h;
}

// Token bytes are wiped once used; a plain fill could be left out by the optimizer.
void Wipe(unsigned char* p, std::size_t n) {
    volatile unsigned char* v = p;
    while (n--) *v++ = 0;
}

} // namespace

// 128 random bits; the member keeps only their hash, the device the token itself.
std::string Shard::IssueToken(Member& m) {
    std::array<unsigned char, 16> token{};
    KernelRandom(token.data(), token.size());
    m.mTokenHash = HashToken(token);
    std::string hex;
    AppendHex(hex, token.data(), token.size());
    Wipe(token.data(), token.size());
    return hex;
}

void Shard::OnMessage(Conn& c, std::string_view text) {
    // Taken before parsing, so the relay latency measured from it includes parsing and checking.
    // OpCall passes it on into the frame it makes.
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
        // At most one log line in ten seconds for the whole shard, so a client that repeats such a
        // message cannot fill the log. The sender gets its answer whether or not the line is
        // written.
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
                                  "setNickname", "setProp", "setMaster", "voteMaster", "rejoin"};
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
    if (op == "voteMaster") return OpVoteMaster(c, j);
    if (op == "rejoin") return OpRejoin(c, j);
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
    // The limits a well-behaved client paces itself by, so nothing it sends is dropped.
    out += ",\"limits\":{\"rate\":";
    WriteInt(out, std::max(1, static_cast<int>(Cfg().mRatePerSecond)));
    out += ",\"burst\":";
    WriteInt(out, Cfg().mRateBurst);
    out += ",\"maxFrameBytes\":";
    WriteInt(out, Cfg().mMaxFrameBytes);
    out += ",\"maxParams\":";
    WriteInt(out, Cfg().mMaxParams);
    out += ",\"maxStringLength\":";
    WriteInt(out, Cfg().mMaxStringLength);
    out += "}}";
    c.SendText(out);
}

void Shard::WriteMember(std::string& out, const Member& m) {
    out += "{\"actor\":";
    WriteInt(out, m.mActor);
    out += ",\"nickname\":";
    WriteString(out, m.mConn ? m.mConn->mS.mNickname : m.mNickname);
    out += ",\"props\":";
    WriteProps(out, m.mConn ? m.mConn->mS.mProps : m.mProps);
    if (m.Suspended()) out += ",\"suspended\":true";
    out += '}';
}

void Shard::WriteJoined(std::string& out, const Room& room, const Conn& c, std::string_view event, std::string_view token) {
    out = "{\"ev\":";
    WriteString(out, event);
    out += ",\"seq\":";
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
    if (!token.empty()) {
        out += ",\"rejoinToken\":";
        WriteString(out, token);
    }
    if (room.mStarted) {
        out += ",\"started\":true,\"startSeq\":";
        WriteInt(out, static_cast<std::int64_t>(room.mStartSeq));
    }
    out += ",\"members\":[";
    for (std::size_t i = 0; i < room.mMembers.size(); ++i) {
        if (i) out += ',';
        WriteMember(out, room.mMembers[i]);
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
    // Counted before the check that may hold the answer back, so the metric includes refusals that
    // are never sent. SendFailure makes no such check and always answers.
    if (counted) mMetrics.Rejected(*counted);
    if (!c.MayAnswerRefusal(NowNs())) return;
    std::string out;
    BeginFailure(out, "error", errorCode, message);
    // An empty op means that none could be named, as with a message that did not parse, and the
    // field is left out.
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
    // The text is built in mOutText, the shard's shared scratch string, so an event must be
    // finished and made into a frame before the next one is begun. The number is used up at once;
    // do the checks that can still refuse a request before calling this.
    ++room.mSeq;
    std::string& out = mOutText;
    out = "{\"ev\":";
    WriteString(out, event);
    out += ",\"seq\":";
    WriteInt(out, static_cast<std::int64_t>(room.mSeq));
    return out;
}

// Reads the new master from the room, so callers set mMaster first. It takes a sequence number of
// its own, after that of the event that caused the change.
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
    Member creator;
    creator.mConn = &c;
    creator.mActor = c.mActor;
    std::string token = IssueToken(creator);
    r.mMembers.push_back(std::move(creator));
    c.mRoom = &r;
    mMetrics.mMembers.Add();
    WriteJoined(mOutText, r, c, "joinedRoom", token);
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

// Finishes the join here if the room lives on this thread, otherwise only notes where the
// connection has to go. Nothing is sent to the client in that case, and the reserved seat stays
// taken until CompleteJoin runs on the room's thread.
void Shard::JoinOrMove(Conn& c, const Reservation& r, JoinMode mode) {
    if (r.mShard == mIndex) return CompleteJoin(c, r.mRoomId, mode);
    c.mMoveTo = std::make_pair(r.mShard, r.mRoomId);
    c.mMoveMode = mode;
}

void Shard::CompleteJoin(Conn& c, std::uint64_t roomId, JoinMode mode) {
    if (mode == JoinMode::Rejoin) return CompleteRejoin(c, roomId);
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
    Member joiner;
    joiner.mConn = &c;
    joiner.mActor = c.mActor;
    std::string token = IssueToken(joiner);
    room->mMembers.push_back(std::move(joiner));
    mMetrics.mMembers.Add();
    std::string& out = BeginRoomEvent(*room, "playerEntered");
    out += ",\"member\":";
    WriteMember(out, room->mMembers.back());
    out += '}';
    Broadcast(*room, MakeTextFrame(out), &c);
    WriteJoined(out, *room, c, "joinedRoom", token);
    c.SendText(out);
}

void Shard::RemoveMember(Conn& c, Departure why) {
    Room* room = c.mRoom;
    if (!room) return;
    auto& members = room->mMembers;
    std::size_t index = 0;
    while (index < members.size() && members[index].mConn != &c) ++index;
    c.mRoom = nullptr;
    c.mActor = 0;
    if (index == members.size()) return;
    // A socket lost in a started match: the seat waits for the device to come back.
    const bool lost = why == Departure::Closed || why == Departure::Timeout || why == Departure::SlowConsumer;
    if (lost && room->mStarted && !room->mLogOverflowed && Cfg().mRejoinGraceSeconds > 0 && !mShuttingDown) {
        Member& m = members[index];
        m.mNickname = c.mS.mNickname;
        m.mProps = c.mS.mProps;
        Suspend(*room, m, why);
        return;
    }
    EraseMember(*room, index, why);
}

void Shard::Suspend(Room& room, Member& m, Departure why) {
    m.mConn = nullptr;
    m.mReplayNext.reset();
    m.mSuspendCause = why;
    m.mVotesAgainstMaster = false;
    m.mSuspendedUntilNs = NowNs() + static_cast<std::int64_t>(Cfg().mRejoinGraceSeconds) * 1'000'000'000;
    mSuspended.emplace_back(room.mId, m.mActor);
    mMetrics.mSuspended.Add();
    const int actor = m.mActor;
    std::string& out = BeginRoomEvent(room, "memberSuspended");
    out += ",\"actor\":";
    WriteInt(out, actor);
    out += ",\"cause\":\"";
    out += DepartureLabel(why);
    out += "\",\"graceSeconds\":";
    WriteInt(out, Cfg().mRejoinGraceSeconds);
    out += '}';
    Broadcast(room, MakeTextFrame(out));
    mDepartureFrames += room.mMembers.size();
    if (room.mMaster == actor) {
        std::size_t index = 0;
        while (room.mMembers[index].mActor != actor) ++index;
        MoveMasterFrom(room, index);
    }
}

// The next connected member after `index` in join order, wrapping round; nobody connected: no change.
void Shard::MoveMasterFrom(Room& room, std::size_t index) {
    const auto& members = room.mMembers;
    for (std::size_t k = 1; k <= members.size(); ++k) {
        const Member& next = members[(index + k) % members.size()];
        if (next.Suspended() || next.mActor == room.mMaster) continue;
        room.mMaster = next.mActor;
        for (Member& m : room.mMembers) m.mVotesAgainstMaster = false;
        BroadcastMasterChanged(room);
        mDepartureFrames += members.size();
        return;
    }
}

// The member leaves the room for good: its seat is free, the others hear of it once.
void Shard::EraseMember(Room& room, std::size_t index, Departure why) {
    auto& members = room.mMembers;
    const int actor = members[index].mActor;
    if (members[index].Suspended()) mMetrics.mSuspended.Sub();
    members.erase(members.begin() + static_cast<std::ptrdiff_t>(index));
    mMetrics.mMembers.Sub();
    ChangeDirectory(Directory::Change::Kind::Release, room.mId);
    const bool anyoneConnected = std::any_of(members.begin(), members.end(), [](const Member& m) { return !m.Suspended(); });
    if (!anyoneConnected) {
        // Nobody left to play: the room goes, with the seats that were waiting.
        for (const Member& m : members) {
            if (m.Suspended()) mMetrics.mSuspended.Sub();
            mMetrics.mMembers.Sub();
            ChangeDirectory(Directory::Change::Kind::Release, room.mId);
        }
        ChangeDirectory(Directory::Change::Kind::Remove, room.mId);
        DropLog(room);
        mRooms.erase(room.mId); // `room` is gone from here
        mMetrics.mRooms.Sub();
        return;
    }
    if (mShuttingDown) return;
    std::string& out = BeginRoomEvent(room, "playerLeft");
    out += ",\"actor\":";
    WriteInt(out, actor);
    out += ",\"cause\":\"";
    out += DepartureLabel(why);
    out += "\"}";
    Broadcast(room, MakeTextFrame(out));
    mDepartureFrames += members.size();
    if (room.mMaster == actor) MoveMasterFrom(room, (index + members.size() - 1) % members.size());
    else {
        // A vote for a new master counts among the members still here.
        for (Member& m : room.mMembers) m.mVotesAgainstMaster = m.mVotesAgainstMaster && !m.Suspended();
    }
}

// Suspensions whose grace has run out end as the departure they would have been.
void Shard::ExpireSuspensions(std::int64_t now) {
    for (std::size_t i = 0; i < mSuspended.size();) {
        auto [roomId, actor] = mSuspended[i];
        auto it = mRooms.find(roomId);
        Member* m = it == mRooms.end() ? nullptr : it->second->Find(actor);
        if (!m || !m->Suspended()) {
            mSuspended[i] = mSuspended.back();
            mSuspended.pop_back();
            continue;
        }
        if (m->mSuspendedUntilNs > now) {
            ++i;
            continue;
        }
        mSuspended[i] = mSuspended.back();
        mSuspended.pop_back();
        Room& room = *it->second;
        std::size_t index = static_cast<std::size_t>(m - room.mMembers.data());
        EraseMember(room, index, m->mSuspendCause); // the connection's departure was counted when it closed
    }
}

void Shard::OpLeaveRoom(Conn& c) {
    if (!c.mRoom) return SendError(c, code::NotInRoom, "not in a room", "leaveRoom", Reject::NotInRoom);
    // The leaver is off the list before playerLeft is broadcast, so it gets only the leftRoom
    // below.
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
    // Outside a room there is no sequence to advance and no member number, so "seq" and "actor"
    // are both 0 and the sender alone gets the event. In a room the sender gets it through the
    // broadcast like everyone else. OpSetProp follows the same pattern.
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
    // Calls speak for the sender's seat: once the match is under way, nobody moves to another.
    if (c.mRoom && c.mRoom->mStarted && key == platform::net::kSeatProperty)
        return SendError(c, code::SeatFixed, "the seats are fixed once the match has started", "setProp", Reject::SeatFixed);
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
    Member* to = actor ? room->Find(static_cast<int>(*actor)) : nullptr;
    if (!to || to->Suspended()) return SendError(c, code::NoSuchMember, "no such member", "setMaster", Reject::NoSuchMember);
    room->mMaster = static_cast<int>(*actor);
    for (Member& m : room->mMembers) m.mVotesAgainstMaster = false;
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
    // Chance is the relay's: a value a client puts in its call would let it choose its own dice.
    if (Field(j, "rand"))
        return SendError(c, code::BadRequest, "\"rand\" is drawn by the server; ask for one with \"draw\"", "call", Reject::ForgedRand);
    const json* drawField = Field(j, "draw");
    const json* startField = Field(j, "start");
    if ((drawField && !drawField->is_boolean()) || (startField && !startField->is_boolean()))
        return SendError(c, code::BadRequest, "\"draw\" and \"start\" are bools", "call", Reject::BadRequest);
    const bool draw = drawField && drawField->get<bool>();
    const bool start = startField && startField->get<bool>();
    if ((draw || start) && (only || others))
        return SendError(c, code::BadRequest, "a call that draws or starts the match goes to every member", "call", Reject::BadRequest);
    if (start && room->mMaster != c.mActor) return SendError(c, code::NotMaster, "only the master starts the match", "call", Reject::NotMaster);
    if (start && room->mStarted) return SendError(c, code::Started, "the match has started", "call", Reject::BadRequest);
    if (start) {
        // Checked before the room changes, so a refused start leaves it as it was.
        if (params && params->is_array()) {
            Value v;
            for (const json& p : *params)
                if (auto e = ReadValue(p, cfg, v, "a parameter", false)) return SendError(c, e->mCode, e->mMessage, "call", e->mReject);
        }
        StartMatch(*room); // its room event (if any) goes before the call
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
    out += ']';
    if (draw) {
        // Drawn now, as the call takes its place in the order: nothing sent before can tell it.
        unsigned char bytes[8];
        KernelRandom(bytes, sizeof bytes);
        out += ",\"rand\":\"";
        AppendHex(out, bytes, sizeof bytes);
        out += '"';
    }
    if (start) out += ",\"start\":true";
    if (room->mStarted) {
        // The match's clock, the same for every member: a device judges a time-out by it, not by
        // its own clock, so all of them judge alike.
        out += ",\"t\":";
        WriteInt(out, std::max<std::int64_t>(0, (t0 - room->mStartNs) / 1'000'000));
    }
    out += '}';
    ++room->mSeq;
    FramePtr frame = MakeTextFrame(out, t0);
    mMetrics.mCallsRelayed.Add();
    const int onlyActor = only ? only->mActor : 0;
    if (room->mStarted && !room->mLogOverflowed) LogCall(*room, frame, onlyActor, others ? c.mActor : 0);
    if (onlyActor) {
        only = room->Find(onlyActor); // an overflowing log may have ended suspensions
        if (only && only->mConn && !only->mReplayNext) {
            only->mConn->Send(frame);
            mMetrics.mCallDeliveries.Add();
        }
        return;
    }
    for (Member& m : room->mMembers) {
        if (!m.mConn || (others && m.mConn == &c) || m.mReplayNext) continue; // a member catching up has it from the log
        m.mConn->Send(frame);
        mMetrics.mCallDeliveries.Add();
    }
}

// The match begins with the call that carries "start": the room takes no more joins, and what it
// relays from here is kept for devices that come back.
void Shard::StartMatch(Room& room) {
    if (room.mOpen || room.mVisible) {
        room.mOpen = room.mVisible = false;
        DirectoryFlags(room.mId, false, false);
        std::string& out = BeginRoomEvent(room, "roomChanged");
        out += ",\"isOpen\":false,\"isVisible\":false}";
        Broadcast(room, MakeTextFrame(out));
    }
    room.mStarted = true;
    room.mStartSeq = room.mSeq + 1; // the start call's own number
    room.mStartNs = NowNs();
}

void Shard::LogCall(Room& room, const FramePtr& frame, int only, int except) {
    const std::size_t bytes = frame->mBytes.size() + sizeof(LoggedCall);
    if (room.mLog.size() + 1 > static_cast<std::size_t>(Cfg().mRoomLogCalls) ||
        room.mLogBytes + bytes > static_cast<std::size_t>(Cfg().mRoomLogBytes)) {
        // Past the bound nobody can be caught up: the log goes, and so do the seats waiting on it.
        DropLog(room);
        room.mLogOverflowed = true;
        for (Member& m : room.mMembers)
            if (m.mReplayNext && m.mConn) {
                m.mReplayNext.reset();
                m.mConn->mReplaying = false;
                Doom(*m.mConn, Departure::SlowConsumer); // it cannot be caught up any more
            }
        std::vector<int> waiting;
        for (const Member& m : room.mMembers)
            if (m.Suspended()) waiting.push_back(m.mActor);
        for (int actor : waiting) {
            auto it = mRooms.find(room.mId);
            if (it == mRooms.end()) return;
            Member* m = room.Find(actor);
            if (m) EraseMember(room, static_cast<std::size_t>(m - room.mMembers.data()), m->mSuspendCause);
        }
        return;
    }
    room.mLog.push_back({room.mSeq, frame, only, except});
    room.mLogBytes += bytes;
    mMetrics.mRoomLogBytes.Add(bytes);
}

void Shard::DropLog(Room& room) {
    mMetrics.mRoomLogBytes.Sub(room.mLogBytes);
    room.mLogBytes = 0;
    std::vector<LoggedCall>().swap(room.mLog);
}

// The missed calls go out a slice at a time (a quarter of the send queue's bound), the next when
// the connection has written the last and the member has read its way to within half the bound:
// what the kernel still holds counts against the bound as much as our queue does (see
// PeerFallsBehind), so a long log must not pile up there, or a member reading more slowly than
// the server writes would be dropped as one that fell behind. Calls relayed meanwhile reach the
// member from the log, after those before them.
void Shard::ContinueReplay(Conn& c) {
    Room* room = c.mRoom;
    Member* m = room ? room->Find(c.mActor) : nullptr;
    if (!m || !m->mReplayNext || c.Stopped()) {
        c.mReplaying = false;
        return;
    }
    const std::size_t bound = static_cast<std::size_t>(Cfg().mSendQueueBytes);
    if (KernelHeld(c) + c.mOutBytes > bound / 2) return WaitToReplay(c);
    const std::size_t budget = bound / 4 + 1;
    std::size_t sent = 0;
    std::size_t& next = *m->mReplayNext;
    while (next < room->mLog.size() && sent < budget) {
        const LoggedCall& call = room->mLog[next++];
        if (call.mSeq <= m->mReplayAfterSeq || !call.Reaches(c.mActor)) continue;
        auto copy = MakeRef<Frame>(); // no send time: a replay is not a relay to be timed
        copy->mBytes = call.mFrame->mBytes;
        sent += copy->mBytes.size();
        c.Send(copy);
    }
    if (next >= room->mLog.size()) {
        m->mReplayNext.reset();
        c.mReplaying = false;
    }
}

// Nothing says when the peer has acknowledged more, so a waiting replay is looked at again a
// millisecond later, as long as it waits.
void Shard::WaitToReplay(Conn& c) {
    if (!c.mReplayWaits) {
        c.mReplayWaits = true;
        mReplayWaiting.emplace_back(&c);
    }
    if (mReplayTimerArmed) return;
    mReplayTimerArmed = true;
    mReplayTimer.expires_after(std::chrono::milliseconds(1));
    mReplayTimer.async_wait([this](const boost::system::error_code& ec) {
        mReplayTimerArmed = false;
        if (!ec) ResumeReplays();
    });
}

void Shard::ResumeReplays() {
    std::vector<Ref<Conn>> waiting;
    waiting.swap(mReplayWaiting);
    for (auto& c : waiting) {
        c->mReplayWaits = false;
        // With frames still queued, the write that empties the queue carries the replay on.
        if (c->mPhase != Conn::Phase::Gone && c->mReplaying && c->OutputEmpty() && !c->mWriteArmed) ContinueReplay(*c);
    }
}

// Most of the other connected members asking is enough to move the role on: a master that stops
// playing its part (no time-out when a turn's time is up) would otherwise hold up the match.
void Shard::OpVoteMaster(Conn& c, const json& j) {
    Room* room = c.mRoom;
    if (!room) return SendError(c, code::NotInRoom, "not in a room", "voteMaster", Reject::NotInRoom);
    auto master = IntIn(Field(j, "master"), 1, room->mNextActor);
    if (!master) return SendError(c, code::BadRequest, "\"master\" must be the member number of the master", "voteMaster", Reject::BadRequest);
    if (*master != room->mMaster)
        return SendError(c, code::NotMaster, "that member is not the master (the role has moved)", "voteMaster", Reject::NotMaster);
    if (c.mActor == room->mMaster) return SendError(c, code::BadRequest, "the master cannot vote against itself", "voteMaster", Reject::BadRequest);
    Member* me = room->Find(c.mActor);
    if (!me) return;
    me->mVotesAgainstMaster = true;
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
    const int needed = voters / 2 + 1;
    std::string& out = BeginRoomEvent(*room, "masterVote");
    out += ",\"actor\":";
    WriteInt(out, c.mActor);
    out += ",\"master\":";
    WriteInt(out, room->mMaster);
    out += ",\"votes\":";
    WriteInt(out, votes);
    out += ",\"needed\":";
    WriteInt(out, needed);
    out += '}';
    Broadcast(*room, MakeTextFrame(out));
    if (votes >= needed) MoveMasterFrom(*room, masterIndex);
}

void Shard::OpRejoin(Conn& c, const json& j) {
    auto fail = [&](std::string_view errorCode, const std::string& message, std::optional<Reject> reject) {
        SendFailure(c, "rejoinFailed", errorCode, message, reject);
    };
    if (c.mRoom) return fail(code::AlreadyInRoom, "leave the room first", Reject::AlreadyInRoom);
    std::string name, token;
    if (auto e = ReadString(j, "room", Cfg().mMaxNameLength, name, true)) return fail(e->mCode, e->mMessage, e->mReject);
    if (auto e = ReadString(j, "token", 64, token, true)) return fail(e->mCode, e->mMessage, e->mReject);
    auto actor = IntIn(Field(j, "actor"), 1, INT32_MAX);
    auto seq = IntIn(Field(j, "seq"), 0, INT64_MAX);
    if (!actor || !seq) return fail(code::BadRequest, "\"actor\" and \"seq\" are numbers", Reject::BadRequest);
    std::optional<Reservation> where;
    if (!mCore.mCluster) {
        where = mCore.mDirectory.Locate(c.mS.mVersion, name);
    } else {
        // Several nodes: the room is found among this thread's own (a device comes back to the
        // node its join ended on).
        for (const auto& [id, room] : mRooms)
            if (room->mVersion == c.mS.mVersion && room->mName == name) where = Reservation{id, mIndex};
    }
    if (!where) return fail(code::NotFound, "no room of that name", std::nullopt);
    c.mS.mRejoin = std::make_unique<RejoinRequest>(RejoinRequest{static_cast<int>(*actor), std::move(token), static_cast<std::uint64_t>(*seq)});
    if (where->mShard == mIndex) return CompleteRejoin(c, where->mRoomId);
    c.mMoveTo = std::make_pair(where->mShard, where->mRoomId);
    c.mMoveMode = JoinMode::Rejoin;
}

// On the room's thread: the member's seat back to this connection, then the calls it missed, in
// order, before anything live.
void Shard::CompleteRejoin(Conn& c, std::uint64_t roomId) {
    auto fail = [&](std::string_view errorCode, const std::string& message, std::optional<Reject> reject) {
        c.mS.mRejoin.reset();
        SendFailure(c, "rejoinFailed", errorCode, message, reject);
    };
    if (!c.mS.mRejoin) return fail(code::BadRequest, "no rejoin under way", Reject::BadRequest);
    if (c.mRoom) return fail(code::AlreadyInRoom, "leave the room first", Reject::AlreadyInRoom);
    auto it = mRooms.find(roomId);
    Room* room = it == mRooms.end() ? nullptr : it->second.get();
    if (!room) return fail(code::NotFound, "no room of that name", std::nullopt);
    const RejoinRequest request = *c.mS.mRejoin;
    c.mS.mRejoin.reset();
    Member* m = room->Find(request.mActor);
    std::array<unsigned char, 16> token{};
    const bool parsed = ParseToken(request.mToken, token);
    const TokenHash hash = HashToken(token);
    Wipe(token.data(), token.size());
    if (!m || !parsed || !nettle_memeql_sec(hash.data(), m->mTokenHash.data(), hash.size()))
        return fail(code::BadToken, "that token does not hold that seat", Reject::BadToken);
    if (!room->mStarted) return fail(code::NotStarted, "the match has not started; join the room instead", std::nullopt);
    if (room->mLogOverflowed) return fail(code::LogOverflow, "the room's log is past its bound", std::nullopt);
    if (request.mSeq > room->mSeq) return fail(code::BadRequest, "\"seq\" is beyond the room's", Reject::BadRequest);
    const bool wasSuspended = m->Suspended();
    if (!wasSuspended) {
        // The same device on a new connection before the server saw the old one go: the new one wins.
        Conn& old = *m->mConn;
        m->mNickname = old.mS.mNickname;
        m->mProps = old.mS.mProps;
        old.mRoom = nullptr;
        old.mActor = 0;
        std::string bye = "{\"ev\":\"disconnected\",\"cause\":\"" + std::string(platform::net::cause::Replaced) + "\"}";
        old.SendText(bye);
        CloseAfterFlush(old, Departure::Closed, 1000, "replaced by a rejoin");
    } else {
        mMetrics.mSuspended.Sub();
    }
    m->mConn = &c;
    m->mSuspendedUntilNs = 0;
    c.mRoom = room;
    c.mActor = m->mActor;
    c.mS.mNickname = std::move(m->mNickname);
    c.mS.mProps = std::move(m->mProps);
    m->mNickname.clear();
    m->mProps.clear();
    mMetrics.mRejoins.Add();
    WriteJoined(mOutText, *room, c, "rejoined");
    // How many missed calls follow, so the device knows when it has caught up.
    std::int64_t missed = 0;
    for (const LoggedCall& call : room->mLog) missed += call.mSeq > request.mSeq && call.Reaches(c.mActor) ? 1 : 0;
    mOutText.pop_back();
    mOutText += ",\"replayCalls\":";
    WriteInt(mOutText, missed);
    mOutText += '}';
    c.SendText(mOutText);
    m->mReplayNext = 0;
    m->mReplayAfterSeq = request.mSeq;
    c.mReplaying = true;
    ContinueReplay(c);
    if (wasSuspended) {
        std::string& out = BeginRoomEvent(*room, "memberResumed");
        out += ",\"actor\":";
        WriteInt(out, c.mActor);
        out += '}';
        Broadcast(*room, MakeTextFrame(out));
    }
}

void Shard::Broadcast(Room& room, const FramePtr& frame, const Conn* except) {
    for (Member& m : room.mMembers)
        if (m.mConn && m.mConn != except) m.mConn->Send(frame);
}

} // namespace server
